#include "common/ExtractField.h"
#include "records/RecordCodec.h"

#include <QtTest>

namespace {
// A cleared fault: description of two lines, note empty.
const QByteArray Cleared = "05.03.2010^07:30^line one\x0c\x09line two^05.03.2010^09:15^cable^"
                           "Ivanov, 2-34-56^^";
// The four closers after "no tone" end field 3 and the empty fields 4 to 6, so "ATC North" is
// field 7 and the note is field 8.
const QByteArray Open = "31.12.2010^23:59^no tone^^^^ATC North^note\x0c\x09more^";
} // namespace

class TestRecordCodec : public QObject {
    Q_OBJECT
private slots:
    void extractField_data();
    void extractField();
    void fieldViewIsExtractField();
    void fieldViewsOfAlteredRecords();
    void lineBreaks();
    void recordMonth_data();
    void recordMonth();
};

void TestRecordCodec::extractField_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("reported date") << Cleared << 1 << 1 << QByteArray("05.03.2010");
    QTest::newRow("description stays encoded")
        << Cleared << 3 << 1 << QByteArray("line one\x0c\x09line two");
    QTest::newRow("opposite side") << Cleared << 7 << 1 << QByteArray("Ivanov, 2-34-56");
    QTest::newRow("empty note") << Cleared << 8 << 1 << QByteArray();
    QTest::newRow("ninth field") << Cleared << 9 << 1 << QByteArray();
    QTest::newRow("far past the end") << Cleared << 40 << 1 << QByteArray();
    QTest::newRow("open fault cleared date") << Open << 4 << 1 << QByteArray();
    QTest::newRow("open fault encoded note") << Open << 8 << 1 << QByteArray("note\x0c\x09more");
    // Fields count from 1, and only the closer of the last one asked for is left out: fields 2 and
    // 3 come back with the ^ between them.
    QTest::newRow("count 2 keeps inner closer")
        << Cleared << 2 << 2 << QByteArray("07:30^line one\x0c\x09line two");
    // The last byte goes as if it were the closer, even when it is not: field 2 is "bcd" here and
    // "bc" is expected.
    QTest::newRow("unclosed last field loses a character")
        << QByteArray("a^bcd") << 2 << 1 << QByteArray("bc");
    QTest::newRow("empty line") << QByteArray() << 1 << 1 << QByteArray();
}

void TestRecordCodec::extractField()
{
    QFETCH(QByteArray, line);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    QCOMPARE(ExtractField(line, first, count, '^'), expected);
}

// The views of fields give the bytes that ExtractField copies, for every
// line of up to ten bytes made of letters and the closer, and every field.
void TestRecordCodec::fieldViewIsExtractField()
{
    for (int length = 0; length <= 10; ++length) {
        for (int pattern = 0; pattern < (1 << length); ++pattern) {
            QByteArray line;
            // Bit i of the pattern makes byte i a closer: length 3 with pattern 2 gives "a^c".
            // Letters follow their position, so a view that is off by one byte cannot match by
            // chance.
            for (int i = 0; i < length; ++i)
                line.append((pattern >> i) & 1 ? '^' : char('a' + i));
            // Runs from 0, below the first field, to numbers past the end of the line.
            for (int k = 0; k <= length + 2; ++k)
                QCOMPARE(recordFieldView(line, k).toByteArray(), ExtractField(line, k, 1, '^'));
            const RecordFieldViews fields = recordFieldViews(line);
            for (int k = 1; k <= FieldCount; ++k)
                QCOMPARE(fields[k - 1].toByteArray(), ExtractField(line, k, 1, '^'));
        }
    }
    for (int k = 0; k <= 10; ++k) {
        QCOMPARE(recordFieldView(Cleared, k).toByteArray(), recordField(Cleared, k));
        QCOMPARE(recordFieldView(Open, k).toByteArray(), recordField(Open, k));
    }
}

// Record lines whose dates and times are not where the program writes them
// (a closer too early or too late, a field cut short, the line ending
// inside a moment) still give the fields that ExtractField copies, however
// many of them are asked for.
void TestRecordCodec::fieldViewsOfAlteredRecords()
{
    const QByteArray cleared = Cleared;
    const QByteArray open = Open;
    for (const QByteArray& record : {cleared, open}) {
        QList<QByteArray> altered;
        for (qsizetype at = 0; at < 45 && at < record.size(); ++at) {
            altered.append(QByteArray(record).replace(at, 1, "^"));
            altered.append(QByteArray(record).remove(at, 1));
            altered.append(QByteArray(record).insert(at, 'x'));
            altered.append(record.first(at));
        }
        for (const QByteArray& line : altered)
            for (int count = 0; count <= FieldCount; ++count) {
                const RecordFieldViews fields = recordFieldViews(line, count);
                for (int k = 1; k <= FieldCount; ++k)
                    QCOMPARE(fields[k - 1].toByteArray(),
                             k <= count ? ExtractField(line, k, 1, '^') : QByteArray());
            }
    }
}

void TestRecordCodec::lineBreaks()
{
    QCOMPARE(EncodeLineBreaks("two\r\nlines"), QByteArray("two\x0c\x09lines"));
    QCOMPARE(DecodeLineBreaks("two\x0c\x09lines"), QByteArray("two\r\nlines"));
    // A TAB typed into a memo comes back as a line feed.
    QCOMPARE(DecodeLineBreaks(EncodeLineBreaks("a\tb")), QByteArray("a\nb"));
    QByteArray everyOtherByte;
    // These four bytes make up the plain break (13, 10) and the encoded one (12, 9); the other
    // 252, zero included, must pass unchanged both ways.
    for (int b = 0; b < 256; ++b)
        if (b != 9 && b != 10 && b != 12 && b != 13)
            everyOtherByte.append(char(b));
    QCOMPARE(EncodeLineBreaks(everyOtherByte), everyOtherByte);
    QCOMPARE(DecodeLineBreaks(everyOtherByte), everyOtherByte);
}

void TestRecordCodec::recordMonth_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("month");
    QTest::newRow("March") << Cleared << 3;
    QTest::newRow("December") << Open << 12;
    // Month 0 means that none was found.
    QTest::newRow("empty line") << QByteArray() << 0;
    QTest::newRow("no closer") << QByteArray("05.03.2010") << 0;
    QTest::newRow("no point") << QByteArray("05032010^") << 0;
    // Only the digits between the first two points count, so "x1y" gives 1.
    QTest::newRow("letters between points skipped") << QByteArray("1.x1y.2010^") << 1;
    QTest::newRow("one-digit month") << QByteArray("1.2.2010^") << 2;
}

void TestRecordCodec::recordMonth()
{
    QFETCH(QByteArray, line);
    QFETCH(int, month);
    QCOMPARE(int(RecordMonth(line)), month);
}

QTEST_APPLESS_MAIN(TestRecordCodec)
#include "tst_recordcodec.moc"
