// Cutting the control connection's bytes into replies (RFC 959, 4.2).
#include "delivery/FtpReplyReader.h"

#include <QtTest>

// Raw bytes go into the reader through append(), and complete replies are taken out with
// takeReply() until it returns nothing. An empty result can mean that more bytes are needed or
// that the input was bad, and failed() tells the two apart. The tables cover the form of replies
// and the limits on line length and line count, and one test feeds single bytes.
class tst_FtpReplyReader final : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void bytesMayArriveOneAtATime();
    void bounds_data();
    void bounds();
};

using Codes = QList<int>;

void tst_FtpReplyReader::replies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<int>("lastReplyLines");
    QTest::addColumn<bool>("failed");

    QTest::newRow("CR LF") << QByteArray("220 ready\r\n") << Codes{220} << 1 << false;
    QTest::newRow("LF alone") << QByteArray("220 ready\n331 pw\n") << Codes{220, 331} << 1 << false;
    QTest::newRow("code alone") << QByteArray("200\r\n") << Codes{200} << 1 << false;
    // An unfinished line is no failure; the reader waits for the rest.
    QTest::newRow("unfinished line") << QByteArray("220 rea") << Codes{} << 0 << false;
    QTest::newRow("multi-line") << QByteArray("230-Welcome\r\n text\r\n230 done\r\n") << Codes{230}
                                << 3 << false;
    // Only the opening code followed by a blank closes the reply. "221 " has another code and
    // "220-" has a hyphen, so all four lines belong to one reply.
    QTest::newRow("digits inside a multi-line reply are text")
        << QByteArray("220-Hello\r\n221 not the end\r\n220-still not\r\n220 end\r\n") << Codes{220}
        << 4 << false;
    QTest::newRow("multi-line then another")
        << QByteArray("220-a\r\n220 b\r\n331 pw\r\n") << Codes{220, 331} << 1 << false;
    QTest::newRow("no code") << QByteArray("hello\r\n") << Codes{} << 0 << true;
    QTest::newRow("code of 6xx") << QByteArray("600 what\r\n") << Codes{} << 0 << true;
    QTest::newRow("code then letter") << QByteArray("220x\r\n") << Codes{} << 0 << true;
    // The good reply ahead of the bad line is still handed out, with the failure reported as well.
    QTest::newRow("good then bad")
        << QByteArray("220 ok\r\n22 short\r\n") << Codes{220} << 1 << true;
}

void tst_FtpReplyReader::replies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Codes, codes);
    QFETCH(int, lastReplyLines);
    QFETCH(bool, failed);
    FtpReplyReader reader;
    reader.append(bytes);
    Codes seen;
    int lines = 0;
    while (std::optional<FtpReply> reply = reader.takeReply()) {
        seen.append(reply->code);
        lines = int(reply->lines.size());
    }
    QCOMPARE(seen, codes);
    QCOMPARE(lines, lastReplyLines);
    // This is asked after the loop has drained the reader, so a bad line behind good replies has
    // been reached.
    QCOMPARE(reader.failed(), failed);
}

void tst_FtpReplyReader::bytesMayArriveOneAtATime()
{
    const QByteArray bytes("220-first\r\n second\r\n220 last\r\n");
    FtpReplyReader reader;
    std::optional<FtpReply> reply;
    for (const char c : bytes) {
        // This looks at the result of the byte before, so a reply that appears ahead of the final
        // LF fails the test.
        QVERIFY(!reply);
        reader.append(QByteArrayView(&c, 1));
        reply = reader.takeReply();
    }
    QVERIFY(reply);
    // Lines are kept without their ends but with leading blanks. The outer parentheses stop the
    // macro from splitting its arguments at the commas in the braces.
    QCOMPARE(reply->lines, (QList<QByteArray>{"220-first", " second", "220 last"}));
}

void tst_FtpReplyReader::bounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("failed");
    const qsizetype max = FtpReplyReader::MaxLineLength;
    // "220 " takes 4 bytes, so max - 4 more fill the line exactly; CR LF is not counted.
    QTest::newRow("longest line") << "220 " + QByteArray(max - 4, 'x') + "\r\n" << false;
    QTest::newRow("line one byte too long") << "220 " + QByteArray(max - 3, 'x') + "\r\n" << true;
    QTest::newRow("unfinished line too long") << "220 " + QByteArray(max, 'x') << true;
    QTest::newRow("megabyte line") << "220 " + QByteArray(1 << 20, 'x') << true;
    // The opening and closing lines count too: 1 + (MaxReplyLines - 2) + 1 is exactly the limit,
    // and the next row has one more.
    QTest::newRow("most lines") << "220-a\r\n" +
                                       QByteArray("x\r\n").repeated(FtpReplyReader::MaxReplyLines -
                                                                    2) +
                                       "220 end\r\n"
                                << false;
    QTest::newRow("one line too many")
        << "220-a\r\n" + QByteArray("x\r\n").repeated(FtpReplyReader::MaxReplyLines - 1) +
               "220 end\r\n"
        << true;
}

void tst_FtpReplyReader::bounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, failed);
    FtpReplyReader reader;
    reader.append(bytes);
    const std::optional<FtpReply> reply = reader.takeReply();
    QCOMPARE(reader.failed(), failed);
    // Each row holds either one whole reply or a breach of a limit, so a reply must be present
    // exactly when nothing failed.
    QCOMPARE(reply.has_value(), !failed);
}

QTEST_GUILESS_MAIN(tst_FtpReplyReader)
#include "tst_FtpReplyReader.moc"
