// The centre's folder reader: hostile archives and names, many units read
// back whole, a unit with more than one file, lines that are not faults.
#include "support/TestDir.h"

#include "centre/CentreFigures.h"
#include "centre/CentreFolder.h"
#include "centre/CentreYear.h"
#include "delivery/Archive.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_CentreFolder final : public QObject {
    Q_OBJECT
private slots:
    void hostileArchives_data();
    void hostileArchives();
    void oddNames_data();
    void oddNames();
    void manyUnitsReadBackWhole();
    void linesThatAreNotFaults_data();
    void linesThatAreNotFaults();
    void newestFileOfAUnitIsRead();
    void damagedNewestFallsBackToTheOlder();
    void timeAheadNeverBeatsALaterFile_data();
    void totalBoundOfAYear_data();
    void totalBoundOfAYear();
    void memoryBoundOfAYear_data();
    void largeYearUnderAProcessLimit();
    void memoryBoundOfAYear();
    void timeAheadNeverBeatsALaterFile();
    void sameFolderTwiceIsOneFolder();
    void missingFolderIsTold();
    void tooManyNamesAreTold();
    void yearsOfTheFolders();
};

// What makes a file of an odd name in a folder.
using MakeName = std::function<void(const QString&)>;
// QtTest stores column values by meta-type, so the maker type must be declared before
// oddNames_data() can add a column of it and QFETCH can take it out.
Q_DECLARE_METATYPE(MakeName)

namespace {

// This cannot be changed alone: fault() writes 2026 into its dates, and most tests spell 2026 out
// in their file names.
constexpr int Year = 2026;

QByteArray fault(int unit, int i)
{
    return "0" + QByteArray::number(1 + i % 9) +
           ".03.2026^08:" + QByteArray::number(i % 60).rightJustified(2, '0') +
           "^\xcf\xee\xe2\xf0\xe5\xe4\xe0 " + QByteArray::number(unit) + "/" +
           QByteArray::number(i) + "^\x0c\x09x^^^^^";
}

RecordList faults(int unit, int count)
{
    // A count of zero gives an empty list. A larger count extends a smaller one, since line i does
    // not depend on how many follow.
    RecordList lines;
    for (int i = 0; i < count; ++i)
        lines.append(fault(unit, i));
    return lines;
}

QByteArray fileBytes(const RecordList& lines, const QByteArray& lineEnd = "\r\n")
{
    // Ends the last line too; a test that wants it open must chop the end off itself.
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + lineEnd;
    return bytes;
}

bool writeHostileArchive(const QString& kind, const QString& path, const QString& entry)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    python.start(
        QStringLiteral(QUENDAR_PYTHON),
        {QStringLiteral(QUENDAR_TESTS_DIR "/centre/hostile_archive.py"), kind, path, entry});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}

// Writes a unit's year as the unit uploads it: the year file zipped alone.
bool writeUnitArchive(const QString& folder, const QString& suffix, const QByteArray& bytes)
{
    const QString staging = folder + QStringLiteral("/../staging-") + suffix;
    QDir().mkpath(staging);
    const QString data =
        staging + QLatin1Char('/') + QString::number(Year) + suffix + QStringLiteral(".dat");
    if (!writeAllBytes(data, bytes))
        return false;
    const bool written = writeDataArchive(folder + QLatin1Char('/') + QString::number(Year) +
                                              suffix + QStringLiteral(".dat.zip"),
                                          data)
                             .ok();
    QDir(staging).removeRecursively();
    return written;
}

bool setModified(const QString& path, const QDateTime& when)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(when.toSecsSinceEpoch()), 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

QStringList suffixesOf(const CentreFolderRead& read)
{
    // Keeps the order of read.units, so comparing the result checks the order of the units as well
    // as which ones were read.
    QStringList suffixes;
    for (const UnitYear& unit : read.units)
        suffixes.append(unit.suffix);
    return suffixes;
}

