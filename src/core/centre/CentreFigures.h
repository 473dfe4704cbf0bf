#pragma once

#include "stats/YearStatistics.h"

#include <QDateTime>
#include <vector>

class CentreYear;

// The figures of the centre's year: each unit's, by the unit's own rules,
// and those of every unit's faults taken together.
struct CentreFigures {
    std::vector<YearStatistics> units; // in the order of CentreYear::units()
    YearStatistics all;
};

// Each fault read once, the units shared between two threads; the figures of
// all units are the units' tallies merged.
CentreFigures computeCentreFigures(const CentreYear& year, const QDateTime& now);
