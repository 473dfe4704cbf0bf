#include "gui/StatisticsView.h"

#include "gui/CutTextTips.h"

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
#include <QScrollBar>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>

namespace {

constexpr int RowHeight = 18;
constexpr int HeadingHeight = 34; // two lines
constexpr int Gap = 4;
constexpr int MinimumCausesWidth = 270;
// Beyond so many units a bar would be too thin to see: the chart shows the
// units with the most faults, the table all of them.
constexpr int MostUnitsCharted = 12;
// Rows of the units' table kept in view while the chart takes the rest.
constexpr int UnitRowsInView = 8;

// The series' colours: blue and orange bars, a dark red line with markers,
// told apart by shape too.
const QColor ReportedColour(0x1f, 0x77, 0xb4);
const QColor ClearedColour(0xff, 0x7f, 0x0e);
const QColor HoursColour(0xa5, 0x1c, 0x30);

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

// Each column as wide as its widest text or heading; what is left of the
// width is shared among the columns. Returns whether they all fit: when
// they do not, the table scrolls sideways and nothing is cut.
bool fitColumns(QTableView* view, int width)
{
    QHeaderView* header = view->horizontalHeader();
    const int columns = view->model()->columnCount();
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        view->resizeColumnToContents(c);
        const int needed = std::max(view->columnWidth(c), header->sectionSizeHint(c)) + 8;
        view->setColumnWidth(c, needed);
        total += needed;
    }
    const int room = width - total;
    if (room < 0 || columns == 0)
        return room >= 0;
    for (int c = 0; c < columns; ++c)
        view->setColumnWidth(c, view->columnWidth(c) + room / columns + (c < room % columns ? 1 : 0));
    return true;
}

// The months as Roman numerals, as dates are often written here: short
// enough for twelve under a narrow chart.
QString monthNumeral(int month)
{
    static const QStringList numerals = {"I",   "II",   "III", "IV", "V",  "VI",
                                         "VII", "VIII", "IX",  "X",  "XI", "XII"};
    return numerals.at(month);
}

// A step for a count axis that falls on whole numbers: 1, 2 or 5 times a
// power of ten, some five steps up to the largest count.
int wholeStep(int largest)
{
    for (int scale = 1; scale <= 100'000'000; scale *= 10)
        for (const int m : {1, 2, 5})
            if (m * scale * 5 >= largest)
                return m * scale;
    return 1'000'000'000;
}

void setWholeTicks(QValueAxis* axis, int largest)
{
    const int step = wholeStep(largest);
    // A step above the largest count, so that no bar reaches the frame.
    axis->setRange(0, (largest / step + 1) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
}

// The rows the chart shows: every row but the total, or of many units the
// ones with the most faults reported, in the table's order.
std::vector<size_t> chartedRows(const FiguresTable& table)
{
    std::vector<size_t> rows;
    for (size_t r = 0; r + 1 < table.rows.size(); ++r)
        rows.push_back(r);
    if (table.kind != FiguresTable::Kind::Units || int(rows.size()) <= MostUnitsCharted)
        return rows;
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        return table.rows[a].reported > table.rows[b].reported;
    });
    rows.resize(MostUnitsCharted);
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

