#include "records/RecordSort.h"

#include "common/Cp1251.h"
#include "common/TwoThreads.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <mutex>
#include <span>

namespace {

// ---------------------------------------------------------------------------
// Ranks of the 256 characters of Windows-1251 under one locale.
//
// A character gets a rank when the collator shows, character against
// character, that it carries a primary weight of its own and takes part in no
// contraction with any other character of the code page. Characters of equal
// primary weight (the two cases of a letter) share a rank; ranks follow the
// primary weights, and no rank's weights begin with another's. For two texts
// whose characters are ranked up to the first place where the ranks differ,
// the collator's answer is therefore the order of those two ranks, whatever
// follows; rank 0 marks a character that only the collator can weigh.
// ---------------------------------------------------------------------------

using Ranks = std::array<quint8, 256>;

class RankFinder final {
public:
    explicit RankFinder(const QLocale& locale)
        : m_collator(locale), m_plain(locale.language() == QLocale::C)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            m_text[b] = Cp1251::toText(QByteArrayView(&byte, 1));
        }
    }

    Ranks ranks()
    {
        Ranks ranks{};
        if (!highestSortsLast())
            return ranks;
        const std::vector<std::vector<int>> classes = chainOf(classesOf(candidates()));
        for (std::size_t k = 0; k < classes.size() && k < 255; ++k) {
            for (int b : classes[k])
                ranks[b] = static_cast<quint8>(k + 1);
        }
        return ranks;
    }

private:
    int compare(const QString& a, const QString& b) const { return m_collator.compare(a, b); }

    // U+FFFF weighs more than any character; the tests below rest on it.
    bool highestSortsLast() const
    {
        return std::all_of(m_text.begin(), m_text.end(),
                           [this](const QString& c) { return compare(c, m_highest) < 0; });
    }

    // Characters with a primary weight that are in no contraction, in the
    // collator's order.
    std::vector<int> candidates() const
    {
        const std::array<bool, 256> contracting = contractingCharacters();
        std::vector<int> found;
        for (int b = 0; b < 256; ++b) {
            // Appended to the highest character, one without a primary weight
            // leaves it level (or adds a secondary weight).
            if (!contracting[b] && compare(m_text[b] + m_highest, m_highest) < 0)
                found.push_back(b);
        }
        std::stable_sort(found.begin(), found.end(),
                         [this](int a, int b) { return compare(m_text[a], m_text[b]) < 0; });
        return found;
    }

    // A pair that collates otherwise than its two characters apart (split by
    // an ignorable U+0000) is a contraction, or a rule for its second
    // character after the first. Its second character is left to the
    // collator; its first keeps a rank only when the pair's weights begin
    // with the first character's own (as with "l·" under the root
    // collation), so that the first character decides as it would alone.
    // Without collation tables there are no contractions.
    std::array<bool, 256> contractingCharacters() const
    {
        std::array<bool, 256> contracting{};
        if (m_plain)
            return contracting;
        QString joined(2, Qt::Uninitialized);
        QString apart(3, Qt::Uninitialized);
        apart[1] = QChar(0);
        for (int x = 0; x < 256; ++x) {
            joined[0] = apart[0] = m_text[x][0];
            for (int y = 0; y < 256; ++y) {
                joined[1] = apart[2] = m_text[y][0];
                if (compare(joined, apart) == 0)
                    continue;
                contracting[y] = true;
                if (!beginsWithOwnWeight(joined, m_text[x]))
                    contracting[x] = true;
            }
        }
        return contracting;
    }

    // The weights of pair begin with those of first, a single character:
    // pair sorts after first and before first followed by the highest character.
    bool beginsWithOwnWeight(const QString& pair, const QString& first) const
    {
        return compare(pair, first) >= 0 && compare(pair, first + m_highest) < 0;
    }

    // Neighbours in the collator's order with the same primary weight: equal
    // texts, or texts that a following digit orders by the digit alone.
    std::vector<std::vector<int>> classesOf(const std::vector<int>& ordered) const
    {
        std::vector<std::vector<int>> classes;
        for (int b : ordered) {
            if (!classes.empty() && sameWeight(classes.back().front(), b))
                classes.back().push_back(b);
            else
                classes.push_back({b});
        }
        return classes;
    }

    bool sameWeight(int a, int b) const
    {
        return compare(m_text[a], m_text[b]) == 0 ||
               (digitDecides(a, b, u'0', u'1') && digitDecides(a, b, u'5', u'6'));
    }

    bool digitDecides(int a, int b, char16_t low, char16_t high) const
    {
        const QString& x = m_text[a];
        const QString& y = m_text[b];
        return compare(x + low, y + high) < 0 && compare(x + high, y + low) > 0 &&
               compare(y + low, x + high) < 0 && compare(y + high, x + low) > 0;
    }

    // Keeps the classes whose weights neither equal nor begin with those of
    // the class below: one whose weights begin with the ones below it (an
    // expansion such as "№" after "N") is left to the collator.
    std::vector<std::vector<int>> chainOf(const std::vector<std::vector<int>>& classes) const
    {
        std::vector<std::vector<int>> kept;
        for (const std::vector<int>& c : classes) {
            if (!kept.empty() &&
                compare(m_text[kept.back().front()] + m_highest, m_text[c.front()]) >= 0)
                continue;
            kept.push_back(c);
        }
        return kept;
    }

    QCollator m_collator;
    bool m_plain;
    std::array<QString, 256> m_text;
    const QString m_highest = QString(QChar(0xFFFF));
};

