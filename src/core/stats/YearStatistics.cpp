/*
 * Gathers a year's fault lines into monthly and yearly figures. YearTally::add reads each line
 * once, raising the plain counts directly and collecting repair times, open faults and causes in
 * per-period and per-cause tallies. merge joins such raw tallies, because percentiles cannot be
 * combined once computed, and statistics() derives the percentiles, shares and top causes at the
 * end. Days are Julian day numbers and moments are minutes on the same scale, so dates compare as
 * plain integers.
 */
#include "stats/YearStatistics.h"

#include "common/Cp1251.h"
#include "stats/Percentile.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace {

constexpr int PeriodCount = 13; // the twelve months, then the whole year
constexpr int WholeYear = 12;

// The last day a period's figures are counted at, and the moment its ages
// are measured at; a period still to come has none.
struct PeriodEnd {
    bool reached = false;
    qint64 lastDay = 0; // Julian day
    Minutes moment = 0;
};

// Raw material of one period. Repair times are kept one by one because the percentiles need them
// all.
struct PeriodTally {
    std::vector<Minutes> repairTimes;
    PeriodEnd end;
    int openAtEnd = 0;
    std::optional<Minutes> longestOpen;
};

// The period ends at its last day, or, while it is under way, now.
PeriodEnd periodEnd(qint64 firstDay, qint64 lastDay, qint64 today, Minutes now)
{
    // With today 15 March, April is not reached, March ends now, and February ends at the midnight
    // that begins 1 March.
    if (firstDay > today)
        return {};
    if (lastDay >= today)
        return {true, today, now};
    return {true, lastDay, (lastDay + 1) * MinutesPerDay};
}

