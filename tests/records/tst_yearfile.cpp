#include "records/RecordSort.h"
#include "records/YearFile.h"
#include "support/PermissionBits.h"
#include "support/TestDir.h"

#include <QtTest>
#ifdef Q_OS_UNIX
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#endif

class TestYearFile : public QObject {
    Q_OBJECT
private slots:
    void readAndSave_data();
    void readAndSave();
    void readsLinesAcrossPieces_data();
    void readsLinesAcrossPieces();
    void readsAlikeInPiecesOfAnySize();
    void missingFileReadsEmpty();
    void stampTellsWhatWasReadOrWritten();
    void unreadableFileFails_data();
    void unreadableFileFails();
    void largerThanTheBoundIsRefused_data();
    void largerThanTheBoundIsRefused();
    void readTellsWhetherItIsWhole_data();
    void readTellsWhetherItIsWhole();
    void failedWriteKeepsOldFile();
    void sortOrderIsTextOrder();
    void fileName();
};

void TestYearFile::readAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("CR LF") << QByteArray("a^\r\nb^\r\n") << QList<QByteArray>{"a^", "b^"}
                           << QByteArray("a^\r\nb^\r\n");
    // Whichever break the file had, a save writes CR LF, so such a file does not keep its bytes.
    QTest::newRow("LF") << QByteArray("a^\nb^\n") << QList<QByteArray>{"a^", "b^"}
                        << QByteArray("a^\r\nb^\r\n");
    QTest::newRow("CR") << QByteArray("a^\rb^\r") << QList<QByteArray>{"a^", "b^"}
                        << QByteArray("a^\r\nb^\r\n");
    // Only CR followed by LF is a single break. Here LF ends "a^" and CR ends an empty line, which
    // makes three lines.
    QTest::newRow("LF CR is two breaks")
        << QByteArray("a^\n\rb^") << QList<QByteArray>{"a^", "", "b^"}
        << QByteArray("a^\r\n\r\nb^\r\n");
    // The unclosed last line is still a record, and the save gives it a break.
    QTest::newRow("last line without break")
        << QByteArray("a^\r\nb^") << QList<QByteArray>{"a^", "b^"} << QByteArray("a^\r\nb^\r\n");
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\na^\r\n") << QList<QByteArray>{"", "", "a^"}
        << QByteArray("\r\n\r\na^\r\n");
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{} << QByteArray();

    // CR and LF are left out because they would split the line; the 254 other bytes must survive,
    // so a zero byte may not end it.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            everyByte.append(char(b));
    QTest::newRow("every byte, NUL too")
        << everyByte + "\r\nnext^" << QList<QByteArray>{everyByte, "next^"}
        << everyByte + "\r\nnext^\r\n";
}

void TestYearFile::readAndSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, saved);
    TestDir dir;
    QVERIFY(writeAllBytes("2024.dat", file));

    RecordList read;
    QString error;
    QCOMPARE(readYearFile("2024.dat", read, &error), ReadOutcome::Read);
    QCOMPARE(read, lines);
    QVERIFY(writeYearFile("2024.dat", read).ok());
    QCOMPARE(readAllBytes("2024.dat"), saved);
}

void TestYearFile::missingFileReadsEmpty()
{
    TestDir dir;
    // Starts with a record in the list to show that a missing file empties it, unlike a failed
    // read, which leaves it alone.
    RecordList read{"stale^"};
    QCOMPARE(readYearFile("1999.dat", read, nullptr), ReadOutcome::Missing);
    QVERIFY(read.isEmpty());
    QVERIFY(!QFile::exists("1999.dat"));
}

void TestYearFile::unreadableFileFails_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a folder") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe") << true; // opening it would wait for a writer
#endif
}

void TestYearFile::unreadableFileFails()
{
    QFETCH(bool, pipe);
    TestDir dir;
#ifdef Q_OS_UNIX
    if (pipe)
        QCOMPARE(mkfifo("2024.dat", 0600), 0);
#endif
    if (!pipe)
        QVERIFY(QDir().mkdir("2024.dat")); // a folder where the file should be
    RecordList read{"kept^"};
    QString error;
    QCOMPARE(readYearFile("2024.dat", read, &error), ReadOutcome::Failed);
    QCOMPARE(read, RecordList{"kept^"});
    QCOMPARE(error,
             QStringLiteral("Файлът „2024.dat“ не може да бъде прочетен: не е обикновен файл"));
    // Nor is it replaced by a save.
    const Outcome written = writeYearFile("2024.dat", {"new^"});
    QVERIFY(!written.ok());
    QCOMPARE(written.message,
             QStringLiteral("Файлът „2024.dat“ не може да бъде записан: не е обикновен файл"));
}

