// The figures of a year, drawn from small years whose answers are known:
// what is counted where, the repair times by nearest rank, the shares with
// their limits, what is left out and why, and the most frequent causes.
#include "stats/FaultMoments.h"
#include "stats/Percentile.h"
#include "stats/StatisticsTexts.h"
#include "stats/YearStatistics.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

// A fault reported at `reported` ("dd.mm.yyyy hh:mm") and cleared at
// `cleared` (the same form; empty for a fault still open).
QByteArray fault(const QString& reported, const QString& cleared = {},
                 const QString& cause = QStringLiteral("Подменена платка"))
{
    const QStringList in = reported.split(u' ');
    const QStringList out =
        cleared.isEmpty() ? QStringList{QString(), QString()} : cleared.split(u' ');
    return faultLine({in.value(0), in.value(1), QStringLiteral("Няма сигнал"), out.value(0),
                      out.value(1), cleared.isEmpty() ? QString() : cause,
                      QStringLiteral("техник Петров")});
}

// The form is strict, two digits for day, month and hour. A moment written otherwise gives an
// invalid QDateTime, with no failure at this point.
QDateTime at(const QString& moment)
{
    return QDateTime::fromString(moment, QStringLiteral("dd.MM.yyyy hh:mm"));
}

// Index into the rows of statisticsRows(): 0 to 11 are January to December, and the year's total
// follows them.
constexpr int YearRow = 12;

} // namespace

class tst_YearStatistics final : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void withinTheRepairTerm_data();
    void withinTheRepairTerm();
    void nearestRank_data();
    void nearestRank();
    void moments_data();
    void moments();
    void topCauses();
    void manyCausesMergedAsOne();
    void emptyYear();
    void headingAndNode();
    void unitsTableTexts();
    void chartedRows();
};

