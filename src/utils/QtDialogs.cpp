/*
 * Puts the program's messages, questions, file choice and password prompt on screen as modal Qt
 * dialogs. Each call blocks until its dialog closes and turns Qt's result into an Answer or an
 * optional, so callers need not know Qt's button codes or empty strings.
 */
#include "utils/QtDialogs.h"

#include "utils/PasswordQuery.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::message(Kind kind, const QString& text)
{
    // Without a parent of its own the box attaches to the active window, so that it opens over it
    // and blocks it.
    QMessageBox box(m_parent ? m_parent : QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    switch (kind) {
    case Kind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    }
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

Dialogs::Answer QtDialogs::question(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No,
                    m_parent ? m_parent : QApplication::activeWindow());
    box.setEscapeButton(QMessageBox::No);
    // A standard button can be made the default only once the box has it; the constructor above
    // has added Yes and No.
    box.setDefaultButton(QMessageBox::Yes);
    const int result = box.exec();
    if (result == QMessageBox::Yes)
        return Answer::Yes;
    if (result == QMessageBox::No)
        return Answer::No;
    return Answer::Closed;
}

std::optional<QString> QtDialogs::saveFileName(const QString& filter, const QString& offered)
{
    const QString name = QFileDialog::getSaveFileName(m_parent, QString(), offered, filter);
    // Cancelling gives an empty name, so a returned optional holds a name that is not empty.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtDialogs::password(const QString& caption, const QString& prompt)
{
    // The prompt opens blank. An empty entry confirmed with Ok is still returned as a value; only
    // cancelling gives nullopt.
    QString value;
    if (!PasswordQuery(caption, prompt, true, value, m_parent))
        return std::nullopt;
    return value;
}
