/*
 * Puts the data rows into a finished workbook by replacing its worksheet entry. putDataRows()
 * reads the worksheet back, finds the row that follows the data, and has compressSheet() stream
 * the text before it, the new rows and the rest through the compressors. The result is kept in a
 * CompressedEntry, from which libzip draws the bytes through readCompressed() when the archive is
 * committed. Until that commit nothing is replaced, so a failure or a stop before it just returns.
 */
#include "report/WorkbookRows.h"

#include "common/ZipArchive.h"
#include "report/ParallelDeflate.h"
#include "report/RowHeights.h"
#include "report/SheetRowsXml.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <zip.h>

namespace {

constexpr const char* WorksheetEntry = "xl/worksheets/sheet1.xml";
constexpr int FirstDataSheetRow = 4;
// The fastest level: the rows are most of the file, and at 100,000 rows the
// usual level 6 took two and a half times as long for a file a third smaller.
constexpr int CompressionLevel = 1;
// Rows are handed to the compressors in pieces of about this size.
constexpr qsizetype PieceBytes = qsizetype(1) << 20;

// Reads a whole entry into memory. An entry of unknown size fails, as does a read that ends short,
// so the caller never works on part of a worksheet.
bool readEntry(zip_t* archive, zip_int64_t index, QByteArray& text)
{
    zip_stat_t stat;
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return false;
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    text.resize(qsizetype(stat.size));
    const zip_int64_t read = zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size);
}

// The compressed worksheet as a source of libzip. It says that its data is
// already Deflate, so the archive takes the bytes as they are.
struct CompressedEntry {
    CompressedEntry() { zip_error_init(&error); }
    ~CompressedEntry() { zip_error_fini(&error); }
    CompressedEntry(const CompressedEntry&) = delete;
    CompressedEntry& operator=(const CompressedEntry&) = delete;

    ParallelDeflate::Stream stream;
    size_t piece = 0;
    qsizetype offset = 0;
    // Taken once, so that each request for the entry's data reports the same time.
    time_t written = std::time(nullptr);
    zip_error_t error;
};

// Answers the commands of libzip for the entry in state. Reading returns the bytes delivered, with
// 0 at the end of the data; opening starts again from the first piece, so the entry can be read
// more than once.
zip_int64_t readCompressed(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& entry = *static_cast<CompressedEntry*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        entry.piece = 0;
        entry.offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t done = 0;
        auto* out = static_cast<char*>(data);
        while (done < length && entry.piece < entry.stream.pieces.size()) {
            const QByteArray& piece = entry.stream.pieces[entry.piece];
            // With pieces of 5 and 4 bytes and a length of 7, the first call takes 5 and 2, the
            // second the last 2, and the third returns 0.
            const auto n =
                std::min<zip_uint64_t>(length - done, zip_uint64_t(piece.size() - entry.offset));
            std::memcpy(out + done, piece.constData() + entry.offset, n);
            done += n;
            entry.offset += qsizetype(n);
            // Also steps over an empty piece, where n is 0; otherwise the loop would never move
            // on.
            if (entry.offset == piece.size()) {
                ++entry.piece;
                entry.offset = 0;
            }
        }
        return zip_int64_t(done);
    }
    // Nothing to release: the entry belongs to putDataRows(), not to the source.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                      ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        stat->size = entry.stream.size;
        stat->comp_size = entry.stream.compressedSize;
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->encryption_method = ZIP_EM_NONE;
        stat->crc = entry.stream.crc;
        stat->mtime = entry.written;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry.error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&entry.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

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
    // Outlives the archive, which may still read it while it is discarded.
    CompressedEntry entry;
    ZipArchive archive(workbookPath, ZipArchive::Open::Existing);
    if (!archive.isOpen())
        return ReportResult::failure(
            QStringLiteral("the workbook could not be read back: %1").arg(archive.error()));
    const zip_int64_t index = zip_name_locate(archive.get(), WorksheetEntry, 0);
    QByteArray frame;
    if (index < 0 || !readEntry(archive.get(), index, frame))
        return ReportResult::failure(QStringLiteral("the worksheet could not be read back"));
    // With 3 data rows in sheet rows 4 to 6, the row looked for is 7. The workbook must already
    // hold it, as it marks where the data goes.
    const qsizetype gap = frame.indexOf(rowTag(FirstDataSheetRow + int(rows.size())));
    if (gap < 0)
        return ReportResult::failure(QStringLiteral("the worksheet has no closing row"));

    if (const ReportResult made = compressSheet(frame, gap, content, style, onDataRow, entry.stream);
        !made.ok)
        return made;
    zip_source_t* source = zip_source_function(archive.get(), readCompressed, &entry);
    if (!source)
        return ReportResult::failure(archive.error());
    // A successful replace passes the source to the archive; after a failed one it is still ours
    // to free.
    if (zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) != 0) {
        zip_source_free(source);
        return ReportResult::failure(archive.error());
    }
    if (!archive.commit())
        return ReportResult::failure(
            QStringLiteral("the workbook could not be written: %1").arg(archive.error()));
    return ReportResult::success();
}
