// Sorting the fault grid by a column: sort keys, the order of each column,
// the cut of the key lines, the heading hit test and the text order's keys.
#include "browse/GridModel.h"
#include "browse/GridSort.h"
#include "browse/Period.h"
#include "common/Cp1251.h"
#include "records/RecordSort.h"

#include "support/AwkwardLines.h"
#include "support/CompareOrder.h"
#include "tst_gridsort_fixture.h"

#include <QLocale>
#include <QtTest>
#include <algorithm>
#include <random>

namespace {

void loadAll(GridModel& grid, const RecordList& records)
{
    grid.beginLoad();
    grid.clear();
    for (qsizetype i = 0; i < records.size(); ++i)
        grid.appendRecord(static_cast<int>(i));
    grid.setRowCount(gridRowCountAfterLoad(grid.filledRows()));
    grid.endLoad();
}

QList<int> recordOrder(const GridModel& grid)
{
    QList<int> order;
    for (int r = 0; r < grid.filledRows(); ++r)
        order.append(grid.recordIndexAt(r).value_or(-1));
    return order;
}

QStringList columnTexts(const GridModel& grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.filledRows(); ++r)
        texts.append(grid.cell(r, column));
    return texts;
}

// Every character that a year file can hold, alone and in pairs with a few
// others, in a shuffled order: the texts on which keys and compare() must agree.
QStringList characterTexts()
{
    QStringList texts{QString()};
    QString all;
    for (int byte = 1; byte < 256; ++byte)
        all += Cp1251::toText(QByteArray(1, static_cast<char>(byte)));
    const QString partners = QStringLiteral(" .@0aAzZёЁяЯшШ\x0c\x09");
    for (QChar c : all) {
        texts.append(QString(c));
        for (QChar p : partners) {
            texts.append(QString(c) + p);
            texts.append(QString(p) + c);
        }
    }
    texts += {"Авария", "авария", "АВАРИЯ", "Авария на линия", "Авария2024", "b", "A", "B", "a"};
    // Beyond the year file's characters: private use, a pair with a case, an emoji.
    texts +=
        {QStringLiteral("\uE000"),     QStringLiteral("\uFFFD"),      QStringLiteral("\U00010400"),
         QStringLiteral("\U00010428"), QStringLiteral("a\U00010400"), QStringLiteral("A\U00010428"),
         QStringLiteral("\U0001F600"), QStringLiteral("\u00DF"),      QStringLiteral("\u212A"),
         QStringLiteral("k"),          QStringLiteral("\u0130")};
    std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
    return texts;
}

constexpr int RowZeroHeight = 18;

HeadingEdges typicalEdges()
{
    // Columns 35, 98, 240, 98 and 240 pixels wide, each closed by its last pixel.
    HeadingEdges edges;
    edges.left = {0, 35, 133, 373, 471, 711};
    edges.rightOfColumn4 = 710;
    return edges;
}

} // namespace

class TestGridSort final : public QObject {
    Q_OBJECT
private slots:
    void dateTimeSortKey_data();
    void dateTimeSortKey();
    void sortsByColumn_data();
    void sortsByColumn();
    void equalKeysFollowPresentNumbersAsText();
    void emptyGridStaysEmpty();
    void otherColumnsDoNotSort();
    void keyLineHoldsKeysJoinerAndRowText();
    void cutChangesOnlyTheNumberCell_data();
    void cutChangesOnlyTheNumberCell();
    void headingHitTest_data();
    void headingHitTest();
    void keyOrderAgreesWithCompare_data();
    void keyOrderAgreesWithCompare();
    void caseIsIgnored_data();
    void caseIsIgnored();
    void dutyLogRowsSortAsTheirWholeKeyLines_data();
    void dutyLogRowsSortAsTheirWholeKeyLines();
    void awkwardRowsSortAsTheirWholeKeyLines_data();
    void awkwardRowsSortAsTheirWholeKeyLines();
};

