// The open year without a window: open, save, changes, the unsaved flag, and
// the edited fault followed through what happens to the list around it.
#include "records/FaultYear.h"
#include "records/RecordSort.h"
#include "support/OpenedYear.h"
#include "support/PermissionBits.h"
#include "support/TestDir.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {

// Exercises FaultYear directly, with its signals watched by spies and its file changed on disk by
// the tests. The tests start from openYear(), which writes a year file and opens it, then apply a
// step and compare the lines, the unsaved flag, the signals and the bytes written. Steps are
// functions kept in the data tables: a YearStep acts on the open year, a FileStep plays another
// program writing the file. Saving is tried both directly and on a worker, where changes can come
// in between the start and the saved signal.
const QByteArray F0 = "05.03.2024^09:30^first^^^^^^";
const QByteArray F1 = "10.02.2024^08:00^february^^^^^^";
const QByteArray F2 = "12.03.2024^11:15^second^^^^^^";
const QByteArray F3 = "20.03.2024^14:00^third^^^^^^";
// Already in the order a save gives, which goes by the text from its start and not by the
// calendar: "05.03" comes before "10.02", although February is earlier.
const RecordList Year2024 = {F0, F1, F2, F3};
// Sorts before the four lines above, so adding it at the end makes a sorting save visible. Early
// starts with "01.03" and lands between it and F0.
const QByteArray Stored = "01.01.2024^00:00^stored^^^^^^";
const QByteArray Early = "01.03.2024^07:00^early^^^^^^";

using YearStep = std::function<void(FaultYear&)>;
// What another program does to the year file "2024.dat".
using FileStep = std::function<void()>;

// The same fault as F1, repaired differently by each side; both lines differ from the one that was
// opened.
const QByteArray F1Here = "10.02.2024^08:00^february^10.02.2024^09:00^fixed here^^^";
const QByteArray F1There = "10.02.2024^08:00^february^10.02.2024^12:00^fixed there^^^";

// Another program writes these lines into the year file.
FileStep writesLines(const RecordList& lines)
{
    return
        [lines] { QVERIFY(writeAllBytes(QStringLiteral("2024.dat"), joinYearFileLines(lines))); };
}

// Another program changes one byte of the file and sets its time back:
// only what was read, not its size or time, tells the change.
FileStep changesOneByteKeepingSizeAndTime()
{
    return [] {
        const QString name = QStringLiteral("2024.dat");
        QByteArray bytes = readAllBytes(name);
        const QDateTime modified = QFileInfo(name).lastModified();
        // "first" becomes "First": one byte differs and the length stays.
        const qsizetype at = bytes.indexOf("first");
        QVERIFY(at >= 0);
        bytes[at] = 'F';
        QVERIFY(writeAllBytes(name, bytes));
        // The time is set after the write, which would otherwise stamp the file anew. The checks
        // below make sure that the disguise worked before the test relies on it.
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(name).lastModified(), modified);
        QCOMPARE(QFileInfo(name).size(), bytes.size());
    };
}

} // namespace

// Functions and the outcome need a metatype to be stored in the data table and fetched again.
Q_DECLARE_METATYPE(YearStep)
Q_DECLARE_METATYPE(FileStep)
Q_DECLARE_METATYPE(FaultYear::StoreOutcome)

class tst_FaultYear final : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void failedOpenChangesNothing();
    void saveSortsAndWrites();
    void failedSaveKeepsEverything();
    void saveOnAWorker_data();
    void saveOnAWorker();
    void changes_data();
    void changes();
    void removeChecksTheLine_data();
    void removeChecksTheLine();
    void editedFaultFollows_data();
    void editedFaultFollows();
    void storingTwiceReplacesTwice();
    void savesAnEmptiedYear();
    void saveMergesAnotherWriter_data();
    void saveMergesAnotherWriter();
    void saveRefusesAFileItCannotRead_data();
    void saveRefusesAFileItCannotRead();
    void changeDuringAMergingSaveKeepsBothSides();
    void clearDropsEverything();
};

