// What the grid lists, drawn from a year without a window: the periods, the
// search and the open faults, with their headings; and the lists following
// the open year through its changes.
#include "browse/FaultSearch.h"
#include "browse/Listing.h"
#include "browse/YearListings.h"
#include "common/Cp1251.h"
#include "records/FaultYear.h"
#include "records/YearFile.h"
#include "support/TestDir.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The result of fromText is dereferenced unchecked, so each fixture text has to be one that the
// code page can hold.
QByteArray cp1251(const QString& text)
{
    return *Cp1251::fromText(text);
}

// A record line from eight field texts.
QByteArray faultLine(const QStringList& fields)
{
    // QStringList::value gives an empty text past the end of the list, so a short list makes a
    // full record. {"08.03.2026", "10:00", "Нова"} becomes three filled fields and FieldCount - 3
    // empty ones, each with its closer, the last one too.
    QByteArray line;
    for (int k = 0; k < FieldCount; ++k)
        line += cp1251(fields.value(k)) + FieldCloser;
    return line;
}

// Fixed, so that the date in the heading of the open faults does not depend on the day of the run.
const QDate Today(2026, 3, 9);

const RecordList Year = {
    faultLine({"02.03.2026", "08:15", "Кабел на ул. Липа", "02.03.2026", "10:40", "Влага"}),
    faultLine({"14.02.2026", "09:00", "Шум в линията", "", "", "", "Техник Петров"}),
    QByteArray(),
    faultLine({"21.03.2026", "23:59", "No dial tone", "", "", "", "", "кабел 2"}),
    faultLine({"05.04.2026", "07:10", "Модул", "06.04.2026", "12:00", "Подменен кабел"}),
};

// A braced list cannot follow <<, and its commas would split the arguments of QCOMPARE; inside the
// parentheses of a call it can do both.
std::vector<int> indexes(std::initializer_list<int> list)
{
    return list;
}

} // namespace

// Lets a Listing be stored in a test-data column and read back by QFETCH.
Q_DECLARE_METATYPE(Listing)

class tst_Listing final : public QObject {
    Q_OBJECT
private slots:
    void lists_data();
    void lists();
    void headings_data();
    void headings();
    void openCountFollowsTheYear();
    void searchFollowsTheYear();
};

void tst_Listing::lists_data()
{
    QTest::addColumn<Listing>("what");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::addColumn<QString>("heading");

    QTest::newRow("year: every line, an empty one too")
        << Listing::period(0) << indexes({0, 1, 2, 3, 4}) << "Повреди за 2026 г.";
    QTest::newRow("month") << Listing::period(3) << indexes({0, 3})
                           << "Повреди за месец Март 2026 г.";
    QTest::newRow("month without faults")
        << Listing::period(12) << indexes({}) << "Повреди за месец Декември 2026 г.";
    QTest::newRow("search: several, in the year's order")
        << Listing::search("КАБЕЛ") << indexes({0, 3, 4}) << "Търсене „КАБЕЛ“: 3 повреди";
    QTest::newRow("search: one") << Listing::search("петров") << indexes({1})
                                 << "Търсене „петров“: 1 повреда";
    QTest::newRow("search: none") << Listing::search("асансьор") << indexes({})
                                  << "Търсене „асансьор“: 0 повреди";
    QTest::newRow("search: the field closer")
        << Listing::search("^") << indexes({}) << "Търсене „^“: 0 повреди";
    // The typed text must not be taken for a format: if the count were filled in after it, its own
    // %1 or %2 would be replaced.
    QTest::newRow("search: a text with a place marker, as typed")
        << Listing::search("%1 %2") << indexes({}) << "Търсене „%1 %2“: 0 повреди";
    QTest::newRow("open faults: no cleared date, no empty line")
        << Listing::openFaults() << indexes({1, 3}) << "Неотстранени повреди към 09.03.2026";
}

