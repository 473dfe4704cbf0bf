// Year files that no editor would write: each opens, lists what it holds, and a
// save without edits writes the same bytes back.
#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "records/RecordSort.h"
#include "records/YearFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "utils/Clock.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Lines as a save writes them: in the save's order, each closed by CR LF.
QByteArray asSaved(const RecordList& lines)
{
    return joinYearFileLines(sortedRecords(lines));
}

QByteArray binaryJunk()
{
    QRandomGenerator random(7);
    RecordList lines;
    for (int i = 0; i < 50; ++i) {
        QByteArray line;
        const int length = random.bounded(0, 300);
        for (int k = 0; k < length; ++k) {
            char c = char(random.bounded(256));
            if (c == '\r' || c == '\n')
                c = '\0';
            line.append(c);
        }
        lines.append(line);
    }
    return asSaved(lines);
}

} // namespace

class tst_BadYearFiles final : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixedToday(std::nullopt); }
    void opensListsAndSavesBack_data();
    void opensListsAndSavesBack();
};

void tst_BadYearFiles::opensListsAndSavesBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("faults");
    QTest::newRow("fewer than eight fields")
        << asSaved({"05.03.2024^07:30^only three^", "06.03.2024^", "no closer at all"}) << 3;
    QTest::newRow("more than eight fields")
        << asSaved({"05.03.2024^07:30^a^b^c^d^e^f^g^h^i^j^"}) << 1;
    QTest::newRow("a line of several megabytes")
        << asSaved({"05.03.2024^07:30^" + QByteArray(6 * 1024 * 1024, 'x') + "^^^^^^",
                    "06.03.2024^08:00^short^^^^^^"})
        << 2;
    QTest::newRow("binary junk") << binaryJunk() << 50;
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n\r\n") << 3;
    QTest::newRow("empty file") << QByteArray("") << 0;
}

void tst_BadYearFiles::opensListsAndSavesBack()
{
    QFETCH(QByteArray, file);
    QFETCH(int, faults);
    TestDir dir;
    writeEmptySettings();
    Clock::setFixedToday(QDate(2024, 3, 15));
    QVERIFY(writeAllBytes("2024.dat", file));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {});
    form.show();
    QCOMPARE(form.Records.size(), faults);
    form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
    QTRY_COMPARE(form.grid()->filledRows(), faults);
    for (int r = 1; r <= faults; ++r) // every row can be drawn
        for (int c = 0; c < GridModel::ColumnCount; ++c)
            (void)form.grid()->data(form.grid()->index(r - 1, c), Qt::DisplayRole);
    QVERIFY(dialogs.calls.isEmpty());

    QTest::mouseClick(form.Bsave, Qt::LeftButton);
    QCOMPARE(readAllBytes("2024.dat"), file);
    QCOMPARE(form.grid()->filledRows(), faults);
    QTRY_VERIFY(form.Bsave->isEnabled()); // the upload that follows has ended
}

QTEST_MAIN(tst_BadYearFiles)
#include "tst_badyearfiles.moc"
