// The FTP client against a real pyftpdlib server and a scripted one, on 127.0.0.1.
#include "ClientRun.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/TestDir.h"

#include "delivery/FtpClient.h"

#include <QtTest>

using Op = FtpClient::Operation;
using namespace std::chrono_literals;

// Runs whole deliveries through FtpClient and checks them from both ends: the step and code that
// the client reports, and the commands and bytes that the server saw. Qt Test calls each function
// once for every row of the function with the same name and "_data", and QFETCH finds the columns
// by name and type, so the two must change together. Tests that need a server build a new one and
// a new client, so no state passes from row to row. Settings and timeouts are given to the client
// before the run starts, and the server's behaviour is set before the client connects.
class tst_FtpClient final : public QObject {
    Q_OBJECT
private slots:
    void realServer_data();
    void realServer();
    void argumentsWithControlBytesAreNeverSent_data();
    void argumentsWithControlBytesAreNeverSent();
    void argumentFault_data();
    void argumentFault();
    void refusedConnection();
    void repliesEndingWithLfAlone();
    void passiveFailures_data();
    void passiveFailures();
    void hostileServer_data();
    void hostileServer();
    void unreadableReplyFailsTheTransfer_data();
    void unreadableReplyFailsTheTransfer();
    void connectionLostBeforeTheTransfer_data();
    void connectionLostBeforeTheTransfer();
    void transferWithoutFinalReplyStalls();
    void serverThatStopsReadingStalls();
    void finalReplyBeforeTheDataEndsFails();
    void activeModeAcceptsOnlyTheServer();
};

// The first five columns set up the server and the client; the last three are what must come out.
// Op::None stands for a delivery in which no step failed.
void tst_FtpClient::realServer_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<Op>("failedAt");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QByteArray>>("transcript");

    const QString pw = QStringLiteral("secret");
    const QString dir = QStringLiteral("/upload");
    // A plain passive run is the four login commands, PASV and the two of store, seven in all.
    // Lists are compared in order, so a command too many, missing or out of place fails the row.
    const QList<QByteArray> login{"USER user", "PASS secret", "TYPE I", "CWD /upload"};
    const QList<QByteArray> store{"STOR 2026abc.dat.zip", "QUIT"};
    QTest::newRow("passive") << QStringList{} << pw << dir << true << qsizetype(300000) << Op::None
                             << 226 << login + QList<QByteArray>{"PASV"} + store;
    // The last two numbers of PORT depend on the port the client listens on, so the expected line
    // has one asterisk in their place.
    QTest::newRow("active") << QStringList{} << pw << dir << false << qsizetype(300000) << Op::None
                            << 226 << login + QList<QByteArray>{"PORT 127,0,0,1,*"} + store;
    // A file of no bytes still needs a data connection and STOR, and must end up on the server as
    // an empty file.
    QTest::newRow("empty file") << QStringList{} << pw << dir << true << qsizetype(0) << Op::None
                                << 226 << login + QList<QByteArray>{"PASV"} + store;
    // A 230 in answer to USER means that the login is already complete, so PASS must not appear in
    // the transcript.
    QTest::newRow("USER answered 230")
        << QStringList{QStringLiteral("--user-230")} << pw << dir << true << qsizetype(1000)
        << Op::None << 226
        << QList<QByteArray>{"USER user", "TYPE I", "CWD /upload", "PASV"} + store;
    // The login belongs to the connect step: a bad password fails that step with the server's 530,
    // and nothing is sent after PASS.
    QTest::newRow("wrong password")
        << QStringList{} << QStringLiteral("wrong") << dir << true << qsizetype(10) << Op::Connect
        << 530 << QList<QByteArray>{"USER user", "PASS wrong"};
    // An empty password is still sent, as "PASS " with its trailing space. The server is started
    // with an empty password too, so the login succeeds.
    QTest::newRow("empty password")
        << QStringList{QStringLiteral("--password"), QString()} << QString() << dir << true
        << qsizetype(10) << Op::None << 226
        << QList<QByteArray>{"USER user", "PASS ", "TYPE I", "CWD /upload", "PASV"} + store;
    // With no directory to name, the step fails without sending CWD. The code is therefore still
    // the 200 that answered TYPE I, the last reply that came.
    QTest::newRow("empty directory")
        << QStringList{} << pw << QString() << true << qsizetype(10) << Op::ChangeDirectory << 200
        << QList<QByteArray>{"USER user", "PASS secret", "TYPE I"};
    QTest::newRow("refused directory")
        << QStringList{} << pw << QStringLiteral("/nowhere") << true << qsizetype(10)
        << Op::ChangeDirectory << 550
        << QList<QByteArray>{"USER user", "PASS secret", "TYPE I", "CWD /nowhere"};
    // The data connection is agreed before STOR is refused, so PASV is in the transcript; the
    // control connection is still in step, so QUIT follows.
    QTest::newRow("STOR refused") << QStringList{QStringLiteral("--refuse-stor"),
                                                 QStringLiteral("553")}
                                  << pw << dir << true << qsizetype(10) << Op::Upload << 553
                                  << login + QList<QByteArray>{"PASV"} + store;
    // The 227 reply names an address other than the server's. The row passes only if the client
    // takes the port from the reply and connects to the server it already talks to.
    QTest::newRow("PASV names another address")
        << QStringList{QStringLiteral("--masquerade"), QStringLiteral("10.255.255.1")} << pw << dir
        << true << qsizetype(300000) << Op::None << 226
        << login + QList<QByteArray>{"PASV"} + store;
    // The file has 8,388,608 bytes and the server cuts at 65,536, so the client is still sending
    // when the data connection goes away.
    QTest::newRow("transfer cut off")
        << QStringList{QStringLiteral("--cut-after"), QStringLiteral("65536")} << pw << dir << true
        << qsizetype(8 * 1024 * 1024) << Op::Upload << 426
        << login + QList<QByteArray>{"PASV"} + store;
}