void TestYearFile::largerThanTheBoundIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("told");
    QTest::newRow("a byte beyond the bound")
        << MaxYearFileBytes + 1
        << QStringLiteral("той е 256,0 МБ, а годишен файл може да бъде до 256 МБ");
    QTest::newRow("64 GB, sparse")
        << (qint64(64) << 30)
        << QStringLiteral("той е 65536 МБ, а годишен файл може да бъде до 256 МБ");
}

// A year file larger than any year is refused unread, with its size, instead
// of filling the memory; the lines held stay as they were.
void TestYearFile::largerThanTheBoundIsRefused()
{
    QFETCH(qint64, size);
    QFETCH(QString, told);
    TestDir dir;
    QFile file("2024.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size)); // a hole: no disk space taken
    file.close();
    RecordList read{"kept^"};
    QString error;
    QCOMPARE(readYearFile("2024.dat", read, &error), ReadOutcome::Failed);
    QCOMPARE(read, RecordList{"kept^"});
    QCOMPARE(error, QStringLiteral("Файлът „2024.dat“ не може да бъде прочетен: ") + told);
}

void TestYearFile::readTellsWhetherItIsWhole_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("whole");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("every line closed by CR LF") << QByteArray("a^\r\nb^\r\n") << true;
    QTest::newRow("by LF") << QByteArray("a^\nb^\n") << true;
    QTest::newRow("last record without its break") << QByteArray("a^\r\nb^") << true;
    QTest::newRow("last line cut off in a field") << QByteArray("a^\r\n22.12.2026") << false;
    QTest::newRow("last line cut off after its CR") << QByteArray("a^\r\nb^\r") << true;
    QTest::newRow("a line of other text, cut off") << QByteArray("a^\r\nnot a fault") << false;
}

// A read says whether it may have caught another program in the middle of
// writing the file: a last line that neither ends a record nor the line.
void TestYearFile::readTellsWhetherItIsWhole()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, whole);
    TestDir dir;
    QVERIFY(writeAllBytes("2024.dat", file));
    RecordList read;
    YearFileStamp stamp;
    QCOMPARE(readYearFile("2024.dat", read, nullptr, &stamp), ReadOutcome::Read);
    QCOMPARE(stamp.whole, whole);
    QCOMPARE(stamp.state, fileStateOf("2024.dat"));
    QCOMPARE(stamp.state.size, file.size());
}

