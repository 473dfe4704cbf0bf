#include "print/StatisticsPages.h"

#include "print/ReportPages.h"
#include "report/RowHeights.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace {

// The headings take two lines ("Време\nмедиана").
constexpr double HeadingRowHeight = 30;
constexpr double NoteGap = 4;
constexpr double ChartGap = 12;
constexpr double CausesWidth = 270;
constexpr double CausesTitleHeight = 20;

// The table's columns in the proportions the window shows them: the period
// (or the unit, wider), three counts, three repair times, three shares and an age.
constexpr double MonthColumnWeights[StatisticsColumnCount] = {74, 58, 62, 78, 70, 70,
                                                              70, 56, 56, 60, 78};
constexpr double UnitLabelWeight = 150;
// The causes' columns: the cause takes what the count and the time leave.
constexpr double CauseCountWidth = 40;
constexpr double CauseTimeWidth = 70;

std::vector<double> edges(double left, const std::vector<double>& widths)
{
    std::vector<double> lefts{left};
    for (const double width : widths)
        lefts.push_back(lefts.back() + width);
    return lefts;
}

} // namespace

StatisticsPages::StatisticsPages(const FiguresTable& table, QPagedPaintDevice& device,
                                 ChartPainter chart)
    : m_table(table), m_device(device), m_chart(std::move(chart)),
      m_titleFont(reportFont(16, true)), m_headingFont(reportFont(10, true)),
      m_cellFont(reportFont(10, false))
{
    m_unit = device.logicalDpiX() / 72.0;
    m_paper = device.pageLayout().fullRect(QPageLayout::Point);
    m_headings = statisticsColumnHeadings(table);
    m_rows = statisticsRows(table);
    m_causeHeadings = topCausesHeadings();
    m_causes = topCausesRows(table.causes);

    const double printable = m_paper.width() - PageLeftMargin - PageRightMargin;
    std::vector<double> weights(std::begin(MonthColumnWeights), std::end(MonthColumnWeights));
    if (table.kind == FiguresTable::Kind::Units)
        weights[0] = UnitLabelWeight;
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (double& width : weights)
        width *= printable / total;
    m_columnLefts = edges(0, weights);
    const double causesLeft = printable - CausesWidth;
    m_causeLefts = edges(causesLeft, {CausesWidth - CauseCountWidth - CauseTimeWidth,
                                      CauseCountWidth, CauseTimeWidth});
    layOut();
}

// The rows go to pages as many as fit under the heading rows; the note
// follows the last row where there is room, else it opens the chart's page.
void StatisticsPages::layOut()
{
    const double body =
        m_paper.height() - PageTopMargin - PageBottomMargin - TitleRowHeight - HeadingRowHeight;
    const std::vector<double> heights(m_rows.size(), DefaultRowHeight);
    for (const PageRows& rows : paginate(heights, body))
        m_pages.push_back({rows, false, false});
    const double used = m_pages.back().rows.count * DefaultRowHeight;
    const bool noteFits = used + NoteGap + DefaultRowHeight <= body;
    if (!m_table.leftOutNote.isEmpty() && noteFits)
        m_pages.back().note = true;
    m_pages.push_back({{}, !m_table.leftOutNote.isEmpty() && !noteFits, true});
}

void StatisticsPages::paint(QPainter& painter) const
{
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0)
            m_device.newPage();
        paintPage(painter, p);
    }
}

void StatisticsPages::paintPage(QPainter& painter, int page) const
{
    const Page& content = m_pages.at(page);
    painter.save();
    painter.translate(pt(PageLeftMargin), pt(PageTopMargin));
    painter.setPen(QPen(Qt::black, pt(BorderWidth)));
    paintTitle(painter);
    double top = TitleRowHeight;
    if (content.rows.count > 0)
        top = paintTableRows(painter, content.rows, top);
    if (content.note) {
        painter.setFont(m_cellFont);
        const QRectF note(pt(CellPaddingX), pt(top + NoteGap), pt(m_columnLefts.back()),
                          pt(DefaultRowHeight));
        painter.drawText(note, Qt::AlignLeft | Qt::AlignVCenter, m_table.leftOutNote);
        top += NoteGap + DefaultRowHeight;
    }
    if (content.chart)
        paintChartAndCauses(painter, top + NoteGap);
    painter.restore();
    paintPageFooter(painter, m_device, page, pageCount());
}

