// The save among other writers of the year file: other Quendars (one save
// at a time, under the lock beside the file), a program that replaces the
// file by a rename while a save runs, one that rewrites it in place, a lock
// left behind, and the backup kept before a merge drops faults.
#include "records/FaultYear.h"
#include "records/RecordSort.h"
#include "records/YearSave.h"
#include "support/OpenedYear.h"
#include "support/TestDir.h"

#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

const QString YearName = QStringLiteral("2026.dat");

QByteArray fault(int number, const QByteArray& text = "fault")
{
    return QString::asprintf("%02d.%02d.2026^%02d:%02d^", 1 + number % 28, 1 + number / 28 % 12,
                             number / 60 % 24, number % 60)
               .toLatin1() +
           text + ' ' + QByteArray::number(number) + "^^^^^^";
}

RecordList faults(int count, const QByteArray& text = "fault")
{
    RecordList lines;
    for (int i = 0; i < count; ++i)
        lines.append(fault(i, text));
    return lines;
}

// Rules that give up soon: a test needs no long patience.
SaveRules impatient()
{
    SaveRules rules;
    rules.lockWait = std::chrono::milliseconds(500);
    rules.settleWait = std::chrono::milliseconds(600);
    return rules;
}

// Opens a year file of five faults and adds fault(40, "here") to them, unsaved;
// returns the lines as opened.
RecordList openFiveFaultsAndAddOne(FaultYear& year)
{
    const RecordList opened = faults(5);
    openYear(year, opened, 2026);
    year.add(fault(40, "here"));
    return opened;
}

// Another program's way to put lines into the year file: a new file under
// another name, renamed over it.
void replaceByRename(const RecordList& lines)
{
    QVERIFY(writeAllBytes(QStringLiteral("other.tmp"), joinYearFileLines(lines)));
    QVERIFY(::rename("other.tmp", "2026.dat") == 0);
}

// How many times each line is in the file.
QHash<QByteArray, int> lineCounts(const QString& name)
{
    QHash<QByteArray, int> counts;
    for (const QByteArray& line : splitYearFileLines(readAllBytes(name)))
        ++counts[line];
    return counts;
}

// Rewrites the year file in place again and again, as editors and scripts
// do: truncated, then written in pieces of any size with pauses between
// them, now and then left alone for a while.
class InPlaceWriter final {
public:
    explicit InPlaceWriter(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~InPlaceWriter() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int rewrites() const { return m_rewrites; }

private:
    void run()
    {
        QRandomGenerator random(34);
        while (!m_stop) {
            const int fd = ::open("2026.dat", O_WRONLY | O_TRUNC);
            if (fd < 0)
                return;
            qsizetype at = 0;
            while (at < m_bytes.size()) {
                const qsizetype piece =
                    std::min<qsizetype>(random.bounded(1, 8192), m_bytes.size() - at);
                if (::write(fd, m_bytes.constData() + at, size_t(piece)) != piece)
                    break;
                at += piece;
                std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
            }
            ::close(fd);
            ++m_rewrites;
            std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(400)));
        }
    }

    const QByteArray m_bytes;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_rewrites = 0;
    std::thread m_thread;
};

} // namespace

class tst_YearSave final : public QObject {
    Q_OBJECT
private slots:
    void twoProgramsSavingInALoop();
    void replacedByRenameDuringTheSave();
    void keepsBeingReplacedIsRefused();
    void inPlaceWriterIsNeverTakenTorn();
    void fileNotStandingStill_data();
    void fileNotStandingStill();
    void lockOfAnotherProgram_data();
    void lockOfAnotherProgram();
    void backupBeforeAMergeDropsFaults_data();
    void backupBeforeAMergeDropsFaults();
};

// Two Quendars add faults to the same year file and save after each one, at
// once: every fault of both is in the file at the end, once.
void tst_YearSave::twoProgramsSavingInALoop()
{
    TestDir dir;
    const int count = 15;
    QProcess first;
    QProcess second;
    first.start(QUENDAR_SAVE_WRITER, {"add", YearName, "first", QString::number(count)});
    second.start(QUENDAR_SAVE_WRITER, {"add", YearName, "second", QString::number(count)});
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    const QHash<QByteArray, int> counts = lineCounts(YearName);
    QCOMPARE(counts.size(), 2 * count);
    for (int i = 1; i <= count; ++i) {
        for (const QByteArray tag : {"first", "second"}) {
            const QByteArray description = tag + ' ' + QByteArray::number(i) + '^';
            const auto found =
                std::find_if(counts.keyBegin(), counts.keyEnd(), [&](const QByteArray& line) {
                    return line.contains('^' + description);
                });
            QVERIFY2(found != counts.keyEnd(), description.constData());
            QCOMPARE(counts.value(*found), 1);
        }
    }
    QVERIFY(!QFile::exists(yearLockFileName(YearName)));
}

