// The stored form of the FTP password.
#include "settings/Scramble.h"

#include <QtTest>

namespace {

// Bytes of the given length; start shifts every position through all 256 values.
QByteArray pattern(int length, int start)
{
    QByteArray bytes(length, '\0');
    // The step 37 is odd, so values repeat only after 256 positions and a text of up to 127 bytes
    // has no byte twice. With start 250 the first bytes are 250, 31 (287 - 256) and 68.
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((start + i * 37) % 256);
    return bytes;
}

bool isUpperHex(const QByteArray& text)
{
    // An empty text passes, as the round trip of length 0 needs; lower-case digits do not.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

QByteArray hexOf(quint8 value)
{
    // Padding keeps two characters for each byte: 10 becomes "a", then "0a", then "0A". Without it
    // the expected text would shift after the first small entry.
    return QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
}

} // namespace

class TestScramble final : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("twelve, the whole table") << 12;
        // 13 mod 12 is 1, so the thirteenth character uses the same entry as the first.
        QTest::newRow("thirteen, the table again") << 13;
        QTest::newRow("longest storable") << 127;
    }
    void roundTrip()
    {
        QFETCH(int, length);
        // Over 256 starts a given position takes on all byte values, so each table entry in use is
        // combined with each of them, NUL included.
        for (int start = 0; start < 256; ++start) {
            const QByteArray plain = pattern(length, start);
            const QByteArray scrambled = ScrambleText(plain);
            QCOMPARE(scrambled.size(), 2 * length);
            QVERIFY2(isUpperHex(scrambled), scrambled.constData());
            QCOMPARE(UnscrambleText(scrambled), plain);
        }
    }

    // The k-th character (k from 1) is combined with entry k mod 12: zero bytes
    // show the table itself, starting at entry 1, the twelfth at entry 0.
    void positionsFollowTheTable()
    {
        // For k from 1 to 25 the entries run 1 to 11, 0, 1 to 11, 0 and 1: two full turns and the
        // first step of a third.
        QByteArray expected;
        for (int k = 1; k <= 25; ++k)
            expected += hexOf(ScrambleTable[k % 12]);
        QCOMPARE(ScrambleText(QByteArray(25, '\0')), expected);
    }

    void exactForm_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("scrambled");
        // 'A' ^ 0xC3 = 0x82, 'b' ^ 0x17 = 0x75, '1' ^ 0x8E = 0xBF.
        QTest::newRow("three letters") << QByteArray("Ab1") << QByteArray("8275BF");
        // 0xFF ^ 0xC3 = 0x3C, 0x00 ^ 0x17 = 0x17.
        QTest::newRow("byte values") << QByteArray("\xff\x00", 2) << QByteArray("3C17");
        // Windows-1251 'я' (0xFF) and 'А' (0xC0): 0xFF ^ 0xC3, 0xC0 ^ 0x17.
        QTest::newRow("cyrillic") << QByteArray("\xff\xc0") << QByteArray("3CD7");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void exactForm()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(ScrambleText(plain), scrambled);
        QCOMPARE(UnscrambleText(scrambled), plain);
    }

    void lowerCaseHexLoadsAsAnotherPassword()
    {
        const QByteArray plain("Kestravon-Ftp9");
        const QByteArray scrambled = ScrambleText(plain);
        QVERIFY(scrambled.toLower() != scrambled); // it holds letters
        // Lower-case digits are not rejected. 'a' counts as 42 instead of 10, so the pairs give
        // other bytes while their number stays the same.
        const QByteArray loaded = UnscrambleText(scrambled.toLower());
        QCOMPARE(loaded.size(), plain.size());
        QVERIFY(loaded != plain);
    }

    void unpairedLastCharacterIsIgnored()
    {
        const QByteArray scrambled = ScrambleText("xy");
        // "xy" makes four digits; the added fifth has no partner and is dropped without an error.
        QCOMPARE(UnscrambleText(scrambled + 'F'), QByteArray("xy"));
        QCOMPARE(UnscrambleText("F"), QByteArray());
    }

    void hexDigitValue_data()
    {
        QTest::addColumn<char>("digit");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << '0' << 0;
        QTest::newRow("9") << '9' << 9;
        QTest::newRow("A") << 'A' << 10;
        QTest::newRow("F") << 'F' << 15;
        // Characters other than '0' to '9' give their code less 55, with no upper limit: 'G' is
        // 71, which makes 16.
        QTest::newRow("G, beyond the digits") << 'G' << 16;
        QTest::newRow("a, lower case") << 'a' << 42;
        QTest::newRow("f, lower case") << 'f' << 47;
        // A space is 32, and 32 - 55 = -23, which is 233 in 8 bits.
        QTest::newRow("space wraps to 8 bits") << ' ' << 233;
        // 0xC0 is 192 as an unsigned char and -64 as a signed one; less 55, both give 137 in 8
        // bits, so the result does not depend on the platform's char.
        QTest::newRow("Windows-1251 letter") << '\xc0' << 137;
    }
    void hexDigitValue()
    {
        QFETCH(char, digit);
        QFETCH(int, value);
        QCOMPARE(int(HexDigitValue(digit)), value);
    }
};

QTEST_APPLESS_MAIN(TestScramble)
#include "tst_scramble.moc"
