// The statistics of a year: every figure of the twelve months and the whole
// year, and the most frequent causes, drawn from the year's lines. Prints
// the first computation, the median of the rounds after it, and the same
// after one line of the year was changed (as after an edit).
//   stats_bench [--file PATH | --faults N] [--rounds R]
#include "BenchSupport.h"

#include "stats/YearStatistics.h"

#include <QCoreApplication>
#include <algorithm>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "stats_bench [--file PATH | --faults N] [--rounds R]");
    RecordList records = bench::yearRecords(options);
    const int year = options.file.isEmpty() ? 2024 : bench::yearOfFile(options.file);
    const int rounds = options.arguments.size() >= 2 && options.arguments[0] == "--rounds"
                           ? options.arguments[1].toInt()
                           : 9;
    // The end of the year: every month's figures are counted.
    const QDateTime now(QDate(year, 12, 31), QTime(18, 0));

    bench::Stopwatch watch;
    YearStatistics stats = computeYearStatistics(records, year, now);
    const double first = watch.seconds();
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        watch.restart();
        stats = computeYearStatistics(records, year, now);
        times.push_back(watch.seconds());
    }
    std::sort(times.begin(), times.end());

    // An edit: one line changed, then every figure drawn again.
    records[records.size() / 2] = records[records.size() / 2 + 1];
    watch.restart();
    const YearStatistics edited = computeYearStatistics(records, year, now);
    const double afterEdit = watch.seconds();

    bench::printFigure("stats_first", first);
    bench::printFigure("stats_median", times[times.size() / 2]);
    bench::printFigure("stats_after_edit", afterEdit);
    bench::printFigure("stats_timed", double(stats.wholeYear.timed));
    bench::printFigure("stats_p80_minutes", double(stats.wholeYear.percentile80.value_or(-1)));
    return edited.wholeYear.reported > 0 ? 0 : 1;
}