QString describe(const std::vector<NotRead>& notRead)
{
    // Serves as the failure message where notRead was expected to be empty: one line for each file
    // told.
    QStringList lines;
    for (const NotRead& told : notRead)
        lines.append(told.filePath + QStringLiteral(": ") + told.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void tst_CentreFolder::hostileArchives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("maxYearBytes");
    QTest::addColumn<qint64>("maxArchiveBytes");
    QTest::addColumn<QString>("reasonHolds"); // empty: the unit is read

    // 256 MiB, far above what the rows that use it are meant to reach, so that a row tests one
    // bound at a time.
    const qint64 big = qint64(256) << 20;
    QTest::newRow("honest") << "good" << big << big << "";
    QTest::newRow("stored, not compressed") << "stored" << big << big << "";
    QTest::newRow("bzip2") << "bzip2" << big << big << "";
    // The kind is called two, but the reason must speak of three files.
    QTest::newRow("three entries") << "two" << big << big << "съдържа 3 файла";
    QTest::newRow("no entry") << "empty" << big << big << "празен";
    QTest::newRow("../ before the name") << "dotdot" << big << big << "„../2026abc.dat“";
    QTest::newRow("in a sub-folder") << "subfolder" << big << big << "„units/2026abc.dat“";
    QTest::newRow("backslash path") << "backslash" << big << big << "„units\\2026abc.dat“";
    QTest::newRow("absolute path") << "absolute" << big << big << "„/2026abc.dat“";
    QTest::newRow("another unit's file") << "wrongname" << big << big << "„2026other.dat“";
    QTest::newRow("name in capitals") << "uppername" << big << big << "„2026ABC.DAT“";
    QTest::newRow("bomb declaring 100 bytes") << "bomb" << big << big << "обявените 100 байта";
    QTest::newRow("declares more than it holds") << "shorter" << big << big << "повреден";
    QTest::newRow("wrong CRC") << "badcrc" << big << big << "повреден";
    QTest::newRow("encrypted") << "encrypted" << big << big << "шифрован";
    // The same kind of archive is used on both sides of the limit: refused at 1000 bytes here,
    // read in the next row.
    QTest::newRow("entry beyond the bound") << "large" << qint64(1000) << big << "до 1000 байта";
    // The division is by whole numbers: 4000 / 33 is 121, times 33 is 3993, plus 33 is 4026, or
    // 122 lines of 33 bytes. That fits the 31-byte line hostileArchives() expects with a two-byte
    // line end. A reader that refused an entry exactly as large as the limit would fail here.
    QTest::newRow("entry at the bound") << "large" << qint64(4000 / 33 * 33 + 33) << big << "";
    // Even an archive with one empty entry needs 30 + 46 + 22 = 98 bytes of zip headers before any
    // names, so 50 is too small for any archive with a file in it. The year limit stays large,
    // which leaves the archive limit as the one that refuses.
    QTest::newRow("archive beyond the bound") << "good" << big << qint64(50) << "до 50 байта";
    QTest::newRow("truncated") << "truncated" << big << big << "Архивът е повреден";
    QTest::newRow("not a zip") << "garbage" << big << big << "Архивът е повреден";
}

// Beside a sound unit, a hostile archive of another is told and costs
// nothing else.
void tst_CentreFolder::hostileArchives()
{
    QFETCH(QString, kind);
    QFETCH(qint64, maxYearBytes);
    QFETCH(qint64, maxArchiveBytes);
    QFETCH(QString, reasonHolds);
    TestDir work;
    const QString archive = QStringLiteral("2026abc.dat.zip");
    QVERIFY(writeHostileArchive(kind, work.filePath(archive), QStringLiteral("2026abc.dat")));
    // The sound unit has the empty suffix, so it sorts before abc and is units[0] in both
    // outcomes.
    QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026.dat")), fileBytes(faults(0, 3))));

    CentreReadLimits limits;
    limits.maxYearBytes = maxYearBytes;
    limits.maxArchiveBytes = maxArchiveBytes;
    const CentreFolderRead read = readCentreYear({work.path()}, Year, limits);

    if (reasonHolds.isEmpty()) {
        QVERIFY2(read.notRead.empty(), qPrintable(describe(read.notRead)));
        QCOMPARE(suffixesOf(read), QStringList({QString(), QStringLiteral("abc")}));
        const UnitYear& unit = read.units[1];
        QCOMPARE(unit.filePath, work.filePath(archive));
        // Without this check an archive read as no lines at all would pass, since the loop below
        // would have nothing to compare.
        QVERIFY(!unit.lines.isEmpty());
        for (const QByteArray& line : unit.lines)
            QCOMPARE(line, QByteArray("2026-01-02 10:00^1^a^b^c^d^e^f^"));
        return;
    }
    QCOMPARE(suffixesOf(read), QStringList({QString()}));
    QCOMPARE(read.units[0].lines, faults(0, 3));
    // Exactly one entry: a refused archive must be told once, and the sound file not at all.
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(read.notRead[0].filePath, work.filePath(archive));
    QVERIFY2(read.notRead[0].reason.contains(reasonHolds), qPrintable(read.notRead[0].reason));
}

void tst_CentreFolder::oddNames_data()
{
    QTest::addColumn<MakeName>("make");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reasonHolds"); // empty: passed over silently

    const auto file = [](const QString& name) {
        return MakeName([name](const QString& folder) {
            QVERIFY(writeAllBytes(folder + QLatin1Char('/') + name, fileBytes(faults(1, 2))));
        });
    };
    QTest::newRow("settings") << file("Quendar.ini") << "Quendar.ini"
                              << "";
    QTest::newRow("notes") << file("notes.txt") << "notes.txt"
                           << "";
    QTest::newRow("another year") << file("2025abc.dat") << "2025abc.dat"
                                  << "";
    QTest::newRow("another year's archive") << file("2025abc.dat.zip") << "2025abc.dat.zip"
                                            << "";
    QTest::newRow("a copy left behind") << file("2026abc.dat.bak") << "2026abc.dat.bak"
                                        << "";
    QTest::newRow("a unit's save under way") << file("2026abc.dat.lock") << "2026abc.dat.lock"
                                             << "";
    QTest::newRow("libzip's temporary")
        << file("2026abc.dat.zip.Xy12Ab") << "2026abc.dat.zip.Xy12Ab"
        << "";
    QTest::newRow("year and nothing") << file("2026") << "2026"
                                      << "";
    QTest::newRow("archive in capitals") << file("2026abc.DAT.ZIP") << "2026abc.DAT.ZIP"
                                         << "„.DAT.ZIP“";
    QTest::newRow("file in capitals") << file("2026abc.Dat") << "2026abc.Dat"
                                      << "„.Dat“";
    QTest::newRow("suffix with |") << file("2026a|b.dat") << "2026a|b.dat"
                                   << "„|“";
    QTest::newRow("suffix with ..") << file("2026a..b.dat") << "2026a..b.dat"
                                    << "„..“";
    QTest::newRow("suffix with backslash") << file("2026a\\b.dat.zip") << "2026a\\b.dat.zip"
                                           << "разделител";
    QTest::newRow("suffix with a tab") << file("2026a\tb.dat") << "2026a\tb.dat"
                                       << "управляващ";
    QTest::newRow("name not in UTF-8") << MakeName([](const QString& folder) {
        const QByteArray path = QFile::encodeName(folder) + "/2026\xff\xfe.dat";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }) << QFile::decodeName("2026\xff\xfe.dat")
                                       << "кодировката";
    QTest::newRow("sub-folder") << MakeName([](const QString& folder) {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("2026dir.dat")));
    }) << "2026dir.dat"
                                << "папка";
    QTest::newRow("symbolic link") << MakeName([](const QString& folder) {
        QVERIFY(writeAllBytes(folder + QStringLiteral("/../outside.dat"), fileBytes(faults(1, 2))));
        QVERIFY(QFile::link(folder + QStringLiteral("/../outside.dat"),
                            folder + QStringLiteral("/2026link.dat")));
    }) << "2026link.dat"
                                   << "символна връзка";
    QTest::newRow("dangling link") << MakeName([](const QString& folder) {
        QVERIFY(QFile::link(QStringLiteral("/nowhere/at/all"),
                            folder + QStringLiteral("/2026gone.dat.zip")));
    }) << "2026gone.dat.zip"
                                   << "символна връзка";
    QTest::newRow("named pipe") << MakeName([](const QString& folder) {
        QCOMPARE(mkfifo(QFile::encodeName(folder + QStringLiteral("/2026pipe.dat.zip")).constData(),
                        0644),
                 0);
    }) << "2026pipe.dat.zip"
                                << "именуван канал";
}

