// The FTP client over explicit TLS against vsftpd and pyftpdlib, started by
// the test on 127.0.0.1 with a throw-away certificate.
#include "ClientRun.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/TestDir.h"
#include "support/TlsServers.h"

#include "delivery/FtpClient.h"
#include "settings/CertificatePin.h"

#include <QtTest>

using Op = FtpClient::Operation;
using Tls = FtpClient::TlsFailure;
using namespace std::chrono_literals;

namespace {

// Reused by most of the tests and sent to both servers, so the word "secret" is what the relay
// check in vsftpd() looks for in clear.
const QString User = QStringLiteral("anonymous");
const QString Password = QStringLiteral("secret");

// Builds the seven commands a server should log before the data connection is arranged, which is
// why callers compare mid(0, 7) and expect PASV or PORT at index 7. PBSZ has to come before PROT
// in FTP over TLS, so the order matters here too. The login lines are parameters because the two
// servers log the password differently.
QList<QByteArray> loginOverTls(const QByteArray& userLine, const QByteArray& passLine)
{
    return {"AUTH TLS", userLine, passLine, "PBSZ 0", "PROT P", "TYPE I", "CWD /upload"};
}

} // namespace

// The tests that talk to a server start their own and give a fresh FtpClient one delivery to run.
// They then compare two accounts of it: the client's outcome and the commands the server logged.
// Only the certificates are shared between tests.
class tst_FtpsClient final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void vsftpd_data();
    void vsftpd();
    void pyftpdlib_data();
    void pyftpdlib();
    void refusedCertificate_data();
    void refusedCertificate();
    void authorityVerifiesTheServer_data();
    void authorityVerifiesTheServer();
    void serverWithoutTls_data();
    void serverWithoutTls();
    void bytesInClearAfterAuthAreRefused();
    void fingerprintAsOpensslPrintsIt();

private:
    // The folder is removed together with the test object, so it outlasts the tests that hand
    // m_server's paths to a server or to openssl.
    QTemporaryDir m_certificates;
    TestCertificate m_server;
    // No server here offers this certificate. Only its digest is used, as a pin that cannot match.
    TestCertificate m_stranger;
};

// Runs once before the other tests. QtTest runs none of them when a check in here fails, so they
// may take both digests as filled.
void tst_FtpsClient::initTestCase()
{
    m_server = makeTestCertificate(m_certificates.path(), QStringLiteral("server"));
    m_stranger = makeTestCertificate(m_certificates.path(), QStringLiteral("stranger"));
    QVERIFY(!m_server.sha256.isEmpty());
    QVERIFY(!m_stranger.sha256.isEmpty());
    // QTemporaryDir makes a folder for its owner alone. The execute bit for others lets a process
    // under another account open a file in it by path, without being able to list the folder.
    QFile::setPermissions(m_certificates.path(),
                          QFile::permissions(m_certificates.path()) | QFileDevice::ExeOther);
}