void tst_FaultYear::opens_data()
{
    // Null and empty differ here: QByteArray() is null and leaves the file out, QByteArray("") is
    // empty but not null and makes a file of no bytes.
    QTest::addColumn<QByteArray>("file"); // absent when null
    QTest::addColumn<RecordList>("lines");
    QTest::newRow("missing file: an empty year") << QByteArray() << RecordList{};
    QTest::newRow("empty file") << QByteArray("") << RecordList{};
    // "b^" stays before "a^": opening does not sort, saving does.
    QTest::newRow("lines as stored") << QByteArray("b^\r\na^\r\n") << RecordList{"b^", "a^"};
}

void tst_FaultYear::opens()
{
    QFETCH(QByteArray, file);
    QFETCH(RecordList, lines);
    TestDir dir;
    if (!file.isNull())
        QVERIFY(writeAllBytes(QStringLiteral("2025.dat"), file));
    FaultYear year;
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);
    QSignalSpy unsaved(&year, &FaultYear::unsavedChanged);
    QCOMPARE(year.year(), 0);

    const Outcome result = year.open(QStringLiteral("2025.dat"), 2025);
    QVERIFY(result.ok());
    QCOMPARE(year.lines(), lines);
    QCOMPARE(year.year(), 2025);
    QVERIFY(!year.isUnsaved());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(unsaved.count(), 0);
}

void tst_FaultYear::failedOpenChangesNothing()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    QVERIFY(QDir().mkdir(QStringLiteral("2026.dat"))); // a folder cannot be read as a year
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);

    const Outcome result = year.open(QStringLiteral("2026.dat"), 2026);
    QVERIFY(!result.ok());
    QVERIFY(result.message.contains(QStringLiteral("2026.dat")));
    QCOMPARE(year.year(), 2024);
    QCOMPARE(year.lines(), RecordList({F0, F1, F2, F3, Stored}));
    QVERIFY(year.isUnsaved());
    QCOMPARE(replaced.count(), 0);
}

void tst_FaultYear::saveSortsAndWrites()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);
    QSignalSpy unsaved(&year, &FaultYear::unsavedChanged);

    QVERIFY(year.save(QStringLiteral("2024abc.dat")).ok());
    const RecordList sorted = {Stored, F0, F1, F2, F3};
    QCOMPARE(year.lines(), sorted);
    QCOMPARE(readAllBytes(QStringLiteral("2024abc.dat")), joinYearFileLines(sorted));
    QVERIFY(!year.isUnsaved());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(unsaved.count(), 1);
    QCOMPARE(unsaved.first().first().toBool(), false);
}

void tst_FaultYear::failedSaveKeepsEverything()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    QVERIFY(QDir().mkdir(QStringLiteral("blocked.dat")));
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);

    const Outcome result = year.save(QStringLiteral("blocked.dat"));
    QVERIFY(!result.ok());
    QVERIFY(result.message.contains(QStringLiteral("blocked.dat")));
    QCOMPARE(year.lines(), RecordList({F0, F1, F2, F3, Stored}));
    QVERIFY(year.isUnsaved());
    QCOMPARE(replaced.count(), 0);
}

void tst_FaultYear::saveOnAWorker_data()
{
    QTest::addColumn<YearStep>("meanwhile");
    QTest::addColumn<RecordList>("lines");
    QTest::addColumn<bool>("unsaved");
    const RecordList sorted = {Stored, F0, F1, F2, F3};
    QTest::newRow("nothing changes") << YearStep([](FaultYear&) {}) << sorted << false;
    QTest::newRow("a fault added") << YearStep([](FaultYear& y) { y.add(Early); })
                                   << RecordList({F0, F1, F2, F3, Stored, Early}) << true;
    QTest::newRow("a fault deleted") << YearStep([](FaultYear& y) { QVERIFY(y.remove(0, F0)); })
                                     << RecordList({F1, F2, F3, Stored}) << true;
    QTest::newRow("another year opened")
        << YearStep([](FaultYear& y) { openYear(y, {Early}, 2025); }) << RecordList({Early})
        << false;
}