void tst_FtpClient::realServer()
{
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    QFETCH(QString, dir);
    QFETCH(bool, passive);
    QFETCH(qsizetype, size);
    QFETCH(Op, failedAt);
    QFETCH(int, code);
    QFETCH(QList<QByteArray>, transcript);

    // Made before the archive is written, because Archive is a name without a folder and has to
    // land in the test's own directory.
    TestDir work;
    const QByteArray payload = randomBytes(size);
    QVERIFY(writeAllBytes(Archive, payload));
    PyFtpServer server(options);
    QVERIFY(server.port() != 0);
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), password, dir, passive);

    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, failedAt);
    QCOMPARE(outcome.code, code);
    // The delivery can be over before the server has noted the last command, so the list is
    // compared repeatedly until it matches or the wait runs out.
    QTRY_COMPARE(withoutPortNumbers(server.commands()), transcript);
    const QString stored = server.filePath(QStringLiteral("upload/") + Archive);
    // The stored file is compared only after a success; a failed row may leave no file or a part
    // of one.
    if (failedAt == Op::None) {
        QCOMPARE(client.bytesSent(), qint32(size));
        QCOMPARE(readAllBytes(stored), payload);
    }
    // The password must not leak into the error text. The empty password is exempt, because every
    // string contains the empty string.
    QVERIFY(!client.errorString().contains(password) || password.isEmpty());
    QTRY_VERIFY(!client.connected());
}

void tst_FtpClient::argumentsWithControlBytesAreNeverSent_data()
{
    // An index from 0 to 4 that picks the setter in the test's switch. The names array has to keep
    // the same order, or the row titles name the wrong setting.
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("value");
    // A line end is the worst case: as a user name, the first value would reach the server as
    // "USER a" followed by a second command, "DELE x".
    const QString evil[] = {QStringLiteral("a\r\nDELE x"), QStringLiteral("a\nb"),
                            QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                            QStringLiteral("a\x7f"), QStringLiteral("a\tb")};
    const char* names[] = {"host", "user", "password", "directory", "file"};
    // Five settings with five values and one overlong text each give 30 rows. The values are
    // percent-encoded for the titles, so a line end shows as %0D%0A and does not break the test
    // log.
    for (int s = 0; s < 5; ++s) {
        for (const QString& value : evil)
            QTest::addRow("%s %s", names[s], qPrintable(value.toUtf8().toPercentEncoding()))
                << s << value;
        QTest::addRow("%s of 1025 bytes", names[s]) << s << QString(1025, QLatin1Char('a'));
    }
}

