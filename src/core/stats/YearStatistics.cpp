#include "stats/YearStatistics.h"

#include "common/TwoThreads.h"
#include "stats/CauseCounter.h"
#include "stats/Percentile.h"

#include <QDate>
#include <algorithm>

namespace {

constexpr int PeriodCount = 13; // the twelve months, then the whole year
constexpr int WholeYear = 12;
constexpr int CauseField = 5; // the figures read the fields up to it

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

// The repair-time figures of a period: the shares in one pass, and each
// percentile looked for among the values above the one before it.
void fillRepairFigures(PeriodFigures& figures, std::vector<Minutes>& repairTimes, Minutes term)
{
    figures.timed = int(repairTimes.size());
    if (repairTimes.empty())
        return;
    qsizetype within24 = 0;
    qsizetype within48 = 0;
    qsizetype withinTerm = 0;
    for (const Minutes t : repairTimes) {
        within24 += t <= Within24Hours;
        within48 += t <= Within48Hours;
        withinTerm += t <= term;
    }
    const double all = double(repairTimes.size());
    figures.within24Hours = 100.0 * double(within24) / all;
    figures.within48Hours = 100.0 * double(within48) / all;
    figures.withinTerm = 100.0 * double(withinTerm) / all;
    auto from = repairTimes.begin();
    const auto percentile = [&](int percent) {
        const auto nth =
            repairTimes.begin() + (nearestRank(qsizetype(repairTimes.size()), percent) - 1);
        std::nth_element(from, nth, repairTimes.end());
        from = nth;
        return *nth;
    };
    figures.median = percentile(50);
    figures.percentile80 = percentile(80);
    figures.percentile95 = percentile(95);
}

// Counts the fault among those open at the period's end if it was, and
// notes its age there; false when it was not, or for a period still to come.
// A cleared date that is not a real date still closes the fault, as it does
// for the open faults node; one still to come does not (see notClearedYet).
bool tallyOpenAt(const FaultMoments& fault, PeriodTally& period)
{
    if (!period.end.reached || *fault.reportedDay > period.end.lastDay)
        return false;
    if (fault.hasClearedDate && (!fault.clearedDay || *fault.clearedDay <= period.end.lastDay))
        return false;
    ++period.openAtEnd;
    if (fault.kind == FaultMoments::Kind::Open || fault.kind == FaultMoments::Kind::Cleared) {
        const Minutes age = std::max<Minutes>(0, period.end.moment - fault.reported);
        period.longestOpen = std::max(period.longestOpen.value_or(0), age);
    }
    return true;
}

// The same at the end of each month from the one reported in, and of the
// year. Month ends come one after another: a fault cleared by one, or a
// month still to come, ends the months.
void tallyOpen(const FaultMoments& fault, int reportedMonth,
               std::array<PeriodTally, PeriodCount>& periods)
{
    for (int m = reportedMonth; m < 12 && tallyOpenAt(fault, periods[m]); ++m) {
    }
    tallyOpenAt(fault, periods[WholeYear]);
}

// Whether the fault's cleared moment is later than now: a typed date of a
// year to come (05.03.2062) or a time later today. Such a fault has not
// been cleared yet, whatever its line says. When the cleared time is not a
// real one, the date alone decides.
bool clearedLaterThanNow(const FaultMoments& fault, qint64 today, Minutes now)
{
    if (!fault.clearedDay)
        return false;
    if (fault.kind == FaultMoments::Kind::Cleared ||
        fault.kind == FaultMoments::Kind::ClearedBeforeReported)
        return fault.cleared > now;
    return *fault.clearedDay > today;
}

// The fault as it stands now when its cleared moment is still to come: open,
// cleared in no period and with no repair time, so that it is counted once,
// among the open faults at each period's end from its reported day on.
FaultMoments notClearedYet(FaultMoments fault)
{
    fault.hasClearedDate = false;
    fault.clearedDay.reset();
    fault.cleared = 0;
    if (fault.kind == FaultMoments::Kind::Cleared)
        fault.kind = FaultMoments::Kind::Open;
    return fault;
}

} // namespace

