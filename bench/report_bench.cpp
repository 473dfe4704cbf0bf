// The report workbook of the first 10,000 faults of the year (or --rows N),
// as the export writes it: rows taken from the list of faults, written and
// renamed into place. With --json PATH it also writes the rows and their
// heights for report_openpyxl.py, so that openpyxl writes the same workbook.
//   report_bench [--file PATH | --faults N] [--rows N] [--json PATH] [--out WORKBOOK]
#include "BenchSupport.h"

#include "common/NumberLocale.h"
#include "report/ReportTable.h"
#include "report/ReportWriter.h"
#include "report/RowHeights.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr const char* Usage =
    "report_bench [--file PATH | --faults N] [--rows N] [--json PATH] [--out WORKBOOK]";

bool writeRowsJson(const QString& path, const ReportContent& content)
{
    QJsonArray rows;
    for (const ReportRow& row : content.rows) {
        QJsonArray cells;
        for (const QString& cell : row)
            cells.append(cell);
        rows.append(QJsonObject{{"cells", cells}, {"height", dataRowHeight(row)}});
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(
               QJsonDocument(QJsonObject{{"heading", content.heading}, {"rows", rows}}).toJson()) >
               0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    keepNumbersInCLocale(); // as the program starts: the workbook's numbers in C
    const bench::Options options = bench::parseOptions(argc, argv, Usage);
    int rowCount = 10000;
    QString json;
    for (qsizetype i = 0; i + 1 < options.arguments.size(); i += 2) {
        if (options.arguments[i] == QLatin1String("--rows"))
            rowCount = options.arguments[i + 1].toInt();
        else if (options.arguments[i] == QLatin1String("--json"))
            json = options.arguments[i + 1];
    }
    RecordList records = bench::yearRecords(options);
    if (records.size() > rowCount)
        records.resize(rowCount);
    std::vector<int> indexes(size_t(records.size()));
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = int(i);
    QTemporaryDir temporary;
    const QString workbook =
        options.out.isEmpty() ? temporary.filePath(QStringLiteral("report.xlsx")) : options.out;
    const QString heading = QStringLiteral("Повреди за 2024 г.");

    bench::Stopwatch watch;
    ExportRows exported = collectExportRows(indexes, records);
    const double collecting = watch.seconds();
    const ReportContent content{heading, std::move(exported.rows)};
    const ReportResult result = writeReportFile(workbook, content);
    const double seconds = watch.seconds();
    if (!exported.status.ok() || !result.ok()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(result.detail));
        return 1;
    }
    if (!json.isEmpty() && !writeRowsJson(json, content))
        return 1;
    bench::printFigure("report", seconds);
    bench::printFigure("report_rows_taken", collecting);
    bench::printFigure("report_rows", double(content.rows.size()));
    return 0;
}
