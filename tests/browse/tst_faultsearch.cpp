/*
 * Tests the search for typed text in the faults of a year and the test for faults still open. A
 * search takes the list and the text and gives the positions of the matching lines in ascending
 * order. After each change to the list the cases call invalidate before searching again.
 * Hand-picked rows cover the matching rules, while two broader cases try the single bytes and
 * compare short pieces of the lines with a plain scan.
 */
#include "browse/FaultSearch.h"
#include "common/Cp1251.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

// Expected results are positions in this list, so inserting or reordering lines means changing the
// rows below. The empty line at position 2 matches nothing but still counts as a position.
const RecordList Year = {
    faultLine({"02.03.2026", "08:15", "Няма сигнал по линия 2-31-07", "02.03.2026", "10:40",
               "Прекъснат КАБЕЛ\r\nна ул. Липа", "Иванов, 2-34-56", ""}),
    faultLine(
        {"14.03.2026", "09:00", "Шум в линията", "", "", "", "ATC Sever", "Lipa street\r\ncheck"}),
    QByteArray(),
    faultLine(
        {"21.04.2026", "23:59", "No dial tone", "22.04.2026", "07:10", "Модул", "", "ёлха ЁЛХА"}),
};

} // namespace

class TestFaultSearch : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void everyByteIsFoundInAnyCase_data();
    void everyByteIsFoundInAnyCase();
    void followsTheYear();
    void agreesWithALineByLineScan();
    void openFaults_data();
    void openFaults();
};

void TestFaultSearch::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("cyrillic case ignored") << "кабел" << QList<int>{0};
    QTest::newRow("cyrillic upper finds lower") << "ШУМ" << QList<int>{1};
    QTest::newRow("latin case ignored") << "lipa" << QList<int>{1};
    QTest::newRow("latin is not cyrillic") << "ATC" << QList<int>{1};
    QTest::newRow("io folds") << "Ёлха ёлха" << QList<int>{3};
    // The memo holds a carriage return and line feed at this point; the pair counts as one space.
    QTest::newRow("memo break reads as a space") << "кабел на ул" << QList<int>{0};
    QTest::newRow("note break reads as a space") << "street check" << QList<int>{1};
    QTest::newRow("reported date") << "14.03" << QList<int>{1};
    QTest::newRow("time") << "23:59" << QList<int>{3};
    QTest::newRow("line number in a description") << "2-31-07" << QList<int>{0};
    QTest::newRow("opposite side") << "иванов" << QList<int>{0};
    QTest::newRow("digits in several faults") << "2026" << QList<int>{0, 1, 3};
    QTest::newRow("field closer never matched") << "^" << QList<int>{};
    QTest::newRow("text across two fields") << "08:15^Няма" << QList<int>{};
    QTest::newRow("end of one field and start of the next") << "202608:15" << QList<int>{};
    // Empty text finds nothing, not the whole year.
    QTest::newRow("empty text") << "" << QList<int>{};
    QTest::newRow("character no file can hold") << QString::fromUtf8("кабел\u4E2D") << QList<int>{};
    QTest::newRow("nothing holds it") << "асансьор" << QList<int>{};
}

void TestFaultSearch::matches()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    FaultSearch search;
    const std::vector<int> found = search.matches(Year, text);
    QCOMPARE(QList<int>(found.begin(), found.end()), expected);
}

// For every byte a line can hold but the field closer: a fault whose
// description holds it is found by the character it stands for, by that
// character's upper case and by its lower case, and no other fault is.
void TestFaultSearch::everyByteIsFoundInAnyCase_data()
{
    QTest::addColumn<QByteArray>("byte");
    // The counter is an int so that it can get past 255 and end the loop.
    for (int b = 0; b < 256; ++b)
        if (char(b) != FieldCloser)
            QTest::addRow("byte %02X", b) << QByteArray(1, char(b));
}

