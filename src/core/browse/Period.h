#pragma once

#include <QString>

// The grid always has at least this many rows, the heading row included.
inline constexpr int MinimumGridRows = 31;

// The grid's row count after a load, given the next free row number.
int gridRowCountAfterLoad(int nextRow);

// The period heading: the whole year when month is 0, else that month.
QString periodHeading(int month, const QString& yearText);
