// The printed report of a year: the PDF of every fault written (our figure)
// beside cups-filters' texttopdf making a PDF of the same texts; the longest
// the event loop stands still while the PDF is written on its worker; and the
// print preview of a month's faults, from the call to its pages painted; the
// figures of the year (the statistics node's Печат and PDF) drawn and written
// as their PDF, which the window does at once, beside texttopdf making a PDF
// of the figures' texts.
//   pdf_bench [--file PATH | --faults N] [--out PATH]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "gui/ReportPrint.h"
#include "print/PdfJob.h"
#include "print/PdfWriter.h"
#include "report/ReportTable.h"
#include "stats/StatisticsTexts.h"
#include "stats/YearStatistics.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <numeric>

namespace {

constexpr int MonthFaults = 500;

ReportContent contentOf(const RecordList& records, int count)
{
    ReportContent content{QStringLiteral("Повреди за 2024 г."), {}};
    content.rows.reserve(count);
    for (int k = 0; k < count; ++k)
        content.rows.push_back(reportRowOf(records.at(k)));
    return content;
}

// The peer's input: one line of text per fault, its seven texts side by side.
bool writeTextRows(const ReportContent& content, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const ReportRow& row : content.rows) {
        QStringList cells(row.begin(), row.end());
        file.write(cells.join(QStringLiteral(" | ")).replace('\n', ' ').toUtf8() + '\n');
    }
    return true;
}

double peerSeconds(const QString& text, const QString& pdf)
{
    QProcess peer;
    peer.setStandardOutputFile(pdf);
    peer.setStandardErrorFile(QProcess::nullDevice());
    const bench::Stopwatch clock;
    peer.start(QStringLiteral("cupsfilter"),
               {QStringLiteral("-m"), QStringLiteral("application/pdf"), text});
    if (!peer.waitForFinished(-1) || peer.exitCode() != 0)
        return -1;
    return clock.seconds();
}

double stallWhileWriting(const RecordList& records, const QString& pdf)
{
    std::vector<int> listed(records.size());
    std::iota(listed.begin(), listed.end(), 0);
    PdfJob job;
    QEventLoop loop;
    QObject::connect(&job, &PdfJob::finished, &loop, &QEventLoop::quit);
    const bench::StallMeter meter;
    job.start({pdf, QStringLiteral("Повреди за 2024 г."), listed}, records);
    loop.exec();
    return meter.longestSeconds();
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "pdf_bench [--file PATH | --faults N] [--out PATH]");
    const RecordList records = bench::yearRecords(options);
    QTemporaryDir folder;
    const QString pdf =
        options.out.isEmpty() ? folder.filePath(QStringLiteral("year.pdf")) : options.out;

    const ReportContent year = contentOf(records, static_cast<int>(records.size()));
    bench::Stopwatch clock;
    const ReportResult written = writePdfFile(pdf, year);
    const double pdfSeconds = clock.seconds();
    if (!written.ok())
        return 1;
    bench::printFigure("pdf_year", pdfSeconds);
    bench::printFigure("pdf_year_bytes", QFileInfo(pdf).size());

    const QString text = folder.filePath(QStringLiteral("year.txt"));
    if (!writeTextRows(year, text))
        return 1;
    bench::printFigure("peer_texttopdf",
                       peerSeconds(text, folder.filePath(QStringLiteral("peer.pdf"))));

    bench::printFigure("stall_pdf",
                       stallWhileWriting(records, folder.filePath(QStringLiteral("job.pdf"))));

    const ReportContent month = contentOf(records, std::min<int>(MonthFaults, records.size()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pdfPageLayout());
    printer.setFullPage(true);
    bench::SilentDialogs dialogs;
    int pages = 0;
    double paintSeconds = 0;
    dialogs.printPreview(printer, [&month, &pages, &paintSeconds](QPrinter& target) {
        const bench::Stopwatch paintClock;
        ReportPages laidOut(month, target);
        laidOut.layOut();
        QPainter painter(&target);
        laidOut.paint(painter);
        pages = laidOut.pageCount();
        paintSeconds = paintClock.seconds();
    });
    bench::printFigure("preview_month", dialogs.lastPreviewSeconds);
    bench::printFigure("preview_month_paint", paintSeconds);
    bench::printFigure("preview_month_pages", pages);

    // The end of the year: every month's figures are counted.
    const QDateTime now(QDate(2024, 12, 31), QTime(18, 0));
    clock.restart();
    const FiguresTable figures = monthsTable(computeYearStatistics(records, 2024, now));
    const QString figuresPdf = folder.filePath(QStringLiteral("figures.pdf"));
    if (!writeStatisticsPdf(figuresPdf, figures).ok())
        return 1;
    bench::printFigure("pdf_statistics", clock.seconds());
    const QString figuresText = folder.filePath(QStringLiteral("figures.txt"));
    QFile figureLines(figuresText);
    if (!figureLines.open(QIODevice::WriteOnly))
        return 1;
    for (const QStringList& row : statisticsRows(figures))
        figureLines.write(row.join(QStringLiteral(" | ")).toUtf8() + '\n');
    figureLines.close();
    bench::printFigure(
        "peer_texttopdf_statistics",
        peerSeconds(figuresText, folder.filePath(QStringLiteral("peer-figures.pdf"))));
    return 0;
}
