// Finding faults in the main window: from a key press in the search entry to
// the grid listing the result, painted. Texts are typed a character at a time
// into the open year; the first keystroke after the year opened makes the
// folded copy of every fault, as the first one after any change does. Then
// Escape back to the month, the open faults node chosen in the tree, and the
// statistics node chosen, its figures drawn and painted.
//   find_bench [--file PATH | --faults N]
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
        bench::parseOptions(argc, argv, "find_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    bench::SilentDialogs dialogs;
    bench::BenchWindow window(dialogs);
    if (window.heldFaults() == 0)
        return 1;

    const QStringList typed = {QStringLiteral("кабел"), QStringLiteral("Липа"),
                               QStringLiteral("2-31-07"), QStringLiteral("НЯМА СИГНАЛ")};
    bench::Stopwatch watch;
    window.typeInSearch(typed.first().front());
    const double first = watch.seconds();
    const int firstListed = window.listedFaults();
    window.escapeSearch();

    std::vector<double> keystrokes;
    double clear = 0;
    for (const QString& text : typed) {
        for (const QChar character : text) {
            watch.restart();
            window.typeInSearch(character);
            keystrokes.push_back(watch.seconds());
        }
        watch.restart();
        window.escapeSearch();
        clear = std::max(clear, watch.seconds());
    }
    std::sort(keystrokes.begin(), keystrokes.end());

    watch.restart();
    window.listOpenFaultsNode();
    const double openNode = watch.seconds();

    watch.restart();
    window.showStatisticsNode();
    const double statisticsNode = watch.seconds();

    bench::printFigure("find_first", first);
    bench::printFigure("find_first_listed", firstListed);
    bench::printFigure("find_keystroke_median", keystrokes[keystrokes.size() / 2]);
    bench::printFigure("find_keystroke_slowest", keystrokes.back());
    bench::printFigure("find_escape_slowest", clear);
    bench::printFigure("open_faults_node", openNode);
    bench::printFigure("open_faults_listed", window.listedFaults());
    bench::printFigure("statistics_node", statisticsNode);
    return firstListed > 0 ? 0 : 1;
}
