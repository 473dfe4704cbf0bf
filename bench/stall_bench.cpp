// The longest the main window's event loop stands still during each long
// step on the year node: an export of every fault, a save (the sort and the
// atomic write of the year file, then the archive, until the delivery ends:
// no server is set, so it ends at the connection) and the sorts by the
// headings: each from the year's order, and the four one after another.
//   stall_bench [--file PATH | --faults N]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "common/Clock.h"
#include "common/NumberLocale.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    keepNumbersInCLocale(); // as the program starts: the workbook's numbers in C
    const bench::Options options =
        bench::parseOptions(argc, argv, "stall_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    const QString report = folder.path(QStringLiteral("report.xlsx"));
    bench::SilentDialogs dialogs(report);
    bench::BenchWindow window(dialogs);
    window.listYearNode();
    if (window.listedFaults() != window.heldFaults())
        return 1;

    {
        const bench::StallMeter meter;
        window.clickExport();
        bench::printFigure("stall_export", meter.longestSeconds());
    }
    if (!QFileInfo(report).isFile())
        return 1;
    {
        const bench::StallMeter meter;
        window.clickSave();
        bench::printFigure("stall_save", meter.longestSeconds());
    }
    if (!QFileInfo::exists(folder.fileName() + QStringLiteral(".zip")))
        return 1;
    // Each heading clicked on the list in the year's order.
    double longest = 0;
    for (int column = 1; column <= 4; ++column) {
        window.clickOpen();
        window.listYearNode();
        const bench::StallMeter meter;
        window.releaseOnHeading(column);
        QApplication::processEvents();
        longest = std::max(longest, meter.longestSeconds());
    }
    bench::printFigure("stall_sort", longest);
    // The four headings clicked one after another.
    {
        const bench::StallMeter meter;
        for (int column = 1; column <= 4; ++column) {
            window.releaseOnHeading(column);
            QApplication::processEvents();
        }
        bench::printFigure("stall_sort_in_turn", meter.longestSeconds());
    }
    return 0;
}
