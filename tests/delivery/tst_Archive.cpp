// The data archive (read back with Python's zipfile) and FileSizeOf.
#include "support/PyFtpServer.h"
#include "support/TestDir.h"

#include "common/ZipArchive.h"
#include "delivery/Archive.h"

#include <QtTest>

class tst_Archive final : public QObject {
    Q_OBJECT
private slots:
    void holdsTheDataFileAlone();
    void earlierArchiveIsReplacedWhole_data();
    void earlierArchiveIsReplacedWhole();
    void failureLeavesTheEarlierArchive();
    void leftoversOfAnInterruptedWriteAreRemoved_data();
    void leftoversOfAnInterruptedWriteAreRemoved();
    void namesOutsideTheCodePage();
    void fileSizeOf_data();
    void fileSizeOf();
};

namespace {
const QString Data = QStringLiteral("2026abc.dat");
const QString Archive = QStringLiteral("2026abc.dat.zip");

// Gives the same bytes for the same count, so a test can call it again to get what it wrote. The
// minute wraps at 60 and keeps two digits: record 65 is at 08:05.
QByteArray yearBytes(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += "01.03.2026^08:" + QByteArray::number(i % 60).rightJustified(2, '0') +
                 "^\xcf\xee\xe2\xf0\xe5\xe4\xe0 " + QByteArray::number(i) + "^^^^^^\r\n";
    return bytes;
}
} // namespace

void tst_Archive::holdsTheDataFileAlone()
{
    TestDir work;
    const QByteArray bytes = yearBytes(2000);
    QVERIFY(writeAllBytes(Data, bytes));
    const ArchiveResult result = writeDataArchive(Archive, Data);
    QVERIFY2(result.ok(), qPrintable(result.message));
    const ZipReadBack back = readZipWithPython(work.filePath(Archive));
    QCOMPARE(back.names, QStringList{Data});
    QVERIFY(back.deflated);
    QVERIFY(!back.encrypted);
    QCOMPARE(back.content, bytes);
    QCOMPARE(readAllBytes(Data), bytes); // the data file stays
    QVERIFY(QFileInfo(Archive).size() < bytes.size() / 4);
    QCOMPARE(QDir::current().entryList(QDir::Files), (QStringList{Data, Archive}));
}

// An archive left behind by a failed upload, or anything else of that name,
// gives way to one that holds the current data file alone.
void tst_Archive::earlierArchiveIsReplacedWhole_data()
{
    QTest::addColumn<bool>("zipBefore");
    QTest::newRow("archive with an old entry and another file") << true;
    QTest::newRow("file that is no archive") << false;
}

void tst_Archive::earlierArchiveIsReplacedWhole()
{
    QFETCH(bool, zipBefore);
    TestDir work;
    if (zipBefore) {
        QVERIFY(writeAllBytes(QStringLiteral("other.txt"), "other"));
        QVERIFY(writeAllBytes(Data, yearBytes(3)));
        QVERIFY(writeDataArchive(Archive, Data).ok());
        QVERIFY(writeDataArchive(Archive, QStringLiteral("other.txt")).ok());
    } else {
        QVERIFY(writeAllBytes(Archive, "not an archive at all"));
    }
    const QByteArray current = yearBytes(50);
    QVERIFY(writeAllBytes(Data, current));
    QVERIFY(writeDataArchive(Archive, Data).ok());
    const ZipReadBack back = readZipWithPython(work.filePath(Archive));
    QCOMPARE(back.names, QStringList{Data});
    QCOMPARE(back.content, current);
}

void tst_Archive::failureLeavesTheEarlierArchive()
{
    TestDir work;
    QVERIFY(writeAllBytes(Data, yearBytes(10)));
    QVERIFY(writeDataArchive(Archive, Data).ok());
    const QByteArray before = readAllBytes(Archive);
    QVERIFY(QFile::remove(Data));
    const ArchiveResult result = writeDataArchive(Archive, Data);
    QVERIFY(!result.ok());
    QVERIFY(result.message.contains(Archive));
    QCOMPARE(readAllBytes(Archive), before);
    // The folder holds no half-written leftovers.
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{Archive});
}

