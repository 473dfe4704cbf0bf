#include "gui/SettingsPanel.h"

#include "gui/WidgetFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The protected connection's row below the FTP group adds 51 pixels to the
// panel's height, and the shift's row (the repair term and the shift's
// length) 30 more; everything above them keeps its place.
constexpr QRect PanelRect{120, 232, 449, 242};

QSpinBox* addHours(QWidget* parent, const char* name, QRect rect)
{
    auto* hours = new QSpinBox(parent);
    hours->setObjectName(QString::fromLatin1(name));
    hours->setGeometry(rect);
    hours->setRange(1, MaxSettingHours);
    return hours;
}

// setText() moves the caret to the end and drops the selection, so a field that already holds the
// text is left alone.
void showText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : FloatingPanel(parent, "PanelSetings", PanelRect)
{
    QGroupBox* ftp = addGroup(this, "GBftp", QStringLiteral("FTP Setings"), {16, 6, 217, 144});
    m_host = addEdit(ftp, "EftpHost", {10, 18, 121, 21});
    addLabel(ftp, QStringLiteral("Host"), {148, 22, 0, 0});
    m_user = addEdit(ftp, "EftpUser", {10, 42, 121, 21});
    addLabel(ftp, QStringLiteral("Username"), {148, 46, 0, 0});
    m_password = addEdit(ftp, "EftpPass", {10, 65, 121, 21});
    m_password->setEchoMode(QLineEdit::Password);
    // Every character shows as "*" (42), whatever the style's own choice.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    addLabel(ftp, QStringLiteral("Password"), {148, 70, 0, 0});
    m_directory = addEdit(ftp, "EftpDir", {10, 89, 121, 21});
    addLabel(ftp, QStringLiteral("Directory"), {148, 94, 0, 0});
    m_passive = new QCheckBox(QStringLiteral("Passive Mode"), ftp);
    m_passive->setObjectName(QStringLiteral("ChBftpPassMode"));
    m_passive->setGeometry(10, 120, 97, 17);
    m_suffix = addEdit(this, "EfileSuffix", {252, 38, 105, 21});
    addLabel(this, QStringLiteral("Файл Суфикс"), {366, 42, 0, 0});
    m_section = addEdit(this, "Esection", {252, 72, 105, 21});
    addLabel(this, QStringLiteral("Отдел"), {368, 76, 0, 0});
    const Buttons buttons =
        addSaveAndClose("BsetSave", {271, 124, 60, 20}, "BsetCancel", {359, 124, 60, 20});
    m_tls = new QCheckBox(QStringLiteral("Защитена връзка (TLS)"), this);
    m_tls->setObjectName(QStringLiteral("ChBftpTls"));
    m_tls->setGeometry(26, 158, 200, 17);
    // A TLS setting read as neither true nor false shows half ticked; the
    // user's first click chooses, and the box has two states again.
    connect(m_tls, &QCheckBox::stateChanged, this, [this](int state) {
        if (state != Qt::PartiallyChecked)
            m_tls->setTristate(false);
    });
    addLabel(this, QStringLiteral("Отпечатък SHA-256"), {26, 184, 0, 0});
    m_fingerprint = addEdit(this, "EftpFingerprint", {140, 180, 279, 21});
    addLabel(this, QStringLiteral("Срок за отстраняване (часове)"), {26, 214, 0, 0});
    m_repairTerm = addHours(this, "SErepairTerm", {196, 210, 56, 21});
    addLabel(this, QStringLiteral("Смяна (часове)"), {280, 214, 0, 0});
    m_shift = addHours(this, "SEshift", {363, 210, 56, 21});

    chainTabOrder({m_password, m_user, m_host, m_directory, m_passive, m_suffix, buttons.save,
                   buttons.close, m_section, m_tls, m_fingerprint, m_repairTerm, m_shift});

    const auto edited = [this] { emit valuesEdited(values()); };
    for (QLineEdit* edit :
         {m_host, m_user, m_password, m_directory, m_suffix, m_section, m_fingerprint})
        connect(edit, &QLineEdit::textChanged, this, edited);
    connect(m_passive, &QCheckBox::toggled, this, edited);
    for (QSpinBox* hours : {m_repairTerm, m_shift})
        connect(hours, &QSpinBox::valueChanged, this, edited);
    // The half-ticked box and the ticked one are both checked: any change of state counts.
    connect(m_tls, &QCheckBox::stateChanged, this, edited);
}

SettingsValues SettingsPanel::values() const
{
    SettingsValues v;
    v.host = m_host->text();
    v.user = m_user->text();
    v.password = m_password->text();
    v.directory = m_directory->text();
    v.passive = m_passive->isChecked();
    v.suffix = m_suffix->text();
    v.section = m_section->text();
    v.tls = m_tls->checkState() == Qt::Checked;
    if (m_tls->checkState() == Qt::PartiallyChecked)
        v.unreadableTls = m_unreadableTls;
    v.fingerprint = m_fingerprint->text();
    v.repairTermHours = m_repairTerm->value();
    v.shiftHours = m_shift->value();
    return v;
}

void SettingsPanel::setValues(const SettingsValues& values)
{
    showText(m_host, values.host);
    showText(m_user, values.user);
    showText(m_password, values.password);
    showText(m_directory, values.directory);
    m_passive->setChecked(values.passive);
    showText(m_suffix, values.suffix);
    showText(m_section, values.section);
    m_unreadableTls = values.unreadableTls;
    m_tls->setTristate(!m_unreadableTls.isEmpty());
    m_tls->setCheckState(!m_unreadableTls.isEmpty() ? Qt::PartiallyChecked
                         : values.tls               ? Qt::Checked
                                                    : Qt::Unchecked);
    if (m_fingerprint->text() != values.fingerprint) {
        m_fingerprint->setText(values.fingerprint);
        m_fingerprint->home(false); // longer than the field: its start shows
    }
    m_repairTerm->setValue(values.repairTermHours);
    m_shift->setValue(values.shiftHours);
}
