#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Dialog units of a font: X is the width of "A".."Z" followed by "a".."z",
// divided by 52 (integer division); Y is the height of that text, undivided.
QSize AverageCharSize(const QFontMetrics& metrics);

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Where everything of the text query goes, in pixels of the client area.
struct PasswordQueryLayout {
    QSize client;
    QRect prompt;
    QRect entry;
    QRect ok;
    QRect cancel;

    friend bool operator==(const PasswordQueryLayout&, const PasswordQueryLayout&) = default;
};

// The layout for dialog units (X, Y), given the height of the wrapped prompt
// and the entry field's own height.
PasswordQueryLayout passwordQueryLayout(QSize units, int promptHeight, int entryHeight);

// The text query, built afresh for each question: a prompt that wraps, an entry
// field of at most 255 characters (shown as "*" when masked), "Ok" (Enter) and
// "Cancel" (Escape; the close box counts as Cancel).
class PasswordQueryDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordQueryDialog)
public:
    PasswordQueryDialog(const QString& caption, const QString& prompt, bool masked,
                        const QString& value, QWidget* parent = nullptr);

    QString text() const;
    const PasswordQueryLayout& queryLayout() const { return m_layout; }
    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* entry() const { return m_entry; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    PasswordQueryLayout m_layout;
};

// Shows the query modally. On Ok, Value receives the entered text and the
// result is true; any other close gives false and leaves Value as it was.
bool PasswordQuery(const QString& Caption, const QString& Prompt, bool Masked, QString& Value,
                   QWidget* parent = nullptr);
