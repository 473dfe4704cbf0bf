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
    static const std::array<char, 256> table =
        Cp1251::changedBytes([](const QString& text) { return text.toLower(); });
    return table;
}

// Every byte as it is.
const std::array<char, 256>& sameLetters()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = char(b);
        return t;
    }();
    return table;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 12;
}

// A cause's bytes one at a time as it is shown: every run of spaces and line
// breaks (the stored ones are the bytes 12 and 9) one space, none at the
// ends; each letter through `letters`. -1 at its end.
class CauseBytes {
public:
    CauseBytes(QByteArrayView cause, const std::array<char, 256>& letters)
        : m_at(cause.data()), m_end(cause.data() + cause.size()), m_letters(letters)
    {
        while (m_at < m_end && isBlank(*m_at))
            ++m_at;
    }

    int next()
    {
        if (m_at == m_end)
            return -1;
        if (isBlank(*m_at)) {
            while (m_at < m_end && isBlank(*m_at))
                ++m_at;
            return m_at == m_end ? -1 : ' ';
        }
        return uchar(m_letters[uchar(*m_at++)]);
    }

private:
    const char* m_at;
    const char* m_end;
    const std::array<char, 256>& m_letters;
};

// The bytes by which causes are told apart: the cause as shown, its letters
// made small.
CauseBytes causeKey(QByteArrayView cause)
{
    return CauseBytes(cause, smallLetters());
}

// The cause as shown.
QByteArray spacedCause(QByteArrayView cause)
{
    QByteArray out;
    out.reserve(cause.size());
    CauseBytes bytes(cause, sameLetters());
    for (int byte = bytes.next(); byte >= 0; byte = bytes.next())
        out.append(char(byte));
    return out;
}

bool isNoCause(QByteArrayView cause)
{
    return causeKey(cause).next() < 0;
}

// Compares two causes by their keys, as memcmp would the keys written out.
int compareCauses(QByteArrayView a, QByteArrayView b)
{
    CauseBytes keyA = causeKey(a);
    CauseBytes keyB = causeKey(b);
    for (;;) {
        const int byteA = keyA.next();
        const int byteB = keyB.next();
        if (byteA != byteB || byteA < 0)
            return byteA - byteB;
    }
}

constexpr quint64 HashMultiplier = 0x9E3779B97F4A7C15ull;

quint64 mixed(quint64 h, quint64 word)
{
    h = (h ^ word) * HashMultiplier;
    return h ^ (h >> 29);
}

// A hash of a cause's key, eight bytes at a time.
quint64 hashOfKey(QByteArrayView cause)
{
    CauseBytes key = causeKey(cause);
    quint64 h = 0;
    quint64 word = 0;
    int filled = 0;
    for (int byte = key.next(); byte >= 0; byte = key.next()) {
        word = word << 8 | quint64(byte);
        if (++filled == 8) {
            h = mixed(h, word);
            word = 0;
            filled = 0;
        }
    }
    return mixed(h, word ^ quint64(filled) << 60);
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
    const char* p = bytes.data();
    const qsizetype size = bytes.size();
    quint64 h = quint64(size) * HashMultiplier;
    if (size >= 8) {
        for (qsizetype at = 0; at + 8 < size; at += 8)
            h = mixed(h, loadWord(p + at));
        h = mixed(h, loadWord(p + size - 8));
    } else if (size >= 4) {
        h = mixed(h, (quint64(loadHalfWord(p)) << 32) | loadHalfWord(p + size - 4));
    } else if (size > 0) {
        h = mixed(h, (quint64(uchar(p[0])) << 16) | (quint64(uchar(p[size / 2])) << 8) |
                         uchar(p[size - 1]));
    }
    return h ^ (h >> 32);
}

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

bool sameCause(QByteArrayView a, QByteArrayView b)
{
    return compareCauses(a, b) == 0;
}

