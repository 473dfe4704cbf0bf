// Sorting the window's grid by a click on a column heading, with the mouse
// events coming in through the window as a real click's do.
#include "browse/GridModel.h"
#include "common/Cp1251.h"
#include "support/ShownWindow.h"

#include "tst_gridsort_fixture.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace frontdoor;

namespace {

// The year 2024 as its file holds it.
QByteArray yearFile()
{
    return yearFileOf(sortFixture());
}

QString description(int record)
{
    // Fields are counted from 1: reported date, reported time, then the description.
    return Cp1251::toText(recordField(sortFixture().at(record), 3));
}

// The records the grid lists, in its order, told by their descriptions and
// reported times.
QStringList shownFaults(const QTableView& grid)
{
    // The time is needed beside the description because records 1 and 2 both read "Няма сигнал";
    // by description alone, a swap of the two would go unnoticed.
    const QStringList times = shownColumn(grid, GridModel::ReportedColumn);
    const QStringList texts = shownColumn(grid, GridModel::DescriptionColumn);
    QStringList faults;
    for (int i = 0; i < texts.size(); ++i)
        faults.append(times.at(i) + QLatin1Char('|') + texts.at(i).trimmed());
    return faults;
}

// Builds the expected texts in the form shownFaults() reads from the grid, so the two must change
// together: record 4 gives "10.02.2024  11:00|Авария".
QStringList faultsInOrder(const QList<int>& records)
{
    QStringList faults;
    for (int i : records) {
        const QByteArray line = sortFixture().at(i); // a copy: the list is a temporary
        faults.append(Cp1251::toText(recordField(line, 1) + "  " + recordField(line, 2)) +
                      QLatin1Char('|') + description(i));
    }
    return faults;
}

const QList<int> RecordsOrder = {0, 1, 2, 3, 4, 5};

// Places where a release must not sort. The data table holds these names and not points, because
// QtTest calls a _data function before init(), when there is no window to measure yet.
enum class Place {
    Column0,
    LineClosingColumn4,
    HiddenColumn5,
    RightOfColumn4,
    AboveTheGrid,
    TopPixelRowOfRow1,
};

} // namespace

// Lets Place be a column type of a test's data table; the macro has to stand outside the
// namespace.
Q_DECLARE_METATYPE(Place)

class TestGridSortWindow final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void headingClickSorts_data();
    void headingClickSorts();
    void releasesThatDoNotSort_data();
    void releasesThatDoNotSort();
    void clickOnRow1TopPixelRowDoesNotSort();
    void sortedRowsReachTheirFaults();
    void doubleClickOnHeadingOpensFirstSortedRow();
    void storingThePanelSelectsTheFaultsRow_data();
    void storingThePanelSelectsTheFaultsRow();
    void reloadRestoresRecordsOrder();

private:
    QTableView& grid() const { return m_window->grid(); }
    // Mouse events on a header view go to its viewport, so the tests aim there and not at the
    // header itself.
    QWidget* heading() const { return grid().horizontalHeader()->viewport(); }

    // Made anew for each data row, so a sort or an edit in one row cannot reach the next.
    std::unique_ptr<ShownWindow> m_window;
};

void TestGridSortWindow::init()
{
    m_window = std::make_unique<ShownWindow>(QDate(2024, 2, 10), yearFile());
    // The window opens on the month of the given date: only records 0 and 4 were reported in
    // February. The tests need all six, hence the change to the whole year.
    QCOMPARE(shownColumn(grid(), GridModel::NumberColumn).size(), 2); // February
    m_window->selectPeriod(QStringLiteral("2024"));
    QCOMPARE(shownFaults(grid()), faultsInOrder(RecordsOrder));
    m_window->scripted.clear(); // what opening the window said is not the sort's
}

void TestGridSortWindow::cleanup()
{
    // Destroys the old window now; left to the assignment in init(), the new one would be built
    // while the old still exists.
    m_window.reset();
}

void TestGridSortWindow::headingClickSorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QList<int>>("records");
    QTest::newRow("Време Откриване") << 1 << Qt::LeftButton << QList<int>{3, 5, 2, 1, 0, 4};
    QTest::newRow("Описание на повредата") << 2 << Qt::LeftButton << QList<int>{3, 4, 2, 1, 5, 0};
    QTest::newRow("Време Закриване") << 3 << Qt::LeftButton << QList<int>{5, 1, 3, 2, 0, 4};
    // The release of any button counts.
    QTest::newRow("Причина за повредата, right button")
        << 4 << Qt::RightButton << QList<int>{5, 1, 4, 2, 0, 3};
}

