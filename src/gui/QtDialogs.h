/*
 * Implements the Dialogs interface with modal Qt windows, so a call returns only once the user has
 * closed the window.
 */
#pragma once

#include "gui/Dialogs.h"

class QWidget;

// Dialogs shown with QMessageBox, QFileDialog and PasswordQuery.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : m_parent(parent) {}

    void message(Kind kind, const QString& text) override;
    Answer question(const QString& text) override;
    std::optional<QString> saveFileName(const QString& filter, const QString& offered) override;
    std::optional<QString> password(const QString& caption, const QString& prompt) override;
    void printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;

private:
    // May be null: message() and question() then take the active window as parent.
    QWidget* m_parent;
};