// The ranks are weighed once per locale and kept for the process.
const Ranks& ranksFor(const QLocale& locale)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<const Ranks>> known;
    const std::lock_guard<std::mutex> lock(mutex);
    // QLocale::c() shares its BCP 47 name with English but collates plainly.
    const QString key = locale.language() == QLocale::C ? QStringLiteral("C")
                                                        : locale.bcp47Name() + u' ' + locale.name();
    std::unique_ptr<const Ranks>& ranks = known[key];
    if (!ranks)
        ranks = std::make_unique<const Ranks>(RankFinder(locale).ranks());
    return *ranks;
}

// ---------------------------------------------------------------------------
// The lines to sort: Windows-1251 bytes, or (given as texts) the text itself
// when it has no Windows-1251 form.
// ---------------------------------------------------------------------------

class LineSet final {
public:
    explicit LineSet(const std::vector<QByteArrayView>& lines) : m_bytes(lines) {}

    explicit LineSet(const QList<QString>& texts) : m_texts(&texts)
    {
        m_encoded.reserve(texts.size());
        m_bytes.reserve(texts.size());
        m_textOnly.resize(texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            m_encoded.push_back(Cp1251::fromText(texts[i]).value_or(QByteArray()));
            m_textOnly[i] = m_encoded.back().isEmpty() && !texts[i].isEmpty();
        }
        for (const QByteArray& line : m_encoded)
            m_bytes.emplace_back(line);
    }

    qsizetype size() const { return static_cast<qsizetype>(m_bytes.size()); }
    bool hasBytes(int i) const { return m_textOnly.empty() || !m_textOnly[i]; }
    QByteArrayView bytes(int i) const { return m_bytes[i]; }
    QString text(int i) const { return m_texts ? m_texts->at(i) : Cp1251::toText(m_bytes[i]); }

private:
    const QList<QString>* m_texts = nullptr;
    std::vector<QByteArray> m_encoded;
    std::vector<QByteArrayView> m_bytes;
    std::vector<bool> m_textOnly;
};

// ---------------------------------------------------------------------------
// Sorting by ranks, a window of characters at a time: the lines are ordered
// by the ranks of their first 96 characters, each run of lines equal there
// by the next 96, and so on. A line whose window holds an unranked
// character, and lines of equal ranks throughout, are ordered by the exact
// comparison: the ranks where they decide, else the collator.
// ---------------------------------------------------------------------------

// A wide window: descriptions often share their first 30 to 60 characters,
// and every further window means reading each line of a run again, a cache
// miss per line; a window that holds the usual shared beginning, and often
// the whole key, costs less than the wider lines it moves in the sort.
constexpr int HeadWords = 12;
constexpr int HeadLength = HeadWords * 8;
// Lines alike for this many windows (2,112 characters) are left to the exact
// order, which keeps the depth of the recursion bounded whatever a file holds.
constexpr int MaxDepth = 22;