// A save killed while libzip wrote the archive leaves its temporary file,
// the archive's name followed by "." and six letters or digits (on Windows,
// eight hexadecimal digits). The next archive removes those of its own and
// nothing else.
void tst_Archive::leftoversOfAnInterruptedWriteAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
#ifdef Q_OS_WIN
    QTest::newRow("eight hexadecimal digits") << QStringLiteral("2026abc.dat.zip.0a1b2c3d") << true;
    QTest::newRow("seven digits") << QStringLiteral("2026abc.dat.zip.0a1b2c3") << false;
    QTest::newRow("nine digits") << QStringLiteral("2026abc.dat.zip.0a1b2c3d4") << false;
    QTest::newRow("not hexadecimal") << QStringLiteral("2026abc.dat.zip.0a1b2c3g") << false;
    QTest::newRow("six letters and digits") << QStringLiteral("2026abc.dat.zip.jz2yX9") << false;
    QTest::newRow("another year") << QStringLiteral("2025abc.dat.zip.0a1b2c3d") << false;
    QTest::newRow("the data file's own") << QStringLiteral("2026abc.dat.0a1b2c3d") << false;
#else
    QTest::newRow("six letters and digits") << QStringLiteral("2026abc.dat.zip.jz2yX9") << true;
    QTest::newRow("six digits") << QStringLiteral("2026abc.dat.zip.123456") << true;
    QTest::newRow("five characters") << QStringLiteral("2026abc.dat.zip.jz2yX") << false;
    QTest::newRow("seven characters") << QStringLiteral("2026abc.dat.zip.jz2yX9a") << false;
    QTest::newRow("another character") << QStringLiteral("2026abc.dat.zip.jz2-X9") << false;
    QTest::newRow("another year") << QStringLiteral("2025abc.dat.zip.jz2yX9") << false;
    QTest::newRow("another suffix") << QStringLiteral("2026ab.dat.zip.jz2yX9") << false;
    QTest::newRow("longer name") << QStringLiteral("x2026abc.dat.zip.jz2yX9") << false;
    QTest::newRow("the data file's own") << QStringLiteral("2026abc.dat.jz2yX9") << false;
#endif
}

void tst_Archive::leftoversOfAnInterruptedWriteAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    TestDir work;
    QVERIFY(writeAllBytes(Data, yearBytes(10)));
    QVERIFY(writeAllBytes(name, "PK\x03\x04 half an archive"));
    QVERIFY(QDir().mkdir(Archive + QStringLiteral(".dirABC"))); // a folder is never removed
    const ArchiveResult result = writeDataArchive(Archive, Data);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(QFile::exists(name), !removed);
    QVERIFY(QFileInfo(Archive + QStringLiteral(".dirABC")).isDir());
    QCOMPARE(readZipWithPython(work.filePath(Archive)).content, yearBytes(10));
}

// A folder whose name the ANSI code page of Windows cannot hold: libzip is
// given the names as it takes them, and writes the archive where it belongs.
void tst_Archive::namesOutsideTheCodePage()
{
    TestDir work;
    const QString folder = QStringLiteral("Звено Σ \u260E");
    QVERIFY(QDir().mkdir(folder));
    const QString data = folder + QLatin1Char('/') + Data;
    const QString archive = folder + QLatin1Char('/') + Archive;
    QVERIFY(writeAllBytes(data, yearBytes(20)));
    const ArchiveResult result = writeDataArchive(archive, data);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{Data, Archive}));
    const QByteArray bytes = readAllBytes(archive);
    const ZipArchive zip(bytes);
    QVERIFY(zip.isOpen());
    QCOMPARE(zip.entryCount(), qint64(1));
    QCOMPARE(zip.indexOf(Data.toUtf8().constData()), std::optional<qint64>(0));
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{folder});
}

void tst_Archive::fileSizeOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("size");
    // A missing file gives -1, which keeps it apart from an empty one with 0.
    QTest::newRow("missing") << QStringLiteral("missing.zip") << qint32(-1);
    QTest::newRow("empty") << QStringLiteral("empty.zip") << qint32(0);
    QTest::newRow("some bytes") << QStringLiteral("five.zip") << qint32(5);
}

void tst_Archive::fileSizeOf()
{
    QFETCH(QString, name);
    QFETCH(qint32, size);
    TestDir work;
    // Both files are made for every row; missing.zip is made for none.
    QVERIFY(writeAllBytes(QStringLiteral("empty.zip"), {}));
    QVERIFY(writeAllBytes(QStringLiteral("five.zip"), "12345"));
    QCOMPARE(FileSizeOf(name), size);
}

QTEST_GUILESS_MAIN(tst_Archive)
#include "tst_Archive.moc"