void StatisticsPages::paintTitle(QPainter& painter) const
{
    painter.setFont(m_titleFont);
    painter.drawText(QRectF(0, 0, pt(m_columnLefts.back()), pt(TitleRowHeight)), Qt::AlignCenter,
                     m_table.heading);
}

double StatisticsPages::paintTableRows(QPainter& painter, PageRows rows, double top) const
{
    paintRow(painter, m_headings, m_columnLefts, top, HeadingRowHeight, RowKind::Heading);
    top += HeadingRowHeight;
    const int last = static_cast<int>(m_rows.size()) - 1;
    for (int r = rows.first; r < rows.first + rows.count; ++r) {
        // The total, the last row, stands out as the workbook's does.
        painter.setFont(r == last ? m_headingFont : m_cellFont);
        paintRow(painter, m_rows[size_t(r)], m_columnLefts, top, DefaultRowHeight,
                 RowKind::Figures);
        top += DefaultRowHeight;
    }
    return top;
}

void StatisticsPages::paintRow(QPainter& painter, const QStringList& texts,
                               const std::vector<double>& lefts, double top, double height,
                               RowKind kind) const
{
    const bool heading = kind == RowKind::Heading;
    if (heading)
        painter.setFont(m_headingFont);
    for (int c = 0; c < texts.size() && c + 1 < int(lefts.size()); ++c) {
        const QRectF cell(pt(lefts[c]), pt(top), pt(lefts[c + 1] - lefts[c]), pt(height));
        if (heading)
            painter.fillRect(cell, ReportHeadingFill);
        painter.drawRect(cell);
        const QRectF inside =
            cell.adjusted(pt(CellPaddingX), pt(CellPaddingY), -pt(CellPaddingX), -pt(CellPaddingY));
        // The cause is read from its start; figures and headings stand centred.
        const bool cause = kind == RowKind::Cause && c == 0;
        const int align =
            (cause ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextWordWrap;
        painter.drawText(inside, align, texts[c]);
    }
}

double StatisticsPages::causeRowHeight(const QStringList& texts) const
{
    const QFontMetricsF metrics(m_cellFont, &m_device);
    const double width = pt(m_causeLefts[1] - m_causeLefts[0] - 2 * CellPaddingX);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6),
                                               Qt::AlignLeft | Qt::TextWordWrap, texts.value(0));
    return std::max(DefaultRowHeight, bounds.height() / m_unit + 2 * CellPaddingY);
}

// The chart takes the page's width but for the causes at its right, and its
// height down to the bottom margin; the causes' table stops there too.
void StatisticsPages::paintChartAndCauses(QPainter& painter, double top) const
{
    const double bottom = m_paper.height() - PageTopMargin - PageBottomMargin;
    const double chartWidth = m_causeLefts.front() - ChartGap;
    if (m_chart) {
        painter.save();
        m_chart(painter, QRectF(0, pt(top), pt(chartWidth), pt(bottom - top)));
        painter.restore();
    }
    painter.setFont(reportFont(12, true));
    painter.drawText(
        QRectF(pt(m_causeLefts.front()), pt(top), pt(CausesWidth), pt(CausesTitleHeight)),
        Qt::AlignLeft | Qt::AlignVCenter, topCausesTitle());
    double row = top + CausesTitleHeight;
    paintRow(painter, m_causeHeadings, m_causeLefts, row, HeadingRowHeight, RowKind::Heading);
    row += HeadingRowHeight;
    painter.setFont(m_cellFont);
    for (const QStringList& cause : m_causes) {
        const double height = std::min(causeRowHeight(cause), bottom - row);
        if (height <= 0)
            break;
        painter.save();
        // A cause too long for what is left of the page is cut at its foot.
        painter.setClipRect(
            QRectF(0, pt(row - BorderWidth), pt(m_paper.width()), pt(height + 2 * BorderWidth)));
        paintRow(painter, cause, m_causeLefts, row, height, RowKind::Cause);
        painter.restore();
        row += height;
    }
}
