#include "print/ReportPages.h"

#include "report/RowHeights.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <numeric>

namespace {

// The handover's signature lines: a gap below the table, then two lines.
constexpr double SignatureGap = 24;
constexpr double SignatureLineHeight = 30;
constexpr double SignatureBlockHeight = SignatureGap + 2 * SignatureLineHeight;

const QColor GroupFill = ReportHeadingFill;
const QColor GroupColours[] = {QColor(0xFF, 0, 0), QColor(0xFF, 0xFF, 0), QColor(0, 0x80, 0)};

// Measuring in cellTextHeight and painting in paintCell both take this option: if they wrapped
// differently, the measured height would not suit the painted lines.
QTextOption cellOption()
{
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A cell's line feeds are the lines of the layout.
QString withLineSeparators(QString text)
{
    // QTextLayout breaks a line at this character but not at a plain line feed.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

QFont reportFont(double pointSize, bool bold)
{
    QFont font;
    // The workbook's font; where it is missing, Liberation Serif has its widths and Cyrillic.
    font.setFamilies({QStringLiteral("Times New Roman CYR"), QStringLiteral("Times New Roman"),
                      QStringLiteral("Liberation Serif")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Hinting would fit glyphs to the device's pixels and shift their widths.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paintPageFooter(QPainter& painter, QPagedPaintDevice& device, int page, int pages)
{
    const double unitY = device.logicalDpiY() / 72.0;
    const QRectF paper = device.pageLayout().fullRect(QPageLayout::Point);
    const double width = paper.width() * device.logicalDpiX() / 72.0;
    const QString footer = QString::fromUtf16(FooterPattern).arg(page + 1).arg(pages);
    const QFont font = reportFont(FooterPointSize, false);
    const QFontMetricsF metrics(font, &device);
    const double bottom = (paper.height() - PageFooterMargin) * unitY;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, bottom - metrics.height(), width, metrics.height()), Qt::AlignCenter,
                     footer);
    painter.restore();
}

ReportPages::ReportPages(const ReportContent& content, QPagedPaintDevice& device)
    : m_content(content), m_device(device), m_titleFont(reportFont(16, true)),
      m_groupFont(reportFont(12, true)), m_cellFont(reportFont(10, false)),
      m_cellMetrics(m_cellFont, &device)
{
    m_unitX = device.logicalDpiX() / 72.0;
    m_unitY = device.logicalDpiY() / 72.0;
    const QRectF paper = device.pageLayout().fullRect(QPageLayout::Point);
    m_paper = QRectF(0, 0, paper.width() * m_unitX, paper.height() * m_unitY);

    m_columnLeft.push_back(0);
    std::vector<double> widths(ExcelColumnWidths.begin(), ExcelColumnWidths.end());
    if (content.hasUnitColumn())
        widths.push_back(UnitColumnWidth);
    for (const double width : widths)
        m_columnLeft.push_back(m_columnLeft.back() + columnPixels(width) * 0.75 * m_unitX);
    const double printable = (paper.width() - PageLeftMargin - PageRightMargin) * m_unitX;
    m_scale = std::min(1.0, printable / m_columnLeft.back());
}

double ReportPages::bodyHeightInPoints() const
{
    // Dividing by the scale gives the table's own points: 500 printable points at scale 0.8 hold
    // 625, less the heading rows that each page repeats.
    const double paper = m_paper.height() / m_unitY;
    return (paper - PageTopMargin - PageBottomMargin) / m_scale - HeadingRowsHeight;
}

std::vector<double> ReportPages::rowHeightsInPoints() const
{
    std::vector<double> points;
    points.reserve(m_rowHeights.size());
    for (const double height : m_rowHeights)
        points.push_back(height / m_unitY);
    return points;
}

bool ReportPages::layOut(const Progress& progress)
{
    const int rows = static_cast<int>(m_content.rows.size());
    m_rowHeights.clear();
    m_rowHeights.reserve(rows + 1);
    for (int r = 0; r < rows; ++r) {
        if (progress && r % 256 == 0 && !progress(r, rows))
            return false;
        m_rowHeights.push_back(rowHeight(r));
    }
    m_rowHeights.push_back(DefaultRowHeight * m_unitY); // the table's closing empty row
    m_pages = paginate(rowHeightsInPoints(), bodyHeightInPoints());
    // The signature lines go below the last row, on a page of their own
    // when the last page has no room left for them.
    if (m_content.signatureLines) {
        const PageRows& last = m_pages.back();
        double used = 0;
        for (int r = last.first; r < last.first + last.count; ++r)
            used += m_rowHeights[r] / m_unitY;
        if (used + SignatureBlockHeight > bodyHeightInPoints())
            m_pages.push_back({last.first + last.count, 0});
    }
    return true;
}

double ReportPages::cellTextHeight(const QString& text, double width) const
{
    // Text that fits on one line needs no layout, which costs far more than the font metrics.
    if (!text.contains(QLatin1Char('\n')) && m_cellMetrics.horizontalAdvance(text) <= width)
        return m_cellMetrics.height();
    QTextLayout layout(withLineSeparators(text), m_cellFont, &m_device);
    layout.setTextOption(cellOption());
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before the next line is
        // created.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Tall enough for every line of every cell, never lower than the workbook's
// default row and never taller than a page's body.
double ReportPages::rowHeight(int row) const
{
    const QStringList texts = rowTexts(row);
    double tallest = 0;
    for (int c = 0; c < texts.size(); ++c) {
        if (texts[c].isEmpty())
            continue;
        const double width = m_columnLeft[c + 1] - m_columnLeft[c] - 2 * CellPaddingX * m_unitX;
        tallest = std::max(tallest, cellTextHeight(texts[c], width));
    }
    const double height =
        std::max(DefaultRowHeight * m_unitY, tallest + 2 * CellPaddingY * m_unitY);
    return std::min(height, bodyHeightInPoints() * m_unitY);
}

bool ReportPages::paint(QPainter& painter, const Progress& progress) const
{
    const int pages = pageCount();
    for (int p = 0; p < pages; ++p) {
        if (progress && !progress(p, pages))
            return false;
        // The open painter already stands on the first page, so only later pages need a new one.
        if (p > 0)
            m_device.newPage();
        paintPage(painter, p);
    }
    return true;
}

void ReportPages::paintPage(QPainter& painter, int page) const
{
    painter.save();
    const double printable = m_paper.width() - (PageLeftMargin + PageRightMargin) * m_unitX;
    const double tableWidth = m_columnLeft.back() * m_scale;
    painter.translate(PageLeftMargin * m_unitX + (printable - tableWidth) / 2,
                      PageTopMargin * m_unitY);
    painter.scale(m_scale, m_scale);
    painter.setPen(QPen(Qt::black, BorderWidth * m_unitX));
    paintHeadings(painter);

    const PageRows rows = m_pages.at(page);
    const int dataRows = static_cast<int>(m_content.rows.size());
    const QStringList closingRow(m_content.columnCount());
    painter.setFont(m_cellFont);
    double top = HeadingRowsHeight * m_unitY;
    for (int r = rows.first; r < rows.first + rows.count; ++r) {
        const double height = m_rowHeights[r];
        paintRow(painter, r < dataRows ? rowTexts(r) : closingRow, top, height);
        top += height;
    }
    if (m_content.signatureLines && page == pageCount() - 1)
        paintSignatureLines(painter, top);
    painter.restore();
    paintFooter(painter, page);
}

void ReportPages::paintSignatureLines(QPainter& painter, double top) const
{
    const QStringList lines = handoverSignatureTexts();
    const double lineHeight = SignatureLineHeight * m_unitY;
    const double width = m_columnLeft.back();
    painter.save();
    painter.setFont(reportFont(11, false));
    double y = top + SignatureGap * m_unitY;
    for (const QString& text : lines) {
        painter.drawText(QRectF(0, y, width, lineHeight), Qt::AlignLeft | Qt::AlignBottom, text);
        y += lineHeight;
    }
    painter.restore();
}

void ReportPages::paintCell(QPainter& painter, const QRectF& cell, const QString& text) const
{
    if (text.isEmpty())
        return;
    static const QTextOption option = cellOption();
    const QRectF inside = cell.adjusted(CellPaddingX * m_unitX, CellPaddingY * m_unitY,
                                        -CellPaddingX * m_unitX, -CellPaddingY * m_unitY);
    painter.drawText(inside, text, option);
}

void ReportPages::paintHeadings(QPainter& painter) const
{
    const double width = m_columnLeft.back();
    double top = 0;
    const QRectF title(0, top, width, TitleRowHeight * m_unitY);
    painter.setFont(m_titleFont);
    paintCell(painter, title, m_content.heading);
    top += title.height();

    const QStringList groups = reportGroupHeadings();
    // Each pair is a first column and the one after the last: {0, 3} covers columns 0 to 2.
    const int groupColumns[][2] = {{0, 3}, {3, 4}, {4, 7}};
    const double groupHeight = GroupRowHeight * m_unitY;
    painter.setFont(m_groupFont);
    for (int g = 0; g < 3; ++g) {
        const QRectF cell(m_columnLeft[groupColumns[g][0]], top,
                          m_columnLeft[groupColumns[g][1]] - m_columnLeft[groupColumns[g][0]],
                          groupHeight);
        // Filled before the border is drawn, or the fill would cover the inner half of the line.
        painter.fillRect(cell, GroupFill);
        painter.drawRect(cell);
        // The colour is for the text alone; restoring brings back the black pen for the next
        // border.
        painter.save();
        painter.setPen(GroupColours[g]);
        paintCell(painter, cell, groups.at(g));
        painter.restore();
    }
    top += groupHeight;

    const QStringList headings = reportColumnHeadings();
    const double headingHeight = ColumnHeadingRowHeight * m_unitY;
    painter.setFont(m_cellFont);
    for (int c = 0; c < ReportColumnCount; ++c) {
        const QRectF cell(m_columnLeft[c], top, m_columnLeft[c + 1] - m_columnLeft[c],
                          headingHeight);
        painter.drawRect(cell);
        paintCell(painter, cell, headings.at(c));
    }
    // top is at the column headings here, so going back by groupHeight starts the cell at the
    // group row.
    if (m_content.hasUnitColumn())
        paintUnitHeading(painter, top - groupHeight, groupHeight + headingHeight);
}

// Column H's heading fills both heading rows, in the groups' look.
void ReportPages::paintUnitHeading(QPainter& painter, double top, double height) const
{
    const QRectF cell(m_columnLeft[ReportColumnCount], top,
                      m_columnLeft[ReportColumnCount + 1] - m_columnLeft[ReportColumnCount],
                      height);
    painter.save();
    painter.setFont(m_groupFont);
    painter.fillRect(cell, GroupFill);
    painter.drawRect(cell);
    paintCell(painter, cell, unitColumnHeading());
    painter.restore();
}

QStringList ReportPages::rowTexts(int row) const
{
    const ReportRow& cells = m_content.rows[size_t(row)];
    QStringList texts(cells.begin(), cells.end());
    // units runs parallel to rows and needs an entry for each of them.
    if (m_content.hasUnitColumn())
        texts.append(m_content.units[size_t(row)]);
    return texts;
}

void ReportPages::paintRow(QPainter& painter, const QStringList& texts, double top,
                           double height) const
{
    // rowHeight caps with this same product, so a cut row compares equal. A row that fits exactly
    // is clipped too, at its own edges.
    const bool cut = height >= bodyHeightInPoints() * m_unitY;
    for (int c = 0; c < texts.size(); ++c) {
        const QRectF cell(m_columnLeft[c], top, m_columnLeft[c + 1] - m_columnLeft[c], height);
        painter.drawRect(cell);
        if (!cut) {
            paintCell(painter, cell, texts[c]);
            continue;
        }
        // A row cut to a page's height shows only what fits.
        painter.save();
        painter.setClipRect(cell);
        paintCell(painter, cell, texts[c]);
        painter.restore();
    }
}

void ReportPages::paintFooter(QPainter& painter, int page) const
{
    paintPageFooter(painter, m_device, page, pageCount());
}