void tst_FtpClient::argumentsWithControlBytesAreNeverSent()
{
    QFETCH(int, setting);
    QFETCH(QString, value);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    ScriptedFtpServer server;
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/upload"), true);
    switch (setting) {
    case 0:
        changeServer(client, [&](FtpServer& s) { s.host = value; });
        break;
    case 1:
        changeServer(client, [&](FtpServer& s) { s.user = value; });
        break;
    case 2:
        changeServer(client, [&](FtpServer& s) { s.password = value; });
        break;
    case 3:
        changeServer(client, [&](FtpServer& s) { s.directory = value; });
        break;
    case 4:
        client.setHostFileName(value);
        break;
    }
    QVERIFY(!client.settingsSendable());
    const Outcome outcome = runDelivery(client);
    QVERIFY(outcome.failedAt != Op::None);
    const QList<QByteArray> harmless{"USER user", "PASS pw", "TYPE I", "CWD /upload", "QUIT"};
    for (const QByteArray& line : server.commands)
        QVERIFY2(harmless.contains(line), line.constData());
    if (setting <= 2)
        QCOMPARE(server.connections, 0);
}

// An argument is sent only when every byte of it is printable Windows-1251 and
// it is at most 1,024 bytes long.
void tst_FtpClient::argumentFault_data()
{
    using Fault = FtpClient::ArgumentFault;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fault>("fault");
    const QString cyrillic = QStringLiteral("ж");
    QTest::newRow("empty") << QString() << Fault::None;
    QTest::newRow("1024 ASCII bytes") << QString(1024, QLatin1Char('a')) << Fault::None;
    QTest::newRow("1025 ASCII bytes") << QString(1025, QLatin1Char('a')) << Fault::TooLong;
    // The limit counts bytes as sent. This letter takes one byte in Windows-1251, so 1,024 of them
    // just fit, while a count in UTF-8 would give 2,048 and refuse them.
    QTest::newRow("1024 Cyrillic letters") << cyrillic.repeated(1024) << Fault::None;
    QTest::newRow("1025 Cyrillic letters") << cyrillic.repeated(1025) << Fault::TooLong;
    QTest::newRow("line end") << QStringLiteral("a\r\nDELE x") << Fault::Unsendable;
    // This text has both faults; the byte that cannot be sent is reported before the length.
    QTest::newRow("long with a line end")
        << QString(2000, QLatin1Char('a')) + QStringLiteral("\n") << Fault::Unsendable;
    QTest::newRow("not in Windows-1251") << QStringLiteral("上") << Fault::Unsendable;
}

void tst_FtpClient::argumentFault()
{
    QFETCH(QString, text);
    QFETCH(FtpClient::ArgumentFault, fault);
    QCOMPARE(FtpClient::argumentFault(text), fault);
    // The two functions must agree: there is an argument to send exactly when no fault is found.
    QCOMPARE(FtpClient::commandArgument(text).has_value(), fault == FtpClient::ArgumentFault::None);
}

void tst_FtpClient::refusedConnection()
{
    quint16 port = 0;
    {
        // Listening on port 0 makes the system pick a free port. The socket closes at the end of
        // this block, which leaves a port number where nothing listens.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    FtpClient client;
    configure(client, port, QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("/"),
              true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Connect);
    // No server ever replied, so the code has to be the client's own.
    QCOMPARE(outcome.code, FtpClient::NetworkFailed);
}

void tst_FtpClient::repliesEndingWithLfAlone()
{
    TestDir work;
    const QByteArray payload = randomBytes(70000);
    QVERIFY(writeAllBytes(Archive, payload));
    ScriptedFtpServer server;
    server.lfAlone = true;
    // A reply opened by "220-" ends only at a line with the same code and a space. The second line
    // has another code and the third has a hyphen, so both are text; a client that stopped at
    // either would take the rest for the answer to USER.
    server.greeting =
        "220-Welcome\r\n221 digits inside are text\r\n220-not the end\r\n220 Ready\r\n";
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::None);
    QCOMPARE(outcome.code, 226);
    QCOMPARE(server.received, payload);
}

// A PASV that gives no usable port, or a port where nothing listens, fails the
// transfer with the server's code or the client's own 550; QUIT still follows.
void tst_FtpClient::passiveFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::newRow("PASV refused") << QByteArray("502 No passive mode.\r\n") << 502;
    QTest::newRow("no numbers") << QByteArray("227 Entering Passive Mode.\r\n") << 550;
    QTest::newRow("number beyond 255") << QByteArray("227 Entering (127,0,0,1,300,1).\r\n") << 550;
    QTest::newRow("port 0") << QByteArray("227 Entering (127,0,0,1,0,0).\r\n") << 550;
    // Not a reply but a marker: the test replaces it with a 227 that names a port it has just
    // closed.
    QTest::newRow("nothing listens") << QByteArray("closed") << 550;
}