// A repair time with its cause, in one word: a time is at most the 9,998
// years between the first and the last date a record can hold, 33 bits.
constexpr int TimeBits = 33;
constexpr quint64 TimeMask = (quint64(1) << TimeBits) - 1;

} // namespace

template <typename Same>
DistinctViews::Added DistinctViews::add(QByteArrayView text, quint64 hash, Same same)
{
    if ((m_views.size() + 1) * 2 > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.number < 0) {
            slot = {hash, qint32(m_views.size())};
            m_views.push_back(text);
            m_hashes.push_back(hash);
            return {slot.number, true};
        }
        if (slot.hash == hash && same(m_views[size_t(slot.number)], text))
            return {slot.number, false};
    }
}

void DistinctViews::grow()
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
    const DistinctViews::Added spelling = m_spellings.add(cause, hashOfBytes(cause), sameBytes);
    if (spelling.isNew)
        m_causeOfSpelling.push_back(causeOf(cause));
    const int counted = m_causeOfSpelling[size_t(spelling.number)];
    if (counted == NoCause)
        return;
    ++m_causeCount[size_t(counted)];
    if (repairTime)
        countTime(counted, *repairTime);
}

void CauseCounter::countTime(int cause, Minutes time)
{
    Q_ASSERT(time >= 0 && quint64(time) <= TimeMask);
    m_timed.push_back(quint64(cause) << TimeBits | (quint64(time) & TimeMask));
}

int CauseCounter::causeOf(QByteArrayView spelling)
{
    if (isNoCause(spelling))
        return NoCause;
    const DistinctViews::Added cause = m_causes.add(spelling, hashOfKey(spelling), sameCause);
    if (cause.isNew)
        m_causeCount.push_back(0);
    return cause.number;
}

void CauseCounter::merge(const CauseCounter& other)
{
    // Their causes in the order they met them, so that one new here comes
    // after every cause of ours.
    std::vector<int> ours(size_t(other.m_causes.size()));
    for (int c = 0; c < other.m_causes.size(); ++c) {
        const DistinctViews::Added cause =
            m_causes.add(other.m_causes.at(c), other.m_causes.hashAt(c), sameCause);
        if (cause.isNew)
            m_causeCount.push_back(0);
        m_causeCount[size_t(cause.number)] += other.m_causeCount[size_t(c)];
        ours[size_t(c)] = cause.number;
    }
    m_timed.reserve(m_timed.size() + other.m_timed.size());
    for (const quint64 timed : other.m_timed)
        m_timed.push_back(quint64(ours[size_t(timed >> TimeBits)]) << TimeBits |
                          (timed & TimeMask));
}

std::vector<CauseFigures> CauseCounter::top(int count) const
{
    std::vector<int> order(m_causeCount.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [this](int a, int b) {
        const int countA = m_causeCount[size_t(a)];
        const int countB = m_causeCount[size_t(b)];
        return countA != countB ? countA > countB
                                : compareCauses(m_causes.at(a), m_causes.at(b)) < 0;
    };
    const auto end = order.begin() + std::min<qsizetype>(count, qsizetype(order.size()));
    std::partial_sort(order.begin(), end, order.end(), before);

    // The repair times of the causes shown, gathered in one pass.
    std::vector<std::vector<Minutes>> repairTimes(size_t(end - order.begin()));
    std::vector<int> rankOf(m_causeCount.size(), -1);
    for (auto it = order.begin(); it != end; ++it)
        rankOf[size_t(*it)] = int(it - order.begin());
    for (const quint64 timed : m_timed)
        if (const int rank = rankOf[size_t(timed >> TimeBits)]; rank >= 0)
            repairTimes[size_t(rank)].push_back(Minutes(timed & TimeMask));

    std::vector<CauseFigures> figures;
    for (auto it = order.begin(); it != end; ++it)
        figures.push_back({Cp1251::toText(spacedCause(m_causes.at(*it))), m_causeCount[size_t(*it)],
                           nearestRankPercentile(repairTimes[size_t(it - order.begin())], 50)});
    return figures;
}
