#include "gui/StatisticsView.h"

#include "gui/CutTextTips.h"
#include "gui/FiguresChart.h"
#include "gui/WidgetFactory.h"

#include "stats/StatisticsTexts.h"
#include "stats/TextTableModel.h"
#include "stats/YearStatistics.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace {

constexpr int HeadingHeight = 34; // two lines
constexpr int Gap = 4;
constexpr int MinimumCausesWidth = 270;
// What a column has beside its widest text, so that the text never touches its edges.
constexpr int TextRoom = 8;
// Rows of the units' table kept in view while the chart takes the rest.
constexpr int UnitRowsInView = 8;

QTableView* newFiguresTable(QWidget* parent, QAbstractItemModel* model, const char* name)
{
    QTableView* view = newTable(parent, name, model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setFixedHeight(HeadingHeight);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    CutTextTips::install(view);
    return view;
}

// The width a view's cells have: inside its frame, beside its scroll bar
// when it has more rows than it shows.
int cellsWidth(const QTableView* view, int rowsInView)
{
    const bool scrolls = view->model()->rowCount() > rowsInView;
    return view->width() - 2 * view->frameWidth() -
           (scrolls ? view->verticalScrollBar()->sizeHint().width() : 0);
}

// Sets the column as wide as its widest text or heading, with room around
// them, and returns that width.
int fitColumnToTexts(QTableView* view, int column)
{
    view->resizeColumnToContents(column);
    const int width =
        std::max(view->columnWidth(column), view->horizontalHeader()->sectionSizeHint(column)) +
        TextRoom;
    view->setColumnWidth(column, width);
    return width;
}

// Each column as wide as its widest text or heading; what is left of the
// width is shared among the columns. Returns whether they all fit: when
// they do not, the table scrolls sideways and nothing is cut.
bool fitColumns(QTableView* view, int width)
{
    const int columns = view->model()->columnCount();
    int total = 0;
    for (int c = 0; c < columns; ++c)
        total += fitColumnToTexts(view, c);
    const int room = width - total;
    if (room < 0 || columns == 0)
        return room >= 0;
    for (int c = 0; c < columns; ++c)
        view->setColumnWidth(c,
                             view->columnWidth(c) + room / columns + (c < room % columns ? 1 : 0));
    return true;
}

} // namespace

StatisticsView::StatisticsView(QWidget* parent) : QWidget(parent)
{
    m_table = new TextTableModel(statisticsColumnHeadings(), this);
    m_tableView = newFiguresTable(this, m_table, "StatisticsTable");
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("StatisticsNote"));

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    auto* chartView = new QChartView(m_chart, this);
    chartView->setObjectName(QStringLiteral("StatisticsChart"));
    chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView = chartView;

    m_causesTitle = new QLabel(topCausesTitle(), this);
    m_causesTitle->setObjectName(QStringLiteral("CausesTitle"));
    QFont bold = m_causesTitle->font();
    bold.setBold(true);
    m_causesTitle->setFont(bold);
    m_causes = new TextTableModel(topCausesHeadings(), this);
    m_causesView = newFiguresTable(this, m_causes, "CausesTable");
    m_causesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

StatisticsView::~StatisticsView() = default;

void StatisticsView::showFigures(const YearStatistics& stats)
{
    showFigures(monthsTable(stats));
}

void StatisticsView::showFigures(const FiguresTable& table)
{
    m_unitsShown = table.kind == FiguresTable::Kind::Units;
    m_table->setHeadings(statisticsColumnHeadings(table));
    std::vector<QStringList> rows = statisticsRows(table);
    // Of many units the centre's row would be the last of hundreds: it
    // comes first, where it is always seen.
    if (m_unitsShown && !rows.empty())
        std::rotate(rows.begin(), rows.end() - 1, rows.end());
    m_table->setRows(std::move(rows));
    m_causes->setRows(topCausesRows(table.causes));
    m_note->setText(table.leftOutNote);
    showChart(table);
    placeChildren();
    QWidget::show();
}

void StatisticsView::showChart(const FiguresTable& table)
{
    m_chart->setTitle(QString());
    fillFiguresChart(*m_chart, table);
}

void StatisticsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

// The table on top, the note under it, then the chart beside the causes in
// what is left. Twelve months and the year always fit; of many units the
// table keeps some rows in view and scrolls, so the chart keeps its room.
void StatisticsView::placeChildren()
{
    const int rows = std::max(1, m_table->rowCount());
    const int rowsInView =
        m_unitsShown
            ? std::min(rows, std::max(3, std::min(UnitRowsInView,
                                                  (height() / 2 - HeadingHeight) / GridRowHeight)))
            : rows;
    m_tableView->resize(width(), m_tableView->height());
    const bool fits = fitColumns(m_tableView, cellsWidth(m_tableView, rowsInView));
    const int scrollBar = fits ? 0 : m_tableView->horizontalScrollBar()->sizeHint().height();
    const int tableHeight =
        HeadingHeight + rowsInView * GridRowHeight + scrollBar + 2 * m_tableView->frameWidth();
    m_tableView->setGeometry(0, 0, width(), tableHeight);
    const int noteTop = tableHeight + 2;
    m_note->setGeometry(2, noteTop, width() - 4, GridRowHeight);
    const int lowerTop = noteTop + GridRowHeight + Gap;
    const int lowerHeight = std::max(0, height() - lowerTop);
    const int causesWidth = std::max(MinimumCausesWidth, width() * 2 / 5);
    m_chartView->setGeometry(0, lowerTop, width() - causesWidth - Gap, lowerHeight);
    const int causesLeft = width() - causesWidth;
    m_causesTitle->setGeometry(causesLeft, lowerTop, causesWidth, GridRowHeight);
    m_causesView->setGeometry(causesLeft, lowerTop + GridRowHeight, causesWidth,
                              std::max(0, lowerHeight - GridRowHeight));
    fitCauses();
}

// The count and the time as wide as they need, the cause the rest; a cause
// still too long is cut and shown whole in its tool tip.
void StatisticsView::fitCauses()
{
    int figures = 0;
    for (int c = 1; c < m_causes->columnCount(); ++c)
        figures += fitColumnToTexts(m_causesView, c);
    const int shown = (m_causesView->height() - HeadingHeight) / GridRowHeight;
    m_causesView->setColumnWidth(0, std::max(60, cellsWidth(m_causesView, shown) - figures));
}