void tst_Listing::lists()
{
    QFETCH(Listing, what);
    QFETCH(std::vector<int>, expected);
    QFETCH(QString, heading);
    // A new search for each row, so nothing it may keep from one row can help the next.
    FaultSearch search;
    const Listed listed = listFaults(what, Year, QStringLiteral("2026"), Today, search);
    QCOMPARE(listed.indexes, expected);
    QCOMPARE(listed.heading, heading);
}

void tst_Listing::headings_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("search: two") << searchHeading("кабел", 2) << "Търсене „кабел“: 2 повреди";
    // Only the count 1 takes the singular; 11 and 21 end in 1 and still take the plural.
    QTest::newRow("search: eleven") << searchHeading("a", 11) << "Търсене „a“: 11 повреди";
    QTest::newRow("search: twenty-one") << searchHeading("a", 21) << "Търсене „a“: 21 повреди";
    QTest::newRow("open: a single-digit day and month")
        << openFaultsHeading(QDate(2027, 1, 5)) << "Неотстранени повреди към 05.01.2027";
    QTest::newRow("node: none") << openFaultsNodeText(0) << "Неотстранени (0)";
    QTest::newRow("node: many") << openFaultsNodeText(1234) << "Неотстранени (1234)";
}

void tst_Listing::headings()
{
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
}

void tst_Listing::openCountFollowsTheYear()
{
    TestDir dir;
    QVERIFY(writeAllBytes("2026.dat", joinYearFileLines(Year)));
    FaultYear year;
    YearListings listings(year);
    QSignalSpy counts(&listings, &YearListings::openCountChanged);
    QCOMPARE(listings.openCount(), 0);

    QVERIFY(year.open("2026.dat", 2026).ok());
    QCOMPARE(listings.openCount(), 2);
    year.add(faultLine({"08.03.2026", "10:00", "Нова"}));
    QCOMPARE(listings.openCount(), 3);
    // Cleared in the panel: the line gets its cleared date.
    year.replace(1, faultLine({"14.02.2026", "09:00", "Шум в линията", "09.03.2026", "11:00"}));
    QCOMPARE(listings.openCount(), 2);
    // A change that leaves the fault open changes no count.
    year.replace(3, faultLine({"21.03.2026", "23:59", "No dial tone at all"}));
    QVERIFY(year.remove(5, year.lines().at(5)));
    QCOMPARE(listings.openCount(), 1);
    QVERIFY(year.remove(2, QByteArray())); // the empty line was none
    QCOMPARE(listings.openCount(), 1);
    QVERIFY(year.save("2026.dat").ok()); // sorted, the same faults
    QCOMPARE(listings.openCount(), 1);
    year.clear();
    QCOMPARE(listings.openCount(), 0);

    QList<int> seen;
    for (const QList<QVariant>& call : counts)
        seen.append(call.at(0).toInt());
    QCOMPARE(seen, QList<int>({2, 3, 2, 1, 0}));
}

void tst_Listing::searchFollowsTheYear()
{
    TestDir dir;
    QVERIFY(writeAllBytes("2026.dat", joinYearFileLines(Year)));
    FaultYear year;
    YearListings listings(year);
    QVERIFY(year.open("2026.dat", 2026).ok());
    const auto found = [&listings] {
        return listings.list(Listing::search("кабел"), "2026", Today).indexes;
    };
    QCOMPARE(found(), indexes({0, 3, 4}));

    year.add(faultLine({"08.03.2026", "10:00", "Кабелна муфа"}));
    QCOMPARE(found(), indexes({0, 3, 4, 5}));
    year.replace(0, faultLine({"02.03.2026", "08:15", "Модул"}));
    QCOMPARE(found(), indexes({3, 4, 5}));
    QVERIFY(year.remove(1, year.lines().at(1)));
    QCOMPARE(found(), indexes({2, 3, 4}));
    const RecordList beforeSave = year.lines();
    QVERIFY(year.save("2026.dat").ok()); // sorted as the file keeps them
    QVERIFY(year.lines() != beforeSave);
    FaultSearch fresh;
    QCOMPARE(found(), fresh.matches(year.lines(), "кабел"));
    QCOMPARE(found().size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(tst_Listing)
#include "tst_listing.moc"
