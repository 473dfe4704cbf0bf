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

// Advance widths of Times New Roman in thousandths of an em.
constexpr short LatinUpper[26] = {722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889,
                                  722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611};
constexpr short LatinLower[26] = {444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778,
                                  500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444};
// А to Я (U+0410..U+042F), then а to я (U+0430..U+044F).
constexpr short CyrillicUpper[32] = {722, 574, 667, 578, 682, 611, 896, 501, 722, 722, 667,
                                     678, 889, 722, 722, 722, 556, 667, 611, 669, 790, 722,
                                     722, 667, 1005, 1005, 706, 918, 574, 668, 1044, 667};
constexpr short CyrillicLower[32] = {444, 509, 472, 410, 509, 444, 691, 395, 535, 535, 493,
                                     499, 633, 535, 500, 535, 500, 444, 437, 500, 648, 500,
                                     535, 503, 770, 770, 517, 672, 456, 429, 747, 490};

int glyphWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return LatinUpper[u - 'A'];
    if (u >= 'a' && u <= 'z')
        return LatinLower[u - 'a'];
    if (u >= u'\u0410' && u <= u'\u042F')
        return CyrillicUpper[u - u'\u0410'];
    if (u >= u'\u0430' && u <= u'\u044F')
        return CyrillicLower[u - u'\u0430'];
    if (u >= '0' && u <= '9')
        return 500;
    switch (u) {
    case ' ': case '.': case ',': case ';': return 250;
    case ':': case '!': case '\'': case '|': return 278;
    case '-': case '(': case ')': case '[': case ']': case '/': case '\\': return 333;
    case '"': return 408;
    case '*': case '^': return 500;
    case '+': case '<': case '=': case '>': case '~': return 564;
    case '#': case '$': case '_': return 500;
    case '%': return 833;
    case '&': return 778;
    case '@': return 921;
    case u'№': return 1000;
    default: break;
    }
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
    double used = 0.0;      // width of the current line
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

double dataRowHeight(const ReportRow& row)
{
    int lines = 1;
    for (int c = 0; c < ReportColumnCount; ++c)
        lines = std::max(lines, wrappedLineCount(row[c], ExcelColumnWidths[c]));
    return std::clamp(lines * DataLineHeight, DefaultRowHeight, MaximumRowHeight);
}
