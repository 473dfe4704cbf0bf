// The report writer fed arbitrary record lines.
// The first byte chooses the listed indexes: every record in order, in
// reverse, none, or with an index that lies outside the records. The rest is
// year file bytes; its first line is the period heading. Properties: nothing
// crashes; collecting either gives the rows or a reason and no rows; writing
// either leaves a whole report or a reason and no file, and never a
// temporary file beside it; a whole report, read back as a spreadsheet reads
// it (the sheet's XML, its shared strings, the _xHHHH_ escapes), holds the
// heading in A1 and each row's texts in its cells from row 4 on, and no
// text below them.
#include "common/Cp1251.h"
#include "common/ZipArchive.h"
#include "records/YearFile.h"
#include "report/ReportTable.h"
#include "report/ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

const QTemporaryDir& workFolder()
{
    static const QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder;
}

// The listed indexes: every record, in the file's order or reversed, and at
// times one outside the records or none at all.
std::vector<int> listedIndexesFor(quint8 mode, qsizetype recordCount)
{
    std::vector<int> indexes;
    for (qsizetype k = 0; k < recordCount; ++k)
        indexes.push_back(int(mode & 1 ? recordCount - 1 - k : k));
    switch ((mode >> 1) % 4) {
    case 1:
        indexes.insert(indexes.begin() + qsizetype(indexes.size() / 2), -1);
        break;
    case 2:
        indexes.push_back(int(recordCount + mode));
        break;
    case 3:
        indexes.clear();
        break;
    default:
        break;
    }
    return indexes;
}

// The bytes of the named entry; none when the archive has no such entry.
QByteArray entryBytes(const ZipArchive& zip, const char* name)
{
    const std::optional<qint64> index = zip.indexOf(name);
    QByteArray bytes;
    if (index && !zip.readEntry(*index, bytes))
        std::abort();
    return bytes;
}

// A stored text as the spreadsheet reads it: each _xHHHH_ is the character
// of that code (the underscore of _x005F_ among them).
QString unescaped(const QString& stored)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString text;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(stored).mid(from, m.capturedStart() - from);
        text += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    text += QStringView(stored).mid(from);
    return text;
}

// The text of the <t> elements inside an <si> or <is> element (a run of rich
// text holds one too), the reader on its start; it ends on its end.
QString elementText(QXmlStreamReader& xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
    return unescaped(text);
}

// The workbook's shared strings; none when it has no such part (its texts
// are inline).
std::vector<QString> sharedStrings(const QByteArray& bytes)
{
    std::vector<QString> strings;
    if (bytes.isEmpty())
        return strings;
    QXmlStreamReader xml(bytes);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd())
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.push_back(elementText(xml));
    if (xml.hasError())
        std::abort();
    return strings;
}

// "D12" as its column (0 for A) and row (1 for the first).
std::pair<int, int> cellPlace(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isUpper())
        column = column * 26 + (reference[i++].unicode() - 'A' + 1);
    return {column - 1, reference.mid(i).toInt()};
}

// The texts of the sheet's cells by row and column; a blank cell holds none.
std::map<std::pair<int, int>, QString> sheetTexts(const QByteArray& bytes,
                                                  const std::vector<QString>& strings)
{
    std::map<std::pair<int, int>, QString> cells;
    QXmlStreamReader xml(bytes);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        const auto [column, row] = cellPlace(xml.attributes().value(QLatin1String("r")));
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        if (type == QLatin1String("inlineStr")) {
            xml.readNextStartElement(); // <is>
            cells[{row, column}] = elementText(xml);
            xml.skipCurrentElement();
        } else if (type == QLatin1String("s")) {
            xml.readNextStartElement(); // <v>
            const size_t index = xml.readElementText().toULong();
            if (index >= strings.size())
                std::abort();
            cells[{row, column}] = strings[index];
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        std::abort();
    return cells;
}

// The workbook read back holds the heading and the rows, and nothing else
// below the headings.
void checkReadBack(const QString& fileName, const QString& heading,
                   const std::vector<ReportRow>& rows)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray workbook = file.readAll();
    const ZipArchive zip(workbook);
    if (!zip.isOpen())
        std::abort();
    const std::map<std::pair<int, int>, QString> cells =
        sheetTexts(entryBytes(zip, "xl/worksheets/sheet1.xml"),
                   sharedStrings(entryBytes(zip, "xl/sharedStrings.xml")));
    const auto textAt = [&](int row, int column) {
        const auto found = cells.find({row, column});
        return found == cells.end() ? QString() : found->second;
    };
    if (textAt(1, 0) != heading)
        std::abort();
    constexpr int FirstDataRow = 4;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < ReportColumnCount; ++c)
            if (textAt(FirstDataRow + int(r), c) != rows[r][size_t(c)])
                std::abort();
    for (const auto& [place, text] : cells)
        if (place.first >= FirstDataRow + int(rows.size()) || place.second >= ReportColumnCount)
            std::abort();
}

QStringList folderEntries()
{
    return QDir(workFolder().path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 mode = data[0];
    RecordList lines = splitYearFileLines(
        QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const QString heading = lines.isEmpty() ? QString() : Cp1251::toText(lines.takeFirst());

    const ExportRows collected = collectExportRows(listedIndexesFor(mode, lines.size()), lines);
    if (!collected.status.ok()) {
        if (!collected.rows.empty() || collected.status.detail.isEmpty())
            std::abort();
        return 0;
    }
    if (collected.rows.empty())
        std::abort(); // an empty period still has its one empty row

    const QString fileName = workFolder().filePath(QStringLiteral("report.xlsx"));
    const ReportResult written = writeReportFile(fileName, {heading, collected.rows});
    const QStringList left = folderEntries();
    if (written.ok()) {
        if (left != QStringList{QStringLiteral("report.xlsx")} || QFile(fileName).size() == 0)
            std::abort();
        checkReadBack(fileName, heading, collected.rows);
        QFile::remove(fileName);
    } else if (!left.isEmpty() || written.detail.isEmpty()) {
        std::abort();
    }
    return 0;
}