// Letters of Windows-1251 made small, every other byte as it is.
const std::array<char, 256>& smallLetters()
{
    // Built once, on the first call, so folding a cause costs one lookup per byte.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString small = Cp1251::toText(QByteArrayView(&byte, 1)).toLower();
            const std::optional<QByteArray> back = Cp1251::fromText(small);
            // A byte whose small form does not convert back to exactly one byte keeps its own
            // value.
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
    // The result is never longer than the input, since each space written stands for at least one
    // blank read. One resize therefore suffices and the rest is cut off at the end.
    out.resize(cause.size());
    char* const start = out.data();
    char* end = start;
    bool gap = false;
    for (char c : cause) {
        if (isBlank(c)) {
            // A gap counts only once something has been written, which drops leading blanks; a
            // trailing gap is never written because no character follows it.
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
    // The cast matters where char is signed: bytes above 127 would otherwise be negative indexes.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = small[uchar(text[i])];
}

struct CauseTally {
    QByteArray shown; // as first written
    int count = 0;
    std::vector<Minutes> repairTimes;
};

// Counts causes under a case-folded key while keeping the first spelling for display. m_spaced and
// m_key are scratch buffers reused by every add; the copies in the hash survive this because
// QByteArray detaches on write.
class CauseCounter {
public:
    void add(QByteArrayView cause, std::optional<Minutes> repairTime)
    {
        spacedCause(cause, m_spaced);
        if (m_spaced.isEmpty())
            return;
        foldCase(m_spaced, m_key);
        auto found = m_tallies.find(m_key);
        if (found == m_tallies.end())
            found = m_tallies.insert(m_key, CauseTally{m_spaced, 0, {}});
        // Counted with or without a repair time, so count can exceed the number of repair times.
        ++found->count;
        if (repairTime)
            found->repairTimes.push_back(*repairTime);
    }

    // The other's causes counted after these: a cause both hold keeps the
    // text first written here.
    void merge(const CauseCounter& other)
    {
        for (auto it = other.m_tallies.cbegin(); it != other.m_tallies.cend(); ++it) {
            auto found = m_tallies.find(it.key());
            if (found == m_tallies.end()) {
                m_tallies.insert(it.key(), it.value());
                continue;
            }
            found->count += it->count;
            found->repairTimes.insert(found->repairTimes.end(), it->repairTimes.begin(),
                                      it->repairTimes.end());
        }
    }

    // The most frequent first; of equal counts, the first in the alphabet.
    std::vector<CauseFigures> top(int count)
    {
        // The pointers into the hash stay valid because nothing is inserted while they are in use.
        std::vector<std::pair<QByteArray, CauseTally*>> all;
        for (auto it = m_tallies.begin(); it != m_tallies.end(); ++it)
            all.emplace_back(it.key(), &it.value());
        // Keys are unique, so ties always resolve the same way, whatever order the hash iterates
        // in. The alphabet here is the byte order of the folded keys.
        const auto before = [](const auto& a, const auto& b) {
            return a.second->count != b.second->count ? a.second->count > b.second->count
                                                      : a.first < b.first;
        };
        // Fewer causes than asked for give a shorter list; only the part up to end is sorted.
        const auto end = all.begin() + std::min<qsizetype>(count, qsizetype(all.size()));
        std::partial_sort(all.begin(), end, all.end(), before);
        std::vector<CauseFigures> figures;
        for (auto it = all.begin(); it != end; ++it)
            figures.push_back({Cp1251::toText(it->second->shown), it->second->count,
                               nearestRankPercentile(it->second->repairTimes, 50)});
        return figures;
    }

private:
    QHash<QByteArray, CauseTally> m_tallies;
    QByteArray m_spaced;
    QByteArray m_key;
};

std::optional<double> shareWithin(const std::vector<Minutes>& repairTimes, Minutes limit)
{
    if (repairTimes.empty())
        return std::nullopt;
    const auto within = std::count_if(repairTimes.begin(), repairTimes.end(),
                                      [limit](Minutes t) { return t <= limit; });
    // Three of four times within the limit give 75.0. The empty case has returned above, so the
    // divisor is not zero.
    return 100.0 * double(within) / double(repairTimes.size());
}

void fillRepairFigures(PeriodFigures& figures, std::vector<Minutes>& repairTimes)
{
    figures.timed = int(repairTimes.size());
    figures.within24Hours = shareWithin(repairTimes, Within24Hours);
    figures.within48Hours = shareWithin(repairTimes, Within48Hours);
    // Each call reorders the vector, which is harmless: neither the shares nor the other
    // percentiles depend on its order.
    figures.median = nearestRankPercentile(repairTimes, 50);
    figures.percentile80 = nearestRankPercentile(repairTimes, 80);
    figures.percentile95 = nearestRankPercentile(repairTimes, 95);
}

// Counts the fault among those open at the end of each period it reaches
// unclosed, and notes its age there. A cleared date that is not a real
// date still closes the fault, as it does for the open faults node.
void tallyOpen(const FaultMoments& fault, int reportedMonth, std::array<PeriodTally, PeriodCount>& periods)
{
    // The other kinds still count as open where their dates say so, but give no age.
    const bool ageKnown = fault.kind == FaultMoments::Kind::Open ||
                          fault.kind == FaultMoments::Kind::Cleared;
    const auto tallyAt = [&](PeriodTally& period) {
        // The reported day must be present; add() ensures this by calling only for faults with a
        // reported month.
        if (!period.end.reached || *fault.reportedDay > period.end.lastDay)
            return;
        // A fault reported on 20 January and cleared on 3 March is open at the end of January and
        // of February, but not of March.
        if (fault.hasClearedDate && (!fault.clearedDay || *fault.clearedDay <= period.end.lastDay))
            return;
        ++period.openAtEnd;
        if (ageKnown) {
            // A fault reported later today than the current minute would have a negative age; it
            // counts as 0.
            const Minutes age = std::max<Minutes>(0, period.end.moment - fault.reported);
            period.longestOpen = std::max(period.longestOpen.value_or(0), age);
        }
    };
    // Earlier months ended before the report, so they need no look.
    for (int m = reportedMonth; m < 12; ++m)
        tallyAt(periods[m]);
    tallyAt(periods[WholeYear]);
}

} // namespace

struct YearTally::Parts {
    YearStatistics stats; // the counts so far; the rest is filled by statistics()
    // The thirteenth entry is 1 January of the next year, so each month's last day is the next
    // start minus one.
    std::array<qint64, 13> monthStart{};
    std::array<PeriodTally, PeriodCount> periods;
    CauseCounter causes;
};

YearTally::YearTally(int year, const QDateTime& now) : m(std::make_unique<Parts>())
{
    m->stats.year = year;
    for (int month = 0; month < 12; ++month)
        m->monthStart[month] = QDate(year, month + 1, 1).toJulianDay();
    m->monthStart[12] = QDate(year + 1, 1, 1).toJulianDay();
    const qint64 today = now.date().toJulianDay();
    // Seconds are dropped by the integer division.
    const Minutes nowMinute = today * MinutesPerDay + now.time().msecsSinceStartOfDay() / 60000;
    for (int month = 0; month < 12; ++month)
        m->periods[month].end = periodEnd(m->monthStart[month], m->monthStart[month + 1] - 1,
                                          today, nowMinute);
    m->periods[WholeYear].end = periodEnd(m->monthStart[0], m->monthStart[12] - 1, today, nowMinute);
}

// Defined here, where Parts is complete, as unique_ptr needs to delete it.
YearTally::~YearTally() = default;
YearTally::YearTally(YearTally&&) noexcept = default;
YearTally& YearTally::operator=(YearTally&&) noexcept = default;

void YearTally::add(std::span<const QByteArray> lines)
{
    YearStatistics& stats = m->stats;
    const std::array<qint64, 13>& monthStart = m->monthStart;
    // Gives 0 to 11, or -1 for a missing day or one outside the year.
    const auto monthOf = [&monthStart](std::optional<qint64> day) {
        if (!day || *day < monthStart[0] || *day >= monthStart[12])
            return -1;
        // upper_bound finds the first start after the day, and the month is the one before it: 1
        // February equals monthStart[1], so the search yields 2 and the result is 1.
        return int(std::upper_bound(monthStart.begin(), monthStart.end(), *day) - monthStart.begin()) - 1;
    };
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const RecordFieldViews fields = recordFieldViews(line);
        const FaultMoments fault = faultMoments(fields);
        const int reportedMonth = monthOf(fault.reportedDay);
        // The clearing counts in its own month, even if the fault was reported in another year or
        // has no usable repair time.
        if (const int clearedMonth = monthOf(fault.clearedDay); clearedMonth >= 0) {
            ++stats.months[clearedMonth].cleared;
            ++stats.wholeYear.cleared;
        }
        std::optional<Minutes> repairTime;
        // A report outside the year is caught first, whatever the kind, so repairTime stays empty
        // for it.
        if (reportedMonth < 0 || fault.kind == FaultMoments::Kind::InvalidDates)
            ++stats.invalidDates;
        else if (fault.kind == FaultMoments::Kind::ClearedBeforeReported)
            ++stats.clearedBeforeReported;
        else if (fault.kind == FaultMoments::Kind::Cleared)
            repairTime = fault.repairTime();
        if (reportedMonth >= 0) {
            ++stats.months[reportedMonth].reported;
            ++stats.wholeYear.reported;
            tallyOpen(fault, reportedMonth, m->periods);
            if (repairTime) {
                // The time belongs to the month of the report, not that of the clearing.
                m->periods[reportedMonth].repairTimes.push_back(*repairTime);
                m->periods[WholeYear].repairTimes.push_back(*repairTime);
            }
        }
        // Every non-empty line reaches the cause count, including faults left out of the repair
        // times.
        m->causes.add(fields[5], repairTime);
    }
}