// The file gets the lines as they were at the start; a change made while the
// worker writes is kept, and the year stays unsaved.
void tst_FaultYear::saveOnAWorker()
{
    QFETCH(YearStep, meanwhile);
    QFETCH(RecordList, lines);
    QFETCH(bool, unsaved);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    QSignalSpy saved(&year, &FaultYear::saved);

    year.startSave(QStringLiteral("2024.dat"));
    QVERIFY(year.saving());
    meanwhile(year);
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(!year.saving());
    QVERIFY(saved.first().first().value<SaveResult>().ok());
    QCOMPARE(readAllBytes(QStringLiteral("2024.dat")), joinYearFileLines({Stored, F0, F1, F2, F3}));
    QCOMPARE(year.lines(), lines);
    QCOMPARE(year.isUnsaved(), unsaved);
}

void tst_FaultYear::changes_data()
{
    QTest::addColumn<YearStep>("change");
    QTest::addColumn<RecordList>("lines");
    QTest::addColumn<QString>("signal"); // the one per-line signal heard
    QTest::addColumn<int>("index");      // ...and its index

    // Four lines fill indexes 0 to 3, so the added one is reported at 4.
    QTest::newRow("add") << YearStep([](FaultYear& y) { y.add(Stored); })
                         << RecordList{F0, F1, F2, F3, Stored} << "added" << 4;
    QTest::newRow("replace") << YearStep([](FaultYear& y) { y.replace(1, Stored); })
                             << RecordList{F0, Stored, F2, F3} << "changed" << 1;
    // remove() takes the line expected at the index as well as the index, and reports success.
    QTest::newRow("remove first") << YearStep([](FaultYear& y) { QVERIFY(y.remove(0, F0)); })
                                  << RecordList{F1, F2, F3} << "removed" << 0;
    QTest::newRow("remove last") << YearStep([](FaultYear& y) { QVERIFY(y.remove(3, F3)); })
                                 << RecordList{F0, F1, F2} << "removed" << 3;
}

void tst_FaultYear::changes()
{
    QFETCH(YearStep, change);
    QFETCH(RecordList, lines);
    QFETCH(QString, signal);
    QFETCH(int, index);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    QSignalSpy unsaved(&year, &FaultYear::unsavedChanged);
    QSignalSpy added(&year, &FaultYear::lineAdded);
    QSignalSpy changed(&year, &FaultYear::lineChanged);
    QSignalSpy removed(&year, &FaultYear::lineRemoved);
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);

    change(year);
    QCOMPARE(year.lines(), lines);
    QVERIFY(year.isUnsaved());
    QCOMPARE(unsaved.count(), 1);
    QCOMPARE(unsaved.first().first().toBool(), true);
    const QMap<QString, QSignalSpy*> spies = {
        {"added", &added}, {"changed", &changed}, {"removed", &removed}};
    for (auto it = spies.begin(); it != spies.end(); ++it) {
        QCOMPARE(it.value()->count(), it.key() == signal ? 1 : 0);
        if (it.key() == signal)
            QCOMPARE(it.value()->first().first().toInt(), index);
    }
    QCOMPARE(replaced.count(), 0);

    // A second change leaves the flag as it is and says nothing of it.
    year.add(Stored);
    QCOMPARE(unsaved.count(), 1);
}

void tst_FaultYear::removeChecksTheLine_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("expected");
    // The index is valid, but F1 is there and not F0: the caller's view is out of date, and
    // deleting by index alone would take the wrong fault.
    QTest::newRow("another line there") << 1 << F0;
    QTest::newRow("before the first") << -1 << F0;
    // F3 exists, but at 3; index 4 is one past the end and is refused without searching for the
    // line.
    QTest::newRow("past the last") << 4 << F3;
}

void tst_FaultYear::removeChecksTheLine()
{
    QFETCH(int, index);
    QFETCH(QByteArray, expected);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    QSignalSpy removed(&year, &FaultYear::lineRemoved);
    QVERIFY(!year.remove(index, expected));
    QCOMPARE(year.lines(), Year2024);
    QVERIFY(!year.isUnsaved());
    QCOMPARE(removed.count(), 0);
}