void tst_FtpClient::passiveFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    // The port goes into the reply as two bytes, high then low: 50000 becomes 195,80, since 195 *
    // 256 + 80 = 50000. The listening socket is gone at the end of the block, before the client
    // can try the port.
    if (reply == "closed") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 p = closed.serverPort();
        reply = "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p >> 8) + ',' +
                QByteArray::number(p & 0xFF) + ").\r\n";
    }
    ScriptedFtpServer server;
    // Only PASV gets the row's reply; the login before it and the QUIT after it are answered as
    // usual, so a failure can come only from PASV.
    server.responder = [reply](ScriptedFtpServer& s, const QByteArray& line) {
        if (line == "PASV")
            s.send(reply);
        else
            ScriptedFtpServer::answerNormally(s, line);
    };
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Upload);
    QCOMPARE(outcome.code, code);
    QTRY_COMPARE(server.commands.constLast(), QByteArray("QUIT"));
    // Without a data connection the file has nowhere to go, so STOR must not have been sent.
    QVERIFY(!server.commands.contains("STOR 2026abc.dat.zip"));
}

// Servers that break the reply format or never finish a reply fail the connect
// within the step timeout, which no line renews.
void tst_FtpClient::hostileServer_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::newRow("never greets") << QStringLiteral("silent");
    QTest::newRow("reply without a code") << QStringLiteral("nocode");
    QTest::newRow("endless multi-line reply") << QStringLiteral("endless");
    QTest::newRow("megabyte line") << QStringLiteral("megabyte");
    // The text is a proper greeting, so only the time it takes to arrive can make the connect
    // fail.
    QTest::newRow("one byte at a time") << QStringLiteral("trickle");
    QTest::newRow("greets 421") << QStringLiteral("421");
    QTest::newRow("closes at once") << QStringLiteral("close");
}

void tst_FtpClient::hostileServer()
{
    QFETCH(QString, behaviour);
    ScriptedFtpServer server;
    // Without this, the server's usual greeting would go out as well and the row's behaviour would
    // not be the first thing the client reads.
    server.greeting.clear();
    // The "silent" row matches no branch, so the client is connected and hears nothing.
    server.onConnection = [behaviour](ScriptedFtpServer& s) {
        if (behaviour == QLatin1String("nocode"))
            s.send("Welcome, no code here\r\n");
        else if (behaviour == QLatin1String("endless"))
            s.sendForever([] { return QByteArray("220-more text\r\n").repeated(50); });
        else if (behaviour == QLatin1String("megabyte"))
            s.send("220 " + QByteArray(1024 * 1024, 'x') + "\r\n");
        else if (behaviour == QLatin1String("trickle"))
            s.trickle("220 Slowly ready.\r\n", 100);
        else if (behaviour == QLatin1String("421"))
            s.send("421 Too many users.\r\n");
        else if (behaviour == QLatin1String("close"))
            s.closeControl();
    };
    FtpClient client;
    // Shortens the wait in the rows that only the timeout can end, such as the silent one. It has
    // to be set before the run, as connecting is the step under test.
    client.setStepTimeout(700ms);
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Connect);
    QVERIFY(server.commands.isEmpty()); // not even USER went out
    // Checked without waiting: by the time the failure is reported, the client must already have
    // given up the connection. The server learns of the close a little later, so its side is
    // polled.
    QVERIFY(!client.connected());
    QTRY_VERIFY(server.controlClosed);
}

// A reply at PASV, PORT or STOR that cannot be read, that never ends or that
// never comes fails the transfer with a failure code: never with the code of
// the step before, and never with a success code out of place.
void tst_FtpClient::unreadableReplyFailsTheTransfer_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<int>("code");
    for (const QByteArray verb : {"PASV", "PORT", "STOR"}) {
        // Silence at STOR is a failed transfer; at PASV or PORT there is no data connection yet,
        // so the code names that stage.
        const int silent =
            verb == "STOR" ? FtpClient::TransferFailed : FtpClient::DataConnectionFailed;
        // The first three replies cannot be read as replies, which makes the whole control
        // connection useless, hence NetworkFailed. In the last two nothing is malformed, so the
        // code depends on the verb.
        const std::pair<const char*, int> rows[] = {
            {"nocode", FtpClient::NetworkFailed},
            {"endless", FtpClient::NetworkFailed},
            {"oversized", FtpClient::NetworkFailed},
            {"silent", silent},
            {"success out of place",
             verb == "STOR" ? FtpClient::TransferFailed : FtpClient::DataConnectionFailed},
        };
        for (const auto& [behaviour, code] : rows)
            QTest::addRow("%s %s", verb.constData(), behaviour)
                << verb << QString::fromLatin1(behaviour) << code;
    }
}