void YearTally::merge(const YearTally& other)
{
    YearStatistics& stats = m->stats;
    const YearStatistics& theirs = other.m->stats;
    // Periods are added by index and this tally's year and period ends are kept, so both tallies
    // must be built for the same year and moment.
    for (int p = 0; p < PeriodCount; ++p) {
        PeriodFigures& figures = p == WholeYear ? stats.wholeYear : stats.months[p];
        const PeriodFigures& added = p == WholeYear ? theirs.wholeYear : theirs.months[p];
        figures.reported += added.reported;
        figures.cleared += added.cleared;
        PeriodTally& tally = m->periods[p];
        const PeriodTally& addedTally = other.m->periods[p];
        tally.repairTimes.insert(tally.repairTimes.end(), addedTally.repairTimes.begin(),
                                 addedTally.repairTimes.end());
        tally.openAtEnd += addedTally.openAtEnd;
        // Tested first so that two absent ages stay absent instead of becoming 0.
        if (addedTally.longestOpen)
            tally.longestOpen = std::max(tally.longestOpen.value_or(0), *addedTally.longestOpen);
    }
    stats.invalidDates += theirs.invalidDates;
    stats.clearedBeforeReported += theirs.clearedBeforeReported;
    m->causes.merge(other.m->causes);
}

YearStatistics YearTally::statistics()
{
    // Works on a copy, so the stored counts stay raw and more faults can be added or merged before
    // another call.
    YearStatistics stats = m->stats;
    for (int p = 0; p < PeriodCount; ++p) {
        PeriodFigures& figures = p == WholeYear ? stats.wholeYear : stats.months[p];
        PeriodTally& tally = m->periods[p];
        fillRepairFigures(figures, tally.repairTimes);
        // For a period still to come both figures stay nullopt, which tells "not known yet" from
        // 0.
        if (tally.end.reached) {
            figures.openAtEnd = tally.openAtEnd;
            figures.longestOpen = tally.longestOpen;
        }
    }
    stats.topCauses = m->causes.top(TopCauseCount);
    return stats;
}

YearStatistics computeYearStatistics(const RecordList& lines, int year, const QDateTime& now)
{
    // The span only views the list's elements, so no line is copied.
    return computeYearStatistics(std::span<const QByteArray>(lines.constData(), size_t(lines.size())),
                                 year, now);
}

YearStatistics computeYearStatistics(std::span<const QByteArray> lines, int year,
                                     const QDateTime& now)
{
    YearTally tally(year, now);
    tally.add(lines);
    return tally.statistics();
}