void tst_YearStatistics::rules_data()
{
    QTest::addColumn<RecordList>("lines");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("row"); // 0 to 11 a month, 12 the whole year
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("note");

    RecordList perMonth;
    for (int m = 1; m <= 12; ++m) {
        const QString day = QStringLiteral("01.%1.2025").arg(m, 2, 10, QLatin1Char('0'));
        perMonth << fault(day + " 08:00", day + " 10:30");
    }
    const QDateTime afterYear = at("10.01.2026 09:00");
    QTest::newRow("one fault per month: March")
        << perMonth << 2025 << afterYear << 2
        << QStringList{"Март",       "1",          "1",       "0",       "2 ч 30 мин",
                       "2 ч 30 мин", "2 ч 30 мин", "100,0 %", "100,0 %", "—"}
        << QString();
    QTest::newRow("one fault per month: the year")
        << perMonth << 2025 << afterYear << YearRow
        << QStringList{"Общо",       "12",         "12",      "0",       "2 ч 30 мин",
                       "2 ч 30 мин", "2 ч 30 мин", "100,0 %", "100,0 %", "—"}
        << QString();

    // Cleared after 56 hours, in the next year: it counts with December,
    // open at December's end, cleared in no month of its year.
    const RecordList nextYear = {fault("30.12.2025 22:00", "02.01.2026 06:00")};
    QTest::newRow("cleared next year: December")
        << nextYear << 2025 << afterYear << 11
        << QStringList{"Декември",    "1",           "0",     "1",     "56 ч 00 мин",
                       "56 ч 00 мин", "56 ч 00 мин", "0,0 %", "0,0 %", "1 д 02 ч"}
        << QString();
    QTest::newRow("cleared next year: the year")
        << nextYear << 2025 << afterYear << YearRow
        << QStringList{"Общо",        "1",           "0",     "1",     "56 ч 00 мин",
                       "56 ч 00 мин", "56 ч 00 мин", "0,0 %", "0,0 %", "1 д 02 ч"}
        << QString();

    const RecordList openAtEnds = {
        fault("10.01.2026 08:00"),                     // still open
        fault("20.01.2026 08:00", "05.02.2026 08:00"), // open at January's end
        fault("28.02.2026 12:00", "28.02.2026 13:00"),
    };
    const QDateTime december = at("16.12.2026 12:00");
    QTest::newRow("open at a month's end: January")
        << openAtEnds << 2026 << december << 0
        << QStringList{"Януари",       "2",     "0",     "2",        "384 ч 00 мин", "384 ч 00 мин",
                       "384 ч 00 мин", "0,0 %", "0,0 %", "21 д 16 ч"}
        << QString();
    QTest::newRow("open at a month's end: February")
        << openAtEnds << 2026 << december << 1
        << QStringList{"Февруари",   "1",          "2",       "1",       "1 ч 00 мин",
                       "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %", "49 д 16 ч"}
        << QString();
    QTest::newRow("open at a month's end: the month under way, at now")
        << openAtEnds << 2026 << december << 11
        << QStringList{"Декември", "0", "0", "1", "—", "—", "—", "—", "—", "340 д 04 ч"}
        << QString();
    QTest::newRow("open at a month's end: the year under way, at now")
        << openAtEnds << 2026 << december << YearRow << QStringList{"Общо",
                                                                    "3",
                                                                    "2",
                                                                    "1",
                                                                    "1 ч 00 мин",
                                                                    "384 ч 00 мин",
                                                                    "384 ч 00 мин",
                                                                    "50,0 %",
                                                                    "50,0 %",
                                                                    "340 д 04 ч"}
        << QString();
    QTest::newRow("open at a month's end: a month still to come")
        << openAtEnds << 2026 << at("15.03.2026 09:30") << 3
        << QStringList{"Април", "0", "0", "—", "—", "—", "—", "—", "—", "—"} << QString();
    QTest::newRow("open at a month's end: March under way")
        << openAtEnds << 2026 << at("15.03.2026 09:30") << 2
        << QStringList{"Март", "0", "0", "1", "—", "—", "—", "—", "—", "64 д 01 ч"} << QString();

    const RecordList before = {fault("05.03.2025 10:00", "05.03.2025 09:00"),
                               fault("05.03.2025 10:00", "05.03.2025 11:00")};
    QTest::newRow("cleared before reported")
        << before << 2025 << afterYear << 2
        << QStringList{"Март",       "2",          "2",       "0",       "1 ч 00 мин",
                       "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %", "—"}
        << "1 повреда, отстранена преди съобщаването, не е включена";

    const RecordList invalid = {
        fault("05.03.2025 7:30", "05.03.2025 09:00"),  // a time of four characters
        fault("06.03.2025 08:00", "06.03.2025 24:10"), // no such time
        faultLine({"07.03.2025", "08:00", "Шум", "07.03.2025", "", "Кабел"}), // no cleared time
        fault("31.02.2025 08:00"), // no such date: no month has it
        fault("08.03.2025 08:00", "08.03.2025 10:00"),
    };
    QTest::newRow("invalid dates and times")
        << invalid << 2025 << afterYear << 2
        << QStringList{"Март",       "4",          "4",       "0",       "2 ч 00 мин",
                       "2 ч 00 мин", "2 ч 00 мин", "100,0 %", "100,0 %", "—"}
        << "4 повреди с невалидни дати не са включени";
    QTest::newRow("a reported date of another year")
        << RecordList{fault("05.03.2024 08:00", "05.03.2024 09:00"),
                      fault("05.03.2025 08:00", "05.03.2025 09:00"),
                      fault("06.03.2025 08:00", "06.03.2025 08:00")}
        << 2025 << afterYear << YearRow
        << QStringList{"Общо",       "2",          "2",       "0",       "0 ч 00 мин",
                       "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %", "—"}
        << "1 повреда с невалидни дати не е включена";
    QTest::newRow("both reasons") << RecordList{fault("05.03.2025 08:00", "05.03.2025 07:00"),
                                                fault("06.03.2025 08:00", "06.03.2025 07:00"),
                                                fault("06.03.2025 08:00", "06.03.2025 7:00")}
                                  << 2025 << afterYear << 2
                                  << QStringList{"Март", "3", "3", "0", "—",
                                                 "—",    "—", "—", "—", "—"}
                                  << "1 повреда с невалидни дати не е включена; "
                                     "2 повреди, отстранени преди съобщаването, не са включени";

    // A cleared moment later than now (a mistyped year, a time later today)
    // is no repair: no repair time, cleared in no month, open until now.
    const QDateTime june = at("16.06.2026 12:00");
    const RecordList typedYear = {fault("05.03.2026 08:00", "05.03.2062 09:00"),
                                  fault("06.03.2026 08:00", "06.03.2026 09:00")};
    const QString oneToCome = "1 повреда с дата на отстраняване в бъдещето не е включена";
    QTest::newRow("cleared in a year to come: March")
        << typedYear << 2026 << june << 2
        << QStringList{"Март",       "2",          "1",       "1",       "1 ч 00 мин",
                       "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %", "26 д 16 ч"}
        << oneToCome;
    QTest::newRow("cleared in a year to come: the year under way")
        << typedYear << 2026 << june << YearRow
        << QStringList{"Общо",       "2",          "1",       "1",       "1 ч 00 мин",
                       "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %", "103 д 04 ч"}
        << oneToCome;
    QTest::newRow("cleared in a year to come: a year over")
        << RecordList{fault("05.03.2025 08:00", "05.03.2062 09:00")} << 2025 << afterYear << YearRow
        << QStringList{"Общо", "1", "0", "1", "—", "—", "—", "—", "—", "301 д 16 ч"} << oneToCome;
    QTest::newRow("cleared later today")
        << RecordList{fault("16.06.2026 08:00", "16.06.2026 14:00")} << 2026 << june << 5
        << QStringList{"Юни", "1", "0", "1", "—", "—", "—", "—", "—", "4 ч 00 мин"} << oneToCome;
    QTest::newRow("cleared at this very minute")
        << RecordList{fault("16.06.2026 08:00", "16.06.2026 12:00")} << 2026 << june << 5
        << QStringList{"Юни",        "1",          "1",       "0",       "4 ч 00 мин",
                       "4 ч 00 мин", "4 ч 00 мин", "100,0 %", "100,0 %", "—"}
        << QString();
    const RecordList laterThisYear = {fault("05.03.2026 08:00", "05.12.2026 09:00"),
                                      fault("06.03.2026 08:00", "06.03.2027 09:00")};
    const QString twoToCome = "2 повреди с дата на отстраняване в бъдещето не са включени";
    QTest::newRow("cleared in a month still to come: that month")
        << laterThisYear << 2026 << june << 11
        << QStringList{"Декември", "0", "0", "—", "—", "—", "—", "—", "—", "—"} << twoToCome;
    QTest::newRow("cleared in a month still to come: the year")
        << laterThisYear << 2026 << june << YearRow
        << QStringList{"Общо", "2", "0", "2", "—", "—", "—", "—", "—", "103 д 04 ч"} << twoToCome;
    // With a time that is not a real one, the date alone says it is to come.
    QTest::newRow("cleared on a day to come at no real time")
        << RecordList{fault("05.03.2026 08:00", "05.12.2026 7:00")} << 2026 << june << 11
        << QStringList{"Декември", "0", "0", "—", "—", "—", "—", "—", "—", "—"}
        << "1 повреда с невалидни дати не е включена";
    QTest::newRow("cleared on a day to come at no real time: open now, without an age")
        << RecordList{fault("05.03.2026 08:00", "05.12.2026 7:00")} << 2026 << june << 5
        << QStringList{"Юни", "0", "0", "1", "—", "—", "—", "—", "—", "—"}
        << "1 повреда с невалидни дати не е включена";
    QTest::newRow("every reason") << RecordList{fault("05.03.2026 08:00", "05.03.2026 07:00"),
                                                fault("06.03.2026 08:00", "06.03.2026 7:00"),
                                                fault("07.03.2026 08:00", "07.03.2062 08:00")}
                                  << 2026 << june << 2
                                  << QStringList{"Март", "3", "2", "1", "—",
                                                 "—",    "—", "—", "—", "24 д 16 ч"}
                                  << "1 повреда с невалидни дати не е включена; "
                                     "1 повреда, отстранена преди съобщаването, не е включена; " +
                                         oneToCome;

    RecordList equal;
    for (int i = 0; i < 4; ++i)
        equal << fault(QStringLiteral("0%1.03.2025 08:00").arg(i + 1),
                       QStringLiteral("0%1.03.2025 11:00").arg(i + 1));
    QTest::newRow("equal repair times")
        << equal << 2025 << afterYear << 2
        << QStringList{"Март",       "4",          "4",       "0",       "3 ч 00 мин",
                       "3 ч 00 мин", "3 ч 00 мин", "100,0 %", "100,0 %", "—"}
        << QString();

    // 10, 20, 30, 40 and 50 minutes: ranks 3, 4 and 5.
    RecordList five;
    for (int i = 1; i <= 5; ++i)
        five << fault("02.03.2025 08:00", QStringLiteral("02.03.2025 08:%1").arg(i * 10));
    QTest::newRow("nearest rank of five")
        << five << 2025 << afterYear << 2
        << QStringList{"Март",       "5",          "5",       "0",       "0 ч 30 мин",
                       "0 ч 40 мин", "0 ч 50 мин", "100,0 %", "100,0 %", "—"}
        << QString();

    const RecordList limits = {fault("02.03.2025 08:00", "03.03.2025 08:00"),  // 24 h 00 min
                               fault("02.03.2025 08:00", "03.03.2025 08:01"),  // 24 h 01 min
                               fault("02.03.2025 08:00", "04.03.2025 08:00"),  // 48 h 00 min
                               fault("02.03.2025 08:00", "04.03.2025 08:01")}; // 48 h 01 min
    QTest::newRow("24 h and 48 h are within, a minute more is not")
        << limits << 2025 << afterYear << 2
        << QStringList{"Март",        "4",           "4",      "0",      "24 ч 01 мин",
                       "48 ч 01 мин", "48 ч 01 мин", "25,0 %", "75,0 %", "—"}
        << QString();
    QTest::newRow("one decimal") << RecordList{fault("02.03.2025 08:00", "02.03.2025 09:00"),
                                               fault("02.03.2025 08:00", "05.03.2025 09:00"),
                                               fault("02.03.2025 08:00", "05.03.2025 09:00")}
                                 << 2025 << afterYear << 2
                                 << QStringList{"Март",        "3",
                                                "3",           "0",
                                                "73 ч 00 мин", "73 ч 00 мин",
                                                "73 ч 00 мин", "33,3 %",
                                                "33,3 %",      "—"}
                                 << QString();

    const RecordList noneCleared = {fault("02.03.2025 08:00"), fault("20.03.2025 20:00")};
    QTest::newRow("no fault cleared: the month")
        << noneCleared << 2025 << afterYear << 2
        << QStringList{"Март", "2", "0", "2", "—", "—", "—", "—", "—", "29 д 16 ч"} << QString();
    QTest::newRow("no fault cleared: the year, at its end")
        << noneCleared << 2025 << afterYear << YearRow
        << QStringList{"Общо", "2", "0", "2", "—", "—", "—", "—", "—", "304 д 16 ч"} << QString();

    QTest::newRow("an empty line is no fault")
        << RecordList{QByteArray(), fault("02.03.2025 08:00", "02.03.2025 08:45"), QByteArray()}
        << 2025 << afterYear << YearRow
        << QStringList{"Общо",       "1",          "1",       "0",       "0 ч 45 мин",
                       "0 ч 45 мин", "0 ч 45 мин", "100,0 %", "100,0 %", "—"}
        << QString();
}

