#pragma once

#include <QSize>
#include <QString>

class QFontMetrics;
class QWidget;

// Shows a small modal text query. On Ok, Value receives the entered text and
// the result is true; any other close leaves Value as it was.
bool PasswordQuery(const QString& Caption, const QString& Prompt, bool Masked, QString& Value,
                   QWidget* parent = nullptr);

// Dialog units: X is the width of "A".."Z""a".."z" divided by 52, Y its height.
QSize AverageCharSize(const QFontMetrics& metrics);