// Another program replaces the file by a rename after the save has read it,
// just before the save's own rename: the save sees it, reads the new file and
// merges it, and neither side's fault is lost.
void tst_YearSave::replacedByRenameDuringTheSave()
{
    TestDir dir;
    FaultYear year;
    const RecordList opened = openFiveFaultsAndAddOne(year);
    SaveRules rules = impatient();
    int replaced = 0;
    rules.beforeReplace = [&] {
        if (replaced++ == 0)
            replaceByRename(opened + RecordList{fault(41, "there")});
    };
    year.setSaveRules(rules);

    const SaveResult result = year.save(YearName);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(replaced, 2);
    const RecordList expected =
        sortedRecords(opened + RecordList{fault(40, "here"), fault(41, "there")});
    QCOMPARE(readAllBytes(YearName), joinYearFileLines(expected));
    QCOMPARE(year.lines(), expected);
    QCOMPARE(result.merged.keptFromOther, 1);
    QVERIFY(result.notice.contains(QStringLiteral("Запазени повреди от другото копие: 1.")));
}

// A file replaced again at every try is not written over: the save is
// refused, and the window keeps its lines, unsaved.
void tst_YearSave::keepsBeingReplacedIsRefused()
{
    TestDir dir;
    FaultYear year;
    const RecordList opened = openFiveFaultsAndAddOne(year);
    SaveRules rules = impatient();
    int replaced = 0;
    rules.beforeReplace = [&] {
        replaceByRename(opened + RecordList{fault(50 + replaced++, "there")});
    };
    year.setSaveRules(rules);

    const SaveResult result = year.save(YearName);
    QVERIFY(!result.ok());
    QCOMPARE(replaced, rules.replaceRounds);
    QCOMPARE(result.message,
             QStringLiteral("Файлът „2026.dat“ беше заменян от друга програма отново "
                            "и отново, докато се записваше.\r\nДанните не са "
                            "записани. Запазете отново след малко."));
    QCOMPARE(readAllBytes(YearName), joinYearFileLines(opened + RecordList{fault(52, "there")}));
    QVERIFY(year.isUnsaved());
    QCOMPARE(year.lines(), opened + RecordList{fault(40, "here")});
}

// Another program rewrites the file in place, in pieces, while the window
// saves again and again: a save either waits for the file to stand still or
// is refused, and never merges a half-written copy (which would take the
// faults not yet written again for faults the other copy deleted).
void tst_YearSave::inPlaceWriterIsNeverTakenTorn()
{
    TestDir dir;
    const RecordList lines = sortedRecords(faults(3000, "written in place again and again"));
    FaultYear year;
    openYear(year, lines, 2026);
    year.setSaveRules(impatient());
    int saved = 0;
    int refused = 0;
    {
        InPlaceWriter writer(joinYearFileLines(lines));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2500) {
            const SaveResult result = year.save(YearName);
            if (result.ok()) {
                ++saved;
                QCOMPARE(result.merged.droppedByOther, 0);
                QCOMPARE(result.merged.keptFromOther, 0);
            } else {
                ++refused;
                QVERIFY2(result.message.contains(
                             QStringLiteral("се записва в момента от друга програма")),
                         qPrintable(result.message));
            }
            QCOMPARE(year.lines(), lines);
        }
        writer.stop();
        QVERIFY(writer.rewrites() > 3);
    }
    qInfo("%d saves written, %d refused", saved, refused);
    const SaveResult last = year.save(YearName);
    QVERIFY2(last.ok(), qPrintable(last.message));
    QCOMPARE(year.lines(), lines);
    QCOMPARE(readAllBytes(YearName), joinYearFileLines(lines));
}

void tst_YearSave::fileNotStandingStill_data()
{
    QTest::addColumn<QByteArray>("appended"); // by another program, just before the save
    QTest::addColumn<bool>("written");
    QTest::newRow("a last line cut off, never finished") << QByteArray("22.12.2026") << false;
    QTest::newRow("a record cut off after a field") << QByteArray("22.12.2026^10:00^cab") << false;
    QTest::newRow("a whole record, its line break not yet written")
        << QByteArray("22.12.2026^10:00^cable^^^^^^") << true;
    QTest::newRow("a whole line") << QByteArray("22.12.2026^10:00^cable^^^^^^\r\n") << true;
}

