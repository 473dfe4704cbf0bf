#pragma once

#include "records/RecordCodec.h"
#include "stats/FaultMoments.h"
#include "stats/RepairTerm.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The figures of one period, a month or the whole year.
//
// - reported: faults whose reported date lies in the period;
// - cleared: faults whose cleared date lies in the period;
// - openAtEnd: faults reported on or before the period's last day and not
//   cleared by then; for the period under way, by today. nullopt for a
//   period still to come;
// - the repair times (cleared moment minus reported moment) of the faults
//   reported in the period and cleared, whenever that was (the next year
//   too): their median and 80th and 95th percentiles (nearest rank), and
//   the shares, in percent, cleared within 24 and within 48 hours and within
//   the repair term, the limits included. nullopt when no such fault has a repair time;
// - longestOpen: how long the oldest of the faults open at the period's end
//   had been open then (for the period under way: now). nullopt when none
//   was open, or for a period still to come.
struct PeriodFigures {
    int reported = 0;
    int cleared = 0;
    std::optional<int> openAtEnd;
    int timed = 0; // faults with a repair time, those the figures below are of
    std::optional<Minutes> median;
    std::optional<Minutes> percentile80;
    std::optional<Minutes> percentile95;
    std::optional<double> within24Hours;
    std::optional<double> within48Hours;
    std::optional<double> withinTerm; // within the repair term of the figures
    std::optional<Minutes> longestOpen;
};

// One of the year's most frequent causes: its text as first written (line
// breaks and runs of spaces made one space), how many faults give it, and
// the median repair time of those among them that have one.
struct CauseFigures {
    QString text;
    int count = 0;
    std::optional<Minutes> median;
};

inline constexpr Minutes Within24Hours = 24 * 60;
inline constexpr Minutes Within48Hours = 48 * 60;
inline constexpr int TopCauseCount = 5;

// The figures of the open year, drawn from its lines.
//
// A fault whose reported or cleared date or time is missing or not a real
// one, or whose reported date lies in another year, is left out of every
// repair time and age (invalidDates counts them); so is a fault cleared
// before it was reported (clearedBeforeReported). Their valid dates still
// count where a figure needs only a date (reported, cleared, open at a
// month's end).
//
// A fault whose cleared moment is later than now (a mistyped year) has not
// been cleared yet: it has no repair time and is cleared in no period, and
// it counts as open at each period's end from its reported day on, with its
// age, as a fault without a cleared date does (clearedLaterThanNow counts
// those with both moments valid; one with an invalid date or time counts
// with invalidDates as before). Causes are compared without regard to letter case, with
// line breaks as spaces; faults without a cause are not counted there.
struct YearStatistics {
    int year = 0;
    std::array<PeriodFigures, 12> months;
    PeriodFigures wholeYear;
    std::vector<CauseFigures> topCauses; // at most TopCauseCount, most frequent first
    int invalidDates = 0;
    int clearedBeforeReported = 0;
    int clearedLaterThanNow = 0;
    int withoutClearedDate = 0; // whatever their other dates: the faults the open faults node lists
    int repairTermHours = StandardRepairTermHours; // the term withinTerm is counted against
};

YearStatistics computeYearStatistics(const RecordList& lines, int year, const QDateTime& now,
                                     int repairTermHours = StandardRepairTermHours);

// The same figures gathered list by list: the tallies of several lists (the
// units of the centre) merge into the figures of all their faults together,
// each fault read once. A tally keeps views of the causes of the lines it
// was given: those lines must outlive it, and so must the lines of a tally
// merged into it.
class YearTally final {
public:
    YearTally(int year, const QDateTime& now, int repairTermHours = StandardRepairTermHours);
    ~YearTally();
    YearTally(YearTally&&) noexcept;
    YearTally& operator=(YearTally&&) noexcept;

    // Makes room for the figures of this many lines to come, so that the
    // lists of a large year are not moved as they grow.
    void reserve(qsizetype lines);
    void add(std::span<const QByteArray> lines);
    // Adds the lines, and gives the whole year's figures of these lines
    // alone (a unit of the centre).
    PeriodFigures addPart(std::span<const QByteArray> lines);
    // The other's faults counted as if added after these.
    void merge(const YearTally& other);
    // The figures of the faults added and merged so far.
    YearStatistics statistics();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};
YearStatistics computeYearStatistics(std::span<const QByteArray> lines, int year,
                                     const QDateTime& now,
                                     int repairTermHours = StandardRepairTermHours);
