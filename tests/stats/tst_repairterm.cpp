// The repair term: which open faults are overdue, through the clock the
// tests set, and how the lists and the grid show them.
#include "browse/GridModel.h"
#include "browse/Listing.h"
#include "browse/YearListings.h"
#include "common/Clock.h"
#include "records/FaultYear.h"
#include "stats/RepairTerm.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

const QDateTime Now(QDate(2027, 1, 3), QTime(20, 0));

struct FixedNow {
    explicit FixedNow(const QDateTime& moment) { Clock::setFixedNow(moment); }
    ~FixedNow() { Clock::setFixedNow(std::nullopt); }
};

} // namespace

class tst_RepairTerm final : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("term");
        QTest::addColumn<qlonglong>("overdueMinutes"); // -1: not overdue
        QTest::newRow("exactly the term")
            << faultLine({"02.01.2027", "20:00", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("one minute past")
            << faultLine({"02.01.2027", "19:59", "a"}) << 24 << qlonglong(24 * 60 + 1);
        QTest::newRow("one minute short")
            << faultLine({"02.01.2027", "20:01", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("days past, over the year's turn")
            << faultLine({"30.12.2026", "08:15", "a"}) << 24 << qlonglong(4 * 1440 + 11 * 60 + 45);
        QTest::newRow("a term of 48 hours, 47 past")
            << faultLine({"01.01.2027", "21:00", "a"}) << 48 << qlonglong(-1);
        QTest::newRow("a term of 1 hour, 61 minutes past")
            << faultLine({"03.01.2027", "18:59", "a"}) << 1 << qlonglong(61);
        QTest::newRow("cleared, long ago reported")
            << faultLine({"01.12.2026", "08:00", "a", "02.12.2026", "09:00"}) << 24
            << qlonglong(-1);
        QTest::newRow("a cleared date without a time")
            << faultLine({"01.12.2026", "08:00", "a", "02.12.2026"}) << 24 << qlonglong(-1);
        QTest::newRow("cleared in the future")
            << faultLine({"01.12.2026", "08:00", "a", "05.01.2027", "09:00"}) << 24
            << qlonglong(-1);
        QTest::newRow("reported in the future")
            << faultLine({"05.01.2027", "08:00", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("reported a minute from now")
            << faultLine({"03.01.2027", "20:01", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("no real reported date")
            << faultLine({"31.02.2026", "08:00", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("no reported time")
            << faultLine({"01.12.2026", "", "a"}) << 24 << qlonglong(-1);
        QTest::newRow("an empty line") << QByteArray() << 24 << qlonglong(-1);
    }
    void rule()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, term);
        QFETCH(qlonglong, overdueMinutes);
        const FixedNow fixed(Now);
        const std::optional<Minutes> open = overdueFor(line, minuteOf(Clock::now()), term);
        QCOMPARE(open.value_or(-1), overdueMinutes);
    }

    void durationText_data()
    {
        QTest::addColumn<qlonglong>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a day") << qlonglong(25) << QStringLiteral("0 ч. 25 мин.");
        QTest::newRow("a day and a minute")
            << qlonglong(1441) << QStringLiteral("1 д. 0 ч. 01 мин.");
        QTest::newRow("days") << qlonglong(3 * 1440 + 4 * 60 + 5)
                              << QStringLiteral("3 д. 4 ч. 05 мин.");
    }
    void durationText()
    {
        QFETCH(qlonglong, minutes);
        QFETCH(QString, text);
        QCOMPARE(openDurationText(minutes), text);
    }

    void nodeText_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("overdue");
        QTest::addColumn<QString>("text");
        QTest::newRow("none overdue") << 12 << 0 << QStringLiteral("Неотстранени (12)");
        QTest::newRow("one") << 12 << 1 << QStringLiteral("Неотстранени (12, 1 просрочена)");
        QTest::newRow("three") << 12 << 3 << QStringLiteral("Неотстранени (12, 3 просрочени)");
    }
    void nodeText()
    {
        QFETCH(int, open);
        QFETCH(int, overdue);
        QFETCH(QString, text);
        QCOMPARE(openFaultsNodeText(open, overdue), text);
    }

    // A unit's node in the centre's tree counts its overdue faults the same way.
    void unitNodeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("overdue");
        QTest::addColumn<QString>("text");
        QTest::newRow("none overdue") << 2 << 0 << QStringLiteral("Звено Изток (2)");
        QTest::newRow("one") << 3 << 1 << QStringLiteral("Звено Изток (3, 1 просрочена)");
        QTest::newRow("many, grouped")
            << 12345 << 3 << QStringLiteral("Звено Изток (12\u00A0345, 3 просрочени)");
    }
    void unitNodeText()
    {
        QFETCH(int, count);
        QFETCH(int, overdue);
        QFETCH(QString, text);
        QCOMPARE(::unitNodeText(QStringLiteral("Звено Изток"), count, overdue), text);
    }

    // The count follows the lines, the term and the clock.
    void listingsCountOverdue()
    {
        FixedNow fixed(Now);
        FaultYear year;
        YearListings listings(year);
        QSignalSpy told(&listings, &YearListings::openCountChanged);
        year.add(faultLine({"02.01.2027", "19:00", "a"})); // 25 h
        year.add(faultLine({"03.01.2027", "08:00", "b"})); // 12 h
        year.add(faultLine({"01.01.2027", "08:00", "c", "01.01.2027", "09:00"}));
        QCOMPARE(listings.openCount(), 2);
        QCOMPARE(listings.overdueCount(), 1);
        listings.setRepairTerm(12);
        QCOMPARE(listings.overdueCount(), 1); // exactly 12 h is within
        Clock::setFixedNow(Now.addSecs(60));
        QCOMPARE(listings.overdueCount(), 1); // not until the minute is counted
        told.clear();
        listings.refreshOverdue();
        QCOMPARE(listings.overdueCount(), 2);
        QCOMPARE(told.size(), 1);
        listings.refreshOverdue();
        QCOMPARE(told.size(), 1); // nothing changed
        year.replace(0, faultLine({"02.01.2027", "19:00", "a", "03.01.2027", "10:00"}));
        QCOMPARE(listings.openCount(), 1);
        QCOMPARE(listings.overdueCount(), 1);
        QVERIFY(year.remove(1, year.lines().at(1)));
        QCOMPARE(listings.overdueCount(), 0);
    }

    // The grid's rows of overdue faults say so: the role, the tooltip and the
    // accessible description; the cells' texts are unchanged.
    void gridMarksOverdueRows()
    {
        RecordList lines{faultLine({"01.01.2027", "07:55", "a"}),
                         faultLine({"03.01.2027", "07:00", "b"})};
        GridModel grid(&lines);
        grid.appendRecord(0);
        grid.appendRecord(1);
        QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
        grid.setRepairClock(minuteOf(Now), 24);
        QCOMPARE(changed.size(), 1);
        const QModelIndex first = grid.index(0, GridModel::NumberColumn);
        QCOMPARE(first.data(GridModel::OverdueRole).toLongLong(), 2 * 1440 + 12 * 60 + 5);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Просрочена: неотстранена от 2 д. 12 ч. 05 мин. (срок 24 ч)"));
        QCOMPARE(grid.index(0, GridModel::CauseColumn).data(Qt::AccessibleDescriptionRole),
                 first.data(Qt::ToolTipRole));
        QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral("1"));
        QVERIFY(!grid.index(1, 0).data(GridModel::OverdueRole).isValid());
        QVERIFY(!grid.index(1, 0).data(Qt::ToolTipRole).isValid());
        QVERIFY(!grid.index(5, 0).data(GridModel::OverdueRole).isValid()); // a blank row
        grid.setRepairClock(minuteOf(Now), 0);
        QVERIFY(!first.data(GridModel::OverdueRole).isValid());
    }
};

QTEST_GUILESS_MAIN(tst_RepairTerm)
#include "tst_repairterm.moc"