void TestYearFile::failedWriteKeepsOldFile()
{
    if (!permissionBitsBind())
        QSKIP("read-only folders stop neither root nor a Windows user");
    TestDir dir;
    QVERIFY(writeAllBytes("2024.dat", "old^\r\n"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const Outcome result = writeYearFile("2024.dat", {"new^"});
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result.ok());
    QCOMPARE(
        result.message,
        QStringLiteral("Файлът „2024.dat“ не може да бъде записан: няма права за достъп до него"));
    QCOMPARE(readAllBytes("2024.dat"), QByteArray("old^\r\n"));
}

// A write leaves the stamp that a read of the same file finds; a changed byte,
// a missing file or a file written again change it.
void TestYearFile::stampTellsWhatWasReadOrWritten()
{
    TestDir dir;
    const RecordList lines = RecordList{"a^", "b^"} + RecordList(5000, QByteArray(40, 'x'));
    YearFileStamp written;
    QVERIFY(writeYearFile("2024.dat", lines, &written).ok());
    QVERIFY(written.exists);
    QCOMPARE(written.size, joinYearFileLines(lines).size());
    QVERIFY(!written.hash.isEmpty());

    RecordList read;
    YearFileStamp stamp;
    QCOMPARE(readYearFile("2024.dat", read, nullptr, &stamp), ReadOutcome::Read);
    QVERIFY(stamp.sameAs(written));

    YearFileStamp other = stamp;
    other.hash[0] = char(other.hash.at(0) ^ 1);
    QVERIFY(!other.sameAs(stamp));
    other = stamp;
    other.modified = other.modified.addMSecs(1);
    QVERIFY(!other.sameAs(stamp));

    QByteArray bytes = readAllBytes("2024.dat");
    bytes[0] = 'A';
    QVERIFY(writeAllBytes("2024.dat", bytes));
    YearFileStamp changed;
    QCOMPARE(readYearFile("2024.dat", read, nullptr, &changed), ReadOutcome::Read);
    QCOMPARE(changed.size, stamp.size);
    QVERIFY(changed.hash != stamp.hash);

    QVERIFY(QFile::remove("2024.dat"));
    YearFileStamp missing = stamp;
    QCOMPARE(readYearFile("2024.dat", read, nullptr, &missing), ReadOutcome::Missing);
    QVERIFY(!missing.exists);
    QVERIFY(!missing.sameAs(stamp));
}

void TestYearFile::sortOrderIsTextOrder()
{
    // Day first, then month: the file is ordered as text, not by calendar date.
    const RecordList records{"12.03.2010^10:00^a^", "05.04.2010^10:00^b^", "01.05.2010^10:00^c^",
                             "01.05.2010^09:00^d^"};
    // "05.04" comes after "01.05" because 5 is greater than 1 in the second character, though
    // April precedes May. Equal dates are ordered by the time that follows.
    const RecordList expected{"01.05.2010^09:00^d^", "01.05.2010^10:00^c^", "05.04.2010^10:00^b^",
                              "12.03.2010^10:00^a^"};
    QCOMPARE(sortedRecords(records), expected);
    // Letter case does not decide the order.
    QCOMPARE(sortedRecords({"01.01.2010^b^", "01.01.2010^A^"}),
             RecordList({"01.01.2010^A^", "01.01.2010^b^"}));
}

void TestYearFile::readsLinesAcrossPieces_data()
{
    QTest::addColumn<int>("breakAt");
    QTest::addColumn<QByteArray>("lineBreak");
    // A large file is read in pieces (a power of two, at most 1 MiB): breaks
    // just before, on and after the end of a piece.
    const int piece = 1 << 20;
    // A smaller power of two divides 1 MiB, so a piece ends there whatever the size used. At
    // offset -1 the CR is the last byte of one piece and its LF the first of the next; they must
    // still count as one break.
    for (int offset : {-2, -1, 0, 1}) {
        for (const QByteArray& lineBreak :
             {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n"), QByteArray("\n\r")})
            QTest::addRow("%d, %s", offset, lineBreak.toHex().constData())
                << piece + offset << lineBreak;
    }
}

void TestYearFile::readsLinesAcrossPieces()
{
    QFETCH(int, breakAt);
    QFETCH(QByteArray, lineBreak);
    const TestDir dir;
    // The first line has breakAt bytes, which puts its break at exactly that index.
    QByteArray bytes = QByteArray(breakAt, 'a') + lineBreak + "b^" + lineBreak;
    // This line is longer than a piece, so it has to be put together from several; "last" ends the
    // file without a break.
    bytes += QByteArray((1 << 20) + 5, 'c') + "\r\nlast";
    QFile file("2024.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    RecordList lines;
    QCOMPARE(readYearFile("2024.dat", lines, nullptr), ReadOutcome::Read);
    QCOMPARE(lines, splitYearFileLines(bytes));
    // The count is checked apart from the splitter, in case both err alike: the a's, "b^", the c's
    // and "last" make 4, and LF CR adds an empty line at each of its two places.
    QCOMPARE(lines.size(), lineBreak == "\n\r" ? 6 : 4);
}

// Every line break falls on a piece's end at one of the sizes.
void TestYearFile::readsAlikeInPiecesOfAnySize()
{
    const TestDir dir;
    const QByteArray bytes = "a^\r\nb^\r\r\n\nc\n\rd^^\r\n\r\n\re";
    QFile file("2024.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    for (qint64 piece = 1; piece <= bytes.size(); ++piece) {
        RecordList lines;
        YearFileStamp stamp;
        QCOMPARE(readYearFile("2024.dat", lines, nullptr, &stamp, piece), ReadOutcome::Read);
        QCOMPARE(lines, splitYearFileLines(bytes));
        QCOMPARE(stamp.size, bytes.size());
    }
}

void TestYearFile::fileName()
{
    // The suffix stands directly between year and extension; an empty one leaves the year alone.
    QCOMPARE(yearFileName(2010, "abc"), QString("2010abc.dat"));
    QCOMPARE(yearFileName(2024, ""), QString("2024.dat"));
}

QTEST_APPLESS_MAIN(TestYearFile)
#include "tst_yearfile.moc"