// A name that is plainly not a year file is passed over; one that starts like
// a year file of the year and is not a sound one is told; a sound name that
// is no regular file is told and never opened.
void tst_CentreFolder::oddNames()
{
    QFETCH(MakeName, make);
    QFETCH(QString, fileName);
    QFETCH(QString, reasonHolds);
    TestDir work;
    const QString folder = work.filePath(QStringLiteral("centre"));
    QVERIFY(QDir().mkpath(folder));
    // QTemporaryDir cannot remove a name that is not in the system's encoding.
    const auto removeOddName = qScopeGuard(
        [&] { ::unlink((QFile::encodeName(folder) + "/2026\xff\xfe.dat").constData()); });
    make(folder);
    QVERIFY(writeAllBytes(folder + QStringLiteral("/2026.dat"), fileBytes(faults(0, 2))));

    const CentreFolderRead read = readCentreYear({folder}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QString()}));
    QCOMPARE(read.units[0].lines, faults(0, 2));
    if (reasonHolds.isEmpty()) {
        QVERIFY2(read.notRead.empty(), qPrintable(describe(read.notRead)));
        return;
    }
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(QFileInfo(read.notRead[0].filePath).fileName(), fileName);
    QVERIFY2(read.notRead[0].reason.contains(reasonHolds), qPrintable(read.notRead[0].reason));
}

