/*
 * Asks for one line of text in a modal Qt input dialog, masked on request, and measures the
 * average letter size of a font.
 */
#include "utils/PasswordQuery.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>

bool PasswordQuery(const QString& Caption, const QString& Prompt, bool Masked, QString& Value,
                   QWidget* parent)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, Caption, Prompt,
                                               Masked ? QLineEdit::Password : QLineEdit::Normal,
                                               Value, &ok);
    // Cancelling also returns an empty string, so only ok tells it from an empty entry that was
    // confirmed.
    if (ok)
        Value = text;
    return ok;
}

QSize AverageCharSize(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}
