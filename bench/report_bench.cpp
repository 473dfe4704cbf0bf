// Times the export of a year of 10,000 faults into the report workbook, and
// the same workbook written by report_openpyxl.py, in one run.
//
//   report_bench [faults] [folder]
//
// Both workbooks go into the folder (default: a temporary one). The data of
// the rows and their heights go to the Python script as JSON, so that both
// write the same cells.
#include "records/RecordCodec.h"
#include "report/ReportTable.h"
#include "report/ReportWriter.h"
#include "report/RowHeights.h"
#include "utils/Cp1251.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

RecordList yearOfFaults(int count)
{
    RecordList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int day = i % 28 + 1;
        const int month = i % 12 + 1;
        const QString date = QStringLiteral("%1.%2.2010")
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(month, 2, 10, QLatin1Char('0'));
        const QString text =
            QStringLiteral(
                "%1^07:%2^Няма сигнал на линия %3 от централа Велдорин\f\tповреда в кабела^"
                "%1^09:15^Сменена платка %3, проверена линията^Иванов, тел. 22%3^бележка^")
                .arg(date)
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i);
        records.append(*Cp1251::fromText(text));
    }
    return records;
}

QJsonArray rowsAsJson(const std::vector<ReportRow>& rows)
{
    QJsonArray array;
    for (const ReportRow& row : rows) {
        QJsonArray cells;
        for (const QString& cell : row)
            cells.append(cell);
        array.append(QJsonObject{{"cells", cells}, {"height", dataRowHeight(row)}});
    }
    return array;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 10000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? args[2] : temporary.path();

    const RecordList records = yearOfFaults(count);
    QStringList hiddenCells;
    for (int i = 0; i < count; ++i)
        hiddenCells.append(QString::number(i));
    const QString heading = QStringLiteral("Повреди за 2010 г.");
    const QString ours = folder + QStringLiteral("/report_libxlsxwriter.xlsx");

    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    ExportRows exported = collectExportRows(hiddenCells, records);
    const double collectSeconds = timer.nsecsElapsed() / 1e9;
    const ReportContent content{heading, std::move(exported.rows)};
    int gauge = 0;
    const ReportResult result = writeReportFile(
        ours, content, [&gauge, count](int k) { gauge = (k + 1) * 100 / (count + 1); });
    const double oursSeconds = timer.nsecsElapsed() / 1e9;
    const double oursCpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (!result.ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(result.error));
        return 1;
    }

    const QString dataPath = folder + QStringLiteral("/report_rows.json");
    QFile data(dataPath);
    if (!data.open(QIODevice::WriteOnly))
        return 1;
    data.write(QJsonDocument(QJsonObject{{"heading", heading}, {"rows", rowsAsJson(content.rows)}})
                   .toJson());
    data.close();

    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(QUENDAR_BENCH_DIR "/report_openpyxl.py");
    const QString theirs = folder + QStringLiteral("/report_openpyxl.xlsx");
    python.start(QStringLiteral("/usr/bin/python3"), {script, dataPath, theirs});
    python.waitForFinished(-1);
    const QStringList pythonTimes =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    const double theirsSeconds = pythonTimes.value(0).toDouble();
    const double theirsCpu = pythonTimes.value(1).toDouble();

    std::printf("faults: %d\n", count);
    std::printf("libxlsxwriter export (rows from the hidden cells and Records, written, renamed):"
                " %.3f s elapsed, %.3f s CPU, %lld bytes\n",
                oursSeconds, oursCpu, static_cast<long long>(QFileInfo(ours).size()));
    std::printf("  of which taking the rows from Records: %.3f s elapsed\n", collectSeconds);
    std::printf("openpyxl script (same cells, formats and page setup):"
                " %.3f s elapsed, %.3f s CPU, %lld bytes\n",
                theirsSeconds, theirsCpu, static_cast<long long>(QFileInfo(theirs).size()));
    if (oursSeconds > 0 && oursCpu > 0)
        std::printf("ratio: %.1f times faster elapsed, %.1f times in CPU time\n",
                    theirsSeconds / oursSeconds, theirsCpu / oursCpu);
    return python.exitCode();
}