void TestGridSort::dateTimeSortKey_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("key");
    QTest::newRow("full cell") << "31.01.2024  10:05"
                               << "2024.01.31  10:05";
    QTest::newRow("open fault, two spaces") << "  "
                                            << "..  ";
    QTest::newRow("date alone") << "01.02.2024"
                                << "2024.02.01";
    QTest::newRow("short text") << "5.3"
                                << "..5.";
    QTest::newRow("year cut short") << "31.01.20"
                                    << "20.01.31";
    QTest::newRow("empty") << ""
                           << "..";
}

void TestGridSort::dateTimeSortKey()
{
    QFETCH(QString, cell);
    QFETCH(QString, key);
    QCOMPARE(DateTimeSortKey(cell), key);
}

void TestGridSort::sortsByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("records");
    // 31.01.2024 before 01.02.2024: calendar order across months.
    QTest::newRow("reported time") << 1 << QList<int>{3, 5, 2, 1, 0, 4};
    // The prefix case: "Авария" then a space sorts before "Авария" then its
    // date key; equal descriptions go by reported time; case is ignored.
    QTest::newRow("description") << 2 << QList<int>{3, 4, 2, 1, 5, 0};
    // Open faults first, among themselves by reported time.
    QTest::newRow("cleared time") << 3 << QList<int>{5, 1, 3, 2, 0, 4};
    // Empty causes (keys starting with the reported date's digits) first.
    QTest::newRow("cause") << 4 << QList<int>{5, 1, 4, 2, 0, 3};
}

void TestGridSort::sortsByColumn()
{
    QFETCH(int, column);
    QFETCH(QList<int>, records);
    const RecordList list = sortFixture();
    const RecordList before = list;
    GridModel grid(&list);
    loadAll(grid, list);

    sortGrid(grid, column, TextOrder());

    QCOMPARE(recordOrder(grid), records);
    QCOMPARE(columnTexts(grid, GridModel::NumberColumn),
             QStringList({"1", "2", "3", "4", "5", "6"}));
    QStringList indexes;
    for (int i : records)
        indexes.append(QString::number(i));
    QCOMPARE(columnTexts(grid, GridModel::IndexColumn), indexes);
    QCOMPARE(grid.rowCount(), MinimumGridRows);
    QCOMPARE(grid.cell(6, GridModel::NumberColumn), QString());
    // Empty cells come back as one space; the list of faults is not touched.
    QVERIFY(columnTexts(grid, GridModel::CauseColumn).contains(QStringLiteral(" ")));
    QCOMPARE(list, before);

    // The same heading again: ascending again.
    sortGrid(grid, column, TextOrder());
    QCOMPARE(recordOrder(grid), records);
}

