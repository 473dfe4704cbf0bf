// The centre's year held in memory: which unit each fault belongs to, what
// each listing lists, the grid's cells and the figures per unit.
#include "centre/CentreFigures.h"
#include "centre/CentreGridModel.h"
#include "centre/CentreYear.h"
#include "stats/StatisticsTexts.h"
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds one unit's saved year in memory from rows of six fields. The path only carries the
// suffix: "abc" gives /centre/2026abc.dat.zip and an empty suffix gives /centre/2026.dat.zip;
// nothing is written to disk.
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
        // One index before the first line and one after the last: both answer -1 instead of naming
        // a unit.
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
        QAbstractItemModelTester tester(&grid,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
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
        grid.show(&year, {{5}, "h2"});
        QCOMPARE(grid.rowCount(), 1);
        grid.show(nullptr, {});
        QCOMPARE(grid.rowCount(), 0);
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

    // A unit's fault whose cleared moment is later than now is no repair,
    // in the unit's row as in the centre's, and the centre's note counts it
    // once, whichever of the two threads tallied its unit.
    void aClearedMomentToComeIsNoRepair()
    {
        CentreFolderRead read;
        read.units.push_back(
            unitOf({}, {{"03.03.2026", "08:00", "шум", "03.03.2062", "08:00", "кабел"},
                        {"04.03.2026", "08:00", "шум", "04.03.2026", "09:00", "кабел"}}));
        read.units.push_back(
            unitOf("abc", {{"05.03.2026", "08:00", "авария", "05.12.2026", "08:00", "ток"}}));
        const CentreYear year(std::move(read), 2026, UnitNames());
        const QDateTime now(QDate(2026, 6, 16), QTime(12, 0));
        const CentreFigures figures = computeCentreFigures(year, now);
        QCOMPARE(figures.units[0].timed, 1);
        QCOMPARE(figures.units[0].percentile95, std::optional<Minutes>(60));
        QCOMPARE(figures.units[0].openAtEnd, std::optional<int>(1));
        QCOMPARE(figures.units[1].timed, 0);
        QCOMPARE(figures.units[1].cleared, 0);
        QCOMPARE(figures.units[1].openAtEnd, std::optional<int>(1));
        QCOMPARE(figures.all.wholeYear.timed, 1);
        QCOMPARE(figures.all.wholeYear.percentile95, std::optional<Minutes>(60));
        QCOMPARE(figures.all.wholeYear.openAtEnd, std::optional<int>(2));
        QCOMPARE(figures.all.months[11].cleared, 0);
        QCOMPARE(figures.all.clearedLaterThanNow, 2);
        const FiguresTable table =
            unitsTable(2026, {"без суфикс", "abc"}, figures.units, figures.all);
        QCOMPARE(table.leftOutNote,
                 QStringLiteral("2 повреди с дата на отстраняване в бъдещето не са включени"));
    }

    void unitNamesTable()
    {
        // One line for each rule: a comment, a Windows line end, "-" for the empty suffix, a line
        // without an equals sign, a name of blanks only, and blanks around and inside a name.
        const UnitNames names = UnitNames::parse("# the centre's names\n"
                                                 "abc = Звено Изток\r\n"
                                                 "-=Главно звено\n"
                                                 "no equals sign\n"
                                                 "x1 =   \n"
                                                 " q =  Юг   и   запад \n");
        QCOMPARE(names.labelOf("abc"), QStringLiteral("Звено Изток"));
        QCOMPARE(names.labelOf(""), QStringLiteral("Главно звено"));
        // A name of nothing but blanks counts as none, so the suffix stays the label.
        QCOMPARE(names.labelOf("x1"), QStringLiteral("x1"));
        // Blanks at the ends are dropped and each run inside shrinks to one.
        QCOMPARE(names.labelOf("q"), QStringLiteral("Юг и запад"));
        QCOMPARE(UnitNames().labelOf(""), QStringLiteral("без суфикс"));
    }

    // A name goes into the tree, the grid, the workbooks' sheet and chart XML
    // and the PDF: what is not plain text never gets there.
    void unitNamesAreCleaned_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("control bytes inside") << QByteArray("a = Юг\x01\x02 район") << "Юг район";
        QTest::newRow("NUL, ESC and DEL")
            << QByteArray("a = Юг\0\x1b[31m\x7fрайон", 25) << "Юг [31m район";
        QTest::newRow("tab and vertical tab") << QByteArray("a = Юг\t\vрайон") << "Юг район";
        QTest::newRow("only control bytes") << QByteArray("a = \x01\x02\x03") << "a";
        QTest::newRow("C1 control") << QByteArray("a = Юг\xc2\x85район") << "Юг район";
        QTest::newRow("direction override") << QByteArray("a = Юг\xe2\x80\xae район") << "Юг район";
        QTest::newRow("line separator") << QByteArray("a = Юг\xe2\x80\xa8район") << "Юг район";
        QTest::newRow("noncharacter U+FFFF") << QByteArray("a = Юг\xef\xbf\xbf") << "Юг";
        QTest::newRow("broken UTF-8")
            << QByteArray("a = Юг\xff район") << QString::fromUtf8("Юг\xef\xbf\xbd район");
        // 79 letters and a character outside the BMP: the cut keeps the pair whole.
        QTest::newRow("cut before a surrogate pair")
            << "a = " + QByteArray(79, 'x') + "\xf0\x9f\x93\x9e" << QString(79, QLatin1Char('x'));
    }
    void unitNamesAreCleaned()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        const QString label = UnitNames::parse(line + "\n").labelOf("a");
        QCOMPARE(label, name);
        for (const QChar c : label)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate(),
                     qPrintable(QString::number(c.unicode(), 16)));
    }

    // The table is read only when it is a regular file within its bound: a
    // pipe never blocks the read, a link is not followed, and what is not
    // read is said, the units then shown by their suffixes.
    void unitNamesTableOfOtherKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // empty: read
        QTest::newRow("regular file") << "file"
                                      << "";
        QTest::newRow("missing") << "missing"
                                 << "";
        QTest::newRow("named pipe")
            << "fifo"
            << "Това не е обикновен файл, а устройство, именуван канал или гнездо. Не е "
               "прочетен. Звената са показани със суфиксите си.";
        QTest::newRow("symbolic link to a table")
            << "link"
            << "Това е символна връзка, а се четат само обикновени файлове. Не е прочетена. "
               "Звената са показани със суфиксите си.";
        QTest::newRow("folder") << "folder"
                                << "Това е папка, а не годишен файл. Не е прочетена. Звената са "
                                   "показани със суфиксите си.";
        QTest::newRow("two megabytes") << "large"
                                       << "Таблицата с имената на звената е 2 МБ, а може да бъде "
                                          "до 1 МБ. Звената са показани със суфиксите си.";
    }
    void unitNamesTableOfOtherKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        TestDir dir;
        const QString table = dir.filePath("units.txt");
        const QByteArray text = "abc = Звено Изток\n";
        if (kind == "file")
            QVERIFY(writeAllBytes(table, text));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(table).constData(), 0600), 0);
        else if (kind == "link") {
            QVERIFY(writeAllBytes(dir.filePath("names"), text));
            QVERIFY(QFile::link(dir.filePath("names"), table));
        } else if (kind == "folder")
            QVERIFY(QDir().mkdir(table));
        else if (kind == "large")
            QVERIFY(writeAllBytes(table, text + QByteArray(2 * 1024 * 1024 - text.size(), '#')));
        // Should the read wait for a writer of the pipe, one comes after a while
        // and writes nothing, so that the case fails rather than hangs.
        std::jthread unblock;
        if (kind == "fifo")
            unblock = std::jthread([path = QFile::encodeName(table)](std::stop_token stop) {
                for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
                    usleep(50000);
                const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            });
        const UnitNames names = UnitNames::readFrom(dir.path());
        QCOMPARE(names.problem(), problem);
        QCOMPARE(names.labelOf("abc"),
                 kind == "file" ? QStringLiteral("Звено Изток") : QStringLiteral("abc"));
        if (!problem.isEmpty()) {
            CentreFolderRead read;
            read.units.push_back(unitOf("abc", {{"03.01.2026", "08:00", "шум", "", "", ""}}));
            const CentreYear year(std::move(read), 2026, names);
            QCOMPARE(year.notRead().size(), size_t(1));
            QCOMPARE(year.notRead()[0].filePath, table);
            QCOMPARE(year.notRead()[0].reason, problem);
        }
    }
};

QTEST_GUILESS_MAIN(TestCentreYear)
#include "tst_centreyear.moc"