void tst_YearStatistics::rules()
{
    QFETCH(RecordList, lines);
    QFETCH(int, year);
    QFETCH(QDateTime, now);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(QString, note);

    const YearStatistics stats = computeYearStatistics(lines, year, now);
    const std::vector<QStringList> rows = statisticsRows(stats);
    QCOMPARE(rows.size(), std::size_t(13));
    // With the standard term of 24 hours, the share in time is the share
    // within 24 hours.
    QStringList shown = rows[std::size_t(row)];
    constexpr int Within24Column = 7;
    constexpr int InTimeColumn = 9;
    QCOMPARE(shown.at(InTimeColumn), shown.at(Within24Column));
    shown.removeAt(InTimeColumn);
    QCOMPARE(shown, expected);
    QCOMPARE(leftOutNote(stats), note);
}

// The share cleared within the repair term, its limit included, beside the
// shares of 24 and 48 hours; its heading names the term.
void tst_YearStatistics::withinTheRepairTerm_data()
{
    QTest::addColumn<int>("term");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("heading");
    QTest::newRow("24 hours") << 24 << QStringLiteral("25,0 %") << QStringLiteral("В срок (24 ч)");
    QTest::newRow("36 hours, its limit included")
        << 36 << QStringLiteral("50,0 %") << QStringLiteral("В срок (36 ч)");
    QTest::newRow("8 hours") << 8 << QStringLiteral("0,0 %") << QStringLiteral("В срок (8 ч)");
    QTest::newRow("a week") << 168 << QStringLiteral("100,0 %") << QStringLiteral("В срок (168 ч)");
}
void tst_YearStatistics::withinTheRepairTerm()
{
    QFETCH(int, term);
    QFETCH(QString, share);
    QFETCH(QString, heading);
    const RecordList lines = {fault("02.03.2025 08:00", "03.03.2025 08:00"),  // 24 h
                              fault("02.03.2025 08:00", "03.03.2025 20:00"),  // 36 h
                              fault("02.03.2025 08:00", "03.03.2025 20:01"),  // 36 h 01 min
                              fault("02.03.2025 08:00", "06.03.2025 08:00")}; // 96 h
    const YearStatistics stats = computeYearStatistics(lines, 2025, at("10.01.2026 09:00"), term);
    QCOMPARE(stats.repairTermHours, term);
    const QStringList march = statisticsRows(stats).at(2);
    QCOMPARE(march.at(7), QStringLiteral("25,0 %"));
    QCOMPARE(march.at(8), QStringLiteral("75,0 %"));
    QCOMPARE(march.at(9), share);
    QCOMPARE(statisticsColumnHeadings(monthsTable(stats)).at(9),
             QString(heading).replace(QStringLiteral(" ("), QStringLiteral("\n(")));
    QCOMPARE(withinTermHeading(term), heading);
}

