#include "SearchYear.h"
#include "browse/FaultSearch.h"
#include "common/Cp1251.h"
#include "support/FaultLines.h"

#include <QtTest>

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
    addSearchYearRows();
}

void TestFaultSearch::matches()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    FaultSearch search;
    const std::vector<int> found = search.matches(SearchYear, text);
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
    RecordList year = SearchYear;
    FaultSearch search;
    QCOMPARE(search.matches(year, "липа").size(), size_t(1));

    year.append(faultLine({"01.05.2026", "12:00", "Кабел Липа", "", "", "", "", ""}));
    search.invalidate();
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
    RecordList year = SearchYear;
    year.append(RepeatedLettersFault);
    FaultSearch search;
    int searched = 0;
    for (const QByteArray& line : year) {
        const QString text = Cp1251::toText(line);
        for (qsizetype from = 0; from < text.size(); ++from) {
            for (qsizetype length = 1; length <= 6 && from + length <= text.size(); ++length) {
                const QString piece = text.mid(from, length);
                const std::optional<QByteArray> key = searchKey(piece);
                if (!key)
                    continue;
                std::vector<int> expected;
                for (qsizetype i = 0; i < year.size(); ++i)
                    if (foldedForSearch(year.at(i)).contains(*key))
                        expected.push_back(static_cast<int>(i));
                QCOMPARE(search.matches(year, piece), expected);
                ++searched;
            }
        }
    }
    QVERIFY(searched > 1000);
}

void TestFaultSearch::openFaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("open");
    QTest::newRow("cleared") << SearchYear[0] << false;
    QTest::newRow("no cleared date") << SearchYear[1] << true;
    QTest::newRow("empty line") << SearchYear[2] << false;
    QTest::newRow("only a reported date") << QByteArray("01.01.2026^") << true;
}

void TestFaultSearch::openFaults()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, open);
    QCOMPARE(isOpenFault(line), open);
    QCOMPARE(::openFaults(SearchYear), (std::vector<int>{1}));
}

QTEST_GUILESS_MAIN(TestFaultSearch)
#include "tst_faultsearch.moc"
