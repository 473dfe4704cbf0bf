#pragma once

#include "stats/FaultMoments.h"

#include <optional>
#include <vector>

// Percentiles by the nearest-rank method: the p-th percentile of n values is
// the value at rank ceil(p / 100 * n), counting from 1 in ascending order.
// It is always one of the values, never a mean of two; the median is the
// 50th percentile, so of two values it is the smaller one.
//
// nullopt when there are no values. The values are reordered.
std::optional<Minutes> nearestRankPercentile(std::vector<Minutes>& values, int percent);

// The rank (1..n) that the nearest-rank method takes for percent of n values.
qsizetype nearestRank(qsizetype n, int percent);
