/*
 * Turns a percentage into a rank and partially orders the values just far enough to read the one
 * at that rank.
 */
#include "stats/Percentile.h"

#include <algorithm>

qsizetype nearestRank(qsizetype n, int percent)
{
    const qsizetype rank = (n * percent + 99) / 100; // ceil(percent * n / 100) in integers
    // The clamp lifts percent 0 to rank 1.
    return std::clamp<qsizetype>(rank, 1, n);
}

std::optional<Minutes> nearestRankPercentile(std::vector<Minutes>& values, int percent)
{
    if (values.empty())
        return std::nullopt;
    const auto nth = values.begin() + (nearestRank(qsizetype(values.size()), percent) - 1);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}