void TestFaultSearch::everyByteIsFoundInAnyCase()
{
    QFETCH(QByteArray, byte);
    // The letters q and z frame the byte because many bytes also occur in the dates and times. A
    // bare 0 would match both lines, while q0z is only in the first.
    const RecordList year = {
        "01.02.2026^10:00^q" + byte + "z^^^^^^",
        "01.02.2026^10:00^qz^^^^^^",
    };
    const QString character = Cp1251::toText(byte);
    for (const QString& typed : {character, character.toUpper(), character.toLower()}) {
        FaultSearch search;
        const std::vector<int> found = search.matches(year, "Q" + typed + "Z");
        // One row covers three spellings, so the message names the character that failed.
        QVERIFY2(found == std::vector<int>{0},
                 qPrintable(QStringLiteral("U+%1 finds %2 faults")
                                .arg(typed.at(0).unicode(), 4, 16, QLatin1Char('0'))
                                .arg(found.size())));
    }
}

void TestFaultSearch::followsTheYear()
{
    RecordList year = Year;
    FaultSearch search;
    QCOMPARE(search.matches(year, "липа").size(), size_t(1));

    year.append(faultLine({"01.05.2026", "12:00", "Кабел Липа", "", "", "", "", ""}));
    search.invalidate();
    // The appended line takes position 4, after the four lines already there.
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{0, 4}));

    year[0] = faultLine({"02.03.2026", "08:15", "Сменен модул", "", "", "", "", ""});
    search.invalidate();
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{4}));

    year.removeAt(1);
    search.invalidate();
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{3}));

    std::swap(year[0], year[3]);
    search.invalidate();
    QCOMPARE(search.matches(year, "липа"), (std::vector<int>{0}));
}

// Every piece of every line, one to six characters long, is found in exactly
// the lines whose folded copy holds it, wherever its rarest byte lies.
void TestFaultSearch::agreesWithALineByLineScan()
{
    RecordList year = Year;
    // Adds a line of few letters repeated many times, so that a piece starts at many places and
    // its rarest byte may occur more than once in it.
    year.append(faultLine({"01.01.2026", "00:00", "аааа ббб а", "", "", "ааб", "", "ба"}));
    FaultSearch search;
    int searched = 0;
    for (const QByteArray& line : year) {
        const QString text = Cp1251::toText(line);
        for (qsizetype from = 0; from < text.size(); ++from) {
            for (qsizetype length = 1; length <= 6 && from + length <= text.size(); ++length) {
                const QString piece = text.mid(from, length);
                const std::optional<QByteArray> key = searchKey(piece);
                // Pieces that give no search key are passed over; there is nothing to compare them
                // with.
                if (!key)
                    continue;
                std::vector<int> expected;
                // The slow reference: each line is folded afresh and searched from the start, with
                // nothing kept between pieces.
                for (qsizetype i = 0; i < year.size(); ++i)
                    if (foldedForSearch(year.at(i)).contains(*key))
                        expected.push_back(static_cast<int>(i));
                QCOMPARE(search.matches(year, piece), expected);
                ++searched;
            }
        }
    }
    // Guards against a pass in which nearly all pieces were skipped.
    QVERIFY(searched > 1000);
}

void TestFaultSearch::openFaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("open");
    QTest::newRow("cleared") << Year[0] << false;
    QTest::newRow("no cleared date") << Year[1] << true;
    // An empty line has no cleared date either, but it is no fault and so not open.
    QTest::newRow("empty line") << Year[2] << false;
    // A line that breaks off early counts as having no cleared date.
    QTest::newRow("only a reported date") << QByteArray("01.01.2026^") << true;
}

void TestFaultSearch::openFaults()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, open);
    QCOMPARE(isOpenFault(line), open);
    QCOMPARE(::openFaults(Year), (std::vector<int>{1}));
}

QTEST_GUILESS_MAIN(TestFaultSearch)
#include "tst_faultsearch.moc"
