// Pieces compressed apart on several threads join into one Deflate stream
// that inflates to the pieces joined, with the CRC-32 of the whole.
#include "report/ParallelDeflate.h"

#include <QRandomGenerator>
#include <QTest>
#include <zlib.h>

namespace {

// Feeds lists of pieces to ParallelDeflate and inflates the result with zlib as an independent
// reader. piecesInflateToTheirJoin() adds the pieces in order, calls finish() once and compares
// size, checksum and contents with the plain join. This helper joins the compressed pieces, and
// sets complete only if the stream ends exactly where the input does.
QByteArray inflated(const ParallelDeflate::Stream& stream, bool& complete)
{
    QByteArray joined;
    for (const QByteArray& piece : stream.pieces)
        joined.append(piece);
    z_stream z = {};
    // Negative window bits make zlib read raw Deflate without a header or checksum, with a window
    // of 2^15 bytes.
    inflateInit2(&z, -15);
    // The spare byte gives the empty stream a buffer too, and lets output that is one byte too
    // long show up.
    QByteArray out(qsizetype(stream.size) + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(joined.data());
    z.avail_in = uInt(joined.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    complete = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    return out;
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

class tst_ParallelDeflate final : public QObject {
    Q_OBJECT
private slots:
    void piecesInflateToTheirJoin_data();
    void piecesInflateToTheirJoin();
};

void tst_ParallelDeflate::piecesInflateToTheirJoin_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("nothing") << QList<QByteArray>{};
    QTest::newRow("one short piece") << QList<QByteArray>{"<row r=\"4\"/>"};
    QTest::newRow("empty pieces between")
        << QList<QByteArray>{"", "abc", "", "", QByteArray(70000, 'x'), ""};
    // Repeats across pieces must not reach back into an earlier piece.
    QList<QByteArray> repeated;
    // The lengths differ from piece to piece, so a swapped pair would change the joined text.
    for (int i = 0; i < 40; ++i)
        repeated.append(QByteArray("<c r=\"A4\" s=\"5\" t=\"inlineStr\"><is><t>Шум</t></is></c>")
                            .repeated(3000 + i));
    QTest::newRow("many repeated pieces") << repeated;
    QTest::newRow("pieces that do not compress")
        << QList<QByteArray>{noise(1 << 20), noise(3), noise(200000)};
}

void tst_ParallelDeflate::piecesInflateToTheirJoin()
{
    QFETCH(QList<QByteArray>, pieces);
    QByteArray whole;
    ParallelDeflate deflate(1);
    for (const QByteArray& piece : pieces) {
        whole.append(piece);
        deflate.add(piece);
    }
    const ParallelDeflate::Stream stream = deflate.finish();
    QVERIFY(stream.ok);
    QCOMPARE(stream.size, quint64(whole.size()));
    quint64 compressed = 0;
    for (const QByteArray& piece : stream.pieces)
        compressed += quint64(piece.size());
    QCOMPARE(stream.compressedSize, compressed);
    QCOMPARE(stream.crc, quint32(crc32(0, reinterpret_cast<const Bytef*>(whole.constData()),
                                       uInt(whole.size()))));
    bool complete = false;
    // The call sets complete, so the flag can be checked only after this comparison.
    QCOMPARE(inflated(stream, complete), whole);
    QVERIFY(complete);
}

QTEST_GUILESS_MAIN(tst_ParallelDeflate)
#include "tst_paralleldeflate.moc"
