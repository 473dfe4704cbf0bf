#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// The stored form of the FTP password: two upper-case hexadecimal digits per
// character (its Windows-1251 code), each code first combined by exclusive or
// with an entry of this table. The k-th character (k from 1) uses entry k mod 12.
// A stored password can only be read back with the same table.
inline constexpr std::array<quint8, 12> ScrambleTable = {
    0x5A, 0xC3, 0x17, 0x8E, 0x64, 0xB9, 0x2D, 0xF0, 0x41, 0x9B, 0x36, 0xE7,
};

// The longest password whose stored form still fits in 255 characters.
inline constexpr int MaxStoredPasswordLength = 127;

QByteArray ScrambleText(QByteArrayView s);
// The inverse of ScrambleText. A final unpaired character is ignored; digits
// other than "0".."9" and "A".."F" give wrong characters without any error.
QByteArray UnscrambleText(QByteArrayView s);
// "0".."9" give 0..9; any other character its code minus 55, kept to 8 bits.
quint8 HexDigitValue(char c);
