#pragma once

#include "print/PageLayout.h"
#include "report/ReportTable.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The report's font (the workbook's) at a size in points.
QFont reportFont(double pointSize, bool bold);
// The grey of the report's heading cells.
inline const QColor ReportHeadingFill(0xC0, 0xC0, 0xC0);
// "стр. N от M" (page from 0) at the foot of the device's page, as the report has it.
void paintPageFooter(QPainter& painter, QPagedPaintDevice& device, int page, int pages);

// The report's pages on one paged device, a PDF or a printer: the heading,
// the two heading rows and the seven columns of the workbook (eight with the
// centre's unit column), the data rows
// with their texts wrapped in their cells, and "стр. N от M" at the foot of
// every page; the handover sheet's last page ends with lines for the two
// technicians' names and signatures. The rows are measured in the device's own fonts and dealt out
// to pages of the device's paper; a table wider than the paper is scaled down
// to fit across it. The device's origin must be the paper's corner (no
// margins of its own): the margins are the report's.
class ReportPages final {
public:
    // Told how much of the work is done (done of total); returning false stops it.
    using Progress = std::function<bool(int done, int total)>;

    // The rows are the report's data rows; one empty row ends the table, as
    // in the workbook.
    ReportPages(const ReportContent& content, QPagedPaintDevice& device);

    // Measures every row and deals them out to pages. False when stopped.
    bool layOut(const Progress& progress = {});
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const std::vector<PageRows>& pages() const { return m_pages; }
    // Height of each row, the closing empty one included, in points.
    std::vector<double> rowHeightsInPoints() const;
    // Height of a page's body (below the heading rows) in points of the table.
    double bodyHeightInPoints() const;

    // Paints every page with a painter open on the device, starting a new
    // page between them. False when stopped.
    bool paint(QPainter& painter, const Progress& progress = {}) const;
    // Paints one page (from 0).
    void paintPage(QPainter& painter, int page) const;

private:
    double rowHeight(int row) const;
    // The texts of data row r (from 0), the unit last when there is one.
    QStringList rowTexts(int row) const;
    double cellTextHeight(const QString& text, double width) const;
    void paintHeadings(QPainter& painter) const;
    void paintUnitHeading(QPainter& painter, double top, double height) const;
    void paintRow(QPainter& painter, const QStringList& texts, double top, double height) const;
    void paintFooter(QPainter& painter, int page) const;
    // The handover's lines for names and signatures, from `top` down.
    void paintSignatureLines(QPainter& painter, double top) const;
    // The text centred in the cell, in the painter's font.
    void paintCell(QPainter& painter, const QRectF& cell, const QString& text) const;

    const ReportContent& m_content;
    QPagedPaintDevice& m_device;
    double m_unitX = 1;               // device units per point, across
    double m_unitY = 1;               // and down
    double m_scale = 1;               // the table's scale, below 1 when the paper is narrower
    QRectF m_paper;                   // in device units
    std::vector<double> m_columnLeft; // in device units of the table, a column's edges
    QFont m_titleFont;
    QFont m_groupFont;
    QFont m_cellFont;
    QFontMetricsF m_cellMetrics;      // of the cell font on the device
    std::vector<double> m_rowHeights; // in device units of the table
    std::vector<PageRows> m_pages;
};
