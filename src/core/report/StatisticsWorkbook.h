#pragma once

#include "report/ReportTable.h"
#include "stats/StatisticsTexts.h"
#include "stats/YearStatistics.h"

#include <QString>

// The statistics of a year as a printable workbook, in the look of the fault
// report: one A4 landscape sheet, printed one page wide, that holds
//   row 1      the heading ("Статистика за 2026 г.")
//   rows 2-3   the group and column headings
//   rows 4-15  January to December, row 16 the whole year
//   row 17     why faults are missing from the repair times, when any are
//   rows 19-25 the most frequent causes
// and below them two charts of the months: the faults reported and cleared
// (columns B and C), and the 80th percentile of the repair time in hours
// (column L, beside the table and outside what is printed; a month without
// the figure is empty there, a gap in the line).
//
// Counts are numbers; repair times and ages are durations (days, shown as
// [h]:mm); shares are fractions shown as percent with one decimal; a figure
// that cannot be given is the text "—".
//
// Written atomically as the report is (see writeFileAtomically).
ReportResult writeStatisticsFile(const QString& fileName, const YearStatistics& stats);

// The same workbook of any table of figures (see FiguresTable): the centre's
// year by units has a row per unit from row 4, the centre's row below them
// in bold, and the blocks below moved down or up to follow; the charts are
// of the units (both of columns), and the label column is widened for their
// names. The
// months' workbook above is monthsTable(stats) written so.
ReportResult writeStatisticsFile(const QString& fileName, const FiguresTable& table);
