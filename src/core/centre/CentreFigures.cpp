#include "centre/CentreFigures.h"

#include "centre/CentreYear.h"
#include "common/TwoThreads.h"

namespace {

// The unit where the first half of the year's lines ends.
size_t halfOfTheLines(const CentreYear& year)
{
    const qsizetype half = year.lines().size() / 2;
    size_t u = 0;
    while (u < year.units().size() && year.units()[u].first + year.units()[u].count <= half)
        ++u;
    return std::max<size_t>(u, 1);
}

} // namespace

CentreFigures computeCentreFigures(const CentreYear& year, const QDateTime& now,
                                   int repairTermHours)
{
    const size_t unitCount = year.units().size();
    CentreFigures figures;
    figures.units.resize(unitCount);
    YearTally firstHalf(year.year(), now, repairTermHours);
    YearTally secondHalf(year.year(), now, repairTermHours);
    const auto count = [&](size_t from, size_t to, YearTally& tally) {
        for (size_t u = from; u < to; ++u)
            figures.units[u] = tally.addPart(year.unitLines(int(u)));
    };
    const size_t half = halfOfTheLines(year);
    // The first half's tally ends holding every unit's figures.
    firstHalf.reserve(year.lines().size());
    if (half < unitCount)
        secondHalf.reserve(year.lines().size() - year.units()[half].first);
    if (hasSecondCore() && unitCount > 1)
        runOnTwoThreads([&] { count(half, unitCount, secondHalf); },
                        [&] { count(0, half, firstHalf); });
    else
        count(0, unitCount, firstHalf);
    firstHalf.merge(secondHalf);
    figures.all = firstHalf.statistics();
    return figures;
}