// The whole year's figures of some of the lines added (a unit of the centre).
struct PartTally {
    PeriodFigures counts;
    PeriodTally tally;
};

struct YearTally::Parts {
    YearStatistics stats; // the counts so far; the rest is filled by statistics()
    Minutes termMinutes() const { return Minutes(stats.repairTermHours) * 60; }
    qint64 firstDay = 0;                 // Julian day of the 1st of January
    qint64 today = 0;                    // Julian day of now
    Minutes now = 0;                     // the moment the figures are drawn at
    std::array<qint8, 366> monthOfDay{}; // of the year's days, counted from firstDay
    std::array<PeriodTally, PeriodCount> periods;
    CauseCounter causes;

    // The month (0 to 11) of a day of the year; -1 for another day, or none.
    int monthOf(std::optional<qint64> day) const
    {
        if (!day)
            return -1;
        const qint64 d = *day - firstDay;
        return d >= 0 && d < qint64(monthOfDay.size()) ? monthOfDay[size_t(d)] : -1;
    }
    void addLines(std::span<const QByteArray> lines, PartTally* part);
};

YearTally::YearTally(int year, const QDateTime& now, int repairTermHours)
    : m(std::make_unique<Parts>())
{
    m->stats.year = year;
    m->stats.repairTermHours = repairTermHours;
    std::array<qint64, 13> monthStart{};
    for (int month = 0; month < 12; ++month)
        monthStart[month] = QDate(year, month + 1, 1).toJulianDay();
    monthStart[12] = QDate(year + 1, 1, 1).toJulianDay();
    m->firstDay = monthStart[0];
    m->monthOfDay.fill(-1);
    for (int month = 0; month < 12; ++month)
        for (qint64 day = monthStart[month]; day < monthStart[month + 1]; ++day)
            m->monthOfDay[size_t(day - m->firstDay)] = qint8(month);
    const qint64 today = now.date().toJulianDay();
    const Minutes nowMinute = minuteOf(now);
    m->today = today;
    m->now = nowMinute;
    for (int month = 0; month < 12; ++month)
        m->periods[month].end =
            periodEnd(monthStart[month], monthStart[month + 1] - 1, today, nowMinute);
    m->periods[WholeYear].end = periodEnd(monthStart[0], monthStart[12] - 1, today, nowMinute);
}

// Defined here, where Parts is complete, as unique_ptr needs to delete it.
YearTally::~YearTally() = default;
YearTally::YearTally(YearTally&&) noexcept = default;
YearTally& YearTally::operator=(YearTally&&) noexcept = default;

void YearTally::reserve(qsizetype lines)
{
    const auto makeRoom = [](std::vector<Minutes>& times, qsizetype more) {
        times.reserve(times.size() + size_t(more));
    };
    makeRoom(m->periods[WholeYear].repairTimes, lines);
    // A month holds a twelfth of the year, give or take: room for a tenth.
    for (int month = 0; month < 12; ++month)
        makeRoom(m->periods[month].repairTimes, lines / 10);
    m->causes.reserve(lines);
}

void YearTally::add(std::span<const QByteArray> lines)
{
    m->addLines(lines, nullptr);
}

PeriodFigures YearTally::addPart(std::span<const QByteArray> lines)
{
    PartTally part;
    part.tally.end = m->periods[WholeYear].end;
    m->addLines(lines, &part);
    fillRepairFigures(part.counts, part.tally.repairTimes, m->termMinutes());
    if (part.tally.end.reached) {
        part.counts.openAtEnd = part.tally.openAtEnd;
        part.counts.longestOpen = part.tally.longestOpen;
    }
    return part.counts;
}