void tst_FtpClient::unreadableReplyFailsTheTransfer()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, behaviour);
    QFETCH(int, code);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, randomBytes(1000)));
    ScriptedFtpServer server;
    server.responder = [verb, behaviour](ScriptedFtpServer& s, const QByteArray& line) {
        // PORT and STOR carry arguments, so the verb is matched as a prefix. As above, "silent"
        // has no branch and leaves the command unanswered.
        if (!line.startsWith(verb))
            return ScriptedFtpServer::answerNormally(s, line);
        if (behaviour == QLatin1String("nocode"))
            s.send("Entering the mode you asked for\r\n");
        else if (behaviour == QLatin1String("endless"))
            s.sendForever([verb] { return QByteArray("150-more text\r\n").repeated(50); });
        else if (behaviour == QLatin1String("oversized"))
            s.send("227 " + QByteArray(1024 * 1024, '9') + "\r\n");
        else if (behaviour == QLatin1String("success out of place"))
            s.send("250 Fine.\r\n");
    };
    FtpClient client;
    client.setStepTimeout(700ms);
    // PORT is sent only in active mode, so its rows switch passive mode off; the PASV and STOR
    // rows use passive mode.
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), verb != "PORT");
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Upload);
    QCOMPARE(outcome.code, code);
    // In the STOR rows the data connection may already be open, yet no byte of the file may go out
    // before the server has agreed to take it.
    QVERIFY(server.received.isEmpty());
    QTRY_VERIFY(!client.connected());
}

// The server closes the control connection, or breaks it with a line that is
// no reply, after the directory step and before the transfer starts: the
// upload cannot start, and its code says the connection was lost.
void tst_FtpClient::connectionLostBeforeTheTransfer_data()
{
    // Empty means that the server closes the connection; otherwise these bytes are sent after the
    // regular answer to CWD.
    QTest::addColumn<QByteArray>("afterCwd");
    QTest::newRow("closed") << QByteArray();
    QTest::newRow("a line that is no reply") << QByteArray("Goodbye\r\n");
}

void tst_FtpClient::connectionLostBeforeTheTransfer()
{
    QFETCH(QByteArray, afterCwd);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    ScriptedFtpServer server;
    server.responder = [afterCwd](ScriptedFtpServer& s, const QByteArray& line) {
        // The regular answer goes first, so the directory step succeeds and the loss falls between
        // two steps, when no operation is running.
        ScriptedFtpServer::answerNormally(s, line);
        if (!line.startsWith("CWD"))
            return;
        if (afterCwd.isEmpty())
            s.closeControl();
        else
            s.send(afterCwd);
    };
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/upload"), true);
    // The steps are started one by one here, because the test has to pause between the directory
    // and the upload. The spy exists before the first step, so no finished signal is missed.
    QSignalSpy spy(&client, &FtpClient::finished);
    bool ok = false;
    client.connectToServer();
    QVERIFY(waitFor(spy, Op::Connect, &ok) && ok);
    client.setTransferType();
    QVERIFY(waitFor(spy, Op::TransferType, &ok) && ok);
    client.changeDirectory();
    QVERIFY(waitFor(spy, Op::ChangeDirectory, &ok) && ok);
    QCOMPARE(client.lastReplyCode(), 250);
    // Lets the event loop run until the client has noticed the loss; without this wait the upload
    // could start on a connection that still looks open.
    QTRY_VERIFY(!client.connected());
    QVERIFY(!client.startUpload());
    // The 250 of the directory step must be replaced, or a caller would read a success code after
    // an upload that did not start.
    QCOMPARE(client.lastReplyCode(), FtpClient::NetworkFailed);
    // A start that fails must not leave the client busy, or it could not be used again.
    QVERIFY(client.idle());
}

// A server that takes the data but never gives its final reply: after the
// stall timeout the transfer ends as failed with the client's own 426.
void tst_FtpClient::transferWithoutFinalReplyStalls()
{
    TestDir work;
    QVERIFY(writeAllBytes(Archive, randomBytes(200000)));
    ScriptedFtpServer server;
    // Keeps back the 226 that would otherwise follow the end of the data.
    server.completeWhenDataCloses = false;
    FtpClient client;
    client.setStallTimeout(500ms);
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Upload);
    QCOMPARE(outcome.code, FtpClient::TransferFailed);
    QVERIFY(server.dataClosed);
    // Every byte arrived and the data connection was closed, so the missing reply is the only
    // reason for the failure.
    QCOMPARE(server.received.size(), 200000);
    QTRY_COMPARE(server.commands.constLast(), QByteArray("QUIT"));
}

