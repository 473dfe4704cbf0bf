// Reading what a server tells of its files: MLSD and NLST listings within
// their bounds, names that can only be files of the directory, and the time
// values of MDTM and the "modify" fact (RFC 3659).
#include "delivery/FtpListing.h"

#include <QtTest>

using Fault = FtpListingReader::Fault;
using Format = FtpListingReader::Format;
// Tables of raw server bytes are run against the listing reader and the small parsers for times,
// sizes, names and 213 replies. For a slot with a "_data" partner, Qt Test runs the slot once per
// row, and QFETCH must name the same columns with the same types. The listing reader is fed by
// append() and closed by finish(), and only then are its fault, entries and dropped count
// compared. A value the parsers refuse comes back as an empty optional, which the tables write as
// an invalid time, -1 or an empty array. Two tests without tables push oversized input to see that
// the reader stops at its limits.
Q_DECLARE_METATYPE(FtpListingLimits)

class tst_FtpListing final : public QObject {
    Q_OBJECT
private slots:
    void timeValue_data();
    void timeValue();
    void sizeValue_data();
    void sizeValue();
    void safeName_data();
    void safeName();
    void listing_data();
    void listing();
    void millionNamesStopAtTheBound();
    void lineOfAMegabyteStopsAtTheBound();
    void reply213_data();
    void reply213();
};

// The accepted rows have exactly 14 digits, optionally followed by a point and at least one more
// digit. Each refused row breaks one part of that form or names a moment that the calendar or
// clock lacks.
void tst_FtpListing::timeValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("time"); // invalid: refused
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("seconds") << QByteArray("20260315123045") << utc(2026, 3, 15, 12, 30, 45);
    // The fraction is a decimal part of a second, not a count of milliseconds: ".5" must give 500,
    // not 5.
    QTest::newRow("tenths") << QByteArray("20260315123045.5") << utc(2026, 3, 15, 12, 30, 45, 500);
    // QTime holds whole milliseconds, so of ".123456" only 123 remains.
    QTest::newRow("microseconds")
        << QByteArray("20260315123045.123456") << utc(2026, 3, 15, 12, 30, 45, 123);
    QTest::newRow("29 February of a leap year")
        << QByteArray("20240229000000") << utc(2024, 2, 29, 0, 0, 0);
    QTest::newRow("last second of a year")
        << QByteArray("19991231235959") << utc(1999, 12, 31, 23, 59, 59);
    // This row and the next sit one digit either side of the required 14.
    QTest::newRow("13 digits") << QByteArray("2026031512304") << QDateTime();
    QTest::newRow("15 digits") << QByteArray("202603151230451") << QDateTime();
    QTest::newRow("month 13") << QByteArray("20261315123045") << QDateTime();
    QTest::newRow("30 February") << QByteArray("20260230000000") << QDateTime();
    QTest::newRow("29 February of another year") << QByteArray("20250229000000") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("20260315240000") << QDateTime();
    QTest::newRow("minute 60") << QByteArray("20260315126000") << QDateTime();
    // QTime has no second 60, so a leap second is refused rather than moved into the next minute.
    QTest::newRow("second 60") << QByteArray("20260315123060") << QDateTime();
    QTest::newRow("year 0") << QByteArray("00000315123045") << QDateTime();
    QTest::newRow("empty fraction") << QByteArray("20260315123045.") << QDateTime();
    QTest::newRow("letter in the fraction") << QByteArray("20260315123045.1a") << QDateTime();
    QTest::newRow("comma") << QByteArray("20260315123045,5") << QDateTime();
    // The text is not trimmed, so a caller has to cut blanks off before asking for the time.
    QTest::newRow("blank before") << QByteArray(" 20260315123045") << QDateTime();
    QTest::newRow("blank after") << QByteArray("20260315123045 ") << QDateTime();
    // The sign makes up the 14 characters, and a number conversion would take "+026" as the year
    // 26, leaving a valid 15 March, 12:30:45. Only a check that every character is a digit refuses
    // it.
    QTest::newRow("sign") << QByteArray("+0260315123045") << QDateTime();
    QTest::newRow("ISO form") << QByteArray("2026-03-15T12:30:45") << QDateTime();
    QTest::newRow("empty") << QByteArray() << QDateTime();
}

