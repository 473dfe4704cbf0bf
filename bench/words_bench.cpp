// The words the detail panel offers: the description's, the cause's and the
// opposite side's entries of a year and the year before it, counted, folded
// and ordered (the list built once when a year is opened or changed, on a
// worker thread), and then one keystroke's offer of each field; and a new
// description typed letter by letter, each keystroke's offer: the first
// letters held by many entries, then a long prefix that entries share, then
// an ending that no entry holds, so that the last keystrokes look through
// every entry. Medians of the rounds; the year before is the same year read
// again, so that twice as many faults are counted as the year holds.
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

// A description the year does not hold yet: the generator's "Няма връзка по
// направление АТЦ Изток - АТЦ Север" with another ending.
const QString NewDescription = QStringLiteral("Няма връзка по направление АТЦ Изток - АТЦ Юг");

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
    std::vector<double> slowestKeystrokes;
    qsizetype lastOffered = -1;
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
        double slowest = 0;
        for (qsizetype n = 1; n <= NewDescription.size(); ++n) {
            watch.restart();
            lastOffered = offeredWords(words.description, NewDescription.left(n)).size();
            slowest = std::max(slowest, watch.seconds());
        }
        slowestKeystrokes.push_back(slowest);
    }
    bench::printFigure("words_year", median(yearOnly));
    bench::printFigure("words_two_years", median(bothYears));
    bench::printFigure("words_offer_three_fields", median(offers));
    bench::printFigure("words_typing_slowest_keystroke", median(slowestKeystrokes));
    bench::printFigure("words_typing_last_offered", double(lastOffered));
    bench::printFigure("words_causes", double(words.cause.entries.size()));
    bench::printFigure("words_descriptions", double(words.description.entries.size()));
    return 0;
}
