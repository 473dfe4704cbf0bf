#include "browse/GridModel.h"
#include "browse/Period.h"
#include "common/MonthNames.h"
#include "common/OneLineText.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void modelIsConsistent();
    void cellsOfAFilledRow();
    void longFieldIsShownCut();
    void rowCountRule_data();
    void rowCountRule();
    void headings();
};

void TestGridModel::modelIsConsistent()
{
    RecordList records{"01.01.2024^08:00^a^^^^x^^", "02.01.2024^09:00^b^03.01.2024^10:00^c^y^^"};
    GridModel model(&records);
    // Attached before the first change, so that it sees the signals of the calls below; in QtTest
    // mode a broken model rule fails this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.beginLoad();
    model.clear();
    model.appendRecord(0);
    model.appendRecord(1);
    model.endLoad();
    model.reorderRows({1, 0});
    // Blank rows count too: two filled rows and 37 blank ones make 39.
    model.setRowCount(39);
    QCOMPARE(model.rowCount(), 39);
}

void TestGridModel::cellsOfAFilledRow()
{
    // Record 0 is not appended, so rows and record indexes differ: row 0 shows record 1 and row 1
    // shows record 2.
    RecordList records{"x^", "05.03.2010^07:30^two\x0c\x09lines^^^^Petrov^note^",
                       "06.03.2010^08:00^^07.03.2010^09:00^^^^"};
    GridModel model(&records);
    model.clear();
    model.appendRecord(1);
    model.appendRecord(2);
    QCOMPARE(model.cell(0, GridModel::NumberColumn), QString("1"));
    QCOMPARE(model.cell(0, GridModel::ReportedColumn), QString("05.03.2010  07:30"));
    QCOMPARE(model.cell(0, GridModel::DescriptionColumn), QString("two\f\tlines"));
    QCOMPARE(model.cell(0, GridModel::ClearedColumn), QString("  ")); // still open
    QCOMPARE(model.cell(0, GridModel::CauseColumn), QString());
    QCOMPARE(model.cell(0, GridModel::IndexColumn), QString("1"));
    QCOMPARE(model.cell(1, GridModel::IndexColumn), QString("2"));
    QCOMPARE(model.cell(2, GridModel::NumberColumn), QString()); // blank row
    QCOMPARE(model.recordIndexAt(2), std::nullopt);

    // Rows written back by a sort show an empty text cell as one space.
    model.reorderRows({1, 0});
    // The index moves with its record, while the number is given anew by position: record 2, now
    // in row 0, reads index 2 and number 1.
    QCOMPARE(model.cell(0, GridModel::IndexColumn), QString("2"));
    QCOMPARE(model.cell(0, GridModel::NumberColumn), QString("1"));
    QCOMPARE(model.cell(0, GridModel::DescriptionColumn), QString(" "));
    QCOMPARE(model.cell(1, GridModel::CauseColumn), QString(" "));
}

void TestGridModel::longFieldIsShownCut()
{
    // The view draws the beginning of a long field; the cell keeps all of it.
    const QByteArray description = QByteArray("0123456789").repeated(100'000);
    RecordList records{"05.03.2010^07:30^" + description + "^^^" + description + "^^^"};
    GridModel model(&records);
    model.appendRecord(0);
    const QString shown = model.index(0, GridModel::DescriptionColumn).data().toString();
    QCOMPARE(shown, QString::fromLatin1(description.first(MaxShownFieldBytes)));
    QCOMPARE(model.index(0, GridModel::CauseColumn).data().toString(), shown);
    QCOMPARE(model.index(0, GridModel::ReportedColumn).data().toString(),
             QString("05.03.2010  07:30"));
    QCOMPARE(model.cell(0, GridModel::DescriptionColumn), QString::fromLatin1(description));
}

void TestGridModel::rowCountRule_data()
{
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("rowCount"); // below the heading
    QTest::newRow("none") << 0 << 30;
    QTest::newRow("27") << 27 << 30;
    // From here the count equals the faults, so 28 faults give fewer rows than 27 do; a plain
    // maximum of 30 and the faults would fail here.
    QTest::newRow("28") << 28 << 28;
    QTest::newRow("29") << 29 << 29;
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("40") << 40 << 40;
}

void TestGridModel::rowCountRule()
{
    QFETCH(int, faults);
    QFETCH(int, rowCount);
    QCOMPARE(gridRowCountAfterLoad(faults), rowCount);
}

void TestGridModel::headings()
{
    QCOMPARE(GridModel::headings(),
             QStringList({"№", "Време Откриване", "Описание на повредата", "Време Закриване",
                          "Причина за повредата", "№ Б"}));
    QCOMPARE(periodHeading(0, "2010"), QString("Повреди за 2010 г."));
    QCOMPARE(periodHeading(3, "2010"), QString("Повреди за месец Март 2010 г."));
    // The match is by exact case; a name that is not found gives 0.
    QCOMPARE(monthNumberOf("Декември"), 12);
    QCOMPARE(monthNumberOf("декември"), 0);
}

QTEST_APPLESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