void YearTally::Parts::addLines(std::span<const QByteArray> lines, PartTally* part)
{
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const RecordFieldViews fields = recordFieldViews(line, CauseField + 1);
        FaultMoments fault = faultMoments(fields);
        stats.withoutClearedDate += !fault.hasClearedDate;
        const bool clearedLater = clearedLaterThanNow(fault, today, now);
        const bool clearedAsTyped = fault.kind == FaultMoments::Kind::Cleared;
        if (clearedLater)
            fault = notClearedYet(fault);
        const int reportedMonth = monthOf(fault.reportedDay);
        if (const int clearedMonth = monthOf(fault.clearedDay); clearedMonth >= 0) {
            ++stats.months[clearedMonth].cleared;
            ++stats.wholeYear.cleared;
            if (part)
                ++part->counts.cleared;
        }
        std::optional<Minutes> repairTime;
        if (reportedMonth < 0 || fault.kind == FaultMoments::Kind::InvalidDates)
            ++stats.invalidDates;
        else if (fault.kind == FaultMoments::Kind::ClearedBeforeReported)
            ++stats.clearedBeforeReported;
        else if (clearedLater && clearedAsTyped)
            ++stats.clearedLaterThanNow;
        else if (fault.kind == FaultMoments::Kind::Cleared)
            repairTime = fault.repairTime();
        if (reportedMonth >= 0) {
            ++stats.months[reportedMonth].reported;
            ++stats.wholeYear.reported;
            tallyOpen(fault, reportedMonth, periods);
            if (repairTime) {
                periods[reportedMonth].repairTimes.push_back(*repairTime);
                periods[WholeYear].repairTimes.push_back(*repairTime);
            }
            if (part) {
                ++part->counts.reported;
                tallyOpenAt(fault, part->tally);
                if (repairTime)
                    part->tally.repairTimes.push_back(*repairTime);
            }
        }
        causes.add(fields[CauseField], repairTime);
    }
}

void YearTally::merge(const YearTally& other)
{
    YearStatistics& stats = m->stats;
    const YearStatistics& theirs = other.m->stats;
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
        if (addedTally.longestOpen)
            tally.longestOpen = std::max(tally.longestOpen.value_or(0), *addedTally.longestOpen);
    }
    stats.invalidDates += theirs.invalidDates;
    stats.clearedBeforeReported += theirs.clearedBeforeReported;
    stats.clearedLaterThanNow += theirs.clearedLaterThanNow;
    stats.withoutClearedDate += theirs.withoutClearedDate;
    m->causes.merge(other.m->causes);
}

YearStatistics YearTally::statistics()
{
    YearStatistics stats = m->stats;
    const auto fill = [&](int p) {
        PeriodFigures& figures = p == WholeYear ? stats.wholeYear : stats.months[p];
        PeriodTally& tally = m->periods[p];
        fillRepairFigures(figures, tally.repairTimes, m->termMinutes());
        if (tally.end.reached) {
            figures.openAtEnd = tally.openAtEnd;
            figures.longestOpen = tally.longestOpen;
        }
    };
    const auto months = [&] {
        for (int month = 0; month < 12; ++month)
            fill(month);
        stats.topCauses = m->causes.top(TopCauseCount);
    };
    // The whole year holds as many repair times as the months together: a
    // large year's are ordered on a thread of their own.
    constexpr size_t ManyRepairTimes = 100000;
    if (hasSecondCore() && m->periods[WholeYear].repairTimes.size() >= ManyRepairTimes) {
        runOnTwoThreads([&] { fill(WholeYear); }, months);
    } else {
        fill(WholeYear);
        months();
    }
    return stats;
}

YearStatistics computeYearStatistics(const RecordList& lines, int year, const QDateTime& now,
                                     int repairTermHours)
{
    return computeYearStatistics(
        std::span<const QByteArray>(lines.constData(), size_t(lines.size())), year, now,
        repairTermHours);
}

YearStatistics computeYearStatistics(std::span<const QByteArray> lines, int year,
                                     const QDateTime& now, int repairTermHours)
{
    YearTally tally(year, now, repairTermHours);
    tally.reserve(qsizetype(lines.size()));
    tally.add(lines);
    return tally.statistics();
}
