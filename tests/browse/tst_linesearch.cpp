#include "SearchYear.h"
#include "browse/FaultSearch.h"
#include "browse/LineSearch.h"
#include "common/Cp1251.h"
#include "support/AwkwardLines.h"
#include "support/FaultLines.h"

#include <QtTest>
#include <random>

namespace {

// Breaks as a file may hold them: a CR alone, an LF alone, a pair after a
// CR, two LF after a CR; a micro sign.
const QByteArray BreaksLine("x\x0c"
                            "a\x09"
                            "b\x0c\x0c\x09"
                            "c\x0c\x09\x09"
                            "d \xb5m^z");
// A line that ends in a letter.
const QByteArray LetterEndLine("\xc0\xc1\xc2");

const RecordList Year = SearchYear + RecordList{BreaksLine, LetterEndLine};

// The lines as slices of one buffer, each followed at once by the next, as
// the centre keeps them: a search that read past a line's end would find
// texts across two lines.
struct SlicedLines {
    QByteArray buffer;
    RecordList lines;
};

SlicedLines sliced(const RecordList& lines)
{
    SlicedLines result;
    for (const QByteArray& line : lines)
        result.buffer += line;
    qsizetype at = 0;
    for (const QByteArray& line : lines) {
        result.lines.append(QByteArray::fromRawData(result.buffer.constData() + at, line.size()));
        at += line.size();
    }
    return result;
}

// count lines of Windows-1251 bytes: any of the 256 values, and more often
// letters of both cases, spaces, memo breaks and field closers.
RecordList randomLines(int count, std::mt19937& random)
{
    const QByteArray common = QByteArray("aAbBzZ ^^") + QByteArray("\x0c\x09\x0c\x09\x0d\x0a", 6) +
                              cp1251(QStringLiteral("кКаАбБеЕлЛёЁяЯ")) + QByteArray("\xb5\xa0");
    RecordList lines;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        for (int n = int(random() % 60); n > 0; --n)
            line += random() % 3 == 0 ? char(random() % 256) : common.at(random() % common.size());
        lines.append(line);
    }
    return lines;
}

QString randomCase(const QString& text, std::mt19937& random)
{
    QString result;
    for (const QChar c : text)
        result += random() % 2 ? QString(c).toUpper() : QString(c).toLower();
    return result;
}

// A text to look for: a piece of a line (at its end, at its start or
// anywhere, in any case), characters typed by hand, or a line and more.
QString randomKey(const RecordList& lines, std::mt19937& random)
{
    const QByteArray& line = lines.at(random() % lines.size());
    const qsizetype length = 1 + qsizetype(random() % 12);
    switch (random() % 6) {
    case 0:
        return randomCase(Cp1251::toText(line.right(length)), random);
    case 1:
        return Cp1251::toText(line.left(length)).toUpper();
    case 2:
        return randomCase(Cp1251::toText(line.mid(random() % (line.size() + 1), length)), random);
    case 3: {
        const QString typed = QStringLiteral("кКаАбБлЛёЁеЕµμΜaAzZ  .-\r\n\t\u00a0\u4e2d");
        QString text;
        for (qsizetype n = length; n > 0; --n)
            text += typed.at(random() % typed.size());
        return text;
    }
    case 4:
        return Cp1251::toText(line) + QStringLiteral("а");
    default:
        return Cp1251::toText(line.mid(random() % (line.size() + 1), length)).remove(u'^');
    }
}

QList<int> listOf(const std::vector<int>& found)
{
    return QList<int>(found.begin(), found.end());
}

} // namespace

class TestLineSearch : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void agreesWithFaultSearch_data();
    void agreesWithFaultSearch();
    void everyPieceAgreesWithFaultSearch();
    void followsTheYear();
};

void TestLineSearch::matches_data()
{
    addSearchYearRows();
    // The breaks, the micro sign and the line ends of the two lines after the year's.
    QTest::newRow("two spaces are not one break") << "кабел  на" << QList<int>{};
    QTest::newRow("a lone CR, a lone LF") << "x a b" << QList<int>{4};
    QTest::newRow("CR before a pair") << "b  c" << QList<int>{4};
    QTest::newRow("a pair and an LF") << "c  d" << QList<int>{4};
    QTest::newRow("a pair is one space") << "b   c" << QList<int>{};
    QTest::newRow("micro sign") << QString::fromUtf8("\u00b5m") << QList<int>{4};
    QTest::newRow("greek mu stands for micro") << QString::fromUtf8("\u039cM") << QList<int>{4};
    QTest::newRow("key at the line's end") << "бв" << QList<int>{5};
    QTest::newRow("key the whole line") << "абв" << QList<int>{5};
    QTest::newRow("key longer than the line") << "абвг" << QList<int>{};
    QTest::newRow("key across two lines") << "вx" << QList<int>{};
}

