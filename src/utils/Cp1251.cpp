/*
 * Converts between Windows-1251 bytes and QString. Decoding looks up each byte in a shared table,
 * while encoding goes through the codec and gives no result at all if one character cannot be
 * stored. To name that character, the text is encoded again piece by piece.
 */
#include "utils/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

// Every byte of Windows-1251 stands for one character: decode through a table
// made once from the codec instead of a decoder per call.
const std::array<QChar, 256>& decodeTable()
{
    // A static local is initialised once, even when several threads make the first call together.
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

} // namespace

namespace Cp1251 {

QString toText(QByteArrayView bytes)
{
    const std::array<QChar, 256>& table = decodeTable();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // char may be signed: without the cast, byte 0xC0 would give index -64 instead of 192.
    for (char c : bytes)
        *out++ = table[static_cast<unsigned char>(c)];
    return text;
}

std::optional<QByteArray> fromText(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

std::optional<QChar> firstUnstorable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character and must be encoded whole. For U+1F600 len is 2, the
        // high surrogate is returned, and a storable pair would be skipped as a unit.
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        if (!fromText(text.mid(i, len)))
            return text.at(i);
        i += len - 1;
    }
    return std::nullopt;
}

} // namespace Cp1251