// Fifty units, as archives and as plain year files, some with odd suffixes
// and line ends, all read whole and ordered by suffix, the empty one first.
void tst_CentreFolder::manyUnitsReadBackWhole()
{
    TestDir work;
    const QString folder = work.filePath(QStringLiteral("centre"));
    QVERIFY(QDir().mkpath(folder));
    QMap<QString, RecordList> written;
    // The suffix x.dat makes the file 2026x.dat.dat, from which only the last .dat may be taken
    // off. Zeta tells the orders apart: by plain code units it would come before "a b", but with
    // case ignored it comes after x.dat.
    QStringList suffixes = {QString(), QStringLiteral("Б"), QStringLiteral("a b"),
                            QStringLiteral("x.dat"), QStringLiteral("Zeta")};
    // Starts at 5, after the suffixes above, and gives u05 to u49.
    for (int i = suffixes.size(); i < 50; ++i)
        suffixes.append(QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < suffixes.size(); ++i) {
        // From 1 line for the first unit to 1814 for the last (1 + 49 * 37), so no two units have
        // the same number of lines.
        const RecordList lines = faults(i, 1 + i * 37);
        written.insert(suffixes[i], lines);
        // The remainders by 7, 5 and 3 mix the forms independently. Unit 17 is an archive with
        // lone LF and an open last line; unit 12 is a plain file with CR LF and an open last line.
        const QByteArray lineEnd = i % 7 == 3 ? "\n" : "\r\n";
        QByteArray bytes = fileBytes(lines, lineEnd);
        if (i % 5 == 2)
            bytes.chop(lineEnd.size()); // the last line without its end
        if (i % 3 == 0)
            QVERIFY(writeAllBytes(folder + QLatin1Char('/') + QString::number(Year) + suffixes[i] +
                                      QStringLiteral(".dat"),
                                  bytes));
        else
            QVERIFY(writeUnitArchive(folder, suffixes[i], bytes));
    }
    // A file of another year in the same folder must be neither read nor told.
    QVERIFY(writeAllBytes(folder + QStringLiteral("/2025.dat"), fileBytes(faults(99, 5))));

    const CentreFolderRead read = readCentreYear({folder}, Year);

    QVERIFY2(read.notRead.empty(), qPrintable(describe(read.notRead)));
    QStringList expectedOrder = suffixes;
    // Spells out the order the reader must keep: case ignored first, then the exact text, so that
    // suffixes differing only in case would still have a fixed order.
    std::sort(expectedOrder.begin(), expectedOrder.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    QCOMPARE(suffixesOf(read), expectedOrder);
    QVERIFY(read.units.front().suffix.isEmpty());
    // Because the lines point into the unit's text, they are good only as long as that text is
    // kept unchanged.
    for (const UnitYear& unit : read.units) {
        QCOMPARE(unit.lines, written.value(unit.suffix));
        QCOMPARE(QFileInfo(unit.filePath).absolutePath(), folder);
        QVERIFY(unit.modified.isValid());
        // The lines are views into the text, not copies of it.
        for (const QByteArray& line : unit.lines)
            QVERIFY(line.constData() >= unit.text.constData() &&
                    line.constData() + line.size() <= unit.text.constData() + unit.text.size());
    }
}

void tst_CentreFolder::linesThatAreNotFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RecordList>("read");
    QTest::addColumn<QString>("reasonHolds"); // empty: nothing told

    const QByteArray a = "a^b^c^d^e^f^g^h^";
    const QByteArray b = "1^2^3^4^5^6^7^8^";
    QTest::newRow("sound") << a + "\r\n" + b + "\r\n" << RecordList{a, b} << "";
    QTest::newRow("lone LF") << a + "\n" + b + "\n" << RecordList{a, b} << "";
    QTest::newRow("lone CR, as the unit reads it") << a + "\r" + b << RecordList{a, b} << "";
    QTest::newRow("no end on the last line") << a + "\r\n" + b << RecordList{a, b} << "";
    QTest::newRow("empty lines passed over") << "\r\n" + a + "\r\n\r\n\n" + b + "\r\n\r\n"
                                             << RecordList{a, b} << "";
    QTest::newRow("more than eight closers") << a + "x^\r\n" << RecordList{a + "x^"} << "";
    QTest::newRow("seven closers")
        << a + "\r\na^b^c^d^e^f^g^\r\n" + b << RecordList{a, b} << "Ред 2 на файла";
    QTest::newRow("a NUL") << a + "\r\n" + b + "\r\n" + QByteArray("1^2^3^\0^5^6^7^8^", 16) + "\r\n"
                           << RecordList{a, b} << "Ред 3 на файла";
    QTest::newRow("several, the first numbered")
        << "\r\nnot a fault\r\n" + a + "\r\n" + "x\r\n^^^\r\n" + b << RecordList{a, b}
        << "3 реда на файла не са повреди и са пропуснати (първият е ред 2)";
    QTest::newRow("nothing but junk")
        << QByteArray("junk\r\nmore junk") << RecordList{} << "2 реда";
    QTest::newRow("empty file") << QByteArray() << RecordList{} << "";
}

