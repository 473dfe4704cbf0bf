#include "common/Cp1251.h"

#include <cstdint>

namespace {

// The characters of the bytes 0x80 to 0xBF; below them Windows-1251 is ASCII,
// above them the Cyrillic capitals and small letters А to я in order. 0x98 is
// no character of the code page and stands for U+0098, as ICU's table has it.
// The table is our own: a Qt built without ICU has no Windows-1251 codec.
// clang-format off
constexpr char16_t UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
// clang-format on

constexpr char16_t characterOf(int byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    if (byte < 0xC0)
        return UpperHalf[byte - 0x80];
    return char16_t(0x0410 + byte - 0xC0);
}

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = characterOf(b);
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

// The way back: the 256 characters lie in four blocks of 256 code points
// (U+00xx, U+04xx, U+20xx, U+21xx). A character's high byte chooses the
// block, its low byte the entry; 0 in an entry means no byte, as only U+0000
// is stored as the byte 0. Block 0 is empty, for every other high byte.
struct EncodeTable {
    std::array<std::uint8_t, 256> blockOf{};
    std::array<std::array<std::uint8_t, 256>, 5> blocks{};
};

constexpr EncodeTable makeEncodeTable()
{
    EncodeTable table{};
    int used = 0;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = DecodeTable[size_t(b)];
        std::uint8_t& block = table.blockOf[c >> 8];
        if (block == 0)
            block = std::uint8_t(++used);
        table.blocks[block][c & 0xFF] = std::uint8_t(b);
    }
    return table;
}

// A fifth block would not fit: the table would not compile.
constexpr EncodeTable Encode = makeEncodeTable();

constexpr bool everyByteComesBack()
{
    for (int b = 1; b < 256; ++b) {
        const char16_t c = DecodeTable[size_t(b)];
        if (Encode.blocks[Encode.blockOf[c >> 8]][c & 0xFF] != b)
            return false;
    }
    return true;
}
static_assert(everyByteComesBack(), "two bytes stand for one character");

// The byte of c; false when Windows-1251 has no byte for it.
inline bool byteOf(char16_t c, char& byte)
{
    if (c < 0x80) {
        byte = char(c);
        return true;
    }
    const std::uint8_t b = Encode.blocks[Encode.blockOf[c >> 8]][c & 0xFF];
    byte = char(b);
    return b != 0;
}

} // namespace

namespace Cp1251 {

QString toText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes)
        *out++ = QChar(DecodeTable[static_cast<unsigned char>(c)]);
    return text;
}

std::optional<QByteArray> fromText(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text)
        if (!byteOf(c.unicode(), *out++))
            return std::nullopt;
    return bytes;
}

std::optional<QChar> firstUnstorable(const QString& text)
{
    char byte;
    for (QChar c : text)
        if (!byteOf(c.unicode(), byte))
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
