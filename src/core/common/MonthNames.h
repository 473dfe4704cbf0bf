#pragma once

#include <QString>
#include <QStringList>

// The twelve month names in calendar order; month m is MonthNames()[m - 1].
const QStringList& MonthNames();

// 1..12 for a month name (exact comparison), 0 for anything else.
int monthNumberOf(const QString& name);
