/*
 * Scrambles text into hexadecimal digits and back with one repeating table. Exclusive or undoes
 * itself, so both directions only have to agree on the position, counted from 1.
 */
#include "settings/Scramble.h"

namespace {

quint8 tableEntry(qsizetype k)
{
    // Position 12 wraps round to entry 0.
    return ScrambleTable[static_cast<std::size_t>(k % 12)];
}

} // namespace

QByteArray ScrambleText(QByteArrayView s)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Example: "A" (0x41) in first place meets entry 1, 0xC3, which gives 0x82 and the digits
        // "82".
        const quint8 code = static_cast<quint8>(s[i]) ^ tableEntry(i + 1);
        result.append(Digits[code >> 4]);
        result.append(Digits[code & 0x0F]);
    }
    return result;
}

QByteArray UnscrambleText(QByteArrayView s)
{
    QByteArray result;
    result.reserve(s.size() / 2);
    for (qsizetype k = 1; 2 * k <= s.size(); ++k) {
        const quint8 value =
            static_cast<quint8>(HexDigitValue(s[2 * k - 2]) * 16 + HexDigitValue(s[2 * k - 1]));
        result.append(static_cast<char>(value ^ tableEntry(k)));
    }
    return result;
}

quint8 HexDigitValue(char c)
{
    const quint8 code = static_cast<quint8>(c);
    if (c >= '0' && c <= '9')
        return static_cast<quint8>(code - '0');
    // "A" has code 65, which gives 10.
    return static_cast<quint8>(code - 55);
}
