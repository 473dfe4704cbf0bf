// The handover sheet: the faults of the last shift (reported or cleared
// within it, its ends included), then every other fault still open, each
// part in the order the faults were reported (a fault without real dates
// last, in the order of the lines); its heading names the shift.
#include "browse/FaultSearch.h"
#include "browse/Listing.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

const QDateTime End(QDate(2027, 1, 3), QTime(20, 0));

} // namespace

class tst_ShiftListing final : public QObject {
    Q_OBJECT
private slots:
    void periodAndOrder_data()
    {
        QTest::addColumn<RecordList>("lines");
        QTest::addColumn<int>("hours");
        QTest::addColumn<std::vector<int>>("listed");
        const RecordList lines = {
            faultLine({"01.01.2027", "10:00", "open from before"}),                          // 0
            faultLine({"03.01.2027", "09:00", "reported in the shift"}),                     // 1
            faultLine({"02.01.2027", "10:00", "cleared in it", "03.01.2027", "12:00"}),      // 2
            faultLine({"02.01.2027", "10:00", "cleared before", "02.01.2027", "12:00"}),     // 3
            faultLine({"03.01.2027", "08:00", "at its start", "03.01.2027", "08:30"}),       // 4
            faultLine({"03.01.2027", "07:59", "a minute before it"}),                        // 5
            faultLine({"03.01.2027", "20:00", "at its end"}),                                // 6
            faultLine({"03.01.2027", "20:01", "after it", "03.01.2027", "21:00"}),           // 7
            faultLine({"31.02.2027", "10:00", "no real date"}),                              // 8
            QByteArray(),                                                                    // 9
            faultLine({"02.01.2027", "07:00", "cleared at its end", "03.01.2027", "20:00"}), // 10
        };
        QTest::newRow("12 hours") << lines << 12 << std::vector<int>{10, 2, 4, 1, 6, 0, 5, 8};
        // Eight hours from 12:00: the clearing at 12:00 is at its start.
        QTest::newRow("8 hours") << lines << 8 << std::vector<int>{10, 2, 6, 0, 5, 1, 8};
        QTest::newRow("a day") << lines << 24 << std::vector<int>{10, 2, 5, 4, 1, 6, 0, 8};
        QTest::newRow("no faults") << RecordList{} << 12 << std::vector<int>{};
    }
    void periodAndOrder()
    {
        QFETCH(RecordList, lines);
        QFETCH(int, hours);
        QFETCH(std::vector<int>, listed);
        QCOMPARE(shiftFaults(lines, End, hours), listed);
        FaultSearch search;
        const Listed shown = listFaults(Listing::shift(End, hours), lines, QStringLiteral("2027"),
                                        End.date(), search);
        QCOMPARE(shown.indexes, listed);
        QCOMPARE(shown.heading, shiftHeading(End, hours));
    }

    void heading_data()
    {
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("heading");
        QTest::newRow("a day shift")
            << End << 12 << QStringLiteral("Смяна 03.01.2027 08:00 – 20:00");
        QTest::newRow("a night shift over midnight")
            << QDateTime(QDate(2027, 1, 3), QTime(8, 0)) << 12
            << QStringLiteral("Смяна 02.01.2027 20:00 – 03.01.2027 08:00");
        QTest::newRow("over the year's turn")
            << QDateTime(QDate(2027, 1, 1), QTime(7, 30)) << 24
            << QStringLiteral("Смяна 31.12.2026 07:30 – 01.01.2027 07:30");
    }
    void heading()
    {
        QFETCH(QDateTime, end);
        QFETCH(int, hours);
        QFETCH(QString, heading);
        QCOMPARE(shiftHeading(end, hours), heading);
        QCOMPARE(shiftNodeText(), QStringLiteral("Смяна"));
    }
};

QTEST_GUILESS_MAIN(tst_ShiftListing)
#include "tst_shiftlisting.moc"