void tst_YearStatistics::nearestRank_data()
{
    // The rank is n times percent over 100, rounded up and counted from 1. Three at 50 give 1.5,
    // so rank 2; twenty-one at 95 give 19.95, so rank 20. Where the product divides evenly, as
    // twenty at 95, the rank is exactly 19 and must not go one higher.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("rank");
    QTest::newRow("median of one") << 1 << 50 << 1;
    QTest::newRow("median of two is the smaller") << 2 << 50 << 1;
    QTest::newRow("median of three") << 3 << 50 << 2;
    QTest::newRow("80 of five") << 5 << 80 << 4;
    QTest::newRow("80 of six") << 6 << 80 << 5;
    QTest::newRow("95 of twenty") << 20 << 95 << 19;
    QTest::newRow("95 of twenty-one") << 21 << 95 << 20;
    QTest::newRow("95 of 100000") << 100000 << 95 << 95000;
}

void tst_YearStatistics::nearestRank()
{
    QFETCH(int, n);
    QFETCH(int, percent);
    QFETCH(int, rank);
    // The leading :: is needed because this slot has the same name as the function and would hide
    // it.
    QCOMPARE(::nearestRank(n, percent), qsizetype(rank));
    // Filled in descending order, so that a percentile which merely picked the element at the
    // rank's position, without regard to order, would give a wrong value.
    std::vector<Minutes> values(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = Minutes(n - i); // n down to 1: the value is its rank
    QCOMPARE(nearestRankPercentile(values, percent), std::optional<Minutes>(rank));
}

void tst_YearStatistics::moments_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "05.03.2025"
                           << "07:30" << true;
    QTest::newRow("leap day") << "29.02.2024"
                              << "00:00" << true;
    QTest::newRow("last minute") << "31.12.2025"
                                 << "23:59" << true;
    QTest::newRow("no leap day") << "29.02.2025"
                                 << "07:30" << false;
    QTest::newRow("month 13") << "05.13.2025"
                              << "07:30" << false;
    QTest::newRow("day 0") << "00.03.2025"
                           << "07:30" << false;
    QTest::newRow("slashes") << "05/03/2025"
                             << "07:30" << false;
    QTest::newRow("a space") << "05.03.2025 "
                             << "07:30" << false;
    QTest::newRow("hour 24") << "05.03.2025"
                             << "24:00" << false;
    QTest::newRow("minute 60") << "05.03.2025"
                               << "07:60" << false;
    QTest::newRow("short time") << "05.03.2025"
                                << "7:30" << false;
    QTest::newRow("a letter") << "05.03.2025"
                              << "07:3O" << false;
}