void TestLineSearch::matches()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    const SlicedLines year = sliced(Year);
    LineSearch search;
    QCOMPARE(listOf(search.matches(year.lines, text)), expected);
    FaultSearch folded;
    QCOMPARE(listOf(folded.matches(year.lines, text)), expected);
}

// Many lines, enough to be searched on two threads; random texts, each
// looked for whole and typed a character at a time, so that the search
// narrows the last matches as it does while the user types.
void TestLineSearch::agreesWithFaultSearch_data()
{
    QTest::addColumn<RecordList>("lines");
    QTest::addColumn<unsigned>("seed");
    std::mt19937 random(5);
    QTest::newRow("awkward lines") << awkward::records(6000) << 1u;
    QTest::newRow("duty log") << awkward::memoRecords(6000) << 2u;
    QTest::newRow("fault lines") << Year << 3u;
    QTest::newRow("random bytes") << randomLines(9000, random) << 4u;
    QTest::newRow("few random bytes") << randomLines(40, random) << 5u;
}

void TestLineSearch::agreesWithFaultSearch()
{
    QFETCH(RecordList, lines);
    QFETCH(unsigned, seed);
    const SlicedLines year = sliced(lines);
    std::mt19937 random(seed);
    FaultSearch folded;
    LineSearch search;
    int nonEmpty = 0;
    for (int round = 0; round < 300; ++round) {
        const QString key = randomKey(year.lines, random);
        const std::vector<int> expected = folded.matches(year.lines, key);
        QVERIFY2(search.matches(year.lines, key) == expected, qPrintable(key));
        nonEmpty += expected.empty() ? 0 : 1;
        if (round % 4 != 0)
            continue;
        for (qsizetype n = 1; n <= key.size(); ++n) {
            const QString typed = key.left(n);
            QVERIFY2(search.matches(year.lines, typed) == folded.matches(year.lines, typed),
                     qPrintable(typed));
        }
    }
    QVERIFY(nonEmpty > 50);
}

// Every piece of every line, one to seven characters long, in its own case,
// upper and lower, wherever the rarest byte lies and whatever the breaks
// around it.
void TestLineSearch::everyPieceAgreesWithFaultSearch()
{
    RecordList lines = Year;
    lines.append(RepeatedLettersFault);
    lines.append(QByteArray("\x0c\x09\x0c\x09 \x0c\x0c\x09\x09\x0c"));
    const SlicedLines year = sliced(lines);
    FaultSearch folded;
    LineSearch search;
    int searched = 0;
    for (const QByteArray& line : year.lines) {
        const QString text = Cp1251::toText(line);
        for (qsizetype from = 0; from < text.size(); ++from) {
            for (qsizetype length = 1; length <= 7 && from + length <= text.size(); ++length) {
                const QString piece = text.mid(from, length);
                for (const QString& typed : {piece, piece.toUpper(), piece.toLower()}) {
                    QCOMPARE(search.matches(year.lines, typed), folded.matches(year.lines, typed));
                    ++searched;
                }
            }
        }
    }
    QVERIFY(searched > 3000);
}

void TestLineSearch::followsTheYear()
{
    RecordList year = Year;
    LineSearch search;
    QCOMPARE(search.matches(year, "лип"), (std::vector<int>{0}));

    year.append(faultLine({"01.05.2026", "12:00", "Кабел Липа", "", "", "", "", ""}));
    search.invalidate();
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{0, 6}));

    year[0] = faultLine({"02.03.2026", "08:15", "Сменен модул", "", "", "", "", ""});
    search.invalidate();
    QCOMPARE(search.matches(year, "л"), (std::vector<int>{0, 1, 3, 6}));
    QCOMPARE(search.matches(year, "ли"), (std::vector<int>{1, 6}));
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{6}));

    year.removeAt(1);
    search.invalidate();
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{5}));

    // Another list of lines is seen as one, without invalidate().
    const RecordList other = {faultLine({"", "", "липа", "", "", "", "", ""}), QByteArray()};
    QCOMPARE(search.matches(other, "липа"), (std::vector<int>{0}));
}

QTEST_GUILESS_MAIN(TestLineSearch)
#include "tst_linesearch.moc"