// A server that stops reading: the bytes sent stop growing, and after the
// stall timeout the transfer ends as failed with 426.
void tst_FtpClient::serverThatStopsReadingStalls()
{
    TestDir work;
    // The file, 67,108,864 bytes, must be larger than the socket buffers on both sides can hold. A
    // small file would fit into them and be counted as sent although the server reads nothing.
    const qsizetype size = 64 * 1024 * 1024;
    QVERIFY(writeAllBytes(Archive, QByteArray(size, 'x')));
    ScriptedFtpServer server;
    server.readData = false;
    FtpClient client;
    client.setStallTimeout(500ms);
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Upload);
    QCOMPARE(outcome.code, FtpClient::TransferFailed);
    // Some bytes went into the buffers before the stall, but not the whole file; together the two
    // checks show that the transfer stopped midway.
    QVERIFY(client.bytesSent() > 0);
    QVERIFY(client.bytesSent() < size);
}

// "226" while the file is still being sent is no success: the last bytes would be lost.
void tst_FtpClient::finalReplyBeforeTheDataEndsFails()
{
    TestDir work;
    QVERIFY(writeAllBytes(Archive, randomBytes(4 * 1024 * 1024)));
    ScriptedFtpServer server;
    // The responder sends the 226 itself, so the server must not add a second one when the data
    // ends.
    server.completeWhenDataCloses = false;
    server.responder = [](ScriptedFtpServer& s, const QByteArray& line) {
        // Both replies leave in one piece, so the 226 arrives when the client has hardly begun to
        // send its 4 MiB.
        if (line.startsWith("STOR"))
            s.send("150 Go ahead.\r\n226 Done already.\r\n");
        else
            ScriptedFtpServer::answerNormally(s, line);
    };
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), true);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Upload);
    QCOMPARE(outcome.code, FtpClient::TransferFailed);
}

// In active mode a data connection from any other address is turned away.
void tst_FtpClient::activeModeAcceptsOnlyTheServer()
{
    TestDir work;
    const QByteArray payload = randomBytes(100000);
    QVERIFY(writeAllBytes(Archive, payload));
    ScriptedFtpServer server;
    QByteArray received;
    bool foreignRefused = false;
    // The responder creates these sockets, but they are held here because the connections go on
    // after it has returned.
    std::unique_ptr<QTcpSocket> foreign, data;
    server.responder = [&](ScriptedFtpServer& s, const QByteArray& line) {
        if (line.startsWith("PORT ")) {
            // The six numbers after "PORT " are four for the address and two for the port: "PORT
            // 127,0,0,1,200,34" gives 200 * 256 + 34 = 51234.
            const QList<QByteArray> n = line.mid(5).split(',');
            const quint16 port =
                static_cast<quint16>(n.value(4).toInt() * 256 + n.value(5).toInt());
            foreign.reset(new QTcpSocket);
            foreign->bind(QHostAddress(QStringLiteral("127.0.0.2")));
            QObject::connect(foreign.get(), &QTcpSocket::disconnected,
                             [&] { foreignRefused = true; });
            foreign->connectToHost(QHostAddress::LocalHost, port);
            data.reset(new QTcpSocket);
            QObject::connect(data.get(), &QTcpSocket::readyRead,
                             [&] { received += data->readAll(); });
            // The client marks the end of the file by closing the data connection. What is still
            // buffered is read first and the 226 is sent after it, since a 226 that comes too
            // early counts as a failure.
            QObject::connect(data.get(), &QTcpSocket::disconnected, [&s, &received, &data] {
                received += data->readAll();
                s.send("226 Transfer complete.\r\n");
            });
            s.send("200 PORT ok.\r\n");
            // The delay gives the foreign connection a head start. The client must therefore turn
            // it away and go on listening, or the real connection finds no one there.
            QTimer::singleShot(200, data.get(), [&data, port] {
                data->connectToHost(QHostAddress::LocalHost, port);
            });
        } else {
            ScriptedFtpServer::answerNormally(s, line);
        }
    };
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/"), false);
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::None);
    QCOMPARE(received, payload);
    QTRY_VERIFY(foreignRefused);
}

// Starts the tests with a core application, so sockets and timers have an event loop but no
// display is needed. The moc file has to be included because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(tst_FtpClient)
#include "tst_FtpClient.moc"
