// Searching the open year as the user types: the first keystroke makes the
// folded copy of every fault, each later one scans it. Prints the first
// keystroke, the median and slowest of the keystrokes after it, the first
// keystroke after a change of the year (the copy made again); and the
// count of the open faults, made again at every change of the year.
//   search_bench [--file PATH | --faults N]
#include "BenchSupport.h"

#include "browse/FaultSearch.h"

#include <QCoreApplication>
#include <algorithm>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "search_bench [--file PATH | --faults N]");
    const RecordList records = bench::yearRecords(options);

    // Texts typed a character at a time: a word, a street, a line number.
    const QStringList typed = {QStringLiteral("кабел"), QStringLiteral("Липа"),
                               QStringLiteral("2-31-07"), QStringLiteral("НЯМА СИГНАЛ")};
    FaultSearch search;
    bench::Stopwatch watch;
    std::size_t found = search.matches(records, typed.first().left(1)).size();
    const double first = watch.seconds();
    std::vector<double> keystrokes;
    for (const QString& text : typed) {
        for (qsizetype n = 1; n <= text.size(); ++n) {
            watch.restart();
            found += search.matches(records, text.left(n)).size();
            keystrokes.push_back(watch.seconds());
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    search.invalidate(); // as at every change of the year
    watch.restart();
    found += search.matches(records, typed.first()).size();
    const double afterChange = watch.seconds();
    watch.restart();
    const std::size_t open = openFaults(records).size();
    const double counted = watch.seconds();
    bench::printFigure("search_first", first);
    bench::printFigure("search_keystroke_median", keystrokes[keystrokes.size() / 2]);
    bench::printFigure("search_keystroke_slowest", keystrokes.back());
    bench::printFigure("search_after_change", afterChange);
    bench::printFigure("open_faults_count", counted);
    bench::printFigure("open_faults", double(open));
    return found > 0 ? 0 : 1;
}