// A file whose last line stays cut off is not merged: after a wait the save
// is refused and nothing is lost on either side. A whole one is merged.
void tst_YearSave::fileNotStandingStill()
{
    QFETCH(QByteArray, appended);
    QFETCH(bool, written);
    TestDir dir;
    FaultYear year;
    const RecordList opened = openFiveFaultsAndAddOne(year);
    year.setSaveRules(impatient());
    const QByteArray other = joinYearFileLines(opened) + appended;
    QVERIFY(writeAllBytes(YearName, other));

    const SaveResult result = year.save(YearName);
    QCOMPARE(result.ok(), written);
    if (written) {
        const RecordList expected =
            sortedRecords(opened + RecordList{fault(40, "here"),
                                              appended.chopped(appended.endsWith('\n') ? 2 : 0)});
        QCOMPARE(year.lines(), expected);
        QCOMPARE(readAllBytes(YearName), joinYearFileLines(expected));
        return;
    }
    QCOMPARE(result.message,
             QStringLiteral("Файлът „2026.dat“ се записва в момента от друга програма: докато се "
                            "четеше, той се променяше или последният му ред не беше завършен.\r\n"
                            "Данните не са записани. Обединяването с непълно копие би загубило "
                            "повреди. Запазете отново, когато другата програма завърши."));
    QCOMPARE(readAllBytes(YearName), other);
    QVERIFY(year.isUnsaved());
    QCOMPARE(year.lines(), opened + RecordList{fault(40, "here")});
}

void tst_YearSave::lockOfAnotherProgram_data()
{
    QTest::addColumn<bool>("killed"); // the program holding the lock ended without a word
    QTest::newRow("held by a program that runs") << false;
    QTest::newRow("left by a program that was killed") << true;
}

// The lock of a program that runs is waited for, then the save is refused
// naming the computer and the process; the lock a killed program left
// behind is taken over.
void tst_YearSave::lockOfAnotherProgram()
{
    QFETCH(bool, killed);
    TestDir dir;
    FaultYear year;
    const RecordList opened = openFiveFaultsAndAddOne(year);
    year.setSaveRules(impatient());

    QProcess holder;
    holder.start(QUENDAR_SAVE_WRITER, {"hold", YearName});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));
    const qint64 pid = holder.processId();
    if (killed) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFile::exists(yearLockFileName(YearName)));
    }

    const SaveResult result = year.save(YearName);
    if (!killed) {
        holder.kill();
        holder.waitForFinished();
    }
    if (killed) {
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(readAllBytes(YearName),
                 joinYearFileLines(sortedRecords(opened + RecordList{fault(40, "here")})));
        QVERIFY(!QFile::exists(yearLockFileName(YearName)));
        return;
    }
    QVERIFY(!result.ok());
    QCOMPARE(result.message,
             QStringLiteral("Файлът „2026.dat“ се записва в момента от друго копие на "
                            "програмата (програмата „save_writer“ на компютъра "
                            "„%1“, процес %2) и не може да бъде записан сега.\r\n"
                            "Данните не са записани. Запазете отново след малко.")
                 .arg(QSysInfo::machineHostName())
                 .arg(pid));
    QCOMPARE(readAllBytes(YearName), joinYearFileLines(opened));
    QVERIFY(year.isUnsaved());
    QCOMPARE(year.lines(), opened + RecordList{fault(40, "here")});
}

void tst_YearSave::backupBeforeAMergeDropsFaults_data()
{
    QTest::addColumn<int>("deleted"); // of the five faults, by the other copy
    QTest::addColumn<bool>("backup");
    QTest::newRow("three deleted there: no backup") << 3 << false;
    QTest::newRow("four deleted there: a backup") << 4 << true;
    QTest::newRow("all deleted there: a backup") << 5 << true;
}

// Before a merge drops more than a few of this window's faults (deleted in
// the other copy, or missing from an old copy put back), the year as this
// window held it is kept in the backup beside the file, one generation.
void tst_YearSave::backupBeforeAMergeDropsFaults()
{
    QFETCH(int, deleted);
    QFETCH(bool, backup);
    TestDir dir;
    QVERIFY(writeAllBytes(yearBackupFileName(YearName), "an older backup\r\n"));
    FaultYear year;
    const RecordList opened = openFiveFaultsAndAddOne(year);
    const RecordList mine = year.lines();
    writeAllBytes(YearName,
                  joinYearFileLines(opened.mid(deleted) + RecordList{fault(41, "there")}));

    const SaveResult result = year.save(YearName);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.merged.droppedByOther, deleted);
    const RecordList expected =
        sortedRecords(opened.mid(deleted) + RecordList{fault(40, "here"), fault(41, "there")});
    QCOMPARE(readAllBytes(YearName), joinYearFileLines(expected));
    const QString told = QStringLiteral("\r\nГодината, както беше в тази програма преди "
                                        "обединяването, е запазена във файла „2026.dat.bak“.");
    QCOMPARE(result.notice.endsWith(told), backup);
    QCOMPARE(readAllBytes(yearBackupFileName(YearName)),
             backup ? joinYearFileLines(sortedRecords(mine)) : QByteArray("an older backup\r\n"));
}

QTEST_GUILESS_MAIN(tst_YearSave)
#include "tst_yearsave.moc"
