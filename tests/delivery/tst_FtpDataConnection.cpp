// The FTP client's data connection on its own, on 127.0.0.1: where it
// connects and whom it takes, and how its stream ends.
#include "delivery/FtpDataConnection.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using Direction = FtpDataConnection::Direction;

namespace {

// A control connection to a server on 127.0.0.1, which the data connection
// reads for its addresses.
struct ControlPair {
    QTcpServer server;
    QSslSocket control;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        control.connectToHost(QHostAddress::LocalHost, server.serverPort());
        return control.waitForConnected(5000);
    }
};

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)." for a host and a port.
QByteArray pasvLine(const QByteArray& host, quint16 port)
{
    return "227 Entering Passive Mode (" + host + ',' + QByteArray::number(port >> 8) + ',' +
           QByteArray::number(port & 0xFF) + ").";
}

// The port a PORT argument names.
quint16 portOf(const QString& argument)
{
    const QStringList n = argument.split(QLatin1Char(','));
    return static_cast<quint16>(n.value(4).toInt() * 256 + n.value(5).toInt());
}

FtpDataConnection::Setup setupFor(Direction direction)
{
    FtpDataConnection::Setup setup;
    setup.direction = direction;
    return setup;
}

} // namespace

class tst_FtpDataConnection final : public QObject {
    Q_OBJECT
private slots:
    void passiveGoesToTheControlPeer_data();
    void passiveGoesToTheControlPeer();
    void passiveFailures_data();
    void passiveFailures();
    void activeTakesOnlyTheControlPeer();
    void receivedStreamEndsWithTheServersClose();
    void sentStreamEndsOnceEveryByteHasGone();
};

// Whatever host the PASV reply names, the connection goes to the port it
// names on the control connection's peer.
void tst_FtpDataConnection::passiveGoesToTheControlPeer_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::newRow("the peer") << QByteArray("127,0,0,1");
    QTest::newRow("another loopback address") << QByteArray("127,0,0,2");
    QTest::newRow("a host elsewhere") << QByteArray("10,9,8,7");
}

void tst_FtpDataConnection::passiveGoesToTheControlPeer()
{
    QFETCH(QByteArray, host);
    ControlPair pair;
    QVERIFY(pair.open());
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
    QTcpServer other; // the same port on the other address the reply may name
    const bool otherListens =
        other.listen(QHostAddress(QStringLiteral("127.0.0.2")), peer.serverPort());

    FtpDataConnection data(&pair.control, nullptr);
    QSignalSpy connected(&data, &FtpDataConnection::connected);
    QSignalSpy ready(&data, &FtpDataConnection::ready);
    QString why;
    QVERIFY(
        data.connectPassive(pasvLine(host, peer.serverPort()), setupFor(Direction::Send), &why));
    QVERIFY(data.isOpen());
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(ready.count(), 1); // in clear: ready as soon as connected
    QVERIFY(data.isConnected());
    QVERIFY(data.isReady());
    QVERIFY(peer.hasPendingConnections());
    if (otherListens)
        QVERIFY(!other.hasPendingConnections());
}

void tst_FtpDataConnection::passiveFailures_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("replyRead"); // the line named a port
    QTest::newRow("no numbers") << QByteArray("227 Entering Passive Mode.") << false;
    QTest::newRow("port 0") << QByteArray("227 Entering (127,0,0,1,0,0).") << false;
    QTest::newRow("nothing listens") << QByteArray() << true;
}

void tst_FtpDataConnection::passiveFailures()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, replyRead);
    ControlPair pair;
    QVERIFY(pair.open());
    if (line.isEmpty()) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        line = pasvLine("127,0,0,1", closed.serverPort());
    }
    FtpDataConnection data(&pair.control, nullptr);
    QSignalSpy connected(&data, &FtpDataConnection::connected);
    QSignalSpy failed(&data, &FtpDataConnection::failed);
    QString why;
    QCOMPARE(data.connectPassive(line, setupFor(Direction::Send), &why), replyRead);
    if (!replyRead) {
        QVERIFY(!why.isEmpty());
        QVERIFY(!data.isOpen());
        return;
    }
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.constFirst().constFirst().toString().startsWith(
        QLatin1String("the data connection failed: ")));
    QCOMPARE(connected.count(), 0);
    QVERIFY(!data.isReady());
}

