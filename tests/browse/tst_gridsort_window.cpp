// Sorting the window's grid by a click on a column heading.
#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "utils/Clock.h"
#include "utils/Cp1251.h"

#include "tst_gridsort_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// The year 2024 as its file holds it.
QByteArray yearFile()
{
    QByteArray bytes;
    for (const QByteArray& line : sortFixture())
        bytes += line + "\r\n";
    return bytes;
}

QList<int> recordOrder(const GridModel& grid)
{
    QList<int> order;
    for (int r = 1; r <= grid.filledRows(); ++r)
        order.append(grid.recordIndexAt(r).value_or(-1));
    return order;
}

const QList<int> RecordsOrder = {0, 1, 2, 3, 4, 5};

enum class Place { Column0, LineClosingColumn4, HiddenColumn5, RightOfColumn4, AboveTheGrid };

} // namespace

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
    void releaseBelowHeadingDoesNotSort();
    void sortedRowsReachTheirFaults();
    void doubleClickOnHeadingLeavesFirstSortedRowCurrent();
    void reloadRestoresRecordsOrder();

private:
    QPoint headingPoint(int column) const;
    void clickHeading(int column);

    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestGridSortWindow::init()
{
    m_dir = std::make_unique<TestDir>();
    QVERIFY(writeAllBytes(m_dir->filePath("2024.dat"), yearFile()));
    Clock::setFixedToday(QDate(2024, 2, 10));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<TForm1>(*m_dialogs, QStringList{});
    m_form->show();
    QTRY_COMPARE(m_form->grid()->filledRows(), 2); // February
    m_form->TVData->setCurrentItem(m_form->TVData->topLevelItem(0));
    QTRY_COMPARE(m_form->Label2->text(), QStringLiteral("Повреди за 2024 г."));
    QCOMPARE(recordOrder(*m_form->grid()), RecordsOrder);
    m_dialogs->clear(); // what opening the window said is not the sort's
}

void TestGridSortWindow::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
    Clock::setFixedToday(std::nullopt);
}

QPoint TestGridSortWindow::headingPoint(int column) const
{
    const QHeaderView* heading = m_form->SGData->horizontalHeader();
    return {heading->sectionViewportPosition(column) + heading->sectionSize(column) / 2,
            heading->height() / 2};
}

void TestGridSortWindow::clickHeading(int column)
{
    QTest::mouseClick(m_form->SGData->horizontalHeader(), Qt::LeftButton, {}, headingPoint(column));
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
    const RecordList before = m_form->Records;
    m_form->setCurrentGridRow(4);

    QTest::mouseClick(m_form->SGData->horizontalHeader(), button, {}, headingPoint(column));

    QCOMPARE(recordOrder(*m_form->grid()), records);
    QCOMPARE(m_form->SGDataTag, column);
    QCOMPARE(m_form->currentGridRow(), 1);
    QCOMPARE(m_form->grid()->cell(6, GridModel::NumberColumn), QStringLiteral("6"));
    QCOMPARE(m_form->Records, before);
    QVERIFY(m_dialogs->calls.isEmpty());
}

void TestGridSortWindow::releasesThatDoNotSort_data()
{
    QTest::addColumn<Place>("place");
    QTest::newRow("column 0") << Place::Column0;
    QTest::newRow("line closing column 4") << Place::LineClosingColumn4;
    QTest::newRow("hidden column 5") << Place::HiddenColumn5;
    QTest::newRow("right of column 4") << Place::RightOfColumn4;
    QTest::newRow("negative Y") << Place::AboveTheGrid;
}

void TestGridSortWindow::releasesThatDoNotSort()
{
    QFETCH(Place, place);
    const QHeaderView* heading = m_form->SGData->horizontalHeader();
    const int endOfColumn4 = heading->sectionViewportPosition(GridModel::CauseColumn) +
                             heading->sectionSize(GridModel::CauseColumn);
    QPoint point = headingPoint(GridModel::DescriptionColumn);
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
        point.setY(-3);
        break;
    }
    QVERIFY(point.x() < heading->width());
    m_form->setCurrentGridRow(4);

    // A release alone: pressed elsewhere, released here.
    QTest::mouseRelease(m_form->SGData->horizontalHeader(), Qt::LeftButton, {}, point);

    QCOMPARE(recordOrder(*m_form->grid()), RecordsOrder);
    QCOMPARE(m_form->SGDataTag, 0);
    QCOMPARE(m_form->currentGridRow(), 4);
}