void tst_YearStatistics::moments()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(bool, valid);
    const bool parsed = parseRecordDate(date.toLatin1()) && parseRecordTime(time.toLatin1());
    QCOMPARE(parsed, valid);
    // With no cleared fields, a line whose reported moment parses must be classed as open; a bad
    // date or time must give some other kind.
    const FaultMoments m = faultMoments(faultLine({date, time, QStringLiteral("Шум")}));
    QCOMPARE(m.kind == FaultMoments::Kind::Open, valid);
    // The parsed date is dereferenced only for valid rows. It is a day number on the scale of
    // QDate's Julian day, so differences between dates can be taken directly.
    if (valid) // the day counted as QDate counts it
        QCOMPARE(*parseRecordDate(date.toLatin1()),
                 QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).toJulianDay());
}

void tst_YearStatistics::topCauses()
{
    const QString twoLines = QStringLiteral("Мокър кабел\r\nв шахта");
    const RecordList lines = {
        fault("02.03.2025 08:00", "02.03.2025 09:00", "Подменена платка"),
        fault("03.03.2025 08:00", "03.03.2025 12:00", "ПОДМЕНЕНА ПЛАТКА"),
        fault("04.03.2025 08:00", "04.03.2025 10:00", " подменена  платка "),
        fault("05.03.2025 08:00", "05.03.2025 08:30", twoLines),
        fault("06.03.2025 08:00", "06.03.2025 08:10", "мокър кабел в шахта"),
        fault("07.03.2025 08:00", "07.03.2025 09:00", "Изгорял предпазител"),
        fault("08.03.2025 08:00", "08.03.2025 09:00", "Окислен контакт"),
        fault("09.03.2025 08:00", "09.03.2025 09:00", "Авария"),
        fault("10.03.2025 08:00", "10.03.2025 09:00", "Рестартиран модул"),
        fault("11.03.2025 08:00"),                                            // open: no cause
        faultLine({"12.03.2025", "08:00", "Шум", "12.03.2025", "09:00", ""}), // empty cause
        fault("13.03.2025 08:00", "13.03.2025 7:00", "Авария"),               // no repair time
    };
    const YearStatistics stats = computeYearStatistics(lines, 2025, at("10.01.2026 09:00"));
    const std::vector<QStringList> expected = {
        {"Подменена платка", "3", "2 ч 00 мин"},    {"Авария", "2", "1 ч 00 мин"},
        {"Мокър кабел в шахта", "2", "0 ч 10 мин"}, {"Изгорял предпазител", "1", "1 ч 00 мин"},
        {"Окислен контакт", "1", "1 ч 00 мин"},
    };
    QCOMPARE(topCausesRows(stats), expected);
}

