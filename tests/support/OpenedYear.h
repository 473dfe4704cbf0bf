#pragma once
// A year opened as the program opens it: from its file in the working
// directory, written first.
#include "records/FaultYear.h"
#include "records/YearFile.h"
#include "support/TestDir.h"

#include <QtTest>

// Writes the lines into the year file of `number` (no suffix) and opens it.
inline void openYear(FaultYear& year, const RecordList& lines, int number)
{
    const QString name = yearFileName(number, {});
    QVERIFY(writeAllBytes(name, joinYearFileLines(lines)));
    QVERIFY(year.open(name, number).ok());
}