void TestGridSortWindow::releaseBelowHeadingDoesNotSort()
{
    // The first pixels of row 1, just below the heading's 18.
    QTest::mouseClick(m_form->SGData->viewport(), Qt::LeftButton, {},
                      QPoint(headingPoint(2).x(), 3));
    QCOMPARE(recordOrder(*m_form->grid()), RecordsOrder);
    QCOMPARE(m_form->SGDataTag, 0);
}

void TestGridSortWindow::sortedRowsReachTheirFaults()
{
    clickHeading(GridModel::DescriptionColumn);
    GridModel& grid = *m_form->grid();
    for (int row = 1; row <= grid.filledRows(); ++row) {
        m_form->setCurrentGridRow(row);
        // Opening and deleting go through the current row's hidden index.
        const int index = grid.cell(m_form->currentGridRow(), GridModel::IndexColumn).toInt();
        QCOMPARE(grid.recordIndexAt(m_form->currentGridRow()), index);
        const QByteArray& record = m_form->Records.at(index);
        QCOMPARE(grid.cell(row, GridModel::DescriptionColumn),
                 Cp1251::toText(recordField(record, 3)));
        QCOMPARE(grid.cell(row, GridModel::ReportedColumn),
                 Cp1251::toText(recordField(record, 1) + "  " + recordField(record, 2)));
    }
    // Row 3 holds "Няма сигнал" of 15.01.2024, record 2.
    m_form->setCurrentGridRow(3);
    QCOMPARE(grid.recordIndexAt(m_form->currentGridRow()), 2);
    const QByteArray fault = m_form->Records.at(2);

    m_form->SGDataDblClick();
    // Where the editor is built in, it opens that fault.
    if (!m_form->panel_Detaili->isHidden())
        QCOMPARE(m_form->panelDetailiTag, 2);
    m_form->panel_Detaili->hide();

    m_dialogs->answers.enqueue(Dialogs::Answer::Yes);
    m_form->setCurrentGridRow(3);
    m_form->BdelClick();
    // Where deleting is built in, it removes that fault and no other.
    if (m_form->Records.size() != 6) {
        QCOMPARE(m_form->Records.size(), 5);
        QVERIFY(!m_form->Records.contains(fault));
    }
}

void TestGridSortWindow::doubleClickOnHeadingLeavesFirstSortedRowCurrent()
{
    m_form->setCurrentGridRow(5);
    // The first click's release sorts; the second press is the double-click,
    // which opens the current row's fault.
    clickHeading(GridModel::ClearedColumn);
    QTest::mouseDClick(m_form->SGData->horizontalHeader(), Qt::LeftButton, {},
                       headingPoint(GridModel::ClearedColumn));
    QCOMPARE(m_form->currentGridRow(), 1);
    QCOMPARE(m_form->grid()->recordIndexAt(1), 5); // the open fault of 05.01.2024
    // Where the editor is built in, the double-click opens it.
    if (!m_form->panel_Detaili->isHidden())
        QCOMPARE(m_form->panelDetailiTag, 5);
}

void TestGridSortWindow::reloadRestoresRecordsOrder()
{
    clickHeading(GridModel::CauseColumn);
    QCOMPARE(m_form->grid()->cell(1, GridModel::CauseColumn), QStringLiteral(" "));

    m_form->SGRefresh(0);

    QCOMPARE(recordOrder(*m_form->grid()), RecordsOrder);
    QCOMPARE(m_form->grid()->cell(2, GridModel::CauseColumn), QString());
    QCOMPARE(m_form->grid()->cell(6, GridModel::NumberColumn), QStringLiteral("6"));
}

QTEST_MAIN(TestGridSortWindow)
#include "tst_gridsort_window.moc"
