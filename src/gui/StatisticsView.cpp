/*
 * Shows ready-made figures as two tables, a note and a chart of bars and a line, all placed by
 * hand without a layout. The constructor makes the widgets once; each showFigures call refills
 * them. The overload for a year turns it into a FiguresTable and hands it to the other one, which
 * fills the models and the note, rebuilds the chart, places the children and shows the view.
 * placeChildren takes the row count from the table's model, so the rows must be set before it
 * runs; resizeEvent runs it again for a new size.
 */
#include "gui/StatisticsView.h"

#include "stats/StatisticsTexts.h"
#include "stats/TextTableModel.h"
#include "stats/YearStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>

namespace {

// Also the height of the note and of the causes' title. placeChildren multiplies it by the number
// of rows, so it has to stay equal to the row height that newTable gives the views.
constexpr int RowHeight = 18;
constexpr int HeadingHeight = 34; // two lines
constexpr int Gap = 4;
constexpr int CausesWidth = 270;
// Widths of the table's columns: the period, three counts, three repair
// times, two shares and an age.
constexpr int ColumnWidths[StatisticsColumnCount] = {74, 62, 66, 82, 78, 78, 78, 58, 58, 98};
constexpr int UnitLabelWidth = 150;

// Makes a table for display only: its cells cannot be edited, selected or focused. The model is
// set here, so callers can set column widths at once; a header ignores widths for columns that it
// does not have yet.
QTableView* newTable(QWidget* parent, QAbstractItemModel* model, const QString& name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum may be larger than 18 pixels, so it is lowered along with the
    // default height.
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

// The months as Roman numerals, as dates are often written here: short
// enough for twelve under a narrow chart.
QString monthNumeral(int month)
{
    // Counted from 0: month 3 gives IV. The index must lie between 0 and 11, so a table of months
    // can have at most twelve rows before its total.
    static const QStringList numerals = {"I",   "II",   "III", "IV", "V",  "VI",
                                         "VII", "VIII", "IX",  "X",  "XI", "XII"};
    return numerals.at(month);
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

    // Made without a parent because the QChartView below takes ownership of it; m_chart stays as a
    // plain pointer through which showChart refills it.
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
    // The cause takes what the two fixed columns leave: 270 - 44 - 78 = 148 pixels, less the frame
    // and a scroll bar if there is one.
    m_causesView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

StatisticsView::~StatisticsView() = default;

void StatisticsView::showFigures(const YearStatistics& stats)
{
    showFigures(monthsTable(stats));
}

void StatisticsView::showFigures(const FiguresTable& table)
{
    // The same view serves months and units in turn, so the headings and the first column's width
    // are set anew on each call.
    m_table->setHeadings(statisticsColumnHeadings(table));
    // A unit's name is longer than a month's.
    m_tableView->setColumnWidth(0, table.kind == FiguresTable::Kind::Units ? UnitLabelWidth
                                                                           : ColumnWidths[0]);
    m_table->setRows(statisticsRows(table));
    m_causes->setRows(topCausesRows(table.causes));
    m_note->setText(table.leftOutNote);
    showChart(table);
    // Comes after setRows, since the table's height follows from its row count, and before show(),
    // so that the view appears already arranged.
    placeChildren();
    QWidget::show();
}

// The chart of every row but the total: the months by their numerals, the
// units by their names.
void StatisticsView::showChart(const FiguresTable& table)
{
    // The chart keeps its series between calls; removing them here also deletes them, together
    // with their bar sets, so no pointer to them may be kept from one call to the next.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);

    auto* reported = new QBarSet(QStringLiteral("Съобщени"));
    auto* cleared = new QBarSet(QStringLiteral("Отстранени"));
    auto* hours = new QLineSeries;
    hours->setName(QStringLiteral("80 % (часове)"));
    hours->setPointsVisible(true);
    QStringList categories;
    int mostFaults = 0;
    double mostHours = 0;
    // Written as c + 1 < size so that an empty table gives no passes; size() - 1 would wrap round
    // to a huge unsigned number. With 13 rows, c runs from 0 to 11 and the total is left out.
    for (size_t c = 0; c + 1 < table.rows.size(); ++c) {
        categories << (table.kind == FiguresTable::Kind::Months ? monthNumeral(int(c))
                                                                 : table.labels[c]);
        const PeriodFigures& f = table.rows[c];
        *reported << f.reported;
        *cleared << f.cleared;
        mostFaults = std::max({mostFaults, f.reported, f.cleared});
        if (f.percentile80) {
            // Minutes become hours: 90 gives 1.5. A row without a percentile adds no point, and
            // the line runs straight between its neighbours. The x value is the row's index, which
            // is where the category axis centres that row's bars.
            const double h = double(*f.percentile80) / 60.0;
            hours->append(double(c), h);
            mostHours = std::max(mostHours, h);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(reported);
    bars->append(cleared);
    m_chart->addSeries(bars);
    m_chart->addSeries(hours);

    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->append(categories);
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    // At least 1, so that a period without faults still gets an axis with some length; the hours
    // below are treated alike.
    countAxis->setRange(0, std::max(1, mostFaults));
    countAxis->applyNiceNumbers();
    auto* hoursAxis = new QValueAxis;
    hoursAxis->setTitleText(QStringLiteral("часове"));
    hoursAxis->setRange(0, std::max(1.0, mostHours));
    hoursAxis->applyNiceNumbers();
    // An axis can be attached to a series only when the chart already holds both, so the series
    // and the axes are added first. Bars and line share the bottom axis but have separate vertical
    // ones, as counts and hours differ in scale.
    m_chart->addAxis(monthAxis, Qt::AlignBottom);
    m_chart->addAxis(countAxis, Qt::AlignLeft);
    m_chart->addAxis(hoursAxis, Qt::AlignRight);
    bars->attachAxis(monthAxis);
    bars->attachAxis(countAxis);
    hours->attachAxis(monthAxis);
    hours->attachAxis(hoursAxis);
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
    // The cap is the larger of half the view and 268 pixels, the heading with 13 rows (34 + 13 *
    // 18), so twelve months and their total show whole even in a low view. In a view 600 high, 20
    // rows would need 394 and get 300, and the table scrolls. The frame is added on top, since it
    // lies inside the widget's height.
    const int tableHeight = std::min(HeadingHeight + rows * RowHeight, std::max(height() / 2, HeadingHeight + 13 * RowHeight)) +
                            2 * m_tableView->frameWidth();
    m_tableView->setGeometry(0, 0, width(), tableHeight);
    const int noteTop = tableHeight + 2;
    m_note->setGeometry(2, noteTop, width() - 4, RowHeight);
    const int lowerTop = noteTop + RowHeight + Gap;
    // A view lower than the table and the note would give a negative height here.
    const int lowerHeight = std::max(0, height() - lowerTop);
    m_chartView->setGeometry(0, lowerTop, width() - CausesWidth - Gap, lowerHeight);
    const int causesLeft = width() - CausesWidth;
    m_causesTitle->setGeometry(causesLeft, lowerTop, CausesWidth, RowHeight);
    m_causesView->setGeometry(causesLeft, lowerTop + RowHeight, CausesWidth,
                              std::max(0, lowerHeight - RowHeight));
}