void TestGridSort::equalKeysFollowPresentNumbersAsText()
{
    RecordList list;
    for (int i = 0; i < 12; ++i)
        list.append(sortFault("05.03.2024", "10:00", "Няма сигнал", "", "", ""));
    GridModel grid(&list);
    loadAll(grid, list);

    sortGrid(grid, GridModel::DescriptionColumn, TextOrder());

    // Present numbers 1, 10, 11, 12, 2, 3, ... 9.
    QCOMPARE(recordOrder(grid), QList<int>({0, 9, 10, 11, 1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestGridSort::emptyGridStaysEmpty()
{
    const RecordList list = sortFixture();
    GridModel grid(&list);
    grid.clear();
    sortGrid(grid, GridModel::ReportedColumn, TextOrder());
    QCOMPARE(grid.filledRows(), 0);
    QCOMPARE(grid.rowCount(), MinimumGridRows);
}

void TestGridSort::otherColumnsDoNotSort()
{
    const RecordList list = sortFixture();
    GridModel grid(&list);
    loadAll(grid, list);
    for (int column : {-1, 0, 5, 6}) {
        sortGrid(grid, column, TextOrder());
        QCOMPARE(recordOrder(grid), QList<int>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(grid.cell(1, GridModel::CauseColumn), QString()); // not written back
    }
}

void TestGridSort::keyLineHoldsKeysJoinerAndRowText()
{
    const RecordList list = sortFixture();
    GridModel grid(&list);
    loadAll(grid, list);
    QCOMPARE(sortKeyLine(grid, 1, GridModel::ClearedColumn),
             QStringLiteral("..  2024.01.31  10:00@2\r\n31.01.2024  10:00\r\nНяма сигнал\r\n"
                            "  \r\n\r\n1\r\n"));
    QCOMPARE(sortKeyLine(grid, 4, GridModel::DescriptionColumn),
             QStringLiteral("Авария2024.02.10  11:00@5\r\n10.02.2024  11:00\r\nАвария\r\n"
                            "10.02.2024  12:00\r\nИЗГОРЯЛ предпазител\r\n4\r\n"));
    QCOMPARE(sortKeyLines(grid, GridModel::CauseColumn).size(), 6);
}

void TestGridSort::cutChangesOnlyTheNumberCell_data()
{
    QTest::addColumn<int>("column");
    for (int c = FirstSortColumn; c <= LastSortColumn; ++c)
        QTest::addRow("column %d", c) << c;
}

// Writing the cut key lines back cell by cell, as the rows' texts, gives the
// same grid as moving whole rows, except for the number cell, which is
// rewritten anyway: the cells hold no line breaks, so whatever part of a key
// lands after a joiner in the key stays on the first line.
void TestGridSort::cutChangesOnlyTheNumberCell()
{
    QFETCH(int, column);
    RecordList list = sortFixture();
    list.append(
        sortFault("07.01.2024", "06:15", "Обаждане @ централата", "07.01@2024", "07:00", ""));
    list.append(sortFault("08.01@2024", "@", "", "", "", "мрежа @ 2"));
    list.append(sortFault("09.01.2024", "06:15", "На два реда\x0c\x09втори ред", "", "", "@"));
    GridModel grid(&list);
    loadAll(grid, list);
    const TextOrder order;

    QStringList lines = sortKeyLines(grid, column);
    const std::vector<int> sorted = order.orderOf(lines);
    sortGrid(grid, column, order);

    QCOMPARE(static_cast<int>(sorted.size()), grid.filledRows());
    int cutInKey = 0;
    for (int r = 0; r < grid.filledRows(); ++r) {
        const QStringList cells = cellsOfRowText(rowTextOf(lines[sorted[r]]));
        QCOMPARE(cells.size(), GridModel::ColumnCount);
        for (int c = GridModel::ReportedColumn; c < GridModel::ColumnCount; ++c)
            QCOMPARE(cells[c], grid.cell(r, c));
        if (cells[GridModel::NumberColumn] != QString::number(sorted[r] + 1))
            ++cutInKey;
    }
    QVERIFY(cutInKey > 0); // the fixture does move some cuts into the keys
}

void TestGridSort::headingHitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("rowsBelow"); // rows below the heading
    QTest::addColumn<int>("column");    // 0: no sort
    QTest::newRow("column 0") << 10 << 9 << 30 << 0;
    QTest::newRow("left edge of column 1") << 35 << 9 << 30 << 0;
    QTest::newRow("column 1") << 36 << 9 << 30 << 1;
    QTest::newRow("line after column 1") << 132 << 9 << 30 << 1;
    QTest::newRow("column 2") << 133 << 9 << 30 << 2;
    QTest::newRow("column 3") << 400 << 9 << 30 << 3;
    QTest::newRow("column 4") << 500 << 9 << 30 << 4;
    QTest::newRow("last pixel of column 4") << 709 << 9 << 30 << 4;
    QTest::newRow("line closing column 4") << 710 << 9 << 30 << 0;
    QTest::newRow("hidden column 5") << 711 << 9 << 30 << 0;
    QTest::newRow("right of column 4") << 725 << 9 << 30 << 0;
    QTest::newRow("top of the heading") << 200 << 0 << 30 << 2;
    QTest::newRow("bottom of the heading") << 200 << 18 << 30 << 2;
    QTest::newRow("row below the heading") << 200 << 19 << 30 << 0;
    QTest::newRow("negative Y") << 200 << -1 << 30 << 0;
    QTest::newRow("two rows below") << 200 << 9 << 2 << 2;
    QTest::newRow("one row below") << 200 << 9 << 1 << 0;
}

void TestGridSort::headingHitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, rowsBelow);
    QFETCH(int, column);
    QCOMPARE(headingColumnAt(x, y, RowZeroHeight, rowsBelow, typicalEdges()).value_or(0), column);
}

void TestGridSort::keyOrderAgreesWithCompare_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("Bulgarian") << "bg_BG";
    QTest::newRow("English") << "en_US";
}

void TestGridSort::keyOrderAgreesWithCompare()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    const QStringList texts = characterTexts();
    QCOMPARE(order.orderOf(texts), orderByCompare(texts, order));

    const RecordList list = sortFixture();
    GridModel grid(&list);
    loadAll(grid, list);
    for (int c = FirstSortColumn; c <= LastSortColumn; ++c) {
        const QStringList lines = sortKeyLines(grid, c);
        QCOMPARE(order.orderOf(lines), orderByCompare(lines, order));
    }
}

