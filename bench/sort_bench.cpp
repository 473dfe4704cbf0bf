// Sorting the year node by each column heading in the main window: from the
// heading's release to the grid painted in the new order. Two ways a user
// meets it: each column sorted from the list in the year's order, and the
// four headings clicked one after another, each sort starting from the
// order the one before left.
//   sort_bench [--file PATH | --faults N]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "common/Clock.h"

#include <QApplication>
#include <algorithm>

namespace {

double timedRelease(bench::BenchWindow& window, int column)
{
    bench::Stopwatch watch;
    window.releaseOnHeading(column);
    return watch.seconds();
}

} // namespace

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
        const double seconds = timedRelease(window, column);
        slowest = std::max(slowest, seconds);
        bench::printFigure(("sort_column_" + QByteArray::number(column)).constData(), seconds);
        window.clickOpen(); // the list in the year's order again
        window.listYearNode();
    }
    bench::printFigure("sort_slowest", slowest);

    double slowestInTurn = 0;
    for (int column = 1; column <= 4; ++column) {
        const double seconds = timedRelease(window, column);
        slowestInTurn = std::max(slowestInTurn, seconds);
        bench::printFigure(("sort_in_turn_" + QByteArray::number(column)).constData(), seconds);
    }
    bench::printFigure("sort_in_turn_slowest", slowestInTurn);
    return 0;
}
