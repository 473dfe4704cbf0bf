// The centre's year held in memory: which unit each fault belongs to, what
// each listing lists, the grid's cells and the figures per unit.
#include "centre/CentreFigures.h"
#include "centre/CentreGridModel.h"
#include "centre/CentreYear.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

UnitYear unitOf(const QString& suffix, const QList<QStringList>& faults)
{
    UnitYear unit;
    unit.suffix = suffix;
    unit.filePath = QStringLiteral("/centre/2026%1.dat.zip").arg(suffix);
    for (const QStringList& fault : faults)
        unit.lines.append(faultLine(fault));
    return unit;
}

// Three units: "" with two faults, "abc" with three, "x1" with one; the
// second fault of "abc" is open and mentions a cable in capitals.
CentreYear threeUnits()
{
    CentreFolderRead read;
    read.units.push_back(
        unitOf({}, {{"03.01.2026", "08:00", "шум", "05.01.2026", "08:00", "кабел"},
                    {"10.02.2026", "09:00", "няма връзка", "10.02.2026", "12:00", "платка"}}));
    read.units.push_back(
        unitOf("abc", {{"04.01.2026", "10:00", "авария", "04.01.2026", "11:00", "ток"},
                       {"15.02.2026", "10:00", "Прекъснат КАБЕЛ", "", "", ""},
                       {"20.03.2026", "07:30", "ред 1\r\nред 2", "21.03.2026", "07:30", "влага"}}));
    read.units.push_back(unitOf("x1", {{"01.02.2026", "00:10", "без сигнал", "", "", ""}}));
    read.notRead.push_back({"/centre/2026bad.dat.zip", "повреден архив"});
    UnitNames names;
    names.set("abc", "Звено Изток");
    return CentreYear(std::move(read), 2026, names);
}

} // namespace

class TestCentreYear : public QObject {
    Q_OBJECT
private slots:
    void unitsFollowOneAnother()
    {
        const CentreYear year = threeUnits();
        QCOMPARE(year.lines().size(), 6);
        QCOMPARE(year.units().size(), size_t(3));
        QCOMPARE(year.units()[0].label, QStringLiteral("без суфикс"));
        QCOMPARE(year.units()[1].label, QStringLiteral("Звено Изток"));
        QCOMPARE(year.units()[2].label, QStringLiteral("x1"));
        const std::vector<int> expected = {0, 0, 1, 1, 1, 2};
        for (int line = 0; line < 6; ++line)
            QCOMPARE(year.unitOf(line), expected[size_t(line)]);
        QCOMPARE(year.unitOf(-1), -1);
        QCOMPARE(year.unitOf(6), -1);
        QCOMPARE(year.unitLines(1).size(), size_t(3));
        QCOMPARE(year.unitLines(1).front(), year.lines().at(2));
        QCOMPARE(year.notRead().size(), size_t(1));
    }

    void listings_data()
    {
        QTest::addColumn<CentreListing>("what");
        QTest::addColumn<std::vector<int>>("indexes");
        QTest::addColumn<QString>("heading");
        QTest::newRow("every unit") << CentreListing::year() << std::vector<int>{0, 1, 2, 3, 4, 5}
                                    << "Повреди за 2026 г. — всички звена";
        QTest::newRow("one unit") << CentreListing::unitYear(1) << std::vector<int>{2, 3, 4}
                                  << "Звено Изток: Повреди за 2026 г.";
        QTest::newRow("a unit's month") << CentreListing::unitMonth(1, 2) << std::vector<int>{3}
                                        << "Звено Изток: Повреди за месец Февруари 2026 г.";
        QTest::newRow("a month with none") << CentreListing::unitMonth(2, 1) << std::vector<int>{}
                                           << "x1: Повреди за месец Януари 2026 г.";
        QTest::newRow("no such unit") << CentreListing::unitYear(7) << std::vector<int>{} << "";
        QTest::newRow("search across units")
            << CentreListing::search("кабел") << std::vector<int>{0, 3}
            << "Търсене „кабел“: 2 повреди";
        QTest::newRow("a memo's line break is a space")
            << CentreListing::search("ред 1 ред") << std::vector<int>{4}
            << "Търсене „ред 1 ред“: 1 повреда";
        QTest::newRow("open faults of every unit")
            << CentreListing::openFaults() << std::vector<int>{3, 5}
            << "Неотстранени повреди към 16.12.2026";
    }
    void listings()
    {
        QFETCH(CentreListing, what);
        QFETCH(std::vector<int>, indexes);
        QFETCH(QString, heading);
        const CentreYear year = threeUnits();
        LineSearch search;
        const Listed listed = listCentre(year, what, QDate(2026, 12, 16), search);
        QCOMPARE(listed.indexes, indexes);
        QCOMPARE(listed.heading, heading);
    }

