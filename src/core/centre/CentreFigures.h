#pragma once

#include "stats/YearStatistics.h"

#include <QDateTime>
#include <vector>

class CentreYear;

// The figures of the centre's year: each unit's, by the unit's own rules,
// and those of every unit's faults taken together.
struct CentreFigures {
    std::vector<PeriodFigures> units; // each unit's whole year, in the order of CentreYear::units()
    YearStatistics all;
};

// Each fault read once, the units shared between two threads: each thread
// tallies its units one after another, and the figures of all units are the
// two threads' tallies merged.
// The share in time is counted against repairTermHours.
CentreFigures computeCentreFigures(const CentreYear& year, const QDateTime& now,
                                   int repairTermHours = StandardRepairTermHours);