void tst_FtpListing::timeValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, time);
    const std::optional<QDateTime> read = ftpTimeValue(text);
    // A refused row needs an empty optional; one that holds an invalid QDateTime would fail here.
    QCOMPARE(read.has_value(), time.isValid());
    if (read) {
        QCOMPARE(*read, time);
        // Comparing two QDateTime values compares the moments, so a local time for the same
        // instant would pass the line above. The time specification therefore has its own check.
        QCOMPARE(read->timeSpec(), Qt::UTC);
    }
}

void tst_FtpListing::sizeValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("size"); // -1: refused
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("bytes") << QByteArray("305419") << qint64(305419);
    QTest::newRow("18 digits") << QByteArray("999999999999999999") << qint64(999999999999999999);
    // The largest qint64 is 9223372036854775807, also 19 digits long, so this value would
    // overflow. It must be refused, not wrapped or clamped.
    QTest::newRow("19 digits") << QByteArray("9999999999999999999") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-1") << qint64(-1);
    QTest::newRow("blank") << QByteArray("12 ") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void tst_FtpListing::sizeValue()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, size);
    QCOMPARE(ftpSizeValue(text).value_or(-1), size);
}

void tst_FtpListing::safeName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("archive") << QByteArray("2026abc.dat.zip") << true;
    QTest::newRow("blank inside") << QByteArray("2026 a.dat.zip") << true;
    // Bytes above 0x7f are allowed as they come. These two are not valid UTF-8, so a check that
    // insisted on UTF-8 would lose such files.
    QTest::newRow("Windows-1251 letters") << QByteArray("2026\xe0\xe1.dat.zip") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("dot dot") << QByteArray("..") << false;
    QTest::newRow("up and out") << QByteArray("../2026x.dat.zip") << false;
    // Two dots in a row are refused anywhere in the name, even where they are no path component of
    // their own.
    QTest::newRow("dot dot inside") << QByteArray("2026..x.dat.zip") << false;
    QTest::newRow("slash") << QByteArray("sub/2026a.dat.zip") << false;
    QTest::newRow("absolute") << QByteArray("/tmp/2026a.dat.zip") << false;
    QTest::newRow("backslash") << QByteArray("..\\2026a.dat.zip") << false;
    QTest::newRow("CR") << QByteArray("2026a\r.dat.zip") << false;
    // The length is passed because QByteArray would otherwise stop at the first NUL and the row
    // would test the harmless "2026a".
    QTest::newRow("NUL") << QByteArray("2026a\0.dat.zip", 15) << false;
    QTest::newRow("tab") << QByteArray("2026a\t.dat.zip") << false;
    QTest::newRow("DEL") << QByteArray("2026a\x7f.dat.zip") << false;
}

void tst_FtpListing::safeName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, safe);
    QCOMPARE(safeListedName(name), safe);
}