void tst_CentreFolder::linesThatAreNotFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(RecordList, read);
    QFETCH(QString, reasonHolds);
    TestDir work;
    QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026u.dat")), bytes));

    const CentreFolderRead result = readCentreYear({work.path()}, Year);

    // Holds for every row: bad lines cost themselves and never the unit.
    QCOMPARE(result.units.size(), size_t(1));
    QCOMPARE(result.units[0].lines, read);
    if (reasonHolds.isEmpty()) {
        QVERIFY2(result.notRead.empty(), qPrintable(describe(result.notRead)));
        return;
    }
    QCOMPARE(result.notRead.size(), size_t(1));
    QCOMPARE(result.notRead[0].filePath, work.filePath(QStringLiteral("2026u.dat")));
    QVERIFY2(result.notRead[0].reason.contains(reasonHolds), qPrintable(result.notRead[0].reason));
}

// One unit's files in two folders, an archive and a plain file: the newest is
// read and every other one names it.
void tst_CentreFolder::newestFileOfAUnitIsRead()
{
    TestDir work;
    const QString first = work.filePath(QStringLiteral("first"));
    const QString second = work.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(first));
    QVERIFY(QDir().mkpath(second));
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(writeUnitArchive(first, QStringLiteral("abc"), fileBytes(faults(1, 3))));
    QVERIFY(writeAllBytes(first + QStringLiteral("/2026abc.dat"), fileBytes(faults(2, 4))));
    QVERIFY(writeAllBytes(second + QStringLiteral("/2026abc.dat"), fileBytes(faults(3, 5))));
    QVERIFY(setModified(first + QStringLiteral("/2026abc.dat.zip"), now.addSecs(-60)));
    QVERIFY(setModified(first + QStringLiteral("/2026abc.dat"), now.addSecs(-120)));
    QVERIFY(setModified(second + QStringLiteral("/2026abc.dat"), now.addSecs(-30)));

    CentreFolderRead read = readCentreYear({first, second}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QStringLiteral("abc")}));
    QCOMPARE(read.units[0].filePath, second + QStringLiteral("/2026abc.dat"));
    QCOMPARE(read.units[0].lines, faults(3, 5));
    QCOMPARE(read.notRead.size(), size_t(2));
    for (const NotRead& told : read.notRead) {
        QVERIFY(told.filePath.startsWith(first));
        QVERIFY2(told.reason.contains(second + QStringLiteral("/2026abc.dat")),
                 qPrintable(told.reason));
    }

    // Within one folder, the file read is named by its name alone.
    QVERIFY(setModified(first + QStringLiteral("/2026abc.dat.zip"), now.addSecs(-10)));
    read = readCentreYear({first, second}, Year);
    QCOMPARE(read.units[0].filePath, first + QStringLiteral("/2026abc.dat.zip"));
    QCOMPARE(read.units[0].lines, faults(1, 3));
    QCOMPARE(read.notRead.size(), size_t(2));
    const auto told = [&](const QString& path) {
        for (const NotRead& entry : read.notRead)
            if (entry.filePath == path)
                return entry.reason;
        return QString();
    };
    QVERIFY2(
        told(first + QStringLiteral("/2026abc.dat")).contains(QStringLiteral("„2026abc.dat.zip“")),
        qPrintable(describe(read.notRead)));
    QVERIFY2(told(second + QStringLiteral("/2026abc.dat"))
                 .contains(QStringLiteral("„%1/2026abc.dat.zip“").arg(first)),
             qPrintable(describe(read.notRead)));
}