// vsftpd with its defaults for TLS: the data connection must resume the
// control connection's session. The password never crosses the wire in
// clear: the relay sees only "AUTH TLS" before the handshake.
void tst_FtpsClient::vsftpd_data()
{
    // pyftpdlib_data() calls this function as well, so a row added here runs against both servers.
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

void tst_FtpsClient::vsftpd()
{
    QFETCH(bool, passive);
    if (!VsftpdServer::canRun())
        QSKIP("vsftpd runs only as root here");
    TestDir work;
    const QByteArray payload = randomBytes(3 * 1024 * 1024 + 17);
    QVERIFY(writeAllBytes(Archive, payload));
    VsftpdServer server(true, m_server);
    QTRY_VERIFY_WITH_TIMEOUT(server.ready(), 10000);
    RecordingRelay relay(server.port());
    FtpClient client;
    configure(client, relay.port(), User, Password, QStringLiteral("/upload"), passive);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    changeServer(client, [&](FtpServer& s) { s.pinnedSha256 = m_server.sha256; });

    const Outcome outcome = runDelivery(client);
    QVERIFY2(outcome.failedAt == Op::None, qPrintable(outcome.error + server.log()));
    QCOMPARE(outcome.code, 226);
    QCOMPARE(client.bytesSent(), qint32(payload.size()));
    QCOMPARE(readAllBytes(QDir(server.uploadFolder()).filePath(Archive)), payload);
    QTRY_COMPARE(server.commands().constLast(), QByteArray("QUIT"));
    const QList<QByteArray> commands = server.commands();
    QCOMPARE(commands.mid(0, 7), loginOverTls("USER anonymous", "PASS <password>"));
    QVERIFY(commands.at(7).startsWith(passive ? "PASV" : "PORT 127,0,0,1,"));
    QCOMPARE(commands.mid(8), (QList<QByteArray>{"STOR " + Archive.toLatin1(), "QUIT"}));
    QVERIFY(server.log().contains("OK UPLOAD"));

    // On the wire: AUTH TLS in clear, then nothing readable.
    QVERIFY(relay.fromClient.startsWith("AUTH TLS\r\n"));
    for (const QByteArray& secret :
         {QByteArray("PASS"), QByteArray("USER"), Password.toLatin1(), QByteArray("STOR")})
        QVERIFY2(!relay.fromClient.contains(secret), secret.constData());
}

void tst_FtpsClient::pyftpdlib_data()
{
    vsftpd_data();
}

void tst_FtpsClient::pyftpdlib()
{
    QFETCH(bool, passive);
    TestDir work;
    const QByteArray payload = randomBytes(1024 * 1024 + 5);
    QVERIFY(writeAllBytes(Archive, payload));
    PyFtpServer server({QStringLiteral("--tls-cert"), m_server.pemPath});
    QVERIFY(server.port() != 0);
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), Password, QStringLiteral("/upload"),
              passive);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    changeServer(client, [&](FtpServer& s) { s.pinnedSha256 = m_server.sha256; });

    const Outcome outcome = runDelivery(client);
    QVERIFY2(outcome.failedAt == Op::None, qPrintable(outcome.error));
    QCOMPARE(outcome.code, 226);
    QCOMPARE(readAllBytes(server.filePath(QStringLiteral("upload/") + Archive)).size(),
             payload.size());
    QCOMPARE(readAllBytes(server.filePath(QStringLiteral("upload/") + Archive)), payload);
    QTRY_COMPARE(server.commands().constLast(), QByteArray("QUIT"));
    const QList<QByteArray> commands = withoutPortNumbers(server.commands());
    QCOMPARE(commands.mid(0, 7), loginOverTls("USER user", "PASS secret"));
    QCOMPARE(commands.mid(7), (QList<QByteArray>{passive ? "PASV" : "PORT 127,0,0,1,*",
                                                 "STOR " + Archive.toLatin1(), "QUIT"}));
}

// A certificate that is not the pinned one, or that nothing vouches for, ends
// the connect before USER, and the client names the certificate it was offered.
void tst_FtpsClient::refusedCertificate_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<Tls>("failure");
    // The text in the pin column works only as a flag: when it is not empty the test pins
    // m_stranger's digest.
    QTest::newRow("another certificate pinned") << QStringLiteral("stranger") << Tls::PinMismatch;
    QTest::newRow("no pin, self-signed") << QString() << Tls::Unverified;
}

void tst_FtpsClient::refusedCertificate()
{
    QFETCH(QString, pin);
    QFETCH(Tls, failure);
    if (!VsftpdServer::canRun())
        QSKIP("vsftpd runs only as root here");
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    VsftpdServer server(true, m_server);
    QTRY_VERIFY_WITH_TIMEOUT(server.ready(), 10000);
    FtpClient client;
    configure(client, server.port(), User, Password, QStringLiteral("/upload"), true);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    if (!pin.isEmpty())
        changeServer(client, [&](FtpServer& s) { s.pinnedSha256 = m_stranger.sha256; });

    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Connect);
    QCOMPARE(client.tlsFailure(), failure);
    QCOMPARE(client.offeredSha256(), m_server.sha256);
    QTRY_VERIFY(server.commands().contains("AUTH TLS"));
    QCOMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
    QVERIFY(!client.connected());
}

// Without a pin the server is trusted through an authority, here one made for
// the test in place of the system's store, and only under its own name.
void tst_FtpsClient::authorityVerifiesTheServer_data()
{
    QTest::addColumn<QString>("subjectAltName");
    QTest::addColumn<Tls>("failure");
    QTest::newRow("the server's address") << QStringLiteral("IP:127.0.0.1") << Tls::None;
    QTest::newRow("another name") << QStringLiteral("DNS:ftp.example.org") << Tls::Unverified;
}

