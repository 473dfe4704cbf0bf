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

// A table of figures with labelled rows, the last of them the total: the
// year by months ("Период": January to December, then "Общо"), or the
// centre's year by units ("Звено": each unit, then "Централа"). Months
// follow one another (a line in a chart), units stand side by side.
struct FiguresTable {
    enum class Kind { Months, Units };
    Kind kind = Kind::Months;
    QString heading;                 // "Статистика за 2026 г."
    QString labelHeading;            // the first column's heading
    QString countsChartTitle;        // the chart of faults reported and cleared
    std::vector<QString> labels;     // one a row
    std::vector<PeriodFigures> rows; // the last is the total
    QString leftOutNote;             // see leftOutNote()
    std::vector<CauseFigures> causes;
    int repairTermHours = StandardRepairTermHours; // the share "В срок"
};

// The year of one unit by months.
FiguresTable monthsTable(const YearStatistics& stats);
// The centre's year by units: each unit's whole year under its name (names
// and units aligned), then the centre's (centre: the figures of all units'
// faults together), with the centre's note and causes.
FiguresTable unitsTable(int year, const std::vector<QString>& names,
                        const std::vector<PeriodFigures>& units, const YearStatistics& centre);

// "Статистика по звена за 2026 г."
QString unitsStatisticsHeading(int year);
// The label of the centre's row, below the units: "Централа".
QString centreLabel();

// The table: the period, then the figures of PeriodFigures in their order.
inline constexpr int StatisticsColumnCount = 11;
// The share within the repair term: "В срок (24 ч)", as the workbook heads it.
QString withinTermHeading(int repairTermHours);
QStringList statisticsColumnHeadings(int repairTermHours = StandardRepairTermHours);
// The same with the table's own first heading ("Период" or "Звено").
QStringList statisticsColumnHeadings(const FiguresTable& table);
// The label of the whole year's row, below the twelve months.
QString wholeYearLabel();
// Thirteen rows: January to December, then the whole year.
std::vector<QStringList> statisticsRows(const YearStatistics& stats);
// One row a label of the table.
std::vector<QStringList> statisticsRows(const FiguresTable& table);

// Beyond so many units a bar of the chart would be too thin to see.
inline constexpr int MostUnitsCharted = 12;
// The rows of the table that its chart shows: every row but the total, or of
// more units than MostUnitsCharted the ones with the most faults reported
// (of equal counts the earlier), in the table's order.
std::vector<size_t> chartedRows(const FiguresTable& table);

// "Най-чести причини" and its table: cause, count, median repair time.
QString topCausesTitle();
QStringList topCausesHeadings();
std::vector<QStringList> topCausesRows(const YearStatistics& stats);
std::vector<QStringList> topCausesRows(const std::vector<CauseFigures>& causes);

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