StatisticsView::StatisticsView(QWidget* parent) : QWidget(parent)
{
    m_table = new TextTableModel(statisticsColumnHeadings(), this);
    m_tableView = newTable(this, m_table, QStringLiteral("StatisticsTable"));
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
    m_causesView = newTable(this, m_causes, QStringLiteral("CausesTable"));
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

// The chart of every row but the total (of many units, of those with the
// most faults): the months by their numerals, the units by their names.
void StatisticsView::showChart(const FiguresTable& table)
{
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);

    auto* reported = new QBarSet(QStringLiteral("Съобщени"));
    reported->setColor(ReportedColour);
    reported->setBorderColor(ReportedColour.darker(130));
    auto* cleared = new QBarSet(QStringLiteral("Отстранени"));
    cleared->setColor(ClearedColour);
    cleared->setBorderColor(ClearedColour.darker(130));
    auto* hours = new QLineSeries;
    hours->setName(QStringLiteral("80 % (часове)"));
    hours->setPen(QPen(HoursColour, 2));
    hours->setColor(HoursColour);
    hours->setPointsVisible(true);
    hours->setMarkerSize(7);
    QStringList categories;
    int mostFaults = 0;
    double mostHours = 0;
    const std::vector<size_t> charted = chartedRows(table);
    for (size_t c = 0; c < charted.size(); ++c) {
        const size_t r = charted[c];
        categories << (table.kind == FiguresTable::Kind::Months ? monthNumeral(int(r))
                                                                 : table.labels[r]);
        const PeriodFigures& f = table.rows[r];
        *reported << f.reported;
        *cleared << f.cleared;
        mostFaults = std::max({mostFaults, f.reported, f.cleared});
        if (f.percentile80) {
            const double h = double(*f.percentile80) / 60.0;
            hours->append(double(c), h);
            mostHours = std::max(mostHours, h);
        }
    }
    const int unitCount = int(table.rows.size()) - 1;
    m_chart->setTitle(int(charted.size()) < unitCount
                          ? QStringLiteral("%1 звена с най-много повреди от %2")
                                .arg(charted.size())
                                .arg(unitCount)
                          : QString());
    auto* bars = new QBarSeries;
    bars->append(reported);
    bars->append(cleared);
    m_chart->addSeries(bars);
    m_chart->addSeries(hours);

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    // Units' names are longer than numerals: slanted, they keep their room.
    if (table.kind == FiguresTable::Kind::Units)
        categoryAxis->setLabelsAngle(-45);
    auto* countAxis = new QValueAxis;
    countAxis->setTitleText(QStringLiteral("повреди"));
    setWholeTicks(countAxis, mostFaults);
    auto* hoursAxis = new QValueAxis;
    hoursAxis->setTitleText(QStringLiteral("часове"));
    hoursAxis->setRange(0, std::max(1.0, mostHours));
    hoursAxis->applyNiceNumbers();
    hoursAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(categoryAxis, Qt::AlignBottom);
    m_chart->addAxis(countAxis, Qt::AlignLeft);
    m_chart->addAxis(hoursAxis, Qt::AlignRight);
    bars->attachAxis(categoryAxis);
    bars->attachAxis(countAxis);
    hours->attachAxis(categoryAxis);
    hours->attachAxis(hoursAxis);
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
        m_unitsShown ? std::min(rows, std::max(3, std::min(UnitRowsInView, (height() / 2 - HeadingHeight) / RowHeight)))
                     : rows;
    m_tableView->resize(width(), m_tableView->height());
    const bool fits = fitColumns(m_tableView, cellsWidth(m_tableView, rowsInView));
    const int scrollBar = fits ? 0 : m_tableView->horizontalScrollBar()->sizeHint().height();
    const int tableHeight =
        HeadingHeight + rowsInView * RowHeight + scrollBar + 2 * m_tableView->frameWidth();
    m_tableView->setGeometry(0, 0, width(), tableHeight);
    const int noteTop = tableHeight + 2;
    m_note->setGeometry(2, noteTop, width() - 4, RowHeight);
    const int lowerTop = noteTop + RowHeight + Gap;
    const int lowerHeight = std::max(0, height() - lowerTop);
    const int causesWidth = std::max(MinimumCausesWidth, width() * 2 / 5);
    m_chartView->setGeometry(0, lowerTop, width() - causesWidth - Gap, lowerHeight);
    const int causesLeft = width() - causesWidth;
    m_causesTitle->setGeometry(causesLeft, lowerTop, causesWidth, RowHeight);
    m_causesView->setGeometry(causesLeft, lowerTop + RowHeight, causesWidth,
                              std::max(0, lowerHeight - RowHeight));
    fitCauses();
}

// The count and the time as wide as they need, the cause the rest; a cause
// still too long is cut and shown whole in its tool tip.
void StatisticsView::fitCauses()
{
    int figures = 0;
    for (int c = 1; c < m_causes->columnCount(); ++c) {
        m_causesView->resizeColumnToContents(c);
        const int width = std::max(m_causesView->columnWidth(c),
                                   m_causesView->horizontalHeader()->sectionSizeHint(c)) +
                          8;
        m_causesView->setColumnWidth(c, width);
        figures += width;
    }
    const int shown = (m_causesView->height() - HeadingHeight) / RowHeight;
    m_causesView->setColumnWidth(0, std::max(60, cellsWidth(m_causesView, shown) - figures));
}
