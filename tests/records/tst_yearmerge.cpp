// The merge of this window's lines with another copy of the year file, both
// grown from the lines last read or written here.
#include "records/YearMerge.h"

#include <QtTest>
#include <algorithm>

namespace {

// Checks the three-way merge of year file lines: the common base, the window's lines and the
// file's lines go into mergeYearLines, which returns one list and fills the counts. merges_data()
// lists the cases and merges() runs once for each, comparing contents without order.
// theirOrderFirst() then pins the order, and noticeTellsTheCounts() the text shown to the user for
// given counts. Lines are told apart by their full text, so a changed line is the old one gone and
// a new one added.
const QByteArray A = "05.03.2024^09:30^first^^^^^^";
const QByteArray B = "10.02.2024^08:00^second^^^^^^";
const QByteArray C = "12.03.2024^11:15^third^^^^^^";
// AHere and AThere share the first three fields of A and differ in the later ones, so they stand
// for one fault edited differently in the two copies.
const QByteArray AHere = "05.03.2024^09:30^first^05.03.2024^10:00^fixed here^^^";
const QByteArray AThere = "05.03.2024^09:30^first^05.03.2024^11:00^fixed there^^^";
const QByteArray XHere = "01.04.2024^07:00^added here^^^^^^";
const QByteArray YThere = "02.04.2024^07:30^added there^^^^^^";

// Takes the list by value, so the caller's order is untouched. Repeated lines stay in, which lets
// the comparison catch a wrong number of copies.
RecordList sorted(RecordList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class tst_YearMerge final : public QObject {
    Q_OBJECT
private slots:
    void merges_data();
    void merges();
    void theirOrderFirst();
    void noticeTellsTheCounts();
};

void tst_YearMerge::merges_data()
{
    QTest::addColumn<RecordList>("base");   // as last read or written here
    QTest::addColumn<RecordList>("mine");   // the window's lines now
    QTest::addColumn<RecordList>("theirs"); // the file now
    QTest::addColumn<RecordList>("merged");
    QTest::addColumn<int>("kept");    // lines of theirs the window did not hold
    QTest::addColumn<int>("dropped"); // lines of the window theirs removed

    const RecordList abc = {A, B, C};
    QTest::newRow("no change anywhere") << abc << abc << abc << abc << 0 << 0;
    QTest::newRow("added here") << abc << RecordList{A, B, C, XHere} << abc
                                << RecordList{A, B, C, XHere} << 0 << 0;
    QTest::newRow("added there") << abc << abc << RecordList{A, B, C, YThere}
                                 << RecordList{A, B, C, YThere} << 1 << 0;
    QTest::newRow("added on both sides")
        << abc << RecordList{A, B, C, XHere} << RecordList{YThere, A, B, C}
        << RecordList{A, B, C, XHere, YThere} << 1 << 0;
    QTest::newRow("the same line added on both sides: kept once")
        << abc << RecordList{A, B, C, XHere} << RecordList{A, B, C, XHere}
        << RecordList{A, B, C, XHere} << 0 << 0;
    QTest::newRow("deleted here") << abc << RecordList{A, C} << abc << RecordList{A, C} << 0 << 0;
    QTest::newRow("deleted there") << abc << abc << RecordList{A, C} << RecordList{A, C} << 0 << 1;
    QTest::newRow("deleted on both sides")
        << abc << RecordList{A, C} << RecordList{A, C} << RecordList{A, C} << 0 << 0;
    QTest::newRow("deleted here, another deleted there")
        << abc << RecordList{B, C} << RecordList{A, B} << RecordList{B} << 0 << 1;
    QTest::newRow("changed here") << abc << RecordList{AHere, B, C} << abc
                                  << RecordList{AHere, B, C} << 0 << 0;
    QTest::newRow("changed there")
        << abc << abc << RecordList{AThere, B, C} << RecordList{AThere, B, C} << 1 << 1;
    QTest::newRow("changed on both sides: both kept")
        << abc << RecordList{AHere, B, C} << RecordList{AThere, B, C}
        << RecordList{AHere, AThere, B, C} << 1 << 0;
    QTest::newRow("changed on both sides alike")
        << abc << RecordList{AHere, B, C} << RecordList{AHere, B, C} << RecordList{AHere, B, C} << 0
        << 0;
    QTest::newRow("deleted here, changed there: the change kept")
        << abc << RecordList{B, C} << RecordList{AThere, B, C} << RecordList{AThere, B, C} << 1
        << 0;
    QTest::newRow("changed here, deleted there: the change kept")
        << abc << RecordList{AHere, B, C} << RecordList{B, C} << RecordList{AHere, B, C} << 0 << 0;
    QTest::newRow("emptied there")
        << abc << RecordList{A, B, C, XHere} << RecordList{} << RecordList{XHere} << 0 << 3;
    QTest::newRow("emptied here") << abc << RecordList{} << RecordList{A, B, C, YThere}
                                  << RecordList{YThere} << 1 << 0;
    QTest::newRow("opened without a file, made there")
        << RecordList{} << RecordList{XHere} << RecordList{A, B} << RecordList{A, B, XHere} << 2
        << 0;
    // Equal lines (empty ones, a fault entered twice) count one by one.
    QTest::newRow("a repeated line added here, one of its copies deleted there")
        << RecordList{A, "", ""} << RecordList{A, "", "", ""} << RecordList{A, ""}
        << RecordList{A, "", ""} << 0 << 1;
    QTest::newRow("one of two equal lines deleted on both sides")
        << RecordList{A, A} << RecordList{A} << RecordList{A} << RecordList{A} << 0 << 0;
}

void tst_YearMerge::merges()
{
    QFETCH(RecordList, base);
    QFETCH(RecordList, mine);
    QFETCH(RecordList, theirs);
    QFETCH(RecordList, merged);
    QFETCH(int, kept);
    QFETCH(int, dropped);
    MergeCounts counts;
    // Sorted on both sides because the order is checked apart, in theirOrderFirst().
    QCOMPARE(sorted(mergeYearLines(base, mine, theirs, &counts)), sorted(merged));
    QCOMPARE(counts.keptFromOther, kept);
    QCOMPARE(counts.droppedByOther, dropped);
    // The counts tell only what the other copy did to the window: "added here" expects false
    // although the merged list differs from the base.
    QCOMPARE(counts.changedAnything(), kept > 0 || dropped > 0);
}

void tst_YearMerge::theirOrderFirst()
{
    const RecordList base = {A, B};
    // XHere stands between B and A in the window, yet comes last: the file's lines keep their
    // order and the window's own addition follows.
    QCOMPARE(mergeYearLines(base, {B, XHere, A}, {YThere, B, A}),
             RecordList({YThere, B, A, XHere}));
}

void tst_YearMerge::noticeTellsTheCounts()
{
    QCOMPARE(mergeNotice(QStringLiteral("2024.dat"), {3, 0}),
             QStringLiteral("Файлът „2024.dat“ е бил променен от друга програма, след като е "
                            "отворен тук.\r\nДанните от двете копия са обединени. Запазени "
                            "повреди от другото копие: 3."));
    QVERIFY(
        mergeNotice(QStringLiteral("2024.dat"), {0, 2})
            .endsWith(QStringLiteral("\r\nПовреди, изтрити или променени в другото копие: 2.")));
}

QTEST_GUILESS_MAIN(tst_YearMerge)
#include "tst_yearmerge.moc"
