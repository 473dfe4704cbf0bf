/*
 * Works out the grid's row count and the heading for a period.
 */
#include "browse/Period.h"

#include "common/MonthNames.h"

int gridRowCountAfterLoad(int filledRows)
{
    // So 27 faults give 30 rows, but 28 give 28.
    return filledRows >= 28 ? filledRows : MinimumGridRows;
}

QString periodHeading(int month, const QString& yearText)
{
    if (month == 0)
        return QStringLiteral("Повреди за ") + yearText + QStringLiteral(" г.");
    return QStringLiteral("Повреди за месец ") + MonthNames().at(month - 1) + QLatin1Char(' ') +
           yearText + QStringLiteral(" г.");
}