void tst_FtpListing::listing_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<FtpListingLimits>("limits");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("sizes"); // -1: none given
    QTest::addColumn<int>("dropped");
    QTest::addColumn<Fault>("fault");

    const FtpListingLimits defaults;
    // Four lines are dropped: the directory itself, its parent, a subdirectory and a link. The
    // fifth line shows that fact names and the type match in any case, and that the name starts
    // after the first blank, so the blank inside "2026 b.dat.zip" stays.
    QTest::newRow("MLSD as servers send it")
        << Format::Facts << defaults
        << QByteArray("type=cdir;perm=el;modify=20260101000000; .\r\n"
                      "type=pdir;perm=el;modify=20260101000000; ..\r\n"
                      "type=dir;perm=el;modify=20260101000000; archive\r\n"
                      "type=file;perm=r;size=300;modify=20260315123045; 2026a.dat.zip\r\n"
                      "Type=File;Size=5;Modify=20260315123045.25; 2026 b.dat.zip\r\n"
                      "type=OS.unix=slink:/etc/passwd; 2026c.dat.zip\r\n")
        << QStringList{"2026a.dat.zip", "2026 b.dat.zip"} << QList<qint64>{300, 5} << 4
        << Fault::None;
    // A leading blank means an empty fact list. With no type given the entry still counts as a
    // file, and its size is unknown.
    QTest::newRow("MLSD without facts")
        << Format::Facts << defaults << QByteArray(" 2026a.dat.zip\r\n") << QStringList{"2026a.dat.zip"}
        << QList<qint64>{-1} << 0 << Fault::None;
    // An unreadable size costs only the size; the file stays in the listing.
    QTest::newRow("MLSD with a size that is none")
        << Format::Facts << defaults << QByteArray("type=file;size=-3; 2026a.dat.zip\r\n")
        << QStringList{"2026a.dat.zip"} << QList<qint64>{-1} << 0 << Fault::None;
    // Eight of nine lines are dropped: four with path parts, two with control characters, one with
    // no blank before the name and one with a fact that lacks "=". The lone CR does not end a
    // line, and the good line at the end is still read.
    QTest::newRow("MLSD hostile names")
        << Format::Facts << defaults
        << QByteArray("type=file;size=4; ../2026x.dat.zip\r\n"
                      "type=file;size=4; ../../etc/2026x.dat.zip\r\n"
                      "type=file;size=4; /tmp/2026x.dat.zip\r\n"
                      "type=file;size=4; ..\\2026x.dat.zip\r\n"
                      "type=file;size=4; 2026a\r.dat.zip\r\n"
                      "type=file;size=4; 2026a\x01.dat.zip\n"
                      "type=file;size=4;2026nospace.dat.zip\r\n"
                      "type=file;size=4;noequals; 2026f.dat.zip\r\n"
                      "type=file;size=4; 2026ok.dat.zip\r\n")
        << QStringList{"2026ok.dat.zip"} << QList<qint64>{4} << 8 << Fault::None;
    // LF alone ends a line as CR LF does. The empty line is neither an entry nor a drop, so only
    // "../2026c.dat.zip" and "sub/x" make up the 2.
    QTest::newRow("NLST")
        << Format::Names << defaults
        << QByteArray("2026a.dat.zip\r\n2026b.dat.zip\n../2026c.dat.zip\r\n\r\nsub/x\r\n")
        << QStringList{"2026a.dat.zip", "2026b.dat.zip"} << QList<qint64>{-1, -1} << 2
        << Fault::None;
    // No line end ever comes for the second name, so it is finish() that has to turn the remaining
    // bytes into an entry.
    QTest::newRow("last line without its end")
        << Format::Names << defaults << QByteArray("2026a.dat.zip\r\n2026b.dat.zip")
        << QStringList{"2026a.dat.zip", "2026b.dat.zip"} << QList<qint64>{-1, -1} << 0
        << Fault::None;

    FtpListingLimits three = defaults;
    three.maxNames = 3;
    // The refused ".." arrives when three names are already held. It counts as dropped and raises
    // no fault, since only accepted names use up the bound.
    QTest::newRow("as many names as the bound")
        << Format::Names << three << QByteArray("a\r\nb\r\nc\r\n..\r\n")
        << QStringList{"a", "b", "c"} << QList<qint64>{-1, -1, -1} << 1 << Fault::None;
    QTest::newRow("one name beyond the bound")
        << Format::Names << three << QByteArray("a\r\nb\r\nc\r\nd\r\n") << QStringList{"a", "b", "c"}
        << QList<qint64>{-1, -1, -1} << 0 << Fault::TooManyNames;

    FtpListingLimits ten = defaults;
    ten.maxLineBytes = 10;
    // The bound is on the text without its line end. Fed byte by byte, the reader holds 11 bytes
    // once the CR is in and must not fault before the LF comes.
    QTest::newRow("line as long as the bound, with CR")
        << Format::Names << ten << QByteArray("0123456789\r\n") << QStringList{"0123456789"}
        << QList<qint64>{-1} << 0 << Fault::None;
    QTest::newRow("line one beyond the bound")
        << Format::Names << ten << QByteArray("a\r\n0123456789A\r\n") << QStringList{"a"}
        << QList<qint64>{-1} << 0 << Fault::LineTooLong;
    // The line must fail without its end: 12 bytes exceed the bound of 10 even if the last were a
    // CR.
    QTest::newRow("unfinished line beyond the bound")
        << Format::Names << ten << QByteArray("0123456789AB") << QStringList{} << QList<qint64>{}
        << 0 << Fault::LineTooLong;

    FtpListingLimits small = defaults;
    small.maxTotalBytes = 20;
    // Line ends count towards the total: twice 8 letters and 2 end bytes make exactly 20.
    QTest::newRow("as many bytes as the bound")
        << Format::Names << small << QByteArray("aaaaaaaa\r\nbbbbbbbb\r\n")
        << QStringList{"aaaaaaaa", "bbbbbbbb"} << QList<qint64>{-1, -1} << 0 << Fault::None;
    QTest::newRow("a byte beyond the bound")
        << Format::Names << small << QByteArray("aaaaaaaa\r\nbbbbbbbb\r\nc") << QStringList{}
        << QList<qint64>{} << 0 << Fault::TooLarge;
}