// The edited fault is opened, something happens to the list, then the
// editor stores `Stored`.
void tst_FaultYear::editedFaultFollows_data()
{
    QTest::addColumn<int>("opened"); // -1: a new fault
    QTest::addColumn<YearStep>("meanwhile");
    QTest::addColumn<FaultYear::StoreOutcome>("outcome");
    QTest::addColumn<RecordList>("lines");
    using O = FaultYear::StoreOutcome;
    const YearStep nothing = [](FaultYear&) {};

    QTest::newRow("new fault") << -1 << nothing << O::Added << RecordList{F0, F1, F2, F3, Stored};
    QTest::newRow("new fault, other year opened")
        << -1 << YearStep([](FaultYear& y) { openYear(y, {F1}, 2025); }) << O::Added
        << RecordList{F1, Stored};
    QTest::newRow("unchanged list")
        << 2 << nothing << O::Replaced << RecordList{F0, F1, Stored, F3};
    QTest::newRow("an earlier line deleted")
        << 3 << YearStep([](FaultYear& y) { QVERIFY(y.remove(0, F0)); }) << O::Replaced
        << RecordList{F1, F2, Stored};
    QTest::newRow("a later line deleted")
        << 1 << YearStep([](FaultYear& y) { QVERIFY(y.remove(3, F3)); }) << O::Replaced
        << RecordList{F0, Stored, F2};
    QTest::newRow("itself deleted") << 2 << YearStep([](FaultYear& y) { QVERIFY(y.remove(2, F2)); })
                                    << O::Gone << RecordList{F0, F1, F3};
    QTest::newRow("a line added") << 0 << YearStep([](FaultYear& y) { y.add(F2); }) << O::Replaced
                                  << RecordList{Stored, F1, F2, F3, F2};
    QTest::newRow("itself changed elsewhere")
        << 1 << YearStep([](FaultYear& y) { y.replace(1, F3); }) << O::Gone
        << RecordList{F0, F3, F2, F3};
    QTest::newRow("sorted by a save") << 0 << YearStep([](FaultYear& y) {
        y.add(Early);
        QVERIFY(y.save(QStringLiteral("2024.dat")).ok());
    }) << O::Replaced << RecordList{Early, Stored, F1, F2, F3};
    QTest::newRow("its year read again") << 2 << YearStep([](FaultYear& y) {
        openYear(y, {F3, F2}, 2024);
    }) << O::Replaced << RecordList{F3, Stored};
    QTest::newRow("its year read again without it")
        << 2 << YearStep([](FaultYear& y) { openYear(y, {F3}, 2024); }) << O::Gone
        << RecordList{F3};
    QTest::newRow("another year opened")
        << 2 << YearStep([](FaultYear& y) { openYear(y, Year2024, 2025); }) << O::Gone << Year2024;
    QTest::newRow("another year and back") << 2 << YearStep([](FaultYear& y) {
        openYear(y, {}, 2025);
        openYear(y, Year2024, 2024);
    }) << O::Gone << Year2024;
}

void tst_FaultYear::editedFaultFollows()
{
    QFETCH(int, opened);
    QFETCH(YearStep, meanwhile);
    QFETCH(FaultYear::StoreOutcome, outcome);
    QFETCH(RecordList, lines);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    if (opened < 0) {
        year.editNew();
        QVERIFY(year.editsNew());
    } else {
        QVERIFY(year.editExisting(opened));
        QVERIFY(!year.editsNew());
        QCOMPARE(year.editedIndex(), opened);
    }
    meanwhile(year);
    const bool wasUnsaved = year.isUnsaved();

    QCOMPARE(year.storeEdited(Stored), outcome);
    QCOMPARE(year.lines(), lines);
    QCOMPARE(year.isUnsaved(), outcome != FaultYear::StoreOutcome::Gone || wasUnsaved);
    if (outcome == FaultYear::StoreOutcome::Replaced)
        QCOMPARE(year.editedIndex(), year.lines().indexOf(Stored));
    else
        QCOMPARE(year.editedIndex(), std::nullopt);
}

void tst_FaultYear::storingTwiceReplacesTwice()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    QVERIFY(!year.editExisting(4));
    QVERIFY(!year.editExisting(-1));
    QVERIFY(year.editExisting(1));
    QCOMPARE(year.storeEdited(Stored), FaultYear::StoreOutcome::Replaced);
    QCOMPARE(year.storeEdited(F1), FaultYear::StoreOutcome::Replaced);
    QCOMPARE(year.lines(), Year2024);
    QVERIFY(year.isUnsaved());
}

