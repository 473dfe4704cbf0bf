// The centre's search as the user types: the lines of a large year (every
// unit's faults) searched as they are, folding each byte as it is read,
// beside the search of a folded copy (FaultSearch) in the same run. The
// lines are slices of the file's bytes, as the centre keeps them.
//
// For each keystroke of a word typed letter by letter, and of a long phrase
// that differs from others late: the time of the line search as the user
// types (a key that holds the last one searches only the last matches), of a
// whole scan for the same key, and of the folded copy's search (its first
// keystroke makes the copy). Medians of --rounds rounds (5 unless told). The
// resident memory after reading, and the peak after each kind of search.
//   line_search_bench --file PATH [--rounds R]
#include "BenchSupport.h"

#include "browse/FaultSearch.h"
#include "browse/LineSearch.h"
#include "common/HeapReuse.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The lines of a year file's bytes as slices of them: a line ends at CR, LF
// or CR LF.
RecordList slicedLines(const QByteArray& text)
{
    RecordList lines;
    const char* const bytes = text.constData();
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const char c = bytes[at];
        if (c != '\r' && c != '\n') {
            ++at;
            continue;
        }
        lines.append(QByteArray::fromRawData(bytes + start, at - start));
        at += (c == '\r' && at + 1 < text.size() && bytes[at + 1] == '\n') ? 2 : 1;
        start = at;
    }
    if (start < text.size())
        lines.append(QByteArray::fromRawData(bytes + start, text.size() - start));
    return lines;
}

// The most memory this process has held, in bytes.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Processor seconds of this process, all its threads.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The medians of each keystroke's wall-clock and processor time; a busy
// machine changes the processor time less.
struct Keystrokes {
    std::vector<std::vector<double>> wall;
    std::vector<std::vector<double>> processor;

    explicit Keystrokes(qsizetype count) : wall(count), processor(count) {}
    template <typename Search> void time(qsizetype k, Search&& search)
    {
        const double processorStart = processorSeconds();
        bench::Stopwatch watch;
        search();
        wall[k].push_back(watch.seconds());
        processor[k].push_back(processorSeconds() - processorStart);
    }
    static std::vector<double> medians(const std::vector<std::vector<double>>& times)
    {
        std::vector<double> result;
        for (const std::vector<double>& t : times)
            result.push_back(median(t));
        return result;
    }
};

// Times typed[0], typed[1], ... one after another, after `beforeRound`;
// `found` gets what each keystroke found.
template <typename BeforeRound, typename Search>
void typingRound(Keystrokes& times, const QStringList& typed, BeforeRound&& beforeRound,
                 Search&& search, std::vector<std::size_t>& found)
{
    found.assign(typed.size(), 0);
    beforeRound();
    for (qsizetype k = 0; k < typed.size(); ++k)
        times.time(k, [&] { found[k] = search(typed.at(k)); });
}

// Each key scanned whole, without the last matches to narrow: a text that
// is none of the key is searched first, untimed.
void wholeScanRound(Keystrokes& times, LineSearch& search, const RecordList& records,
                    const QStringList& typed)
{
    for (qsizetype k = 0; k < typed.size(); ++k) {
        search.matches(records, QStringLiteral("@@"));
        times.time(k, [&] { search.matches(records, typed.at(k)); });
    }
}

QStringList letterByLetter(const QString& text)
{
    QStringList typed;
    for (qsizetype n = 1; n <= text.size(); ++n)
        typed.append(text.left(n));
    return typed;
}

QString figureName(const char* name, const char* what)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name), QLatin1String(what));
}

// Each keystroke's median: NAME_1, NAME_2, ...; and NAME_processor_1, ...
void printEach(const char* name, const Keystrokes& times)
{
    const std::vector<double> wall = Keystrokes::medians(times.wall);
    const std::vector<double> processor = Keystrokes::medians(times.processor);
    for (std::size_t k = 0; k < wall.size(); ++k)
        bench::printFigure(qPrintable(figureName(name, QByteArray::number(qsizetype(k + 1)))),
                           wall[k]);
    for (std::size_t k = 0; k < wall.size(); ++k)
        bench::printFigure(
            qPrintable(figureName(name, "processor_" + QByteArray::number(qsizetype(k + 1)))),
            processor[k]);
}