constexpr bool hasZeroByte(quint64 word)
{
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

enum class HeadState : quint8 {
    Full,     // a window of ranked characters
    Ended,    // ranked characters up to the end of the line
    Unranked, // an unranked character (or no Windows-1251 form) within the window
};

struct SortLine {
    std::array<quint64, HeadWords> head{}; // ranks from the most significant byte, then zeros
    int line = 0;
    HeadState state = HeadState::Full;
};

// The ranks of the line's characters depth * HeadLength to (depth + 1) * HeadLength - 1.
void fillHead(SortLine& s, const LineSet& lines, int depth, const Ranks& ranks)
{
    s.head = {};
    if (!lines.hasBytes(s.line)) {
        s.state = HeadState::Unranked;
        return;
    }
    const QByteArrayView bytes = lines.bytes(s.line);
    const qsizetype start = qsizetype(depth) * HeadLength;
    const auto* chars = reinterpret_cast<const uchar*>(bytes.data()) + start;
    const qsizetype available = bytes.size() - start;
    if (available >= HeadLength) {
        // A whole window, looked up without a test per character; an
        // unranked character is looked for only when there is one.
        bool unranked = false;
        for (int w = 0; w < HeadWords; ++w) {
            quint64 word = 0;
            for (int k = 0; k < 8; ++k)
                word = word << 8 | ranks[chars[w * 8 + k]];
            s.head[w] = word;
            unranked |= hasZeroByte(word);
        }
        if (!unranked) {
            s.state = HeadState::Full;
            return;
        }
        s.head = {};
    }
    const qsizetype length = std::min<qsizetype>(available, HeadLength);
    for (int k = 0; k < length; ++k) {
        const quint8 rank = ranks[chars[k]];
        if (rank == 0) {
            s.state = HeadState::Unranked;
            return;
        }
        s.head[k / 8] |= quint64(rank) << (56 - 8 * (k % 8));
    }
    s.state = length == HeadLength ? HeadState::Full : HeadState::Ended;
}

bool headLess(const SortLine& a, const SortLine& b)
{
    return a.head < b.head;
}

enum class Outcome { Less, Greater, Same, Undecided };

// The order of two lines by their ranks alone, where the ranks can tell.
// Characters of one rank but different bytes (the cases of a letter) go on
// to the next place, unless a character follows that only the collator
// weighs: it may form a contraction with one of them and not the other.
Outcome compareRanks(QByteArrayView a, QByteArrayView b, const Ranks& ranks)
{
    const auto rankAt = [&ranks](QByteArrayView line, qsizetype i) {
        return ranks[static_cast<quint8>(line[i])];
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0;; ++i) {
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n) {
            if (a.size() == b.size())
                return a == b ? Outcome::Same : Outcome::Undecided;
            const bool aShorter = a.size() < b.size();
            if (rankAt(aShorter ? b : a, i) == 0)
                return Outcome::Undecided;
            return aShorter ? Outcome::Less : Outcome::Greater;
        }
        const quint8 ra = rankAt(a, i);
        const quint8 rb = rankAt(b, i);
        if (ra == 0 || rb == 0)
            return Outcome::Undecided;
        if (ra != rb)
            return ra < rb ? Outcome::Less : Outcome::Greater;
        if ((i + 1 < a.size() && rankAt(a, i + 1) == 0) ||
            (i + 1 < b.size() && rankAt(b, i + 1) == 0))
            return Outcome::Undecided;
    }
}

// The exact order: the ranks where they decide, else the collator; equal
// lines by their place. One per thread, each with a collator of its own.
class ExactOrder final {
public:
    ExactOrder(const LineSet& lines, const Ranks& ranks, const QLocale& locale)
        : m_lines(lines), m_ranks(ranks), m_collator(locale)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    bool operator()(const SortLine& a, const SortLine& b) const
    {
        const int order = compare(a.line, b.line);
        return order < 0 || (order == 0 && a.line < b.line);
    }

private:
    int compare(int a, int b) const
    {
        if (m_lines.hasBytes(a) && m_lines.hasBytes(b)) {
            switch (compareRanks(m_lines.bytes(a), m_lines.bytes(b), m_ranks)) {
            case Outcome::Less:
                return -1;
            case Outcome::Greater:
                return 1;
            case Outcome::Same:
                return 0;
            case Outcome::Undecided:
                break;
            }
        }
        return m_collator.compare(m_lines.text(a), m_lines.text(b));
    }

    const LineSet& m_lines;
    const Ranks& m_ranks;
    QCollator m_collator;
};

using Span = std::span<SortLine>;

class RankSort final {
public:
    RankSort(const LineSet& lines, const Ranks& ranks, const QLocale& locale)
        : m_lines(lines), m_ranks(ranks), m_exact(lines, ranks, locale)
    {
    }

    // Sorts lines whose heads hold the window of the given depth.
    void sortHeads(Span lines, int depth)
    {
        const auto unranked = std::partition(lines.begin(), lines.end(), [](const SortLine& s) {
            return s.state != HeadState::Unranked;
        });
        sortRanked(Span(lines.begin(), unranked), depth);
        mergeUnranked(lines, unranked);
    }

    // The same for lines whose heads are all ranked.
    void sortRanked(Span lines, int depth)
    {
        std::sort(lines.begin(), lines.end(), headLess);
        for (auto run = lines.begin(); run != lines.end();) {
            const auto runEnd = std::find_if(
                run + 1, lines.end(), [&run](const SortLine& s) { return s.head != run->head; });
            if (runEnd - run > 1)
                sortRun(Span(run, runEnd), depth);
            run = runEnd;
        }
    }

