#include "browse/LineSearch.h"

#include "browse/FaultSearch.h"
#include "browse/SearchFold.h"
#include "common/TwoThreads.h"

#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The searched key and the byte of it that candidates are looked for by.
struct Needle {
    QByteArrayView key;
    qsizetype anchor = 0;
    char anchorByte = 0;
    // The bytes of a line that fold to the anchor byte.
    std::array<char, 256> variants{};
    int variantCount = 0;
};

Needle needleFor(QByteArrayView key, qsizetype anchor)
{
    Needle needle;
    needle.key = key;
    needle.anchor = anchor;
    needle.anchorByte = key[anchor];
    const std::array<char, 256>& fold = searchFoldTable();
    for (int b = 0; b < 256; ++b)
        if (fold[b] == needle.anchorByte)
            needle.variants[needle.variantCount++] = char(b);
    return needle;
}

// Whether the folded line holds the key with its anchor byte folded from the
// line's byte at `at`: the key's bytes before the anchor are compared going
// back from it, the others going on, one folded byte of the line each.
bool holdsKeyAt(QByteArrayView line, qsizetype at, const Needle& needle,
                const std::array<char, 256>& fold)
{
    if (isFoldedAway(line, at))
        return false; // its CR before it is the candidate
    const QByteArrayView key = needle.key;
    qsizetype back = at;
    for (qsizetype k = needle.anchor - 1; k >= 0; --k) {
        if (--back < 0)
            return false;
        if (isFoldedAway(line, back))
            --back;
        if (fold[static_cast<unsigned char>(line[back])] != key[k])
            return false;
    }
    qsizetype on = at;
    for (qsizetype k = needle.anchor + 1; k < key.size(); ++k) {
        ++on;
        if (on < line.size() && isFoldedAway(line, on))
            ++on;
        if (on >= line.size() || fold[static_cast<unsigned char>(line[on])] != key[k])
            return false;
    }
    return true;
}

#if defined(__SSE2__)

constexpr int MaxVectorVariants = 8;
constexpr qsizetype Width = 16;

// Bit i set where the 16 bytes at `bytes` hold one of the first Count variants.
template <int Count> inline unsigned variantsIn(const char* bytes, const __m128i* variants)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i hit = _mm_cmpeq_epi8(chunk, variants[0]);
    for (int i = 1; i < Count; ++i)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, variants[i]));
    return unsigned(_mm_movemask_epi8(hit));
}

#endif

// Looks for the key in lines, candidate by candidate: each place that holds
// a byte folding to the anchor byte, where the key would fit in the line.
class LineScanner final {
public:
    explicit LineScanner(const Needle& needle) : m_needle(needle)
    {
#if defined(__SSE2__)
        // Most anchors have one or two variants (a sign, a letter's two
        // cases); the unused places repeat the first variant.
        m_compares = needle.variantCount <= 1   ? 1
                     : needle.variantCount <= 2 ? 2
                                                : MaxVectorVariants;
        if (needle.variantCount > MaxVectorVariants)
            m_compares = 0;
        for (int i = 0; i < MaxVectorVariants; ++i)
            m_variants[i] = _mm_set1_epi8(needle.variants[i < needle.variantCount ? i : 0]);
#endif
    }

    bool holds(QByteArrayView line) const
    {
        const qsizetype keySize = m_needle.key.size();
        if (line.size() < keySize) // a line never folds longer than it is
            return false;
        const qsizetype from = m_needle.anchor;
        const qsizetype to = line.size() - (keySize - m_needle.anchor - 1);
#if defined(__SSE2__)
        switch (m_compares) {
        case 1:
            return holdsVector<1>(line, from, to);
        case 2:
            return holdsVector<2>(line, from, to);
        case MaxVectorVariants:
            return holdsVector<MaxVectorVariants>(line, from, to);
        default:
            break;
        }
#endif
        return holdsPlain(line, from, to);
    }

private:
    bool holdsPlain(QByteArrayView line, qsizetype from, qsizetype to) const
    {
        for (qsizetype at = from; at < to; ++at)
            if (m_fold[static_cast<unsigned char>(line[at])] == m_needle.anchorByte &&
                holdsKeyAt(line, at, m_needle, m_fold))
                return true;
        return false;
    }

#if defined(__SSE2__)
    bool holdsAny(QByteArrayView line, qsizetype base, unsigned hits) const
    {
        for (; hits != 0; hits &= hits - 1)
            if (holdsKeyAt(line, base + qsizetype(__builtin_ctz(hits)), m_needle, m_fold))
                return true;
        return false;
    }