void TestGridSortWindow::headingClickSorts()
{
    QFETCH(int, column);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QList<int>, records);
    // Starts away from row 1, so that finding row 1 current afterwards shows that the sort moved
    // the selection.
    clickRow(grid(), 4);
    QCOMPARE(currentRow(grid()), 4);
    // A real click on a heading lands on the heading's viewport.
    QCOMPARE(widgetUnder(heading(), headingPoint(grid(), column)), heading());

    clickHeading(grid(), column, button);

    QCOMPARE(shownFaults(grid()), faultsInOrder(records));
    QCOMPARE(currentRow(grid()), 1);
    QCOMPARE(shownColumn(grid(), GridModel::NumberColumn),
             QStringList({"1", "2", "3", "4", "5", "6"}));
    // Sorting rearranges the grid's rows only; the list of faults keeps its order, and no dialog
    // is called.
    QCOMPARE(m_window->widgets().records(), sortFixture());
    QVERIFY(m_window->scripted.calls.isEmpty());
}

void TestGridSortWindow::releasesThatDoNotSort_data()
{
    QTest::addColumn<Place>("place");
    QTest::newRow("column 0") << Place::Column0;
    QTest::newRow("line closing column 4") << Place::LineClosingColumn4;
    QTest::newRow("hidden column 5") << Place::HiddenColumn5;
    QTest::newRow("right of column 4") << Place::RightOfColumn4;
    QTest::newRow("above the grid") << Place::AboveTheGrid;
    QTest::newRow("top pixel row of row 1") << Place::TopPixelRowOfRow1;
}

void TestGridSortWindow::releasesThatDoNotSort()
{
    QFETCH(Place, place);
    const QHeaderView* headerView = grid().horizontalHeader();
    // The first pixel past column 4. A column at 471 that is 240 wide gives 711: its closing line
    // is at 710, and hidden column 5 starts at 711.
    const int endOfColumn4 = headerView->sectionViewportPosition(GridModel::CauseColumn) +
                             headerView->sectionSize(GridModel::CauseColumn);
    // Starts from a point that does sort; each case then moves one coordinate, so that change
    // alone accounts for the result.
    QPoint point = headingPoint(grid(), GridModel::DescriptionColumn);
    switch (place) {
    case Place::Column0:
        point.setX(10);
        break;
    case Place::LineClosingColumn4:
        point.setX(endOfColumn4 - 1);
        break;
    case Place::HiddenColumn5:
        point.setX(endOfColumn4);
        break;
    case Place::RightOfColumn4:
        point.setX(endOfColumn4 + 4);
        break;
    case Place::AboveTheGrid:
        // The heading holds the mouse after the press, so it still gets a release outside itself,
        // here with a negative Y.
        point.setY(-3);
        break;
    case Place::TopPixelRowOfRow1:
        // Heading pixels run from 0 to height() - 1, so height() itself is already the first pixel
        // row of row 1.
        point.setY(headerView->height());
        break;
    }
    // Keeps the point within the header's width, so the release is refused for its place among the
    // columns and not for missing the header.
    QVERIFY(point.x() < headerView->width());
    clickRow(grid(), 4);

    // Pressed on a heading, released at the place: the heading has the mouse.
    press(heading(), headingPoint(grid(), GridModel::DescriptionColumn));
    release(heading(), point);

    // No column's sort yields 0 to 5 in sequence for these faults, so this order means that no
    // sort ran. The current row also stays at 4, where a sort would have set it to 1.
    QCOMPARE(shownFaults(grid()), faultsInOrder(RecordsOrder));
    QCOMPARE(currentRow(grid()), 4);
}

void TestGridSortWindow::clickOnRow1TopPixelRowDoesNotSort()
{
    // The same pixel row as TopPixelRowOfRow1, but pressed and released on the grid itself, so it
    // acts as an ordinary click on row 1 and selects it.
    const QPoint top(headingPoint(grid(), GridModel::DescriptionColumn).x(), 0);
    QCOMPARE(widgetUnder(grid().viewport(), top), grid().viewport());
    click(grid().viewport(), top);
    QCOMPARE(shownFaults(grid()), faultsInOrder(RecordsOrder));
    QCOMPARE(currentRow(grid()), 1);
}

