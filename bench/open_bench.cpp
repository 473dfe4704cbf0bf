// Opening the year and listing the year node in a window that has just
// started on an empty year: the first open of a fresh process. Also the
// memory the open year takes, against the size of its file.
//   open_bench [--file PATH | --faults N]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "common/Clock.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "open_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    folder.hideFile();
    bench::SilentDialogs dialogs;
    bench::BenchWindow window(dialogs);
    folder.restoreFile();
    const qint64 before = bench::residentBytes();

    bench::Stopwatch watch;
    window.clickOpen();
    window.listYearNode();
    const double seconds = watch.seconds();
    const qint64 after = bench::residentBytes();
    if (window.listedFaults() != window.heldFaults() || window.heldFaults() == 0)
        return 1;

    bench::printFigure("open", seconds);
    bench::printFigure("memory_ratio", double(after - before) / folder.fileSize());
    return 0;
}
