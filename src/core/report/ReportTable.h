#pragma once

#include "common/Outcome.h"
#include "records/RecordCodec.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// The report table: columns A to G of one worksheet, three heading rows and
// one row per listed fault from row 4 on. The centre's report has an eighth
// column, H, with the unit each fault belongs to.

inline constexpr int ReportColumnCount = 7;

// Column widths in the spreadsheet's character units, columns A to G.
inline constexpr std::array<double, ReportColumnCount> ExcelColumnWidths = {11.0, 9.0, 35.71, 27.14,
                                                                            11.0, 9.0, 37.57};

// Width of the unit column H, and its heading over rows 2 and 3.
inline constexpr double UnitColumnWidth = 16.0;
QString unitColumnHeading();

// The most characters a cell of the file format holds.
inline constexpr qsizetype MaximumCellCharacters = 32767;

// The seven texts of one report row, columns A to G.
using ReportRow = std::array<QString, ReportColumnCount>;

// What the workbook shows: the period heading and the data rows (at least
// one). units is empty for a unit's own report; in the centre's it holds the
// unit of each data row, as many as there are rows, shown in column H.
struct ReportContent {
    QString heading;
    std::vector<ReportRow> rows;
    std::vector<QString> units = {};
    // The handover sheet: its last page ends with lines for the outgoing and
    // the incoming technician's names and signatures.
    bool signatureLines = false;

    bool hasUnitColumn() const { return !units.empty(); }
    int columnCount() const { return ReportColumnCount + (hasUnitColumn() ? 1 : 0); }
};

// How a step of the export ended. detail says what went wrong, for tests and
// for the developer. The user is told that the export failed, and why only
// when the cause is in the data and theirs to mend (the message).
struct ReportResult : Outcome {
    QString detail;

    static ReportResult success() { return {}; }
    static ReportResult failure(const QString& why) { return {Outcome::failure(QString()), why}; }
    static ReportResult refusal(const QString& why, const QString& message)
    {
        return {Outcome::failure(message), why};
    }
};

// What the user is told of a failed export.
QString reportFailureText(const ReportResult& result);

// Why a row cannot be exported: the text in column of cells (column 7 the
// unit), characters long, does not fit a cell. Names the fault by its
// reported date and time.
QString overlongCellText(const ReportRow& cells, int column, qsizetype characters);

// Called with k = 1..m just before data row k is written. Returning false
// stops the report: it fails and leaves no file.
using ReportProgress = std::function<bool(int k)>;

// Row 2: the three group headings, over A2:C2, D2 and E2:G2.
QStringList reportGroupHeadings();
// Row 3: the seven column headings.
QStringList reportColumnHeadings();

// A stored line break (byte 12, byte 9) becomes the single line feed of a
// spreadsheet cell: byte 9 turns into a line feed, byte 12 is dropped.
QByteArray LineBreaksForExcel(QByteArrayView text);

// The report row of one record line: fields 1, 2, 3, 7, 4, 5, 6, the
// description and the cause with their line breaks made cell line feeds.
ReportRow reportRowOf(QByteArrayView record);

// The data rows of the report: the records at `indexes`, in that order (the
// grid's). No index at all gives one row of empty texts, for an empty period;
// an index outside the records fails the whole list. unitOfIndex, when not
// empty, names the unit of each listed record (aligned with indexes) and
// becomes the rows' unit column; a list of another length fails.
struct ExportRows {
    std::vector<ReportRow> rows;
    std::vector<QString> units;
    ReportResult status;
};
ExportRows collectExportRows(const std::vector<int>& indexes, const RecordList& records,
                             std::vector<QString> unitOfIndex = {});

// The report of the listed rows under the heading.
ReportContent reportContentOf(const QString& heading, ExportRows listed);

// The handover sheet's two lines at its foot, for the outgoing and the
// incoming technician.
QStringList handoverSignatureTexts();