    template <int Count> bool holdsVector(QByteArrayView line, qsizetype from, qsizetype to) const
    {
        const char* const bytes = line.data();
        qsizetype at = from;
        for (; at + 2 * Width <= to; at += 2 * Width) {
            const unsigned hits = variantsIn<Count>(bytes + at, m_variants) |
                                  (variantsIn<Count>(bytes + at + Width, m_variants) << Width);
            if (hits != 0 && holdsAny(line, at, hits))
                return true;
        }
        if (at + Width <= to) {
            const unsigned hits = variantsIn<Count>(bytes + at, m_variants);
            if (hits != 0 && holdsAny(line, at, hits))
                return true;
            at += Width;
        }
        if (at >= to)
            return false;
        if (to < Width)
            return holdsPlain(line, at, to);
        // The last few places: the 16 bytes that end at `to`, those already
        // looked at shifted out.
        const qsizetype last = to - Width;
        const unsigned hits = variantsIn<Count>(bytes + last, m_variants) >> (at - last);
        return hits != 0 && holdsAny(line, at, hits);
    }

    __m128i m_variants[MaxVectorVariants];
    int m_compares = 0; // variants compared in each 16 bytes; 0 for the plain scan
#endif
    const Needle& m_needle;
    const std::array<char, 256>& m_fold = searchFoldTable();
};

// The lines that hold the needle among lines[indexOf(j)] for j in [begin, end).
template <typename IndexOf>
std::vector<int> linesHolding(const RecordList& lines, const LineScanner& scanner, qsizetype begin,
                              qsizetype end, IndexOf indexOf)
{
    // A line is left at its first match: the memory's own read-ahead, which
    // follows a steady stream, is helped by asking for lines further on.
    constexpr qsizetype Ahead = 8;
    std::vector<int> found;
    for (qsizetype j = begin; j < end; ++j) {
        const int i = indexOf(j);
        if (j + Ahead < end)
            __builtin_prefetch(lines.at(indexOf(j + Ahead)).constData());
        if (scanner.holds(lines.at(i)))
            found.push_back(i);
    }
    return found;
}

// The same, the lines split in two halves searched side by side when there
// are enough of them to be worth a thread.
template <typename IndexOf>
std::vector<int> linesHoldingOnTwoThreads(const RecordList& lines, const Needle& needle,
                                          qsizetype count, IndexOf indexOf)
{
    constexpr qsizetype FewLines = 4096;
    const LineScanner scanner(needle);
    if (count < FewLines || !hasSecondCore())
        return linesHolding(lines, scanner, 0, count, indexOf);
    const qsizetype middle = count / 2;
    std::vector<int> first;
    std::vector<int> second;
    runOnTwoThreads([&] { second = linesHolding(lines, scanner, middle, count, indexOf); },
                    [&] { first = linesHolding(lines, scanner, 0, middle, indexOf); });
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

void LineSearch::invalidate()
{
    m_counted = false;
    m_lastKey.clear();
    m_lastMatches.clear();
}

std::vector<int> LineSearch::matches(const RecordList& records, const QString& text)
{
    const std::optional<QByteArray> key = searchKey(text);
    if (!key || key->isEmpty())
        return {};
    if (!knows(records)) {
        invalidate();
        m_lines = records.constData();
        m_lineCount = records.size();
    }
    // One byte has nothing to choose from: the counts wait for a longer key.
    if (key->size() > 1 && !m_counted)
        countBytes(records);
    const Needle needle = needleFor(*key, rarestByteAt(*key, m_byteCounts));
    if (needle.variantCount == 0)
        return {}; // no byte of a line folds to it
    std::vector<int> found;
    if (!m_lastKey.isEmpty() && key->contains(m_lastKey)) {
        // Every fault that holds the key holds the last key within it.
        const std::vector<int>& last = m_lastMatches;
        found = linesHoldingOnTwoThreads(records, needle, qsizetype(last.size()),
                                         [&last](qsizetype j) { return last[j]; });
    } else {
        found = linesHoldingOnTwoThreads(records, needle, records.size(),
                                         [](qsizetype j) { return int(j); });
    }
    m_lastKey = *key;
    m_lastMatches = found;
    return found;
}

bool LineSearch::knows(const RecordList& records) const
{
    return records.constData() == m_lines && records.size() == m_lineCount;
}

// Every sixteenth line is enough to tell common bytes from rare ones.
void LineSearch::countBytes(const RecordList& records)
{
    constexpr qsizetype SampleStep = 16;
    const std::array<char, 256>& fold = searchFoldTable();
    m_byteCounts.fill(0);
    for (qsizetype i = 0; i < records.size(); i += SampleStep)
        for (const char c : records.at(i))
            ++m_byteCounts[static_cast<unsigned char>(fold[static_cast<unsigned char>(c)])];
    m_counted = true;
}