// The same listing whole, in pieces of 7 bytes and one byte at a time.
void tst_FtpListing::listing()
{
    QFETCH(Format, format);
    QFETCH(FtpListingLimits, limits);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, sizes);
    QFETCH(int, dropped);
    QFETCH(Fault, fault);
    // Pieces of 7 bytes cut lines at odd places, and single bytes also part CR from LF. The
    // outcome may not depend on how the network splits the data.
    for (const qsizetype piece : {bytes.size(), qsizetype(7), qsizetype(1)}) {
        FtpListingReader reader(format, limits);
        // The lower limit of 1 keeps the step from being zero, which would loop forever. The last
        // piece is shortened to what is left: 20 bytes go in as 7, 7 and 6.
        for (qsizetype at = 0; at < bytes.size(); at += std::max<qsizetype>(piece, 1))
            reader.append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        reader.finish();
        QCOMPARE(reader.fault(), fault);
        if (fault == Fault::TooLarge)
            continue; // nothing more is read once the bound is passed: what came before stays
        QStringList read;
        QList<qint64> readSizes;
        for (const FtpListEntry& entry : reader.entries()) {
            read.append(entry.name);
            readSizes.append(entry.size.value_or(-1));
        }
        QCOMPARE(read, names);
        QCOMPARE(readSizes, sizes);
        // The count is compared only for listings read to their end, so the 0 in rows with a fault
        // is not checked.
        if (fault == Fault::None)
            QCOMPARE(reader.dropped(), qsizetype(dropped));
    }
}

// A server that lists a million names costs the bound, not the million.
void tst_FtpListing::millionNamesStopAtTheBound()
{
    QByteArray chunk;
    for (int i = 0; i < 1000; ++i)
        chunk += "type=file;size=1; 2026unit" + QByteArray::number(i) + ".dat.zip\r\n";
    FtpListingReader reader;
    int appended = 0;
    // The loop ends on the first fault. The chunk that raised it is still counted, so the fault
    // has to come by the 999th chunk for the last check to hold.
    for (; appended < 1000 && reader.fault() == Fault::None; ++appended)
        reader.append(chunk);
    QCOMPARE(reader.fault(), Fault::TooManyNames);
    QCOMPARE(reader.entries().size(), FtpListingLimits().maxNames);
    QVERIFY(appended < 1000);
}

void tst_FtpListing::lineOfAMegabyteStopsAtTheBound()
{
    FtpListingReader reader;
    const QByteArray kilobyte(1024, 'x');
    for (int i = 0; i < 1024; ++i)
        reader.append(kilobyte);
    // The fault is lasting: a line end and a good name after it must not bring the reader back to
    // work.
    reader.append("\r\n2026a.dat.zip\r\n");
    reader.finish();
    QCOMPARE(reader.fault(), Fault::LineTooLong);
    QVERIFY(reader.entries().isEmpty());
}

void tst_FtpListing::reply213_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("value"); // empty: none
    QTest::newRow("213") << 213 << QList<QByteArray>{"213 20260315123045"}
                         << QByteArray("20260315123045");
    QTest::newRow("another code") << 550 << QList<QByteArray>{"550 No such file"} << QByteArray();
    // A reply of several lines gives no value, although its last line alone would have the right
    // form.
    QTest::newRow("multi-line") << 213 << QList<QByteArray>{"213-a", "213 b"} << QByteArray();
    QTest::newRow("code alone") << 213 << QList<QByteArray>{"213"} << QByteArray();
}

void tst_FtpListing::reply213()
{
    QFETCH(int, code);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, value);
    QCOMPARE(ftp213Value(code, lines).value_or(QByteArray()), value);
}

// This supplies a main() without a GUI, so the test runs where there is no display. The moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_FtpListing)
#include "tst_FtpListing.moc"
