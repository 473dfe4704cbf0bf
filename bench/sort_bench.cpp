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
#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Prints the processor time of the click (all threads) beside it, a figure
// that a busy machine changes less than the wall clock; returns the seconds.
double timedRelease(bench::BenchWindow& window, int column, const QByteArray& key)
{
    const double cpuBefore = processCpuSeconds();
    bench::Stopwatch watch;
    window.releaseOnHeading(column);
    const double seconds = watch.seconds();
    bench::printFigure(key.constData(), seconds);
    bench::printFigure((key + "_cpu").constData(), processCpuSeconds() - cpuBefore);
    return seconds;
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
        const double seconds =
            timedRelease(window, column, "sort_column_" + QByteArray::number(column));
        slowest = std::max(slowest, seconds);
        window.clickOpen(); // the list in the year's order again
        window.listYearNode();
    }
    bench::printFigure("sort_slowest", slowest);

    double slowestInTurn = 0;
    for (int column = 1; column <= 4; ++column) {
        const double seconds =
            timedRelease(window, column, "sort_in_turn_" + QByteArray::number(column));
        slowestInTurn = std::max(slowestInTurn, seconds);
    }
    bench::printFigure("sort_in_turn_slowest", slowestInTurn);
    return 0;
}
