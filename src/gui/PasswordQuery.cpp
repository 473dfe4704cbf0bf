/*
 * Asks for one line of text in a fixed-size modal dialog whose measures follow its font. The
 * constructor measures the average character, creates the prompt and entry, and passes their
 * heights to passwordQueryLayout(), which places everything from top to bottom. PasswordQuery()
 * runs the dialog and copies the text out only after Ok.
 */
#include "gui/PasswordQuery.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

namespace {

constexpr int MaxEntryLength = 255;

QLabel* makePrompt(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("prompt"));
    label->setWordWrap(true);
    return label;
}

QLineEdit* makeEntry(QWidget* parent, bool masked, const QString& value)
{
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QStringLiteral("entry"));
    QFont font = parent->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    entry->setFont(font);
    if (masked) {
        entry->setEchoMode(QLineEdit::Password);
        // Every character shows as "*" (42), whatever the style's own choice.
        entry->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    // The starting value is held to this limit too: a longer one is cut.
    entry->setMaxLength(MaxEntryLength);
    entry->setText(value);
    entry->selectAll();
    return entry;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

QSize AverageCharSize(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The division drops the remainder: a width of 370 pixels for the 52 letters gives 7.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widened to 64 bits before multiplying, because the product of two ints may not fit in an
    // int.
    const qint64 product = static_cast<qint64>(a) * b;
    // Half the divisor is added before the truncating division: 50 * 7 / 4 becomes (350 + 2) / 4 =
    // 88. Working on magnitudes makes -350 / 4 give -88, so halves go away from zero on both
    // sides.
    const qint64 magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    const bool negative = (product < 0) != (c < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Horizontal measures are quarters of the unit width and vertical ones eighths of its height,
// while the gaps of 5, 15 and 13 are plain pixels. With units (6, 13), a prompt 13 high and an
// entry 20 high, the prompt starts at 13, the entry at 31 and the buttons at 66; they are 23 high,
// so the client height is 102.
PasswordQueryLayout passwordQueryLayout(QSize units, int promptHeight, int entryHeight)
{
    const int x = units.width();
    const int y = units.height();
    PasswordQueryLayout l;
    l.prompt = QRect(MulDiv(8, x, 4), MulDiv(8, y, 8), MulDiv(164, x, 4), promptHeight);
    const int entryTop = l.prompt.top() + promptHeight + 5;
    l.entry = QRect(l.prompt.left(), entryTop, MulDiv(164, x, 4), entryHeight);
    const int buttonTop = entryTop + entryHeight + 15;
    const int buttonWidth = MulDiv(50, x, 4);
    const int buttonHeight = MulDiv(14, y, 8);
    l.ok = QRect(MulDiv(38, x, 4), buttonTop, buttonWidth, buttonHeight);
    l.cancel = QRect(MulDiv(92, x, 4), buttonTop, buttonWidth, buttonHeight);
    l.client = QSize(MulDiv(180, x, 4), buttonTop + buttonHeight + 13);
    return l;
}

PasswordQueryDialog::PasswordQueryDialog(const QString& caption, const QString& prompt, bool masked,
                                         const QString& value, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PasswordQuery"));
    setWindowTitle(caption);
    const QSize units = AverageCharSize(QFontMetrics(font()));
    // Must equal the prompt width in passwordQueryLayout(); otherwise the wrapped height would be
    // measured for another width.
    const int promptWidth = MulDiv(164, units.width(), 4);

    m_prompt = makePrompt(this, prompt);
    m_entry = makeEntry(this, masked, value);
    m_layout = passwordQueryLayout(units, m_prompt->heightForWidth(promptWidth),
                                   m_entry->sizeHint().height());
    m_prompt->setGeometry(m_layout.prompt);
    m_entry->setGeometry(m_layout.entry);

    m_ok = makeButton(this, "ok", QStringLiteral("Ok"));
    m_ok->setDefault(true);
    m_ok->setGeometry(m_layout.ok);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel = makeButton(this, "cancel", QStringLiteral("Cancel"));
    m_cancel->setGeometry(m_layout.cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(m_layout.client);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Centring reads rect(), so the fixed size has to be set before this.
    if (screen)
        move(screen->geometry().center() - rect().center());
    m_entry->setFocus();
}

QString PasswordQueryDialog::text() const
{
    return m_entry->text();
}

bool PasswordQuery(const QString& Caption, const QString& Prompt, bool Masked, QString& Value,
                   QWidget* parent)
{
    PasswordQueryDialog dialog(Caption, Prompt, Masked, Value, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An empty entry accepted with Ok still returns true; the result alone tells it from a cancel.
    Value = dialog.text();
    return true;
}
