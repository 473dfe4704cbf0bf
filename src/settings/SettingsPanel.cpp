/*
 * Creates the settings panel's children at fixed pixel positions and returns pointers to those
 * that are used later. Each child gets a Qt parent, which deletes it, so the returned struct owns
 * nothing and its pointers are valid only while the panel lives. Labels are not returned. No
 * signals are connected and no values are filled in here.
 */
#include "settings/SettingsPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

namespace {

// The object name equals the struct's field name, so findChild() reaches the same widget by that
// name.
QLineEdit* addEdit(QWidget* parent, const char* name, QRect rect)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

void addLabel(QWidget* parent, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->move(at);
    // No layout manages the label, so it must be sized to its text here or longer texts would be
    // cut off.
    label->adjustSize();
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QRect rect)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

} // namespace

SettingsPanelWidgets buildSettingsPanel(QWidget* panel)
{
    SettingsPanelWidgets w;
    w.GBftp = new QGroupBox(QStringLiteral("FTP Setings"), panel);
    w.GBftp->setObjectName(QStringLiteral("GBftp"));
    w.GBftp->setGeometry(16, 6, 217, 144);
    // Positions inside the group count from the group's corner: the edit ends at 10 + 121 = 131,
    // which leaves 17 pixels before the label at 148.
    w.EftpHost = addEdit(w.GBftp, "EftpHost", {10, 18, 121, 21});
    addLabel(w.GBftp, QStringLiteral("Host"), {148, 22});
    w.EftpUser = addEdit(w.GBftp, "EftpUser", {10, 42, 121, 21});
    addLabel(w.GBftp, QStringLiteral("Username"), {148, 46});
    w.EftpPass = addEdit(w.GBftp, "EftpPass", {10, 65, 121, 21});
    w.EftpPass->setEchoMode(QLineEdit::Password);
    // Every character shows as "*" (42), whatever the style's own choice.
    w.EftpPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    addLabel(w.GBftp, QStringLiteral("Password"), {148, 70});
    w.EftpDir = addEdit(w.GBftp, "EftpDir", {10, 89, 121, 21});
    addLabel(w.GBftp, QStringLiteral("Directory"), {148, 94});
    w.ChBftpPassMode = new QCheckBox(QStringLiteral("Passive Mode"), w.GBftp);
    w.ChBftpPassMode->setObjectName(QStringLiteral("ChBftpPassMode"));
    w.ChBftpPassMode->setGeometry(10, 120, 97, 17);
    // From here the parent is the panel, so positions count from its corner; the group ends at 16
    // + 217 = 233, left of 252.
    w.EfileSuffix = addEdit(panel, "EfileSuffix", {252, 38, 105, 21});
    addLabel(panel, QStringLiteral("Файл Суфикс"), {366, 42});
    w.Esection = addEdit(panel, "Esection", {252, 72, 105, 21});
    addLabel(panel, QStringLiteral("Отдел"), {368, 76});
    w.BsetSave = addButton(panel, "BsetSave", QStringLiteral("Запази"), {271, 124, 60, 20});
    w.BsetCancel = addButton(panel, "BsetCancel", QStringLiteral("Затвори"), {359, 124, 60, 20});

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from front to back. Password comes first and the section field last, after both buttons,
    // which differs from the order on screen.
    QWidget::setTabOrder(w.EftpPass, w.EftpUser);
    QWidget::setTabOrder(w.EftpUser, w.EftpHost);
    QWidget::setTabOrder(w.EftpHost, w.EftpDir);
    QWidget::setTabOrder(w.EftpDir, w.ChBftpPassMode);
    QWidget::setTabOrder(w.ChBftpPassMode, w.EfileSuffix);
    QWidget::setTabOrder(w.EfileSuffix, w.BsetSave);
    QWidget::setTabOrder(w.BsetSave, w.BsetCancel);
    QWidget::setTabOrder(w.BsetCancel, w.Esection);
    return w;
}
