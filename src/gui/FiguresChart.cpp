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

namespace {

// The months as Roman numerals, as dates are often written here: short
// enough for twelve under a narrow chart.
QString monthNumeral(int month)
{
    static const QStringList numerals = {"I",   "II",   "III", "IV", "V",  "VI",
                                         "VII", "VIII", "IX",  "X",  "XI", "XII"};
    return numerals.at(month);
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
    auto* cleared = new QBarSet(QStringLiteral("Отстранени"));
    auto* hours = new QLineSeries;
    hours->setName(QStringLiteral("80 % (часове)"));
    hours->setPointsVisible(true);
    QStringList categories;
    int mostFaults = 0;
    double mostHours = 0;
    for (size_t c = 0; c + 1 < table.rows.size(); ++c) {
        categories << (table.kind == FiguresTable::Kind::Months ? monthNumeral(int(c))
                                                                 : table.labels[c]);
        const PeriodFigures& f = table.rows[c];
        *reported << f.reported;
        *cleared << f.cleared;
        mostFaults = std::max({mostFaults, f.reported, f.cleared});
        if (f.percentile80) {
            const double h = double(*f.percentile80) / 60.0;
            hours->append(double(c), h);
            mostHours = std::max(mostHours, h);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(reported);
    bars->append(cleared);
    chart.addSeries(bars);
    chart.addSeries(hours);

    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->append(categories);
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setRange(0, std::max(1, mostFaults));
    countAxis->applyNiceNumbers();
    auto* hoursAxis = new QValueAxis;
    hoursAxis->setTitleText(QStringLiteral("часове"));
    hoursAxis->setRange(0, std::max(1.0, mostHours));
    hoursAxis->applyNiceNumbers();
    chart.addAxis(monthAxis, Qt::AlignBottom);
    chart.addAxis(countAxis, Qt::AlignLeft);
    chart.addAxis(hoursAxis, Qt::AlignRight);
    bars->attachAxis(monthAxis);
    bars->attachAxis(countAxis);
    hours->attachAxis(monthAxis);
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
