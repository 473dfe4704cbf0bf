#pragma once

#include "print/PageLayout.h"
#include "stats/StatisticsTexts.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The figures of a year printed in the look of the report, for a head of
// unit's meeting: on every page the heading as the title row and
// "стр. N от M" at the foot; first the table of figures (its headings
// repeated on each page it takes), then what was left out, then a page with
// the chart beside the most frequent causes. The device's origin must be the
// paper's corner (no margins of its own): the margins are the report's.
class StatisticsPages final {
public:
    // Paints the chart of the figures into a rectangle of the device.
    using ChartPainter = std::function<void(QPainter& painter, const QRectF& target)>;

    StatisticsPages(const FiguresTable& table, QPagedPaintDevice& device, ChartPainter chart);

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Paints every page with a painter open on the device, starting a new
    // page between them.
    void paint(QPainter& painter) const;
    void paintPage(QPainter& painter, int page) const;

private:
    // What one page holds: rows of the table, the note, the chart and causes.
    struct Page {
        PageRows rows;
        bool note = false;
        bool chart = false;
    };
    void layOut();
    double pt(double points) const { return points * m_unit; }
    void paintTitle(QPainter& painter) const;
    // The table's rows on a page, from the top given (in points); returns
    // where the table ends.
    double paintTableRows(QPainter& painter, PageRows rows, double top) const;
    enum class RowKind { Heading, Figures, Cause };
    // One row of cells between the edges given, in points from the left margin.
    void paintRow(QPainter& painter, const QStringList& texts, const std::vector<double>& lefts,
                  double top, double height, RowKind kind) const;
    double causeRowHeight(const QStringList& texts) const;
    void paintChartAndCauses(QPainter& painter, double top) const;

    const FiguresTable& m_table;
    QPagedPaintDevice& m_device;
    ChartPainter m_chart;
    double m_unit = 1; // device units per point
    QRectF m_paper;    // in points
    QStringList m_headings;
    std::vector<QStringList> m_rows;
    std::vector<double> m_columnLefts; // in points from the left margin, a column's edges
    QStringList m_causeHeadings;
    std::vector<QStringList> m_causes;
    std::vector<double> m_causeLefts;
    QFont m_titleFont;
    QFont m_headingFont;
    QFont m_cellFont;
    std::vector<Page> m_pages;
};
