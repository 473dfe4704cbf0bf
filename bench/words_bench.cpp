// The words the detail panel offers: the description's, the cause's and the
// opposite side's entries of a year and the year before it, counted, folded
// and ordered (the list built once when a year is opened or changed, on a
// worker thread), and then one keystroke's offer of each field. Medians of
// the rounds; the year before is the same year read again, so that twice as
// many faults are counted as the year holds.
//   words_bench [--file PATH | --faults N] [--rounds R]
#include "BenchSupport.h"

#include "browse/EntryWords.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "words_bench [--file PATH | --faults N] [--rounds R]");
    const RecordList year = bench::yearRecords(options);
    const RecordList before = year; // another list of the same lines
    const int rounds = options.arguments.size() >= 2 && options.arguments[0] == "--rounds"
                           ? options.arguments[1].toInt()
                           : 9;

    std::vector<double> yearOnly;
    std::vector<double> bothYears;
    std::vector<double> offers;
    EntryWords words;
    bench::Stopwatch watch;
    for (int r = 0; r < rounds; ++r) {
        watch.restart();
        words = collectEntryWords(year, {});
        yearOnly.push_back(watch.seconds());
        watch.restart();
        words = collectEntryWords(year, before);
        bothYears.push_back(watch.seconds());
        watch.restart();
        const QStringList offered = offeredWords(words.cause, QStringLiteral("каб")) +
                                    offeredWords(words.oppositeSide, QStringLiteral("пет")) +
                                    offeredWords(words.description, QStringLiteral("кабел"));
        offers.push_back(watch.seconds());
        if (offered.isEmpty())
            return 1;
    }
    bench::printFigure("words_year", median(yearOnly));
    bench::printFigure("words_two_years", median(bothYears));
    bench::printFigure("words_offer_three_fields", median(offers));
    bench::printFigure("words_causes", double(words.cause.entries.size()));
    bench::printFigure("words_descriptions", double(words.description.entries.size()));
    return 0;
}
