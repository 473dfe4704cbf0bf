// The progress shown while an upload runs: the read-out, its tick count and the gauge.
#include "delivery/TransferReadOut.h"

#include <QtTest>

// Checks three free functions that keep no state of their own. transferReadOut formats byte
// counts, transferTick decides on which tick a read-out is due, and gaugePosition fits a count
// into the gauge. ticks() plays the caller's part by feeding the returned tag and byte count into
// the next call.
class tst_TransferReadOut final : public QObject {
    Q_OBJECT
private slots:
    void readOut_data();
    void readOut();
    void ticks_data();
    void ticks();
    void gauge_data();
    void gauge();
};

void tst_TransferReadOut::readOut_data()
{
    QTest::addColumn<qint32>("sent");
    QTest::addColumn<qint32>("last");
    QTest::addColumn<QString>("text");
    // The rate is twice the bytes moved in 500 ms: (2048 - 0) * 2 = 4096. The amount is 2048 /
    // 1024 = 2.
    QTest::newRow("2048 bytes in the first 500 ms")
        << qint32(2048) << qint32(0) << QStringLiteral("Предадени - 2 kB Скорост - 4096 Bps");
    QTest::newRow("quotient truncates")
        << qint32(2047) << qint32(0) << QStringLiteral("Предадени - 1 kB Скорост - 4094 Bps");
    // The amount comes from the total, 5000 / 1024 = 4, and the rate from the difference to the
    // last read-out, which is 0.
    QTest::newRow("nothing moved")
        << qint32(5000) << qint32(5000) << QStringLiteral("Предадени - 4 kB Скорост - 0 Bps");
    // 2000000000 * 2 = 4000000000 does not fit 32 bits and wraps to 4000000000 - 4294967296 =
    // -294967296. The division by 1024 still gives 1953125.
    QTest::newRow("32-bit wrap") << qint32(2000000000) << qint32(0)
                                 << QStringLiteral(
                                        "Предадени - 1953125 kB Скорост - -294967296 Bps");
    // -2047 / 1024 gives -1 and not -2, as C++ integer division does.
    QTest::newRow("negative count truncates toward zero")
        << qint32(-2047) << qint32(0) << QStringLiteral("Предадени - -1 kB Скорост - -4094 Bps");
}

void tst_TransferReadOut::readOut()
{
    QFETCH(qint32, sent);
    QFETCH(qint32, last);
    QFETCH(QString, text);
    QCOMPARE(transferReadOut(sent, last), text);
}

// Ticks of 100 ms from the start with the bytes sent at each; the read-out of
// each tick ("" for none).
void tst_TransferReadOut::ticks_data()
{
    QTest::addColumn<QList<qint32>>("sent");
    QTest::addColumn<QStringList>("readOuts");
    QTest::newRow("2048 bytes in the first 500 ms")
        << QList<qint32>{512, 1024, 1536, 2048, 2048}
        << QStringList{{}, {}, {}, {}, QStringLiteral("Предадени - 2 kB Скорост - 4096 Bps")};
    // Four ticks end before the fifth, which is the first that may show anything.
    QTest::newRow("transfer over within 500 ms shows none")
        << QList<qint32>{100, 200, 300, 400} << QStringList{{}, {}, {}, {}};
    // The second rate is (15360 - 10240) * 2 = 10240, so it counts from the fifth tick. The zeros
    // on ticks 6 to 9 must not replace the remembered count.
    QTest::newRow("renewed every fifth tick with the rate of the last 500 ms")
        << QList<qint32>{0, 0, 0, 0, 10240, 0, 0, 0, 0, 15360}
        << QStringList{{}, {}, {}, {}, QStringLiteral("Предадени - 10 kB Скорост - 20480 Bps"),
                       {}, {}, {}, {}, QStringLiteral("Предадени - 15 kB Скорост - 10240 Bps")};
}

void tst_TransferReadOut::ticks()
{
    QFETCH(QList<qint32>, sent);
    QFETCH(QStringList, readOuts);
    // The tag starts at 1 and the byte count at 0, the state at the start of a transfer.
    int tag = 1;
    qint32 last = 0;
    QStringList seen;
    for (const qint32 bytes : sent) {
        const TransferTick tick = transferTick(tag, last, bytes);
        // The tag has to stay within 1 to 5, or the five-tick rhythm would be lost.
        QVERIFY(tick.tag >= 1 && tick.tag <= 5);
        tag = tick.tag;
        last = tick.lastByteCount;
        // A tick without a read-out is recorded as an empty string, which is what {} stands for in
        // the rows.
        seen.append(tick.readOut.value_or(QString()));
    }
    QCOMPARE(seen, readOuts);
}

// The position is held between 0 and the maximum: 1001 of 1000 gives 1000, and -5, possible once
// the byte count has wrapped, gives 0.
void tst_TransferReadOut::gauge_data()
{
    QTest::addColumn<qint32>("sent");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::newRow("start") << qint32(0) << 1000 << 0;
    QTest::newRow("inside") << qint32(999) << 1000 << 999;
    QTest::newRow("at the maximum") << qint32(1000) << 1000 << 1000;
    QTest::newRow("beyond the maximum") << qint32(1001) << 1000 << 1000;
    QTest::newRow("negative after a wrap") << qint32(-5) << 1000 << 0;
}

void tst_TransferReadOut::gauge()
{
    QFETCH(qint32, sent);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QCOMPARE(gaugePosition(sent, maximum), position);
}

QTEST_GUILESS_MAIN(tst_TransferReadOut)
#include "tst_TransferReadOut.moc"