void TestGridSortWindow::sortedRowsReachTheirFaults()
{
    clickHeading(grid(), GridModel::DescriptionColumn);
    // Row 3 holds "Няма сигнал" of 15.01.2024, record 2.
    QCOMPARE(shownFaults(grid()).at(2), faultsInOrder({2}).first());

    doubleClickRow(grid(), 3);
    QVERIFY(m_window->child("panel_Detaili")->isVisible());
    QCOMPARE(m_window->child<QLineEdit>("ed_inDate")->text(), QStringLiteral("15.01.2024"));
    QCOMPARE(m_window->child<QPlainTextEdit>("memo_in")->toPlainText(), description(2));
    click(m_window->child("btn_close"));

    // Queued before the click, since the deletion asks for its answer while the click is being
    // handled.
    m_window->scripted.answers.enqueue(Dialogs::Answer::Yes);
    clickRow(grid(), 3);
    click(m_window->child("Bdel"));
    // What is left must be the year's list without record 2, still in the list's own order and not
    // in the sorted one.
    RecordList left = sortFixture();
    left.removeAt(2);
    QCOMPARE(m_window->widgets().records(), left);
}

void TestGridSortWindow::doubleClickOnHeadingOpensFirstSortedRow()
{
    // If the current row stayed at 5 through the sort, record 0 of 01.02.2024 would open; row 1
    // holds record 5 of 05.01.2024.
    clickRow(grid(), 5);
    // The first click's release sorts; the second press is the double click,
    // which opens the current row's fault: row 1 after the sort.
    doubleClick(heading(), headingPoint(grid(), GridModel::ClearedColumn));
    QCOMPARE(shownFaults(grid()), faultsInOrder({5, 1, 3, 2, 0, 4}));
    QCOMPARE(currentRow(grid()), 1);
    QVERIFY(m_window->child("panel_Detaili")->isVisible());
    QCOMPARE(m_window->child<QLineEdit>("ed_inDate")->text(), QStringLiteral("05.01.2024"));
    QCOMPARE(m_window->child<QPlainTextEdit>("memo_in")->toPlainText(), description(5));
}

void TestGridSortWindow::storingThePanelSelectsTheFaultsRow_data()
{
    QTest::addColumn<bool>("sortFirst");
    QTest::addColumn<int>("openedRow");
    // Sorted by description, row 1 holds record 3 ("Авария на линия"); in the
    // list's order it is row 4.
    QTest::newRow("sorted, then opened") << true << 1;
    QTest::newRow("opened, then sorted") << false << 4;
}

void TestGridSortWindow::storingThePanelSelectsTheFaultsRow()
{
    QFETCH(bool, sortFirst);
    QFETCH(int, openedRow);
    if (sortFirst)
        clickHeading(grid(), GridModel::DescriptionColumn);
    doubleClickRow(grid(), openedRow);
    QCOMPARE(m_window->child<QPlainTextEdit>("memo_in")->toPlainText(), description(3));
    // The open panel has to keep its fault while the rows move under it: record 3 goes from row 4
    // to row 1, and row 4 now holds record 1.
    if (!sortFirst)
        clickHeading(grid(), GridModel::DescriptionColumn);

    auto* note = m_window->child<QPlainTextEdit>("memo_note");
    note->setFocus();
    type(note, QStringLiteral("бележка"));
    click(m_window->child("btn_save"));

    QVERIFY(m_window->scripted.calls.isEmpty());
    QCOMPARE(shownFaults(grid()), faultsInOrder(RecordsOrder)); // reloaded in the list's order
    // Record 3 is row 4 again after the reload, so the selection follows the fault, even when it
    // was opened from row 1.
    QCOMPARE(currentRow(grid()), 4);
    // The note is the last field of the line, so the stored record 3 ends in the typed text and
    // its closer.
    QVERIFY(m_window->widgets().records().at(3).endsWith(Cp1251::fromText("бележка^").value()));
}

void TestGridSortWindow::reloadRestoresRecordsOrder()
{
    clickHeading(grid(), GridModel::CauseColumn);
    // Record 5, which has no cause, is now first; its single space shows that the sort has
    // rewritten the cells.
    QCOMPARE(shownColumn(grid(), GridModel::CauseColumn).first(), QStringLiteral(" "));

    m_window->selectPeriod(QStringLiteral("Януари"));
    m_window->selectPeriod(QStringLiteral("2024"));

    QCOMPARE(shownFaults(grid()), faultsInOrder(RecordsOrder));
    // Record 1 has no cause either, and its cell is empty again: the reload drops the spaces as
    // well as the order.
    QCOMPARE(shownColumn(grid(), GridModel::CauseColumn).at(1), QString());
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestGridSortWindow)
#include "tst_gridsort_window.moc"
