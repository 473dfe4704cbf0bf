// Undo and redo of the open year's changes: each kind of change taken back
// and done again, the unsaved marker following, a save in between, and a new
// history for another year.
#include "records/FaultYear.h"
#include "support/OpenedYear.h"
#include "support/TestDir.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <set>

namespace {

const QByteArray F0 = "05.03.2024^09:30^first^^^^^^";
const QByteArray F1 = "10.02.2024^08:00^february^^^^^^";
const QByteArray F2 = "12.03.2024^11:15^second^^^^^^";
const RecordList Opened = {F0, F1, F2};
const QByteArray Added = "20.03.2024^14:00^added^^^^^^";
const QByteArray F1Cleared = "10.02.2024^08:00^february^11.02.2024^09:00^fixed^^^";

using Change = std::function<void(FaultYear&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class tst_EditHistory final : public QObject {
    Q_OBJECT
private slots:
    void eachKindUndoneAndRedone_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<RecordList>("changed");
        QTest::addColumn<int>("undoneIndex"); // where the undo leaves the fault; -1 none
        QTest::addColumn<int>("redoneIndex");
        QTest::newRow("add") << Change([](FaultYear& y) { y.add(Added); })
                             << RecordList{F0, F1, F2, Added} << -1 << 3;
        QTest::newRow("change") << Change([](FaultYear& y) { y.replace(1, F1Cleared); })
                                << RecordList{F0, F1Cleared, F2} << 1 << 1;
        QTest::newRow("delete") << Change([](FaultYear& y) { QVERIFY(y.remove(1, F1)); })
                                << RecordList{F0, F2} << 1 << -1;
        QTest::newRow("delete of the last")
            << Change([](FaultYear& y) { QVERIFY(y.remove(2, F2)); }) << RecordList{F0, F1} << 2
            << -1;
    }
    void eachKindUndoneAndRedone()
    {
        QFETCH(Change, change);
        QFETCH(RecordList, changed);
        QFETCH(int, undoneIndex);
        QFETCH(int, redoneIndex);
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        QVERIFY(!year.canUndo());
        QVERIFY(!year.canRedo());
        QSignalSpy unsaved(&year, &FaultYear::unsavedChanged);
        change(year);
        QCOMPARE(year.lines(), changed);
        QVERIFY(year.isUnsaved());
        QVERIFY(year.canUndo());

        const FaultYear::StepDone undone = year.undo();
        QVERIFY(undone.changed);
        QCOMPARE(undone.index.value_or(-1), undoneIndex);
        QCOMPARE(year.lines(), Opened);
        QVERIFY(!year.isUnsaved()); // back at the opened state: nothing to save
        QCOMPARE(unsaved.size(), 2);
        QVERIFY(!year.canUndo());
        QVERIFY(year.canRedo());
        QVERIFY(!year.undo().changed); // back at the opened state, no further

        const FaultYear::StepDone redone = year.redo();
        QVERIFY(redone.changed);
        QCOMPARE(redone.index.value_or(-1), redoneIndex);
        QCOMPARE(year.lines(), changed);
        QVERIFY(year.isUnsaved());
        QVERIFY(!year.canRedo());
        QVERIFY(!year.redo().changed);
    }

    void severalStepsBackAndForth()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        year.add(Added);
        year.replace(1, F1Cleared);
        QVERIFY(year.remove(0, F0));
        QCOMPARE(year.lines(), (RecordList{F1Cleared, F2, Added}));
        year.undo();
        QCOMPARE(year.lines(), (RecordList{F0, F1Cleared, F2, Added}));
        year.undo();
        QCOMPARE(year.lines(), (RecordList{F0, F1, F2, Added}));
        year.redo();
        QCOMPARE(year.lines(), (RecordList{F0, F1Cleared, F2, Added}));
        // A new change drops what was taken back.
        year.replace(3, F1);
        QVERIFY(!year.canRedo());
        year.undo();
        year.undo();
        year.undo();
        QCOMPARE(year.lines(), Opened);
        QVERIFY(!year.isUnsaved());
    }

    // A save keeps the history: an undo after it is a new change to save,
    // and redoing it comes back to the saved lines.
    void saveKeepsTheHistory()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        year.add(Added);
        QVERIFY(year.remove(0, F0));
        QVERIFY(year.save(yearFileName(2024, {})).ok());
        const RecordList saved = year.lines(); // sorted by the save
        QVERIFY(!year.isUnsaved());
        QVERIFY(year.canUndo());

        QVERIFY(year.undo().changed); // the delete taken back
        QVERIFY(year.isUnsaved());
        QVERIFY(year.lines().contains(F0));
        QVERIFY(year.redo().changed);
        QVERIFY(!year.isUnsaved());
        QCOMPARE(year.lines(), saved);

        year.undo();
        year.undo();
        QVERIFY(year.isUnsaved()); // the opened state is no longer the file's
        QCOMPARE(std::multiset<QByteArray>(year.lines().begin(), year.lines().end()),
                 std::multiset<QByteArray>(Opened.begin(), Opened.end()));
    }

    void saveOnAWorkerKeepsTheHistory()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        year.replace(1, F1Cleared);
        QSignalSpy saved(&year, &FaultYear::saved);
        year.startSave(yearFileName(2024, {}));
        QVERIFY(saved.wait());
        QVERIFY(!year.isUnsaved());
        QVERIFY(year.undo().changed);
        QVERIFY(year.isUnsaved());
        QVERIFY(year.lines().contains(F1));
        QVERIFY(year.redo().changed);
        QVERIFY(!year.isUnsaved());
    }

    // After an undo back past the saved state, a new change means the saved
    // lines cannot come back by redo: the year stays unsaved.
    void newChangeAfterUndoPastTheSave()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        year.add(Added);
        QVERIFY(year.save(yearFileName(2024, {})).ok());
        year.undo();
        year.replace(0, F1Cleared);
        QVERIFY(year.isUnsaved());
        year.undo();
        QVERIFY(year.isUnsaved()); // neither the saved nor a saved-again state
    }

    void anotherYearStartsANewHistory()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        year.add(Added);
        QVERIFY(year.save(yearFileName(2024, {})).ok());
        QSignalSpy history(&year, &FaultYear::historyChanged);
        openYear(year, {F0}, 2023);
        QVERIFY(history.size() >= 1);
        QVERIFY(!year.canUndo());
        QVERIFY(!year.canRedo());
        QVERIFY(!year.undo().changed);
        QCOMPARE(year.lines(), RecordList{F0});
    }

    // The fault open in the detail panel is followed through an undone delete
    // of a line before it.
    void editedFaultFollowsAnUndoneDelete()
    {
        TestDir dir;
        FaultYear year;
        openYear(year, Opened, 2024);
        QVERIFY(year.remove(0, F0));
        QVERIFY(year.editExisting(1)); // F2
        year.undo();
        QCOMPARE(year.editedIndex().value_or(-1), 2);
        QCOMPARE(year.storeEdited(Added), FaultYear::StoreOutcome::Replaced);
        QCOMPARE(year.lines(), (RecordList{F0, F1, Added}));
    }
};

QTEST_GUILESS_MAIN(tst_EditHistory)
#include "tst_edithistory.moc"
