#pragma once

#include <QRectF>

class QChart;
class QPainter;
struct FiguresTable;

// The chart of a table of figures, in the statistics view and on its printed
// page alike: for every row but the total (the months by their numerals, the
// units by their names) bars for the faults reported and cleared, and a line
// for the 80th percentile of the repair time in hours on an axis of its own.
void fillFiguresChart(QChart& chart, const FiguresTable& table);

// Paints that chart into a rectangle of the painter's device, its texts as
// large against the rectangle as the window shows them against the chart.
void paintFiguresChart(QPainter& painter, const QRectF& target, const FiguresTable& table);
