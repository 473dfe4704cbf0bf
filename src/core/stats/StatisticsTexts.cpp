#include "stats/StatisticsTexts.h"

#include "common/CountText.h"
#include "common/MonthNames.h"

#include <algorithm>

QString statisticsNodeText()
{
    return QStringLiteral("Статистика");
}

QString statisticsHeading(int year)
{
    return QStringLiteral("Статистика за %1 г.").arg(year);
}

QString withinTermHeading(int repairTermHours)
{
    return QStringLiteral("В срок (%1 ч)").arg(repairTermHours);
}

QStringList statisticsColumnHeadings(int repairTermHours)
{
    return {QStringLiteral("Период"),
            QStringLiteral("Съобщени"),
            QStringLiteral("Отстранени"),
            QStringLiteral("Неотстранени\nв края"),
            QStringLiteral("Време\nмедиана"),
            QStringLiteral("Време\n80 %"),
            QStringLiteral("Време\n95 %"),
            QStringLiteral("До 24 ч"),
            QStringLiteral("До 48 ч"),
            QStringLiteral("В срок\n(%1 ч)").arg(repairTermHours),
            QStringLiteral("Най-дълго\nнеотстранена")};
}

QStringList statisticsColumnHeadings(const FiguresTable& table)
{
    QStringList headings = statisticsColumnHeadings(table.repairTermHours);
    headings[0] = table.labelHeading;
    return headings;
}

QString wholeYearLabel()
{
    return QStringLiteral("Общо");
}

QString unitsStatisticsHeading(int year)
{
    return QStringLiteral("Статистика по звена за %1 г.").arg(year);
}

QString centreLabel()
{
    return QStringLiteral("Централа");
}

FiguresTable monthsTable(const YearStatistics& stats)
{
    FiguresTable table;
    table.kind = FiguresTable::Kind::Months;
    table.heading = statisticsHeading(stats.year);
    table.labelHeading = QStringLiteral("Период");
    table.countsChartTitle = QStringLiteral("Повреди по месеци");
    table.leftOutNote = leftOutNote(stats);
    table.causes = stats.topCauses;
    table.repairTermHours = stats.repairTermHours;
    for (int m = 0; m < 12; ++m) {
        table.labels.push_back(MonthNames().at(m));
        table.rows.push_back(stats.months[m]);
    }
    table.labels.push_back(wholeYearLabel());
    table.rows.push_back(stats.wholeYear);
    return table;
}

FiguresTable unitsTable(int year, const std::vector<QString>& names,
                        const std::vector<PeriodFigures>& units, const YearStatistics& centre)
{
    FiguresTable table;
    table.kind = FiguresTable::Kind::Units;
    table.heading = unitsStatisticsHeading(year);
    table.labelHeading = QStringLiteral("Звено");
    table.countsChartTitle = QStringLiteral("Повреди по звена");
    table.leftOutNote = leftOutNote(centre);
    table.causes = centre.topCauses;
    table.repairTermHours = centre.repairTermHours;
    for (size_t u = 0; u < units.size(); ++u) {
        table.labels.push_back(names.at(u));
        table.rows.push_back(units[u]);
    }
    table.labels.push_back(centreLabel());
    table.rows.push_back(centre.wholeYear);
    return table;
}

namespace {

QStringList periodRow(const QString& label, const PeriodFigures& f)
{
    return {label,
            countText(f.reported),
            countText(f.cleared),
            countText(f.openAtEnd),
            repairTimeText(f.median),
            repairTimeText(f.percentile80),
            repairTimeText(f.percentile95),
            shareText(f.within24Hours),
            shareText(f.within48Hours),
            shareText(f.withinTerm),
            ageText(f.longestOpen)};
}

QString twoDigits(Minutes n)
{
    // Pads to width 2 in base 10, so 5 becomes "05" and 12 stays as it is.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::vector<QStringList> statisticsRows(const YearStatistics& stats)
{
    // Goes through the months table, so both overloads format their rows in one place.
    return statisticsRows(monthsTable(stats));
}

std::vector<QStringList> statisticsRows(const FiguresTable& table)
{
    std::vector<QStringList> rows;
    for (size_t r = 0; r < table.rows.size(); ++r)
        rows.push_back(periodRow(table.labels.at(r), table.rows[r]));
    return rows;
}

QString topCausesTitle()
{
    return QStringLiteral("Най-чести причини");
}

QStringList topCausesHeadings()
{
    return {QStringLiteral("Причина"), QStringLiteral("Брой"), QStringLiteral("Време\nмедиана")};
}

std::vector<QStringList> topCausesRows(const YearStatistics& stats)
{
    return topCausesRows(stats.topCauses);
}

std::vector<QStringList> topCausesRows(const std::vector<CauseFigures>& causes)
{
    std::vector<QStringList> rows;
    for (const CauseFigures& cause : causes)
        rows.push_back({cause.text, countText(cause.count), repairTimeText(cause.median)});
    return rows;
}

QString repairTimeText(std::optional<Minutes> time)
{
    if (!time)
        return NoFigure;
    // Hours are not carried into days: 1565 minutes give 1565 / 60 = 26 and a rest of 5, shown as
    // "26 ч 05 мин".
    return QStringLiteral("%1 ч %2 мин").arg(*time / 60).arg(twoDigits(*time % 60));
}

QString ageText(std::optional<Minutes> age)
{
    if (!age)
        return NoFigure;
    if (*age < MinutesPerDay)
        return repairTimeText(age);
    return QStringLiteral("%1 д %2 ч")
        .arg(*age / MinutesPerDay)
        .arg(twoDigits(*age % MinutesPerDay / 60));
}

QString shareText(std::optional<double> percent)
{
    if (!percent)
        return NoFigure;
    // One decimal, with the decimal comma of Bulgarian.
    return QString::number(*percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" %");
}

QString countText(std::optional<int> count)
{
    return count ? groupedCount(*count) : NoFigure;
}

QString leftOutNote(const YearStatistics& stats)
{
    QStringList parts;
    if (stats.invalidDates == 1)
        parts << QStringLiteral("1 повреда с невалидни дати не е включена");
    else if (stats.invalidDates > 1)
        parts
            << QStringLiteral("%1 повреди с невалидни дати не са включени").arg(stats.invalidDates);
    if (stats.clearedBeforeReported == 1)
        parts << QStringLiteral("1 повреда, отстранена преди съобщаването, не е включена");
    else if (stats.clearedBeforeReported > 1)
        parts << QStringLiteral("%1 повреди, отстранени преди съобщаването, не са включени")
                     .arg(stats.clearedBeforeReported);
    if (stats.clearedLaterThanNow == 1)
        parts << QStringLiteral("1 повреда с дата на отстраняване в бъдещето не е включена");
    else if (stats.clearedLaterThanNow > 1)
        parts << QStringLiteral("%1 повреди с дата на отстраняване в бъдещето не са включени")
                     .arg(stats.clearedLaterThanNow);
    return parts.join(QStringLiteral("; "));
}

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