// Thousands of causes, each written three ways, short and long, counted in
// two tallies merged: the same figures as one tally of all the lines, and the
// causes as first written.
void tst_YearStatistics::manyCausesMergedAsOne()
{
    const auto spelling = [](int cause, int way) {
        const QString name = cause % 3 == 0 ? QStringLiteral("Я%1").arg(cause)
                             : cause % 3 == 1
                                 ? QStringLiteral("Ток %1").arg(cause)
                                 : QStringLiteral("Причина номер %1 в статив").arg(cause);
        return way == 0   ? name
               : way == 1 ? name.toUpper()
                          : QStringLiteral("  %1 ").arg(name.toLower());
    };
    RecordList lines;
    for (int i = 0; i < 6000; ++i)
        lines.append(
            fault("02.03.2025 08:00", "02.03.2025 08:30", spelling(i % 1500, (i / 1500) % 3)));
    for (int cause = 0; cause < 5; ++cause)
        for (int extra = 0; extra < 20 - cause; ++extra)
            lines.append(fault("03.04.2025 08:00", "03.04.2025 10:00", spelling(cause, 1)));
    lines.append(fault("04.04.2025 08:00", "04.04.2025 09:00", QStringLiteral("   ")));

    const QDateTime now = at("10.01.2026 09:00");
    const YearStatistics once = computeYearStatistics(lines, 2025, now);
    const std::vector<QStringList> expected = {
        {"Я0", "24", "2 ч 00 мин"},
        {"Ток 1", "23", "2 ч 00 мин"},
        {"Причина номер 2 в статив", "22", "2 ч 00 мин"},
        {"Я3", "21", "2 ч 00 мин"},
        {"Ток 4", "20", "2 ч 00 мин"},
    };
    QCOMPARE(topCausesRows(once), expected);

    const qsizetype half = lines.size() / 2;
    YearTally first(2025, now);
    YearTally second(2025, now);
    first.add(std::span<const QByteArray>(lines.constData(), size_t(half)));
    second.add(std::span<const QByteArray>(lines.constData() + half, size_t(lines.size() - half)));
    first.merge(second);
    const YearStatistics merged = first.statistics();
    QCOMPARE(topCausesRows(merged), expected);
    QCOMPARE(statisticsRows(merged), statisticsRows(once));
}

