// Exporting the year node (every fault of the year) from the main window
// into a report workbook: from the click, after the save dialog, to the
// message that the export ended.
//   export_bench [--file PATH | --faults N]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "common/Clock.h"
#include "common/NumberLocale.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    keepNumbersInCLocale(); // as the program starts: the workbook's numbers in C
    const bench::Options options =
        bench::parseOptions(argc, argv, "export_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    const QString report = folder.path(QStringLiteral("report.xlsx"));
    bench::SilentDialogs dialogs(report);
    bench::BenchWindow window(dialogs);
    window.listYearNode();

    bench::Stopwatch watch;
    window.clickExport();
    const double seconds = watch.seconds();
    if (!QFileInfo(report).isFile())
        return 1;
    bench::printFigure("export", seconds);
    return 0;
}
