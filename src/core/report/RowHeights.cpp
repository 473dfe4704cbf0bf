#include "report/RowHeights.h"

#include <algorithm>
#include <cmath>

namespace {

// The default font's widest digit, and the cell padding the spreadsheet adds
// to a column, in pixels.
constexpr int MaxDigitPixels = 7;
constexpr int ColumnPaddingPixels = 5;
// Pixels of a column not available to text: margins left and right, grid line.
constexpr double CellMarginPixels = 7.0;
// 10 pt at 96 dpi.
constexpr double EmPixels = 10.0 * 96.0 / 72.0;
// Glyphs are drawn on whole pixels, which widens text a little.
constexpr double HintingAllowance = 1.05;

// Advance widths of Times New Roman in thousandths of an em: the printable
// ASCII characters (space to tilde), then А to Я (U+0410..U+042F) and а to я
// (U+0430..U+044F).
// clang-format off
constexpr short Ascii[95] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, // space to /
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, // 0 to ?
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722, // @ to O
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500, // P to _
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500, // ` to o
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};     // p to ~
constexpr short Cyrillic[64] = {
    722, 574, 667, 578, 682, 611, 896, 501, 722, 722, 667, 678, 889, 722, 722, 722, // А to П
    556, 667, 611, 669, 790, 722, 722, 667, 1005, 1005, 706, 918, 574, 668, 1044, 667, // Р to Я
    444, 509, 472, 410, 509, 444, 691, 395, 535, 535, 493, 499, 633, 535, 500, 535, // а to п
    500, 444, 437, 500, 648, 500, 535, 503, 770, 770, 517, 672, 456, 429, 747, 490}; // р to я
// clang-format on

int glyphWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u <= 0x7E)
        return Ascii[u - 0x20];
    if (u >= 0x0410 && u <= 0x044F)
        return Cyrillic[u - 0x0410];
    // Anything else (other scripts, symbols) counts as a wide letter.
    return 1000;
}

double glyphPixels(QChar c)
{
    return glyphWidth(c) / 1000.0 * EmPixels * HintingAllowance;
}

// Lines one line-feed-free piece of text takes at the given text width.
int wrappedPieceLines(QStringView piece, double available)
{
    int lines = 1;
    double used = 0.0; // width of the current line
    qsizetype i = 0;
    while (i < piece.size()) {
        // A word and the spaces after it go together; spaces may hang past the edge.
        qsizetype end = i;
        double wordWidth = 0.0;
        while (end < piece.size() && piece[end] != QLatin1Char(' '))
            wordWidth += glyphPixels(piece[end++]);
        double spaceWidth = 0.0;
        while (end < piece.size() && piece[end] == QLatin1Char(' '))
            spaceWidth += glyphPixels(piece[end++]);
        if (used > 0.0 && used + wordWidth > available) {
            ++lines;
            used = 0.0;
        }
        if (wordWidth > available) {
            // A word wider than the cell breaks between its letters.
            for (qsizetype k = i; k < end && piece[k] != QLatin1Char(' '); ++k) {
                const double w = glyphPixels(piece[k]);
                if (used > 0.0 && used + w > available) {
                    ++lines;
                    used = 0.0;
                }
                used += w;
            }
        } else {
            used += wordWidth;
        }
        used += spaceWidth;
        i = end;
    }
    return lines;
}

} // namespace

int columnPixels(double widthInCharacters)
{
    return static_cast<int>(widthInCharacters * MaxDigitPixels + 0.5) + ColumnPaddingPixels;
}

double dataTextPixels(QStringView text)
{
    double width = 0.0;
    for (const QChar c : text)
        width += glyphPixels(c);
    return width;
}

int wrappedLineCount(QStringView text, double widthInCharacters)
{
    const double available = columnPixels(widthInCharacters) - CellMarginPixels;
    int lines = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = feed < 0 ? text.size() : feed;
        lines += wrappedPieceLines(text.sliced(start, end - start), available);
        if (feed < 0)
            return lines;
        start = feed + 1;
    }
}

double dataRowHeight(const ReportRow& row, QStringView unit)
{
    int lines = 1;
    for (int c = 0; c < ReportColumnCount; ++c)
        lines = std::max(lines, wrappedLineCount(row[c], ExcelColumnWidths[c]));
    if (!unit.isEmpty())
        lines = std::max(lines, wrappedLineCount(unit, UnitColumnWidth));
    return std::clamp(lines * DataLineHeight, DefaultRowHeight, MaximumRowHeight);
}
