// Sorting the year node by each column heading in the main window: from the
// heading's release to the grid painted in the new order. Each column starts
// from the list in the year's order.
//   sort_bench [--file PATH | --faults N]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "common/Clock.h"

#include <QApplication>
#include <algorithm>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "sort_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    bench::SilentDialogs dialogs;
    bench::BenchWindow window(dialogs);
    window.listYearNode();
    if (window.listedFaults() != window.heldFaults())
        return 1;

    double slowest = 0;
    for (int column = 1; column <= 4; ++column) {
        bench::Stopwatch watch;
        window.releaseOnHeading(column);
        const double seconds = watch.seconds();
        slowest = std::max(slowest, seconds);
        const QByteArray key = "sort_column_" + QByteArray::number(column);
        bench::printFigure(key.constData(), seconds);
        window.clickOpen(); // the list in the year's order again
        window.listYearNode();
    }
    bench::printFigure("sort_slowest", slowest);
    return 0;
}