// Active mode listens on the control connection's local address and takes
// the connection of its peer only.
void tst_FtpDataConnection::activeTakesOnlyTheControlPeer()
{
    ControlPair pair;
    QVERIFY(pair.open());
    FtpDataConnection data(&pair.control, nullptr);
    QSignalSpy connected(&data, &FtpDataConnection::connected);
    QVERIFY(data.listen(setupFor(Direction::Receive)));
    const QString argument = data.portArgument();
    QVERIFY2(argument.startsWith(QLatin1String("127,0,0,1,")), qPrintable(argument));
    const quint16 port = portOf(argument);

    QTcpSocket foreign;
    bool foreignClosed = false;
    connect(&foreign, &QTcpSocket::disconnected, this, [&] { foreignClosed = true; });
    QVERIFY(foreign.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    foreign.connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY(foreignClosed);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!data.isOpen());

    QTcpSocket server;
    server.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(data.isReady());
}

// RFC 959, 3.3: the server's close is the end of what it sends; what came
// before it is read first, and the close is a clean one.
void tst_FtpDataConnection::receivedStreamEndsWithTheServersClose()
{
    ControlPair pair;
    QVERIFY(pair.open());
    FtpDataConnection data(&pair.control, nullptr);
    QVERIFY(data.listen(setupFor(Direction::Receive)));
    QByteArray received;
    connect(&data, &FtpDataConnection::readable, this, [&] {
        while (data.bytesAvailable() > 0)
            received += data.read(7);
    });
    QSignalSpy closed(&data, &FtpDataConnection::closed);
    QSignalSpy broke(&data, &FtpDataConnection::broke);
    QTcpSocket server;
    server.connectToHost(QHostAddress::LocalHost, portOf(data.portArgument()));
    QVERIFY(server.waitForConnected(5000));
    const QByteArray payload = QByteArray("type=file;size=3; a.dat\r\n").repeated(400);
    server.write(payload);
    server.disconnectFromHost();
    QTRY_VERIFY(closed.count() >= 1);
    QCOMPARE(broke.count(), 0);
    QCOMPARE(received, payload);
    QVERIFY(data.closedCleanly());
    QVERIFY(!data.isBroken());

    data.close();
    QVERIFY(!data.isOpen());
    QVERIFY(!data.isConnected());
    QVERIFY(!data.closedCleanly());
}

// The end of what the client sends waits for the last byte to go out; the
// close that follows it is a clean one.
void tst_FtpDataConnection::sentStreamEndsOnceEveryByteHasGone()
{
    ControlPair pair;
    QVERIFY(pair.open());
    FtpDataConnection data(&pair.control, nullptr);
    QVERIFY(data.listen(setupFor(Direction::Send)));
    std::unique_ptr<QTcpSocket> server = std::make_unique<QTcpSocket>();
    QByteArray received;
    bool serverSawTheEnd = false;
    connect(server.get(), &QTcpSocket::readyRead, this, [&] { received += server->readAll(); });
    connect(server.get(), &QTcpSocket::readChannelFinished, this, [&] {
        received += server->readAll();
        serverSawTheEnd = true;
    });
    server->connectToHost(QHostAddress::LocalHost, portOf(data.portArgument()));
    QTRY_VERIFY(data.isReady());

    const QByteArray payload(512 * 1024, 'q');
    data.write(payload);
    QVERIFY(data.bytesWaiting() > 0);
    data.endStreamIfFlushed(); // not yet: the bytes are still waiting
    qint64 written = 0;
    connect(&data, &FtpDataConnection::written, this, [&](qint64 bytes) {
        written += bytes;
        data.endStreamIfFlushed();
    });
    QSignalSpy closed(&data, &FtpDataConnection::closed);
    QTRY_VERIFY(serverSawTheEnd);
    QCOMPARE(received, payload);
    QCOMPARE(written, payload.size());
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(data.closedCleanly());
    QVERIFY(!data.isBroken());
}

QTEST_GUILESS_MAIN(tst_FtpDataConnection)
#include "tst_FtpDataConnection.moc"