// The units' year files together are bounded as each one is: under a bound
// of 20 MB, of four units whose years are 8 MB each (archives of under a
// megabyte that inflate that far, or plain year files) two are read and two
// are told, each with the bound; with room for all, all are read.
void tst_CentreFolder::totalBoundOfAYear_data()
{
    QTest::addColumn<bool>("archives");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("read");
    QTest::newRow("archives that inflate large, bound 20 MB") << true << qint64(20) << 2;
    QTest::newRow("plain year files, bound 20 MB") << false << qint64(20) << 2;
    QTest::newRow("archives, bound 40 MB") << true << qint64(40) << 4;
    QTest::newRow("archives, bound 8 MB") << true << qint64(8) << 0;
}

void tst_CentreFolder::totalBoundOfAYear()
{
    QFETCH(bool, archives);
    QFETCH(qint64, bound);
    QFETCH(int, read);
    TestDir work;
    const QString folder = work.filePath(QStringLiteral("centre"));
    QVERIFY(QDir().mkpath(folder));
    constexpr qint64 YearBytes = 8 << 20;
    for (int unit = 0; unit < 4; ++unit) {
        QByteArray text;
        for (int i = 0; text.size() < YearBytes; ++i)
            text += fault(unit, i) + "\r\n";
        text.truncate(text.lastIndexOf("\r\n", YearBytes - 1) + 2);
        text += QByteArray(YearBytes - text.size() - 2, 'x') + "\r\n"; // one line not a fault
        QCOMPARE(text.size(), YearBytes);
        const QString suffix = QStringLiteral("u%1").arg(unit);
        if (archives) {
            QVERIFY(writeUnitArchive(folder, suffix, text));
            QVERIFY(QFileInfo(QStringLiteral("%1/2026%2.dat.zip").arg(folder, suffix)).size() <
                    (1 << 20));
        } else
            QVERIFY(writeAllBytes(QStringLiteral("%1/2026%2.dat").arg(folder, suffix), text));
    }
    CentreReadLimits limits;
    limits.maxTotalBytes = bound << 20;
    const CentreFolderRead got = readCentreYear({folder}, Year, limits);
    QCOMPARE(int(got.units.size()), read);
    int overBound = 0;
    for (const NotRead& told : got.notRead) {
        if (told.reason.contains(QStringLiteral("ред")))
            continue; // the line that is no fault
        QVERIFY2(told.reason.contains(
                     QStringLiteral(
                         "а годишните файлове на всички звена заедно могат да бъдат до %1 МБ и за "
                         "него не остана място. Не е прочетен.")
                         .arg(bound)),
                 qPrintable(told.reason));
        ++overBound;
    }
    QCOMPARE(overBound, 4 - read);
}

// The bound of a year's files in memory follows the memory the process may
// use: a quarter of it, within 256 MiB and 4 GiB.
void tst_CentreFolder::memoryBoundOfAYear_data()
{
    QTest::addColumn<qint64>("usable");
    QTest::addColumn<qint64>("bound");
    const qint64 MiB = 1 << 20;
    QTest::newRow("a process limited to 2 GiB") << 2048 * MiB << 512 * MiB;
    QTest::newRow("8 GiB of memory") << 8192 * MiB << 2048 * MiB;
    QTest::newRow("64 GiB of memory") << 65536 * MiB << 4096 * MiB;
    QTest::newRow("512 MiB") << 512 * MiB << 256 * MiB;
    QTest::newRow("not known") << qint64(0) << 256 * MiB;
}

void tst_CentreFolder::memoryBoundOfAYear()
{
    QFETCH(qint64, usable);
    QFETCH(qint64, bound);
    QCOMPARE(centreYearMemoryBound(usable), bound);
    QVERIFY(CentreReadLimits().maxTotalBytes >= qint64(256) << 20);
}

