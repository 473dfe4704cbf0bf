#include "gui/StatisticsView.h"

#include "gui/FiguresChart.h"

#include "stats/StatisticsTexts.h"
#include "stats/TextTableModel.h"
#include "stats/YearStatistics.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>

namespace {

constexpr int RowHeight = 18;
constexpr int HeadingHeight = 34; // two lines
constexpr int Gap = 4;
constexpr int CausesWidth = 270;
// Widths of the table's columns: the period, three counts, three repair
// times, two shares and an age.
constexpr int ColumnWidths[StatisticsColumnCount] = {74, 62, 66, 82, 78, 78, 78, 58, 58, 98};
constexpr int UnitLabelWidth = 150;

QTableView* newTable(QWidget* parent, QAbstractItemModel* model, const QString& name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(RowHeight);
    view->verticalHeader()->setDefaultSectionSize(RowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setFixedHeight(HeadingHeight);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

} // namespace

StatisticsView::StatisticsView(QWidget* parent) : QWidget(parent)
{
    m_table = new TextTableModel(statisticsColumnHeadings(), this);
    m_tableView = newTable(this, m_table, QStringLiteral("StatisticsTable"));
    for (int c = 0; c < StatisticsColumnCount; ++c)
        m_tableView->setColumnWidth(c, ColumnWidths[c]);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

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
    m_causesView = newTable(this, m_causes, QStringLiteral("CausesTable"));
    m_causesView->setColumnWidth(1, 44);
    m_causesView->setColumnWidth(2, 78);
    m_causesView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

StatisticsView::~StatisticsView() = default;

void StatisticsView::showFigures(const YearStatistics& stats)
{
    showFigures(monthsTable(stats));
}

void StatisticsView::showFigures(const FiguresTable& table)
{
    m_table->setHeadings(statisticsColumnHeadings(table));
    // A unit's name is longer than a month's.
    m_tableView->setColumnWidth(0, table.kind == FiguresTable::Kind::Units ? UnitLabelWidth
                                                                           : ColumnWidths[0]);
    m_table->setRows(statisticsRows(table));
    m_causes->setRows(topCausesRows(table.causes));
    m_note->setText(table.leftOutNote);
    showChart(table);
    placeChildren();
    QWidget::show();
}

void StatisticsView::showChart(const FiguresTable& table)
{
    fillFiguresChart(*m_chart, table);
}

void StatisticsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

// The table on top at its full height, the note under it, then the chart
// beside the causes in what is left.
void StatisticsView::placeChildren()
{
    // Every row when they fit in half of the view; else the table scrolls.
    const int rows = std::max(1, m_table->rowCount());
    const int tableHeight = std::min(HeadingHeight + rows * RowHeight, std::max(height() / 2, HeadingHeight + 13 * RowHeight)) +
                            2 * m_tableView->frameWidth();
    m_tableView->setGeometry(0, 0, width(), tableHeight);
    const int noteTop = tableHeight + 2;
    m_note->setGeometry(2, noteTop, width() - 4, RowHeight);
    const int lowerTop = noteTop + RowHeight + Gap;
    const int lowerHeight = std::max(0, height() - lowerTop);
    m_chartView->setGeometry(0, lowerTop, width() - CausesWidth - Gap, lowerHeight);
    const int causesLeft = width() - CausesWidth;
    m_causesTitle->setGeometry(causesLeft, lowerTop, CausesWidth, RowHeight);
    m_causesView->setGeometry(causesLeft, lowerTop + RowHeight, CausesWidth,
                              std::max(0, lowerHeight - RowHeight));
}
