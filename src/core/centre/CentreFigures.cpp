#include "centre/CentreFigures.h"

#include "centre/CentreYear.h"
#include "common/TwoThreads.h"

CentreFigures computeCentreFigures(const CentreYear& year, const QDateTime& now)
{
    CentreFigures figures;
    figures.units.resize(year.units().size());
    const auto eachUnit = [&] {
        for (size_t u = 0; u < figures.units.size(); ++u)
            figures.units[u] = computeYearStatistics(year.unitLines(int(u)), year.year(), now);
    };
    const auto allUnits = [&] { figures.all = computeYearStatistics(year.lines(), year.year(), now); };
    if (hasSecondCore())
        runOnTwoThreads(eachUnit, allUnits);
    else {
        eachUnit();
        allUnits();
    }
    return figures;
}
