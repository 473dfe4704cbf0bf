#include "report/SheetRowsXml.h"

#include "report/RowHeights.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool needsEscape(char c)
{
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without the cast.
    const auto byte = static_cast<unsigned char>(c);
    return c == '&' || c == '<' || c == '>' || (byte < 0x20 && c != '\t' && c != '\n');
}

void appendEscaped(QByteArray& xml, char c)
{
    switch (c) {
    case '&':
        xml.append("&amp;");
        return;
    case '<':
        xml.append("&lt;");
        return;
    case '>':
        xml.append("&gt;");
        return;
    default:
        // Only control bytes get here, as needsEscape decides: byte 11 becomes _x000B_.
        static constexpr char Hex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(c);
        const char escape[] = {'_', 'x', '0', '0', Hex[byte >> 4], Hex[byte & 0xF], '_'};
        xml.append(escape, sizeof escape);
    }
}

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

void appendNumber(QByteArray& xml, int n)
{
    // Digits are stored last first, 407 as 7, 0, 4, then appended backwards. n must not be
    // negative.
    char digits[12];
    int length = 0;
    do {
        digits[length++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0)
        xml.append(digits[--length]);
}

// Row heights are whole lines of 12.75 points: quarters of a point are
// written directly, anything else in the shortest exact form.
void appendHeight(QByteArray& xml, double height)
{
    // Three lines are 38.25 points, or 153 quarters: 38 and remainder 1, which selects .25. The
    // range test comes first because casting too large a double to int is undefined.
    const double quarters = height * 4;
    if (quarters < 0 || quarters > 1e6 || quarters != double(int(quarters))) {
        xml.append(QByteArray::number(height, 'g', 15));
        return;
    }
    static constexpr const char* Fractions[] = {"", ".25", ".5", ".75"};
    appendNumber(xml, int(quarters) / 4);
    xml.append(Fractions[int(quarters) % 4]);
}

void appendCellStart(QByteArray& xml, int column, int sheetRow, int style)
{
    xml.append("<c r=\"");
    // A single letter, so column must stay within 0 to 25; column 7 in row 4 gives H4.
    xml.append(char('A' + column));
    appendNumber(xml, sheetRow);
    xml.append("\" s=\"");
    appendNumber(xml, style);
    xml.append('"');
}

// A non-empty text inline, an empty one a blank cell with only its style.
void appendCellXml(QByteArray& xml, int column, int sheetRow, int style, const QString& text)
{
    appendCellStart(xml, column, sheetRow, style);
    if (text.isEmpty()) {
        xml.append("/>");
        return;
    }
    xml.append(" t=\"inlineStr\"><is><t");
    // Without this attribute a reader may drop white space at the ends of the text.
    if (isXmlSpace(text.front()) || isXmlSpace(text.back()))
        xml.append(" xml:space=\"preserve\"");
    xml.append('>');
    xml.append(cellTextXml(underscoresEscaped(text)));
    xml.append("</t></is></c>");
}

} // namespace

qsizetype cellCharacterCount(const QString& text)
{
    // UTF-16 units are never fewer than characters, so a text within the limit needs no scan.
    // Above it a surrogate pair counts once: 32768 units with one pair are 32767 characters and
    // fit.
    if (text.size() <= MaximumCellCharacters)
        return text.size();
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

std::optional<int> overlongColumn(const ReportRow& cells, const QString* unit)
{
    for (int column = 0; column < ReportColumnCount; ++column)
        if (cellCharacterCount(cells[column]) > MaximumCellCharacters)
            return column;
    if (unit && cellCharacterCount(*unit) > MaximumCellCharacters)
        return ReportColumnCount;
    return std::nullopt;
}

QString underscoresEscaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Rare; one of its own is safe on any thread. A control character right
    // after "_xHHHH" is stored as an escape, whose first underscore would
    // close the look-alike before it.
    const QRegularExpression escapeLike(
        QStringLiteral("_(?=x[0-9A-Fa-f]{4}[_\\x{0}-\\x{8}\\x{B}-\\x{1F}])"));
    return QString(text).replace(escapeLike, QStringLiteral("_x005F_"));
}

QByteArray cellTextXml(const QString& escaped)
{
    const QByteArray utf8 = escaped.toUtf8();
    qsizetype i = 0;
    while (i < utf8.size() && !needsEscape(utf8[i]))
        ++i;
    if (i == utf8.size())
        return utf8;
    QByteArray xml = utf8.left(i);
    xml.reserve(utf8.size() + 16);
    for (; i < utf8.size(); ++i) {
        if (needsEscape(utf8[i]))
            appendEscaped(xml, utf8[i]);
        else
            xml.append(utf8[i]);
    }
    return xml;
}

void appendDataRowXml(QByteArray& xml, int sheetRow, const ReportRow& cells, double height,
                      int style, const QString* unit)
{
    xml.append("<row r=\"");
    appendNumber(xml, sheetRow);
    xml.append('"');
    // Exact comparison works because dataRowHeight clamps to this same constant: one line, 12.75,
    // is raised to 15, while two give 25.5.
    if (height != DefaultRowHeight) {
        xml.append(" ht=\"");
        appendHeight(xml, height);
        xml.append("\" customHeight=\"1\"");
    }
    xml.append('>');
    for (int column = 0; column < ReportColumnCount; ++column)
        appendCellXml(xml, column, sheetRow, style, cells[column]);
    // Null means no column H; an empty unit still gets a styled blank cell.
    if (unit)
        appendCellXml(xml, ReportColumnCount, sheetRow, style, *unit);
    xml.append("</row>");
}