// The case as it comes: eight archives of 600 kB that inflate to 200 MB
// each, read by a process limited to 2 GiB of address space (ulimit -v). The
// default bound follows the limit (512 MiB): two units are read, the other
// six are told with the bound, and the process ends normally. The test runs
// itself as the limited process.
void tst_CentreFolder::largeYearUnderAProcessLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit");
#endif
    const QByteArray limited = qgetenv("QUENDAR_LIMITED_FOLDER");
    if (!limited.isEmpty()) {
        // What the centre's desk does with a year it reads.
        const CentreYear year(readCentreYear({QString::fromUtf8(limited)}, Year), Year, {});
        const CentreFigures figures = computeCentreFigures(year, QDateTime::currentDateTime());
        std::printf("read %d told %d reported %d\n", int(year.units().size()),
                    int(year.notRead().size()), figures.all.wholeYear.reported);
        for (const NotRead& told : year.notRead())
            std::printf("%s\n", told.reason.toUtf8().constData());
        return;
    }
    TestDir work;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int unit = 0; unit < 8; ++unit) {
        auto python = std::make_unique<QProcess>();
        python->start(QStringLiteral(QUENDAR_PYTHON),
                      {QStringLiteral(QUENDAR_TESTS_DIR "/centre/hostile_archive.py"),
                       QStringLiteral("inflates200mb"),
                       work.filePath(QStringLiteral("2026u%1.dat.zip").arg(unit)),
                       QStringLiteral("2026u%1.dat").arg(unit)});
        writers.push_back(std::move(python));
    }
    for (const auto& python : writers)
        QVERIFY(python->waitForFinished(120000) && python->exitCode() == 0);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENDAR_LIMITED_FOLDER"), work.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("ulimit -v 2097152 && exec \"$0\" $1"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("largeYearUnderAProcessLimit")});
    QVERIFY(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    const int faultsEach =
        (200 << 20) / int(qstrlen("02.01.2026^10:00^a^02.01.2026^11:00^b^c^d^\r\n"));
    QVERIFY2(output.contains(QStringLiteral("read 2 told 6 reported %1\n").arg(2 * faultsEach)),
             qPrintable(output.left(2000)));
    QCOMPARE(output.count(QStringLiteral("а годишните файлове на всички звена заедно могат да "
                                         "бъдат до 512 МБ и за него не остана място")),
             6);
}

// A downloaded copy stamped with the server's time, five hours ahead of the
// centre's clock, is as new as the moment it was written here, not as the
// stamp says: a year file written after it is read, one written before it
// is not.
void tst_CentreFolder::timeAheadNeverBeatsALaterFile_data()
{
    QTest::addColumn<bool>("yearFileLater");
    QTest::newRow("year file written after the copy") << true;
    QTest::newRow("year file written before the copy") << false;
}

void tst_CentreFolder::timeAheadNeverBeatsALaterFile()
{
    QFETCH(bool, yearFileLater);
    TestDir work;
    const QString folder = work.filePath(QStringLiteral("centre"));
    const QString cache = work.filePath(QStringLiteral("centre/centre-cache"));
    QVERIFY(QDir().mkpath(cache));
    const QString yearFile = folder + QStringLiteral("/2026abc.dat");
    const QString copy = cache + QStringLiteral("/2026abc.dat.zip");
    const auto changed = [](const QString& path) {
        struct stat status;
        return stat(QFile::encodeName(path).constData(), &status) == 0
                   ? qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000
                   : 0;
    };
    const auto writeCopy = [&] {
        QVERIFY(writeUnitArchive(cache, QStringLiteral("abc"), fileBytes(faults(1, 3))));
        QVERIFY(setModified(copy, QDateTime::currentDateTime().addSecs(5 * 3600)));
    };
    const auto writeYearFile = [&] { QVERIFY(writeAllBytes(yearFile, fileBytes(faults(2, 4)))); };
    // The second file is written once the clock has moved past the first's change.
    if (yearFileLater) {
        writeCopy();
        QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > changed(copy) + 20);
        writeYearFile();
    } else {
        writeYearFile();
        QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > changed(yearFile) + 20);
        writeCopy();
    }

    const CentreFolderRead read = readCentreYear({folder, cache}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QStringLiteral("abc")}));
    QCOMPARE(read.units[0].filePath, yearFileLater ? yearFile : copy);
    QCOMPARE(read.units[0].lines, yearFileLater ? faults(2, 4) : faults(1, 3));
    QVERIFY(read.units[0].modified <= QDateTime::currentDateTime());
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(read.notRead[0].filePath, yearFileLater ? copy : yearFile);
}

