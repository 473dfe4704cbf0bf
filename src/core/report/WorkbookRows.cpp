#include "report/WorkbookRows.h"

#include "common/ZipArchive.h"
#include "report/ParallelDeflate.h"
#include "report/RowHeights.h"
#include "report/SheetRowsXml.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* WorksheetEntry = "xl/worksheets/sheet1.xml";
constexpr int FirstDataSheetRow = 4;
// The fastest level: the rows are most of the file, and at 100,000 rows the
// usual level 6 took two and a half times as long for a file a third smaller.
constexpr int CompressionLevel = 1;
// Rows are handed to the compressors in pieces of about this size.
constexpr qsizetype PieceBytes = qsizetype(1) << 20;

// The closing quote is part of the tag, so a search for row 10 does not stop at row 100.
QByteArray rowTag(int sheetRow)
{
    return "<row r=\"" + QByteArray::number(sheetRow) + '"';
}

// The worksheet as the library wrote it, with the data rows made and put in
// at gap, compressed.
ReportResult compressSheet(const QByteArray& frame, qsizetype gap, const ReportContent& content,
                           int style, const ReportProgress& onDataRow,
                           ParallelDeflate::Stream& sheet)
{
    const std::vector<ReportRow>& rows = content.rows;
    ParallelDeflate deflate(CompressionLevel);
    deflate.add(frame.left(gap));
    QByteArray xml;
    for (int k = 1; k <= int(rows.size()); ++k) {
        // The callback runs before the row is made, and its false ends the work.
        if (onDataRow && !onDataRow(k))
            return ReportResult::failure(QStringLiteral("stopped before the last row"));
        const ReportRow& cells = rows[size_t(k - 1)];
        const QString* unit = content.hasUnitColumn() ? &content.units[size_t(k - 1)] : nullptr;
        if (const std::optional<int> column = overlongColumn(cells, unit)) {
            // Column 7 is reported only when a unit was passed, so the pointer is not null here.
            const QString& text = *column < ReportColumnCount ? cells[*column] : *unit;
            return ReportResult::refusal(
                QStringLiteral("data row %1: a text longer than a cell holds").arg(k),
                overlongCellText(cells, *column, cellCharacterCount(text)));
        }
        const double height = unit ? dataRowHeight(cells, *unit) : dataRowHeight(cells);
        // Data row k = 1 becomes sheet row 4 + 1 - 1 = 4.
        appendDataRowXml(xml, FirstDataSheetRow + k - 1, cells, height, style, unit);
        // Hands the full buffer over and leaves an empty one for the next rows, so the text of all
        // rows is never gathered in one buffer here.
        if (xml.size() >= PieceBytes)
            deflate.add(std::exchange(xml, QByteArray()));
    }
    xml.append(frame.mid(gap));
    deflate.add(std::move(xml));
    sheet = deflate.finish();
    if (!sheet.ok)
        return ReportResult::failure(QStringLiteral("the worksheet could not be compressed"));
    return ReportResult::success();
}

} // namespace

ReportResult putDataRows(const QByteArray& workbookPath, const ReportContent& content, int style,
                         const ReportProgress& onDataRow)
{
    const std::vector<ReportRow>& rows = content.rows;
    ZipArchive archive(workbookPath, ZipArchive::Open::Existing);
    if (!archive.isOpen())
        return ReportResult::failure(
            QStringLiteral("the workbook could not be read back: %1").arg(archive.error()));
    const std::optional<qint64> index = archive.indexOf(WorksheetEntry);
    QByteArray frame;
    if (!index || !archive.readEntry(*index, frame))
        return ReportResult::failure(QStringLiteral("the worksheet could not be read back"));
    const qsizetype gap = frame.indexOf(rowTag(FirstDataSheetRow + int(rows.size())));
    if (gap < 0)
        return ReportResult::failure(QStringLiteral("the worksheet has no closing row"));

    ParallelDeflate::Stream sheet;
    if (const ReportResult made = compressSheet(frame, gap, content, style, onDataRow, sheet);
        !made.ok())
        return made;
    DeflatedEntry entry{std::move(sheet.pieces), sheet.crc, sheet.size, sheet.compressedSize};
    if (!archive.replaceEntry(*index, std::move(entry)))
        return ReportResult::failure(archive.error());
    if (!archive.commit())
        return ReportResult::failure(
            QStringLiteral("the workbook could not be written: %1").arg(archive.error()));
    return ReportResult::success();
}
