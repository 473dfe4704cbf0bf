#pragma once

#include <QString>

// The grid has at least this many rows below its heading, until a period
// fills more than 27 of them.
inline constexpr int MinimumGridRows = 30;

// The grid's row count after a load of so many faults: no blank row once
// they fill 28 rows or more.
int gridRowCountAfterLoad(int filledRows);

// The period heading: the whole year when month is 0, else that month.
QString periodHeading(int month, const QString& yearText);
