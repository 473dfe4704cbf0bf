#pragma once
// The order that a sort of texts must give, found the slow way.
#include "records/RecordSort.h"

#include <QStringList>
#include <algorithm>
#include <numeric>
#include <vector>

// The indexes of the texts in the stable order of order.compare().
inline std::vector<int> orderByCompare(const QStringList& texts, const TextOrder& order)
{
    std::vector<int> indexes(texts.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](int a, int b) { return order.compare(texts[a], texts[b]) < 0; });
    return indexes;
}
