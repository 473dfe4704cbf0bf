#include "stats/CauseCounter.h"

#include "common/Cp1251.h"
#include "stats/Percentile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

// Letters of Windows-1251 made small, every other byte as it is.
const std::array<char, 256>& smallLetters()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString small = Cp1251::toText(QByteArrayView(&byte, 1)).toLower();
            const std::optional<QByteArray> back = Cp1251::fromText(small);
            t[b] = back && back->size() == 1 ? back->at(0) : byte;
        }
        return t;
    }();
    return table;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 12;
}

// The cause as shown: every run of spaces and line breaks one space, none at
// the ends. The stored line break is the bytes 12 and 9.
void spacedCause(QByteArrayView cause, QByteArray& out)
{
    out.resize(cause.size());
    char* const start = out.data();
    char* end = start;
    bool gap = false;
    for (char c : cause) {
        if (isBlank(c)) {
            gap = end != start;
            continue;
        }
        if (gap)
            *end++ = ' ';
        gap = false;
        *end++ = c;
    }
    out.truncate(end - start);
}

void foldCase(QByteArrayView text, QByteArray& out)
{
    const std::array<char, 256>& small = smallLetters();
    out.resize(text.size());
    char* const folded = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = small[uchar(text[i])];
}

quint64 loadWord(const char* p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

quint32 loadHalfWord(const char* p)
{
    quint32 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// A cheap hash of a spelling's bytes, eight at a time; the last eight are
// read whole, overlapping the ones before, so that no byte is read alone.
quint64 hashOfBytes(QByteArrayView bytes)
{
    constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;
    const auto mix = [](quint64 h, quint64 word) {
        h = (h ^ word) * Multiplier;
        return h ^ (h >> 29);
    };
    const char* p = bytes.data();
    const qsizetype size = bytes.size();
    quint64 h = quint64(size) * Multiplier;
    if (size >= 8) {
        for (qsizetype at = 0; at + 8 < size; at += 8)
            h = mix(h, loadWord(p + at));
        h = mix(h, loadWord(p + size - 8));
    } else if (size >= 4) {
        h = mix(h, (quint64(loadHalfWord(p)) << 32) | loadHalfWord(p + size - 4));
    } else if (size > 0) {
        h = mix(h, (quint64(uchar(p[0])) << 16) | (quint64(uchar(p[size / 2])) << 8) |
                       uchar(p[size - 1]));
    }
    return h ^ (h >> 32);
}

} // namespace

DistinctBytes::Added DistinctBytes::add(QByteArrayView bytes)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const quint64 hash = hashOfBytes(bytes);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.number < 0) {
            slot = {hash, qint32(m_entries.size())};
            m_entries.push_back({m_bytes.size(), bytes.size()});
            m_bytes.append(bytes.data(), bytes.size());
            return {slot.number, true};
        }
        if (slot.hash == hash && at(slot.number) == bytes)
            return {slot.number, false};
    }
}

QByteArrayView DistinctBytes::at(int number) const
{
    const Entry& entry = m_entries[size_t(number)];
    return QByteArrayView(m_bytes.constData() + entry.offset, entry.size);
}

void DistinctBytes::grow()
{
    std::vector<Slot> old(std::max<size_t>(m_slots.size() * 2, 1024));
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number < 0)
            continue;
        size_t i = size_t(slot.hash) & mask;
        while (m_slots[i].number >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void CauseCounter::add(QByteArrayView cause, std::optional<Minutes> repairTime)
{
    if (cause.isEmpty())
        return;
    const DistinctBytes::Added spelling = m_spellings.add(cause);
    if (spelling.isNew)
        m_causeOfSpelling.push_back(causeOf(cause));
    const int counted = m_causeOfSpelling[size_t(spelling.number)];
    if (counted == NoCause)
        return;
    ++m_causeCount[size_t(counted)];
    if (repairTime)
        m_timed.push_back({counted, *repairTime});
}

int CauseCounter::causeOf(QByteArrayView spelling)
{
    spacedCause(spelling, m_spaced);
    if (m_spaced.isEmpty())
        return NoCause;
    foldCase(m_spaced, m_folded);
    return causeOfKey(m_folded, m_spellings.size() - 1);
}

int CauseCounter::causeOfKey(QByteArrayView key, int firstSpelling)
{
    const DistinctBytes::Added cause = m_keys.add(key);
    if (cause.isNew) {
        m_firstSpelling.push_back(firstSpelling);
        m_causeCount.push_back(0);
    }
    return cause.number;
}

void CauseCounter::merge(const CauseCounter& other)
{
    // Their causes in the order they met them, so that one new here comes
    // after every cause of ours.
    std::vector<int> ours(size_t(other.m_keys.size()));
    for (int c = 0; c < other.m_keys.size(); ++c) {
        const QByteArrayView firstWritten = other.m_spellings.at(other.m_firstSpelling[size_t(c)]);
        const DistinctBytes::Added spelling = m_spellings.add(firstWritten);
        const int cause = causeOfKey(other.m_keys.at(c), spelling.number);
        if (spelling.isNew)
            m_causeOfSpelling.push_back(cause);
        m_causeCount[size_t(cause)] += other.m_causeCount[size_t(c)];
        ours[size_t(c)] = cause;
    }
    m_timed.reserve(m_timed.size() + other.m_timed.size());
    for (const Timed& timed : other.m_timed)
        m_timed.push_back({ours[size_t(timed.cause)], timed.time});
}

std::vector<CauseFigures> CauseCounter::top(int count) const
{
    std::vector<int> order(m_causeCount.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [this](int a, int b) {
        const int countA = m_causeCount[size_t(a)];
        const int countB = m_causeCount[size_t(b)];
        return countA != countB ? countA > countB : m_keys.at(a) < m_keys.at(b);
    };
    const auto end = order.begin() + std::min<qsizetype>(count, qsizetype(order.size()));
    std::partial_sort(order.begin(), end, order.end(), before);

    // The repair times of the causes shown, gathered in one pass.
    std::vector<std::vector<Minutes>> repairTimes(size_t(end - order.begin()));
    std::vector<int> rankOf(m_causeCount.size(), -1);
    for (auto it = order.begin(); it != end; ++it)
        rankOf[size_t(*it)] = int(it - order.begin());
    for (const Timed& timed : m_timed)
        if (const int rank = rankOf[size_t(timed.cause)]; rank >= 0)
            repairTimes[size_t(rank)].push_back(timed.time);

    std::vector<CauseFigures> figures;
    QByteArray shown;
    for (auto it = order.begin(); it != end; ++it) {
        spacedCause(m_spellings.at(m_firstSpelling[size_t(*it)]), shown);
        figures.push_back({Cp1251::toText(shown), m_causeCount[size_t(*it)],
                           nearestRankPercentile(repairTimes[size_t(it - order.begin())], 50)});
    }
    return figures;
}
