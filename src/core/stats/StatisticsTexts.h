#pragma once

#include "stats/YearStatistics.h"

#include <QString>
#include <QStringList>
#include <vector>

// What the statistics view and its workbook show of the figures: the same
// texts in both places. A figure that cannot be given (no fault cleared, a
// month still to come) is a dash, never 0.

inline const QString NoFigure = QStringLiteral("—");

// The tree's node of the statistics: "Статистика".
QString statisticsNodeText();
// "Статистика за 2026 г."
QString statisticsHeading(int year);

// The table: the period, then the figures of PeriodFigures in their order.
inline constexpr int StatisticsColumnCount = 10;
QStringList statisticsColumnHeadings();
// The label of the whole year's row, below the twelve months.
QString wholeYearLabel();
// Thirteen rows: January to December, then the whole year.
std::vector<QStringList> statisticsRows(const YearStatistics& stats);

// "Най-чести причини" and its table: cause, count, median repair time.
QString topCausesTitle();
QStringList topCausesHeadings();
std::vector<QStringList> topCausesRows(const YearStatistics& stats);

// A repair time in hours and minutes: "26 ч 05 мин".
QString repairTimeText(std::optional<Minutes> time);
// A fault's age: "3 д 04 ч" from a day on, "5 ч 07 мин" below it.
QString ageText(std::optional<Minutes> age);
// A share in percent with one decimal: "87,5 %".
QString shareText(std::optional<double> percent);
QString countText(std::optional<int> count);

// Why faults are missing from the repair times, e.g. "2 повреди с невалидни
// дати не са включени"; empty when none is.
QString leftOutNote(const YearStatistics& stats);