void tst_YearStatistics::emptyYear()
{
    const YearStatistics stats = computeYearStatistics(RecordList{}, 2025, at("10.01.2026 09:00"));
    for (const QStringList& row : statisticsRows(stats))
        QCOMPARE(row.mid(1), (QStringList{"0", "0", "0", "—", "—", "—", "—", "—", "—", "—"}));
    QVERIFY(topCausesRows(stats).empty());
    QCOMPARE(leftOutNote(stats), QString());
}

void tst_YearStatistics::headingAndNode()
{
    QCOMPARE(statisticsHeading(2026), QStringLiteral("Статистика за 2026 г."));
    QCOMPARE(statisticsNodeText(), QStringLiteral("Статистика"));
    // Ties the headings to the shared column count, so a column added to one but not the other is
    // noticed.
    QCOMPARE(statisticsColumnHeadings().size(), StatisticsColumnCount);
}

// The centre's table by units, as the view and the workbook show it: a row a
// unit of its whole year, then the centre's of all units' faults together,
// whose note and causes are the table's.
void tst_YearStatistics::unitsTableTexts()
{
    const QDateTime now = at("10.01.2026 09:00");
    const RecordList east = {fault("10.03.2025 08:00", "10.03.2025 09:00", "Авария"),
                             fault("11.03.2025 08:00")};
    const RecordList west = {fault("12.04.2025 08:00", "12.04.2025 10:30", "авария"),
                             fault("13.04.2025 08:00", "13.04.2025 7:00", "Шум")};
    const YearStatistics centre = computeYearStatistics(east + west, 2025, now);
    const FiguresTable table = unitsTable(2025, {QStringLiteral("Изток"), QStringLiteral("Запад")},
                                          {computeYearStatistics(east, 2025, now).wholeYear,
                                           computeYearStatistics(west, 2025, now).wholeYear},
                                          centre);
    QCOMPARE(table.heading, QStringLiteral("Статистика по звена за 2025 г."));
    QCOMPARE(statisticsColumnHeadings(table).first(), QStringLiteral("Звено"));
    QCOMPARE(statisticsColumnHeadings(table).mid(1), statisticsColumnHeadings().mid(1));
    const std::vector<QStringList> expected = {
        {"Изток", "2", "1", "1", "1 ч 00 мин", "1 ч 00 мин", "1 ч 00 мин", "100,0 %", "100,0 %",
         "100,0 %", "295 д 16 ч"},
        {"Запад", "2", "2", "0", "2 ч 30 мин", "2 ч 30 мин", "2 ч 30 мин", "100,0 %", "100,0 %",
         "100,0 %", "—"},
        {"Централа", "4", "3", "1", "1 ч 00 мин", "2 ч 30 мин", "2 ч 30 мин", "100,0 %", "100,0 %",
         "100,0 %", "295 д 16 ч"}};
    QCOMPARE(statisticsRows(table), expected);
    QCOMPARE(table.leftOutNote, leftOutNote(centre));
    QVERIFY(!table.leftOutNote.isEmpty());
    QCOMPARE(topCausesRows(table.causes), topCausesRows(centre));
    QCOMPARE(topCausesRows(table.causes).front().at(1), QStringLiteral("2"));
    // The months' table is the year's rows as before.
    QCOMPARE(statisticsRows(monthsTable(centre)), statisticsRows(centre));
    QCOMPARE(statisticsColumnHeadings(monthsTable(centre)), statisticsColumnHeadings());
}

// The chart shows every month, and every unit up to twelve; of more units the
// twelve with the most faults reported, in the table's order.
void tst_YearStatistics::chartedRows()
{
    const auto table = [](FiguresTable::Kind kind, const std::vector<int>& reported) {
        FiguresTable t;
        t.kind = kind;
        for (const int count : reported) {
            PeriodFigures unit;
            unit.reported = count;
            t.rows.push_back(unit);
        }
        t.rows.push_back(PeriodFigures()); // the total
        return t;
    };
    const std::vector<size_t> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QCOMPARE(::chartedRows(table(FiguresTable::Kind::Months, std::vector<int>(12, 0))), twelve);
    QCOMPARE(::chartedRows(table(FiguresTable::Kind::Units, {1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})),
             twelve);
    // Of fourteen units the one with a single fault and the later of the two with two go.
    const std::vector<size_t> charted = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    QCOMPARE(
        ::chartedRows(table(FiguresTable::Kind::Units, {5, 5, 5, 1, 5, 5, 5, 5, 5, 2, 5, 5, 2, 5})),
        charted);
}

// Provides main() with a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_YearStatistics)
#include "tst_yearstatistics.moc"
