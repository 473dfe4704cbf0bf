#include "common/Cp1251.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace {

// Every byte of Windows-1251 stands for one character: decode through a table
// made once from the codec instead of a decoder per call.
const std::array<QChar, 256>& decodeTable()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = decoder.decode(QByteArrayView(&byte, 1));
            t[b] = text.size() == 1 ? text.at(0) : QChar(QChar::ReplacementCharacter);
        }
        return t;
    }();
    return table;
}

// The inverse of the table: each of the 256 characters back to its byte.
const QHash<char16_t, char>& encodeTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        const std::array<QChar, 256>& chars = decodeTable();
        for (int b = 0; b < 256; ++b)
            t.insert(chars[b].unicode(), char(b));
        return t;
    }();
    return table;
}

} // namespace

namespace Cp1251 {

QString toText(QByteArrayView bytes)
{
    const std::array<QChar, 256>& table = decodeTable();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes)
        *out++ = table[static_cast<unsigned char>(c)];
    return text;
}

std::optional<QByteArray> fromText(const QString& text)
{
    const QHash<char16_t, char>& table = encodeTable();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        const auto found = table.constFind(c.unicode());
        if (found == table.constEnd())
            return std::nullopt;
        *out++ = *found;
    }
    return bytes;
}

std::optional<QChar> firstUnstorable(const QString& text)
{
    const QHash<char16_t, char>& table = encodeTable();
    for (QChar c : text)
        if (!table.contains(c.unicode()))
            return c;
    return std::nullopt;
}

std::array<char, 256> changedBytes(QString (*change)(const QString&))
{
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const std::optional<QByteArray> back = fromText(change(toText(QByteArrayView(&byte, 1))));
        table[size_t(b)] = back && back->size() == 1 ? back->at(0) : byte;
    }
    return table;
}

} // namespace Cp1251
