#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// Windows-1251 is the byte form of every year file and of the settings file.
// Text meets these bytes only here, where it reaches or leaves a widget.
namespace Cp1251 {
QString toText(QByteArrayView bytes);
// nullopt when the text holds a character that Windows-1251 cannot store.
std::optional<QByteArray> fromText(const QString& text);
// The first character of text that Windows-1251 cannot store, if any.
std::optional<QChar> firstUnstorable(const QString& text);
// For each byte, the byte of its character changed by `change` (made small,
// say), where that is one character Windows-1251 has; else the byte itself.
std::array<char, 256> changedBytes(QString (*change)(const QString&));
} // namespace Cp1251