    // Sorts lines[unranked, end) exactly and merges them into the sorted
    // lines before them. Usually they are few, each placed by a binary search.
    void mergeUnranked(Span lines, Span::iterator unranked)
    {
        if (unranked == lines.end())
            return;
        std::sort(unranked, lines.end(), m_exact);
        const std::ptrdiff_t sortedCount = unranked - lines.begin();
        if ((lines.end() - unranked) * 20 > sortedCount) {
            std::inplace_merge(lines.begin(), unranked, lines.end(), m_exact);
            return;
        }
        m_merged.clear();
        auto from = lines.begin();
        for (auto few = unranked; few != lines.end(); ++few) {
            const auto place = std::lower_bound(from, unranked, *few, m_exact);
            m_merged.insert(m_merged.end(), from, place);
            m_merged.push_back(*few);
            from = place;
        }
        m_merged.insert(m_merged.end(), from, unranked);
        std::copy(m_merged.begin(), m_merged.end(), lines.begin());
    }

private:
    // Lines equal in ranks so far: the next window decides, or (when they
    // ended together, or are alike too long) the exact order.
    void sortRun(Span run, int depth)
    {
        if (run.front().state != HeadState::Full || depth + 1 >= MaxDepth) {
            std::sort(run.begin(), run.end(), m_exact);
            return;
        }
        for (SortLine& s : run)
            fillHead(s, m_lines, depth + 1, m_ranks);
        sortHeads(run, depth + 1);
    }

    const LineSet& m_lines;
    const Ranks& m_ranks;
    ExactOrder m_exact;
    std::vector<SortLine> m_merged;
};

// Below this many lines a second thread costs more than it saves.
constexpr qsizetype ParallelFrom = 20000;

bool twoThreads(qsizetype size)
{
    return size >= ParallelFrom && hasSecondCore();
}

// Splits ranked lines at a middle head: every line of a run of equal heads
// falls on one side, so each side sorts on its own and the two follow each
// other. Returns where the second side starts.
Span::iterator splitAtMiddleHead(Span ranked)
{
    constexpr std::ptrdiff_t SampleSize = 255;
    if (std::ssize(ranked) < SampleSize)
        return ranked.begin();
    std::vector<SortLine> sample;
    sample.reserve(SampleSize);
    for (std::ptrdiff_t k = 0; k < SampleSize; ++k)
        sample.push_back(ranked[std::ssize(ranked) * k / SampleSize]);
    const auto middle = sample.begin() + SampleSize / 2;
    std::nth_element(sample.begin(), middle, sample.end(), headLess);
    return std::partition(ranked.begin(), ranked.end(),
                          [&middle](const SortLine& s) { return headLess(s, *middle); });
}

} // namespace

struct TextOrder::Impl {
    QLocale locale;
    QCollator collator;
    const Ranks* ranks = nullptr;

    std::vector<int> order(const LineSet& lines) const
    {
        std::vector<SortLine> sortLines(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            sortLines[i].line = i;
            fillHead(sortLines[i], lines, 0, *ranks);
        }
        const Span all(sortLines);
        RankSort sort(lines, *ranks, locale);
        if (twoThreads(lines.size())) {
            // The two sides of a middle head on two threads, then the
            // unranked lines merged in: the order a single thread gives.
            const auto unranked = std::partition(all.begin(), all.end(), [](const SortLine& s) {
                return s.state != HeadState::Unranked;
            });
            const auto second = splitAtMiddleHead(Span(all.begin(), unranked));
            RankSort helperSort(lines, *ranks, locale);
            runOnTwoThreads([&] { helperSort.sortRanked(Span(all.begin(), second), 0); },
                            [&] { sort.sortRanked(Span(second, unranked), 0); });
            sort.mergeUnranked(all, unranked);
        } else {
            sort.sortHeads(all, 0);
        }
        std::vector<int> indexes;
        indexes.reserve(sortLines.size());
        for (const SortLine& s : sortLines)
            indexes.push_back(s.line);
        return indexes;
    }
};

TextOrder::TextOrder() : TextOrder(QLocale::system()) {}

TextOrder::TextOrder(const QLocale& locale) : m_impl(std::make_unique<Impl>())
{
    m_impl->locale = locale;
    m_impl->collator = QCollator(locale);
    m_impl->collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_impl->ranks = &ranksFor(locale);
}

TextOrder::~TextOrder() = default;

int TextOrder::compare(const QString& a, const QString& b) const
{
    return m_impl->collator.compare(a, b);
}

std::vector<int> TextOrder::orderOf(const QList<QString>& texts) const
{
    return m_impl->order(LineSet(texts));
}

std::vector<int> TextOrder::orderOfLines(const std::vector<QByteArrayView>& lines) const
{
    return m_impl->order(LineSet(lines));
}

RecordList sortedRecords(const RecordList& records)
{
    std::vector<QByteArrayView> lines(records.begin(), records.end());
    const std::vector<int> order = TextOrder().orderOfLines(lines);
    RecordList sorted;
    sorted.reserve(records.size());
    for (int i : order)
        sorted.append(records[i]);
    return sorted;
}