// Of the keystrokes' medians: the median, the slowest and the last.
void printSummary(const char* name, const Keystrokes& times)
{
    for (const auto& [kind, figures] :
         {std::pair{"", &times.wall}, std::pair{"processor_", &times.processor}}) {
        const std::vector<double> each = Keystrokes::medians(*figures);
        const QByteArray prefix(kind);
        bench::printFigure(qPrintable(figureName(name, prefix + "median")), median(each));
        bench::printFigure(qPrintable(figureName(name, prefix + "slowest")),
                           *std::max_element(each.begin(), each.end()));
        bench::printFigure(qPrintable(figureName(name, prefix + "last")), each.back());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    keepFreedMemoryForReuse(); // as the program does
    const bench::Options options =
        bench::parseOptions(argc, argv, "line_search_bench --file PATH [--rounds R]");
    int rounds = 5;
    if (const qsizetype at = options.arguments.indexOf(QStringLiteral("--rounds"));
        at >= 0 && at + 1 < options.arguments.size())
        rounds = std::max(1, options.arguments.at(at + 1).toInt());
    QFile file(options.file);
    if (options.file.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: line_search_bench --file PATH [--rounds R]\n");
        return 2;
    }
    const QByteArray text = file.readAll();
    const RecordList records = slicedLines(text);
    bench::printFigure("faults", double(records.size()));
    bench::printFigure("text_mb", double(text.size()) / (1 << 20));
    bench::printFigure("rss_read_mb", double(bench::residentBytes()) / (1 << 20));

    const QStringList word = letterByLetter(QStringLiteral("кабел"));
    const QStringList phrase =
        letterByLetter(QStringLiteral("Няма връзка по направление АТЦ Изток - АТЦ Север"));
    std::vector<std::size_t> wordFound;
    std::vector<std::size_t> phraseFound;

    // As the user types: one search object, each keystroke narrowing the last.
    LineSearch typing;
    const auto typed = [&](const QString& key) { return typing.matches(records, key).size(); };
    const auto fromNothing = [&] { typing.matches(records, QStringLiteral("@@")); };
    // Rounds of each kind one after another, so that all meet the same load
    // on the machine; one round untimed first, while the heap grows to what
    // the searches take.
    LineSearch whole;
    Keystrokes lineWord(word.size());
    Keystrokes linePhrase(phrase.size());
    Keystrokes wholeWord(word.size());
    Keystrokes wholePhrase(phrase.size());
    for (int round = 0; round <= rounds; ++round) {
        typingRound(lineWord, word, fromNothing, typed, wordFound);
        wholeScanRound(wholeWord, whole, records, word);
        typingRound(linePhrase, phrase, fromNothing, typed, phraseFound);
        wholeScanRound(wholePhrase, whole, records, phrase);
        if (round == 0) {
            lineWord = wholeWord = Keystrokes(word.size());
            linePhrase = wholePhrase = Keystrokes(phrase.size());
        }
    }
    const qint64 linePeak = peakResidentBytes();

    // The folded copy, made again at the first keystroke of each round.
    FaultSearch folded;
    const auto foldedSearch = [&](const QString& key) {
        return folded.matches(records, key).size();
    };
    const auto invalidated = [&] { folded.invalidate(); };
    std::vector<std::size_t> foldedWordFound;
    std::vector<std::size_t> foldedPhraseFound;
    Keystrokes foldedWord(word.size());
    Keystrokes foldedPhrase(phrase.size());
    for (int round = 0; round < rounds; ++round) {
        typingRound(foldedWord, word, invalidated, foldedSearch, foldedWordFound);
        typingRound(
            foldedPhrase, phrase, [] {}, foldedSearch, foldedPhraseFound);
    }
    const qint64 foldedPeak = peakResidentBytes();

    if (wordFound != foldedWordFound || phraseFound != foldedPhraseFound) {
        std::fprintf(stderr, "the two searches found different faults\n");
        return 1;
    }
    printEach("line_word", lineWord);
    printEach("line_word_whole_scan", wholeWord);
    printEach("folded_word", foldedWord);
    printSummary("line_phrase", linePhrase);
    printSummary("line_phrase_whole_scan", wholePhrase);
    printSummary("folded_phrase", foldedPhrase);
    bench::printFigure("found_word", double(wordFound.back()));
    bench::printFigure("found_phrase", double(phraseFound.back()));
    bench::printFigure("rss_peak_line_search_mb", double(linePeak) / (1 << 20));
    bench::printFigure("rss_peak_folded_search_mb", double(foldedPeak) / (1 << 20));
    return 0;
}
