/*
 * Checks that Windows-1251 bytes turn into text and back without loss, and that text with a
 * character the code page lacks is refused whole, with the first such character reported.
 */
#include "common/Cp1251.h"

#include <QtTest>

class tst_Cp1251 final : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void unstorable_data();
    void unstorable();
};

void tst_Cp1251::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    // The loop takes in 0x98, which Windows-1251 leaves unassigned.
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = Cp1251::toText(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0xC0), QChar(0x0410)); // А
    QCOMPARE(text.at(0xFF), QChar(0x044F)); // я
    QCOMPARE(Cp1251::fromText(text), std::optional<QByteArray>(all));
    QCOMPARE(Cp1251::firstUnstorable(text), std::nullopt);
}

void tst_Cp1251::unstorable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("first");
    QTest::newRow("telephone sign") << QString("тел. \u260E 123") << QChar(0x260E);
    QTest::newRow("Greek") << QString("αβ") << QChar(0x03B1);
    // U+1F600 takes two UTF-16 units, D83D and DE00; the first of them is reported.
    QTest::newRow("outside the first plane") << QString::fromUcs4(U"a\U0001F600") << QChar(0xD83D);
}

void tst_Cp1251::unstorable()
{
    QFETCH(QString, text);
    QFETCH(QChar, first);
    QCOMPARE(Cp1251::fromText(text), std::nullopt);
    QCOMPARE(Cp1251::firstUnstorable(text), std::optional<QChar>(first));
}

QTEST_APPLESS_MAIN(tst_Cp1251)
#include "tst_cp1251.moc"
