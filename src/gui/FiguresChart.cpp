#include "gui/FiguresChart.h"

#include "stats/StatisticsTexts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPaintDevice>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <vector>

namespace {

// The series' colours: blue and orange bars, a dark red line with markers,
// told apart by shape too.
const QColor ReportedColour(0x1f, 0x77, 0xb4);
const QColor ClearedColour(0xff, 0x7f, 0x0e);
const QColor HoursColour(0xa5, 0x1c, 0x30);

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

// The chart's size on the window's screen for a rectangle of a device: the
// chart is laid out at that size and scaled into the rectangle.
constexpr double ScreenDpi = 96;

} // namespace

void fillFiguresChart(QChart& chart, const FiguresTable& table)
{
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis);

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
    const int units = int(table.rows.size()) - 1;
    if (int(charted.size()) < units) {
        const QString few =
            QStringLiteral("%1 звена с най-много повреди от %2").arg(charted.size()).arg(units);
        chart.setTitle(chart.title().isEmpty() ? few : chart.title() + QStringLiteral(" — ") + few);
    }
    auto* bars = new QBarSeries;
    bars->append(reported);
    bars->append(cleared);
    chart.addSeries(bars);
    chart.addSeries(hours);

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    // Units' names are longer than numerals: upright, they keep their room.
    if (table.kind == FiguresTable::Kind::Units)
        categoryAxis->setLabelsAngle(-90);
    auto* countAxis = new QValueAxis;
    countAxis->setTitleText(QStringLiteral("повреди"));
    setWholeTicks(countAxis, mostFaults);
    auto* hoursAxis = new QValueAxis;
    hoursAxis->setTitleText(QStringLiteral("часове"));
    hoursAxis->setRange(0, std::max(1.0, mostHours));
    hoursAxis->applyNiceNumbers();
    hoursAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(categoryAxis, Qt::AlignBottom);
    chart.addAxis(countAxis, Qt::AlignLeft);
    chart.addAxis(hoursAxis, Qt::AlignRight);
    bars->attachAxis(categoryAxis);
    bars->attachAxis(countAxis);
    hours->attachAxis(categoryAxis);
    hours->attachAxis(hoursAxis);
}

void paintFiguresChart(QPainter& painter, const QRectF& target, const FiguresTable& table)
{
    const QPaintDevice* device = painter.device();
    const QSizeF size(target.width() * ScreenDpi / device->logicalDpiX(),
                      target.height() * ScreenDpi / device->logicalDpiY());
    QGraphicsScene scene;
    auto* chart = new QChart; // the scene's
    scene.addItem(chart);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setTitle(table.countsChartTitle);
    chart->setBackgroundVisible(false);
    fillFiguresChart(*chart, table);
    // Laid out at once: no event loop runs between here and the painting.
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    chart->layout()->activate();
    scene.setSceneRect(chart->geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect());
}