void tst_FaultYear::clearDropsEverything()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    QVERIFY(year.editExisting(0));
    QSignalSpy replaced(&year, &FaultYear::linesReplaced);
    year.clear();
    QVERIFY(year.lines().isEmpty());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(year.storeEdited(Stored), FaultYear::StoreOutcome::Gone);
}

// The last fault deleted: the save writes an empty file and the year is saved.
void tst_FaultYear::savesAnEmptiedYear()
{
    TestDir dir;
    FaultYear year;
    openYear(year, {F0}, 2024);
    QVERIFY(year.remove(0, F0));
    QVERIFY(year.isUnsaved());

    const SaveResult result = year.save(QStringLiteral("2024.dat"));
    QVERIFY(result.ok());
    QVERIFY(QFileInfo::exists(QStringLiteral("2024.dat")));
    QCOMPARE(QFileInfo(QStringLiteral("2024.dat")).size(), 0);
    QVERIFY(year.lines().isEmpty());
    QVERIFY(!year.isUnsaved());
    QVERIFY(result.notice.isEmpty());
}

void tst_FaultYear::saveMergesAnotherWriter_data()
{
    QTest::addColumn<YearStep>("here");  // this window's change after opening
    QTest::addColumn<FileStep>("there"); // what another program does to the file then
    QTest::addColumn<RecordList>("saved");
    QTest::addColumn<int>("kept"); // faults of the other copy kept, as told
    QTest::addColumn<bool>("told");

    const YearStep addStored = [](FaultYear& y) { y.add(Stored); };
    QTest::newRow("added here, no other writer")
        << addStored << FileStep([] {}) << RecordList{F0, F1, F2, F3, Stored} << 0 << false;
    QTest::newRow("added here and there") << addStored << writesLines({F0, F1, F2, F3, Early})
                                          << RecordList{F0, F1, F2, F3, Stored, Early} << 1 << true;
    QTest::newRow("deleted here, added there")
        << YearStep([](FaultYear& y) { QVERIFY(y.remove(1, F1)); })
        << writesLines({Early, F0, F1, F2, F3}) << RecordList{F0, F2, F3, Early} << 1 << true;
    QTest::newRow("deleted there")
        << addStored << writesLines({F0, F1, F3}) << RecordList{F0, F1, F3, Stored} << 0 << true;
    QTest::newRow("changed on both sides: both kept")
        << YearStep([](FaultYear& y) { y.replace(1, F1Here); })
        << writesLines({F0, F1There, F2, F3}) << RecordList{F0, F1Here, F1There, F2, F3} << 1
        << true;
    QTest::newRow("changed there, its size and time as read")
        << addStored << changesOneByteKeepingSizeAndTime()
        << RecordList{"05.03.2024^09:30^First^^^^^^", F1, F2, F3, Stored} << 1 << true;
    QTest::newRow("rewritten there with the same lines")
        << addStored << writesLines(Year2024) << RecordList{F0, F1, F2, F3, Stored} << 0 << false;
    QTest::newRow("the file gone: the window's lines")
        << YearStep([](FaultYear& y) { QVERIFY(y.remove(0, F0)); })
        << FileStep([] { QVERIFY(QFile::remove(QStringLiteral("2024.dat"))); })
        << RecordList{F1, F2, F3} << 0 << false;
}

// Another program changes the year file between the open and the save: the
// save writes the merge, sorted, takes it over, and tells how many faults of
// the other copy it kept. The next save has nothing more to merge.
void tst_FaultYear::saveMergesAnotherWriter()
{
    QFETCH(YearStep, here);
    QFETCH(FileStep, there);
    QFETCH(RecordList, saved);
    QFETCH(int, kept);
    QFETCH(bool, told);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    here(year);
    there();

    const SaveResult result = year.save(QStringLiteral("2024.dat"));
    QVERIFY2(result.ok(), qPrintable(result.message));
    const RecordList sorted = sortedRecords(saved);
    QCOMPARE(readAllBytes(QStringLiteral("2024.dat")), joinYearFileLines(sorted));
    QCOMPARE(year.lines(), sorted);
    QVERIFY(!year.isUnsaved());
    QCOMPARE(result.merged.keptFromOther, kept);
    QCOMPARE(!result.notice.isEmpty(), told);
    if (told)
        QVERIFY(result.notice.contains(
            QStringLiteral("Запазени повреди от другото копие: %1.").arg(kept)));

    const SaveResult again = year.save(QStringLiteral("2024.dat"));
    QVERIFY(again.ok());
    QVERIFY(!again.merged.changedAnything());
    QCOMPARE(readAllBytes(QStringLiteral("2024.dat")), joinYearFileLines(sorted));
}