    void gridShowsTheUnitAndTheReportColumns()
    {
        const CentreYear year = threeUnits();
        CentreGridModel grid;
        grid.show(&year, {{4, 5}, "h"});
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.heading(), QStringLiteral("h"));
        QCOMPARE(grid.cell(0, CentreGridModel::NumberColumn), QStringLiteral("1"));
        QCOMPARE(grid.cell(0, CentreGridModel::UnitColumn), QStringLiteral("Звено Изток"));
        QCOMPARE(grid.cell(0, CentreGridModel::ReportedDateColumn), QStringLiteral("20.03.2026"));
        // A memo's line break shows as one space.
        QCOMPARE(grid.cell(0, CentreGridModel::DescriptionColumn), QStringLiteral("ред 1 ред 2"));
        QCOMPARE(grid.cell(0, CentreGridModel::CauseColumn), QStringLiteral("влага"));
        QCOMPARE(grid.cell(1, CentreGridModel::UnitColumn), QStringLiteral("x1"));
        QCOMPARE(grid.cell(1, CentreGridModel::ClearedDateColumn), QString());
        QCOMPARE(grid.cell(2, CentreGridModel::UnitColumn), QString());
        QCOMPARE(grid.listedUnits(), (std::vector<QString>{"Звено Изток", "x1"}));
    }

    void figuresPerUnitAndForAll()
    {
        const CentreYear year = threeUnits();
        const CentreFigures figures =
            computeCentreFigures(year, QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        const auto same = [](const PeriodFigures& a, const PeriodFigures& b) {
            return a.reported == b.reported && a.cleared == b.cleared &&
                   a.openAtEnd == b.openAtEnd && a.timed == b.timed && a.median == b.median &&
                   a.percentile80 == b.percentile80 && a.percentile95 == b.percentile95 &&
                   a.within24Hours == b.within24Hours && a.within48Hours == b.within48Hours &&
                   a.longestOpen == b.longestOpen;
        };
        QCOMPARE(figures.units.size(), size_t(3));
        QCOMPARE(figures.units[0].reported, 2);
        QCOMPARE(figures.units[1].reported, 3);
        QCOMPARE(figures.units[1].cleared, 2);
        QCOMPARE(figures.units[2].cleared, 0);
        QCOMPARE(figures.all.wholeYear.reported, 6);
        QCOMPARE(figures.all.wholeYear.openAtEnd, std::optional<int>(2));
        QCOMPARE(figures.units[0].median, std::optional<Minutes>(3 * 60));
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        for (int u = 0; u < 3; ++u) {
            const std::span<const QByteArray> lines = year.unitLines(u);
            const RecordList unitLines(lines.begin(), lines.end());
            QVERIFY(same(figures.units[size_t(u)],
                         computeYearStatistics(unitLines, 2026, now).wholeYear));
        }

        // The units' tallies merged are the figures of all the lines read at once.
        const YearStatistics once =
            computeYearStatistics(year.lines(), 2026, QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        QVERIFY(same(figures.all.wholeYear, once.wholeYear));
        for (int m = 0; m < 12; ++m)
            QVERIFY2(same(figures.all.months[m], once.months[m]), qPrintable(QString::number(m)));
        QCOMPARE(figures.all.topCauses.size(), once.topCauses.size());
        for (size_t c = 0; c < once.topCauses.size(); ++c) {
            QCOMPARE(figures.all.topCauses[c].text, once.topCauses[c].text);
            QCOMPARE(figures.all.topCauses[c].count, once.topCauses[c].count);
            QCOMPARE(figures.all.topCauses[c].median, once.topCauses[c].median);
        }
        QCOMPARE(figures.all.invalidDates, once.invalidDates);
        QCOMPARE(figures.all.withoutClearedDate, int(openFaults(year.lines()).size()));
    }

    void unitNamesTable()
    {
        const UnitNames names = UnitNames::parse("# the centre's names\n"
                                                 "abc = Звено Изток\r\n"
                                                 "-=Главно звено\n"
                                                 "no equals sign\n"
                                                 "x1 =   \n"
                                                 " q =  Юг   и   запад \n");
        QCOMPARE(names.labelOf("abc"), QStringLiteral("Звено Изток"));
        QCOMPARE(names.labelOf(""), QStringLiteral("Главно звено"));
        QCOMPARE(names.labelOf("x1"), QStringLiteral("x1"));
        QCOMPARE(names.labelOf("q"), QStringLiteral("Юг и запад"));
        QCOMPARE(UnitNames().labelOf(""), QStringLiteral("без суфикс"));
    }
};

QTEST_GUILESS_MAIN(TestCentreYear)
#include "tst_centreyear.moc"