void TestGridSort::caseIsIgnored_data()
{
    keyOrderAgreesWithCompare_data();
}

void TestGridSort::caseIsIgnored()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    const auto sortedTexts = [&order](const QStringList& texts) {
        QStringList result;
        for (int i : order.orderOf(texts))
            result.append(texts[i]);
        return result;
    };
    QCOMPARE(sortedTexts({"ш", "Я", "В", "а", "б", "Г"}),
             QStringList({"а", "б", "В", "Г", "ш", "Я"}));
    QCOMPARE(sortedTexts({"b", "C", "A"}), QStringList({"A", "b", "C"}));
    QVERIFY(order.compare("b", "A") > 0);
    QCOMPARE(order.compare("АВАРИЯ", "авария"), 0);
}

void TestGridSort::awkwardRowsSortAsTheirWholeKeyLines_data()
{
    keyOrderAgreesWithCompare_data();
}

// The rows go in the order of their whole key lines compared by the
// collator, for every column, also once a sort has written empty cells back
// as spaces.
void TestGridSort::awkwardRowsSortAsTheirWholeKeyLines()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    const RecordList list = awkward::records(1500);
    GridModel grid(&list);
    loadAll(grid, list);
    for (int round = 0; round < 2; ++round) {
        for (int c = FirstSortColumn; c <= LastSortColumn; ++c) {
            const QStringList lines = sortKeyLines(grid, c);
            QCOMPARE(sortedRowOrder(grid, c, order), orderByCompare(lines, order));
        }
        sortGrid(grid, GridModel::CauseColumn, order);
    }
}

void TestGridSort::dutyLogRowsSortAsTheirWholeKeyLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::newRow("C") << "C" << 1500;
    QTest::newRow("Bulgarian") << "bg_BG" << 1500;
    // Enough rows for the key lines to be written on two threads.
    QTest::newRow("Bulgarian, many") << "bg_BG" << 25000;
}

// Rows of a duty log, sorted by one heading after another: each sort starts
// from the order the one before left, and every one is the order of the
// whole key lines.
void TestGridSort::dutyLogRowsSortAsTheirWholeKeyLines()
{
    QFETCH(QString, locale);
    QFETCH(int, count);
    const TextOrder order{QLocale(locale)};
    const RecordList list = awkward::memoRecords(count);
    GridModel grid(&list);
    loadAll(grid, list);
    for (int c : {GridModel::DescriptionColumn, GridModel::CauseColumn, GridModel::ClearedColumn,
                  GridModel::DescriptionColumn}) {
        const QStringList lines = sortKeyLines(grid, c);
        QCOMPARE(sortedRowOrder(grid, c, order), orderByCompare(lines, order));
        sortGrid(grid, c, order);
    }
}

QTEST_GUILESS_MAIN(TestGridSort)
#include "tst_gridsort.moc"
