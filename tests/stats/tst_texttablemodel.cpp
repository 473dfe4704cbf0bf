// The table of ready texts: consistent for Qt's model tester through each
// change, and its first column at the left of the cells.
#include "stats/TextTableModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestTextTableModel : public QObject {
    Q_OBJECT
private slots:
    void consistentThroughEachChange()
    {
        TextTableModel model({QStringLiteral("Месец"), QStringLiteral("Повреди")});
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({{QStringLiteral("Януари"), QStringLiteral("3")},
                       {QStringLiteral("Февруари"), QStringLiteral("1")}});
        QCOMPARE(model.rowCount(), 2);
        model.setHeadings(
            {QStringLiteral("Звено"), QStringLiteral("Повреди"), QStringLiteral("Часове")});
        QCOMPARE(model.columnCount(), 3);
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
        model.setRows({{QStringLiteral("Изток")}});
        QCOMPARE(model.cell(0, 2), QString());
    }

    void firstColumnAtTheLeft()
    {
        TextTableModel model({QStringLiteral("Файл"), QStringLiteral("Причина")});
        model.setRows({{QStringLiteral("2026abc.zip"), QStringLiteral("повреден")}});
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
    }
};

QTEST_MAIN(TestTextTableModel)
#include "tst_texttablemodel.moc"
