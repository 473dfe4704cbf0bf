// The text order's sort against the collator it stands for: on awkward lines
// and texts, under locales with and without collation tables (and with
// contractions), the order of orderOf(), orderOfLines() and sortedRecords()
// is the stable order of compare().
#include "common/Cp1251.h"
#include "records/RecordSort.h"
#include "support/AwkwardLines.h"
#include "support/CompareOrder.h"

#include <QLocale>
#include <QtTest>
#include <algorithm>

namespace {

QStringList decoded(const RecordList& lines)
{
    QStringList texts;
    for (const QByteArray& line : lines)
        texts.append(Cp1251::toText(line));
    return texts;
}

std::vector<QByteArrayView> viewsOf(const RecordList& lines)
{
    return std::vector<QByteArrayView>(lines.begin(), lines.end());
}

} // namespace

class TestRecordSort final : public QObject {
    Q_OBJECT
private slots:
    void awkwardRecordsSortAsTheCollator_data();
    void awkwardRecordsSortAsTheCollator();
    void manyTextsSortAsTheCollator_data();
    void manyTextsSortAsTheCollator();
    void dutyLogTextsSortAsTheCollator_data();
    void dutyLogTextsSortAsTheCollator();
    void longAlikeLines_data();
    void longAlikeLines();
    void textsBeyondTheCodePage_data();
    void textsBeyondTheCodePage();
    void savedOrderIsTheCollators();
};

void TestRecordSort::awkwardRecordsSortAsTheCollator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("Bulgarian") << "bg_BG";
    QTest::newRow("English") << "en_US";
    QTest::newRow("Czech, ch contracts") << "cs_CZ";
    QTest::newRow("Danish, aa contracts") << "da_DK";
    QTest::newRow("Catalan, l·l") << "ca_ES";
    QTest::newRow("Hungarian, cs but not cS") << "hu_HU";
}

void TestRecordSort::awkwardRecordsSortAsTheCollator()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    const RecordList lines = awkward::records(3000);
    QCOMPARE(order.orderOfLines(viewsOf(lines)), orderByCompare(decoded(lines), order));
}

// The fast order of the texts, and of their Windows-1251 lines, is the collator's.
static void checkSortsAsTheCollator(const QStringList& texts, const TextOrder& order)
{
    const std::vector<int> expected = orderByCompare(texts, order);
    QCOMPARE(order.orderOf(texts), expected);
    RecordList lines;
    for (const QString& text : texts)
        lines.append(cp1251(text));
    QCOMPARE(order.orderOfLines(viewsOf(lines)), expected);
}

void TestRecordSort::manyTextsSortAsTheCollator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::newRow("C, a few") << "C" << 500;
    QTest::newRow("Bulgarian, a few") << "bg_BG" << 500;
    // Enough lines to be sorted on two threads.
    QTest::newRow("C, many") << "C" << 30000;
    QTest::newRow("Bulgarian, many") << "bg_BG" << 30000;
    QTest::newRow("Czech, many") << "cs_CZ" << 30000;
}

void TestRecordSort::manyTextsSortAsTheCollator()
{
    QFETCH(QString, locale);
    QFETCH(int, count);
    const TextOrder order{QLocale(locale)};
    checkSortsAsTheCollator(awkward::texts(count), order);
}

void TestRecordSort::dutyLogTextsSortAsTheCollator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::newRow("C") << "C" << 3000;
    QTest::newRow("Bulgarian") << "bg_BG" << 3000;
    QTest::newRow("English") << "en_US" << 3000;
    QTest::newRow("Czech") << "cs_CZ" << 3000;
    QTest::newRow("Bulgarian, many") << "bg_BG" << 30000;
}

// Texts alike for 20 to 200 characters that differ late, after
// punctuation, in numbers, quotes or line breaks.
void TestRecordSort::dutyLogTextsSortAsTheCollator()
{
    QFETCH(QString, locale);
    QFETCH(int, count);
    const TextOrder order{QLocale(locale)};
    checkSortsAsTheCollator(awkward::memoTexts(count), order);
}

void TestRecordSort::longAlikeLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("Bulgarian") << "bg_BG";
}

// Lines alike over thousands of characters, differing in case or at the end.
void TestRecordSort::longAlikeLines()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    const QString alike = QString(3000, u'а') + QString(1000, u'Б');
    QStringList texts;
    const QStringList tails = awkward::texts(200);
    for (const QString& tail : tails)
        texts.append(alike + tail);
    texts.append(alike.toUpper() + tails.first());
    texts.append(alike);
    QCOMPARE(order.orderOf(texts), orderByCompare(texts, order));
}

void TestRecordSort::textsBeyondTheCodePage_data()
{
    awkwardRecordsSortAsTheCollator_data();
}

// Texts that Windows-1251 cannot hold (the Kelvin sign, which folds to "k",
// letters beyond the basic plane) take the collator's road among the others.
void TestRecordSort::textsBeyondTheCodePage()
{
    QFETCH(QString, locale);
    const TextOrder order{QLocale(locale)};
    QStringList texts = awkward::texts(400);
    texts += {QStringLiteral("\u212Aабел"),
              QStringLiteral("Kабел"),
              QStringLiteral("kабел"),
              QStringLiteral("\u212A"),
              QStringLiteral("k"),
              QStringLiteral("K"),
              QStringLiteral("\U00010400a"),
              QStringLiteral("\U00010428A"),
              QStringLiteral("\u00DF"),
              QStringLiteral("ss"),
              QStringLiteral("\u0130stanbul"),
              QStringLiteral("istanbul"),
              QStringLiteral("Авария \U0001F600"),
              QStringLiteral("Авария")};
    std::shuffle(texts.begin(), texts.end(), std::mt19937(3));
    QCOMPARE(order.orderOf(texts), orderByCompare(texts, order));
}

// The year file's order under the locale of the process.
void TestRecordSort::savedOrderIsTheCollators()
{
    const RecordList lines = awkward::records(2000, 21);
    const TextOrder order;
    RecordList expected;
    for (int i : orderByCompare(decoded(lines), order))
        expected.append(lines[i]);
    QCOMPARE(sortedRecords(lines), expected);
}

QTEST_GUILESS_MAIN(TestRecordSort)
#include "tst_recordsort.moc"