// When the newest file of a unit cannot be read, the next one is, and both
// are told.
void tst_CentreFolder::damagedNewestFallsBackToTheOlder()
{
    TestDir work;
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(writeHostileArchive(QStringLiteral("truncated"), work.filePath("2026abc.dat.zip"),
                                QStringLiteral("2026abc.dat")));
    // Different from anything in the archive, so the lines prove which file was used.
    QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026abc.dat")), fileBytes(faults(2, 4))));
    QVERIFY(setModified(work.filePath("2026abc.dat.zip"), now));
    QVERIFY(setModified(work.filePath("2026abc.dat"), now.addDays(-1)));

    const CentreFolderRead read = readCentreYear({work.path()}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QStringLiteral("abc")}));
    QCOMPARE(read.units[0].filePath, work.filePath(QStringLiteral("2026abc.dat")));
    QCOMPARE(read.units[0].lines, faults(2, 4));
    // Only the damaged archive is in notRead. The older file is not listed there; it shows as the
    // unit's filePath.
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(read.notRead[0].filePath, work.filePath("2026abc.dat.zip"));
    QVERIFY(read.notRead[0].reason.contains(QStringLiteral("повреден")));
}

void tst_CentreFolder::sameFolderTwiceIsOneFolder()
{
    TestDir work;
    QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026.dat")), fileBytes(faults(0, 2))));

    const CentreFolderRead read = readCentreYear(
        {work.path(), work.path() + QStringLiteral("/."), QStringLiteral(".")}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QString()}));
    QVERIFY2(read.notRead.empty(), qPrintable(describe(read.notRead)));
}

void tst_CentreFolder::missingFolderIsTold()
{
    TestDir work;
    QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026.dat")), fileBytes(faults(0, 2))));
    const QString missing = work.filePath(QStringLiteral("missing"));

    // The folder that does not exist comes first, so the test also shows that it does not stop the
    // reading of those after it.
    const CentreFolderRead read = readCentreYear({missing, work.path()}, Year);

    QCOMPARE(suffixesOf(read), QStringList({QString()}));
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(read.notRead[0].filePath, missing);
    QVERIFY2(read.notRead[0].reason.contains(QStringLiteral("няма такъв файл или папка")),
             qPrintable(read.notRead[0].reason));
}

void tst_CentreFolder::tooManyNamesAreTold()
{
    TestDir work;
    for (int i = 0; i < 10; ++i)
        QVERIFY(writeAllBytes(work.filePath(QStringLiteral("2026u%1.dat").arg(i)),
                              fileBytes(faults(i, 1))));
    CentreReadLimits limits;
    limits.maxFilesInFolder = 4;

    const CentreFolderRead read = readCentreYear({work.path()}, Year, limits);

    // Ten names against a limit of 4: the reader keeps four units and tells the folder once, not
    // the six files left out. Which four are kept is not checked.
    QCOMPARE(read.units.size(), size_t(4));
    QCOMPARE(read.notRead.size(), size_t(1));
    QCOMPARE(read.notRead[0].filePath, work.path());
    QVERIFY(read.notRead[0].reason.contains(QStringLiteral("повече от 4 имена")));
}

void tst_CentreFolder::yearsOfTheFolders()
{
    TestDir work;
    const QString other = work.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    for (const QString& name :
         {QStringLiteral("2024.dat"), QStringLiteral("2025abc.dat.zip"),
          QStringLiteral("2019ABC.DAT.ZIP"), QStringLiteral("2018a|b.dat"),
          QStringLiteral("2017.txt"), QStringLiteral("Quendar.ini"), QStringLiteral("0000.dat")})
        QVERIFY(writeAllBytes(work.filePath(name), "x"));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("2016.dat"))));
    QVERIFY(QFile::link(work.filePath(QStringLiteral("2024.dat")),
                        work.filePath(QStringLiteral("2015.dat"))));
    QVERIFY(writeAllBytes(other + QStringLiteral("/2030x.dat"), "x"));
    QVERIFY(writeAllBytes(other + QStringLiteral("/2024x.dat"), "x"));

    QCOMPARE(centreYearsIn({work.path(), other, work.filePath(QStringLiteral("missing"))}),
             QList<int>({2024, 2025, 2030}));
}

// Runs without a display. The moc output is included after it because the Q_OBJECT class is
// declared in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_CentreFolder)
#include "tst_centrefolder.moc"