void tst_FaultYear::saveRefusesAFileItCannotRead_data()
{
    QTest::addColumn<FileStep>("there");
    QTest::addColumn<QString>("reason");
    QTest::newRow("replaced by a folder") << FileStep([] {
        QVERIFY(QFile::remove(QStringLiteral("2024.dat")));
        QVERIFY(QDir().mkdir(QStringLiteral("2024.dat")));
    }) << QStringLiteral("не е обикновен файл");
    QTest::newRow("made unreadable") << FileStep([] {
        if (!permissionBitsBind())
            QSKIP("neither root nor a Windows user is kept out by permission bits");
        QVERIFY(QFile::setPermissions(QStringLiteral("2024.dat"), QFile::WriteOwner));
    }) << QStringLiteral("няма права за достъп до него");
}

// A file that cannot be read cannot be merged: nothing is written, and the
// window keeps its lines, unsaved.
void tst_FaultYear::saveRefusesAFileItCannotRead()
{
    QFETCH(FileStep, there);
    QFETCH(QString, reason);
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    there();
    const QFileInfo before(QStringLiteral("2024.dat"));

    const SaveResult result = year.save(QStringLiteral("2024.dat"));
    QFile::setPermissions(QStringLiteral("2024.dat"), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!result.ok());
    QCOMPARE(result.message, QStringLiteral("Файлът „2024.dat“ не може да бъде прочетен: %1\r\n"
                                            "Данните не са записани: файлът трябва да бъде "
                                            "прочетен преди записа, за да не се загуби нищо от "
                                            "него.")
                                 .arg(reason));
    QCOMPARE(year.lines(), RecordList({F0, F1, F2, F3, Stored}));
    QVERIFY(year.isUnsaved());
    const QFileInfo after(QStringLiteral("2024.dat"));
    QCOMPARE(after.isDir(), before.isDir());
    if (after.isFile())
        QCOMPARE(readAllBytes(QStringLiteral("2024.dat")), joinYearFileLines(Year2024));
}

// A change made while a merging save runs stays, on top of what the file now
// holds: the next save writes both without merging again.
void tst_FaultYear::changeDuringAMergingSaveKeepsBothSides()
{
    TestDir dir;
    FaultYear year;
    openYear(year, Year2024, 2024);
    year.add(Stored);
    writesLines({F0, F1, F2, F3, Early})();
    QSignalSpy saved(&year, &FaultYear::saved);

    year.startSave(QStringLiteral("2024.dat"));
    QVERIFY(year.remove(0, F0));
    QTRY_COMPARE(saved.count(), 1);
    const SaveResult result = saved.first().first().value<SaveResult>();
    QVERIFY(result.ok());
    QCOMPARE(result.merged.keptFromOther, 1);
    QCOMPARE(readAllBytes(QStringLiteral("2024.dat")),
             joinYearFileLines(sortedRecords({F0, F1, F2, F3, Stored, Early})));
    QVERIFY(year.isUnsaved());
    QCOMPARE(sortedRecords(year.lines()), sortedRecords({F1, F2, F3, Stored, Early}));

    const SaveResult next = year.save(QStringLiteral("2024.dat"));
    QVERIFY(next.ok());
    QVERIFY(!next.merged.changedAnything());
    QCOMPARE(readAllBytes(QStringLiteral("2024.dat")),
             joinYearFileLines(sortedRecords({F1, F2, F3, Stored, Early})));
    QVERIFY(!year.isUnsaved());
}

QTEST_MAIN(tst_FaultYear)
#include "tst_faultyear.moc"
