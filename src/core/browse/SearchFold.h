#pragma once

#include <QByteArrayView>
#include <array>

// How the search reads the bytes of a record line: letters in one case, each
// memo line break as one space, and the field closer as a byte no searched
// text can hold, so that a match never runs across two fields. The folded
// copy of the year and the search of the lines themselves read them alike.

// Memo breaks are stored as byte 12 (CR) and byte 9 (LF).
inline constexpr char StoredCr = 12;
inline constexpr char StoredLf = 9;
// Stands for the field closer in a folded line; a searched text has none.
inline constexpr char FoldedCloser = '\n';

// The folded byte of each byte: a letter's case-folded form, where
// Windows-1251 has one; a memo break a space; the field closer FoldedCloser.
const std::array<char, 256>& searchFoldTable();

// True when the byte at `at` of line is the LF of a stored CR LF pair: the
// pair folds into one space, the one of its CR, so this byte folds to none.
inline bool isFoldedAway(QByteArrayView line, qsizetype at)
{
    return at > 0 && line[at] == StoredLf && line[at - 1] == StoredCr;
}

// How often each folded byte was seen in a sample of the lines.
using FoldedByteCounts = std::array<qsizetype, 256>;

// The place in key of the byte that the counts say the lines hold least
// often: the one a search looks for first.
inline qsizetype rarestByteAt(QByteArrayView key, const FoldedByteCounts& counts)
{
    qsizetype rarest = 0;
    for (qsizetype i = 1; i < key.size(); ++i) {
        if (counts[static_cast<unsigned char>(key[i])] <
            counts[static_cast<unsigned char>(key[rarest])])
            rarest = i;
    }
    return rarest;
}