void tst_FtpsClient::authorityVerifiesTheServer()
{
    QFETCH(QString, subjectAltName);
    QFETCH(Tls, failure);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    const TestCertificate server =
        makeTestCertificate(work.path(), QStringLiteral("named"), subjectAltName);
    QVERIFY(!server.sha256.isEmpty());
    PyFtpServer ftp({QStringLiteral("--tls-cert"), server.pemPath});
    FtpClient client;
    configure(client, ftp.port(), QStringLiteral("user"), QStringLiteral("secret"),
              QStringLiteral("/upload"), true);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    client.setCaCertificates({server.certificate}); // the certificate vouches for itself

    const Outcome outcome = runDelivery(client);
    QCOMPARE(client.tlsFailure(), failure);
    QCOMPARE(outcome.failedAt, failure == Tls::None ? Op::None : Op::Connect);
    if (failure != Tls::None)
        QCOMPARE(client.offeredSha256(), server.sha256);
}

// A server without TLS refuses AUTH TLS: the connect fails with its code and
// nothing else is sent, in clear or otherwise.
void tst_FtpsClient::serverWithoutTls_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("code");
    // The two servers refuse with different codes, 500 for an unknown command and 530 for not
    // being logged in. Both have to reach the outcome unchanged.
    QTest::newRow("pyftpdlib without TLS") << QStringLiteral("pyftpdlib") << 500;
    QTest::newRow("vsftpd without TLS") << QStringLiteral("vsftpd") << 530;
}

void tst_FtpsClient::serverWithoutTls()
{
    QFETCH(QString, server);
    QFETCH(int, code);
    TestDir work;
    QVERIFY(writeAllBytes(Archive, "data"));
    std::unique_ptr<PyFtpServer> python;
    std::unique_ptr<VsftpdServer> vsftpd;
    quint16 port = 0;
    if (server == QLatin1String("vsftpd")) {
        if (!VsftpdServer::canRun())
            QSKIP("vsftpd runs only as root here");
        vsftpd = std::make_unique<VsftpdServer>(false, m_server);
        QTRY_VERIFY_WITH_TIMEOUT(vsftpd->ready(), 10000);
        port = vsftpd->port();
    } else {
        python = std::make_unique<PyFtpServer>();
        port = python->port();
    }
    FtpClient client;
    configure(client, port, User, Password, QStringLiteral("/upload"), true);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Connect);
    QCOMPARE(outcome.code, code);
    QCOMPARE(client.tlsFailure(), Tls::Refused);
    const QList<QByteArray> received = vsftpd ? vsftpd->commands() : python->commands();
    QCOMPARE(received, QList<QByteArray>{"AUTH TLS"});
}

// Bytes behind the 234 would be read as if they came inside TLS: refused.
void tst_FtpsClient::bytesInClearAfterAuthAreRefused()
{
    ScriptedFtpServer server;
    server.responder = [](ScriptedFtpServer& s, const QByteArray& line) {
        if (line == "AUTH TLS")
            s.send("234 Go ahead.\r\n230 Logged in already.\r\n");
    };
    FtpClient client;
    configure(client, server.port(), User, Password, QStringLiteral("/"), true);
    changeServer(client, [&](FtpServer& s) { s.tls = true; });
    const Outcome outcome = runDelivery(client);
    QCOMPARE(outcome.failedAt, Op::Connect);
    QCOMPARE(client.tlsFailure(), Tls::Handshake);
    QCOMPARE(server.commands, QList<QByteArray>{"AUTH TLS"});
}

// What an administrator reads with openssl, pasted as it is, pins the
// certificate the server offers.
void tst_FtpsClient::fingerprintAsOpensslPrintsIt()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"x509", "-in", m_server.certificatePath, "-noout", "-fingerprint", "-sha256"});
    // Also false when openssl cannot be started, so a missing tool fails the test here and not in
    // the comparisons.
    QVERIFY(openssl.waitForFinished(10000));
    const QString printed = QString::fromLatin1(openssl.readAllStandardOutput());
    // The whole output goes in, label and line end included, because that is what gets pasted.
    QCOMPARE(fingerprintDigest(printed), m_server.sha256);
    // openssl prints a label, "=" and the digest as pairs parted by colons. section('=', 1) keeps
    // what follows the first "=", and trimmed() takes off the line end.
    QCOMPARE(fingerprintForDisplay(m_server.sha256), printed.trimmed().section('=', 1));
}

QTEST_GUILESS_MAIN(tst_FtpsClient)
#include "tst_FtpsClient.moc"
