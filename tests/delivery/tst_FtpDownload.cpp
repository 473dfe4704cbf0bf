// The FTP client's listings, SIZE, MDTM and downloads against pyftpdlib (plain
// and TLS) and a scripted server, on 127.0.0.1.
#include "ClientRun.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/TestDir.h"
#include "support/TlsServers.h"

#include "delivery/FtpClient.h"

#include <QtTest>

using Op = FtpClient::Operation;
using Failure = FtpClient::TransferFailure;
using namespace std::chrono_literals;

namespace {

const QString Name = QStringLiteral("2026a.dat.zip");
// Lies in the local file before a download, so that an untouched file can be told from one that
// was replaced, emptied or cut short.
const QByteArray OldBytes("the copy fetched last time");
// In UTC because FTP gives file times in UTC, and in whole seconds so that the time comes back
// from the server unchanged.
const QDateTime ServerTime(QDate(2026, 3, 15), QTime(12, 30, 45), Qt::UTC);

// Runs one operation of the client and waits for its end; true when it succeeded.
bool run(FtpClient& client, Op operation, const std::function<void()>& start)
{
    // The spy is made before the start, because an operation may be refused and report its end
    // while start() is still running.
    QSignalSpy spy(&client, &FtpClient::finished);
    start();
    bool ok = false;
    return waitFor(spy, operation, &ok) && ok;
}

// The steps depend on each other, and && stops at the first that fails, so no later step is
// started on a connection that is not ready.
bool logIn(FtpClient& client)
{
    return run(client, Op::Connect, [&] { client.connectToServer(); }) &&
           run(client, Op::TransferType, [&] { client.setTransferType(); }) &&
           run(client, Op::ChangeDirectory, [&] { client.changeDirectory(); });
}

bool runDownload(FtpClient& client)
{
    return run(client, Op::Download, [&] { client.download(); });
}

// The file must be open to have its time set. ReadWrite keeps the contents, where opening it for
// writing alone would empty it.
bool setTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The names in a folder, so that a temporary file left behind shows.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Counts by prefix: "RETR" finds a download of whatever name, while "RETR " with a name finds just
// that file.
int countOf(const QList<QByteArray>& commands, const QByteArray& prefix)
{
    return int(std::count_if(commands.begin(), commands.end(),
                             [&](const QByteArray& c) { return c.startsWith(prefix); }));
}

} // namespace

// Checks what the client reads from a server: listings, sizes, times and whole files. Most tests
// log in through logIn, start one operation through run, and then compare the client's results
// with the server's files, its command list and the local folder. PyFtpServer shows the behaviour
// of a real server, and ScriptedFtpServer the replies and data that a real one would not send. The
// certificate is made once in initTestCase and shared by the TLS rows.
class tst_FtpDownload final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listingAndFacts_data();
    void listingAndFacts();
    void download_data();
    void download();
    void failedDownloadKeepsTheLocalFile_data();
    void failedDownloadKeepsTheLocalFile();
    void misbehavingDownload_data();
    void misbehavingDownload();
    void hostileListing_data();
    void hostileListing();
    void nothingBeforeLogin();

private:
    // Removes its folder when the test object goes, so it has to live as long as the certificate
    // file in it is used.
    QTemporaryDir m_certificates;
    TestCertificate m_certificate;
};

// Qt Test runs this once before the other functions and skips them all if it fails, so no TLS row
// starts without a certificate.
void tst_FtpDownload::initTestCase()
{
    m_certificate = makeTestCertificate(m_certificates.path(), QStringLiteral("server"));
    QVERIFY(!m_certificate.sha256.isEmpty());
}

// MLSD gives names, sizes and times; a server without it is listed by NLST,
// and SIZE and MDTM tell the rest.
void tst_FtpDownload::listingAndFacts_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<bool>("passive");
    QTest::newRow("MLSD, passive") << true << true;
    QTest::newRow("MLSD, active") << true << false;
    QTest::newRow("NLST, passive") << false << true;
    QTest::newRow("NLST, active") << false << false;
}

void tst_FtpDownload::listingAndFacts()
{
    QFETCH(bool, mlsd);
    QFETCH(bool, passive);
    // Without MLSD on the server, the client has to find out by asking and fall back by itself;
    // the test does not tell it.
    PyFtpServer server(mlsd ? QStringList{} : QStringList{QStringLiteral("--no-mlsd")});
    QVERIFY(server.port() != 0);
    const QString folder = server.filePath(QStringLiteral("upload"));
    QVERIFY(writeAllBytes(folder + "/" + Name, randomBytes(1000)));
    // Set after the contents are written, because writing would change the time again.
    QVERIFY(setTime(folder + "/" + Name, ServerTime));
    // An empty file, a file that is no archive and a folder join the known file, to show what the
    // listing keeps and what it leaves out.
    QVERIFY(writeAllBytes(folder + "/2026b.dat.zip", QByteArray()));
    QVERIFY(writeAllBytes(folder + "/notes.txt", "x"));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));

    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("secret"),
              QStringLiteral("/upload"), passive);
    QVERIFY(logIn(client));
    QVERIFY2(run(client, Op::List, [&] { client.listDirectory(); }),
             qPrintable(client.errorString()));
    QCOMPARE(client.listedByNames(), !mlsd);
    // The order in which a server lists its files is not fixed. The map sorts by name and the
    // expected names are sorted too, so only the contents count.
    QMap<QString, FtpListEntry> listed;
    for (const FtpListEntry& entry : client.listing())
        listed.insert(entry.name, entry);
    QStringList expected{Name, "2026b.dat.zip", "notes.txt"};
    if (!mlsd)
        expected.append(QStringLiteral("sub")); // NLST does not tell a folder from a file
    expected.sort();
    QCOMPARE(listed.keys(), expected);
    if (mlsd) {
        QCOMPARE(listed[Name].size, std::optional<qint64>(1000));
        QCOMPARE(listed[Name].modified, std::optional<QDateTime>(ServerTime));
        // A size of 0 is a known size and must not be mixed up with a size that was not given.
        QCOMPARE(listed["2026b.dat.zip"].size, std::optional<qint64>(0));
    } else {
        // NLST sends names alone, so both facts have to stay empty instead of holding a 0 or some
        // default time.
        QVERIFY(!listed[Name].size && !listed[Name].modified);
    }

    client.setHostFileName(Name);
    QVERIFY(run(client, Op::Size, [&] { client.requestSize(); }));
    QCOMPARE(client.remoteSize(), std::optional<qint64>(1000));
    QVERIFY(run(client, Op::ModificationTime, [&] { client.requestModificationTime(); }));
    QCOMPARE(client.remoteModified(), std::optional<QDateTime>(ServerTime));
    // Asks for a file that is not there, right after a success. The time of the first file must be
    // cleared, or it would pass for that of the missing one.
    client.setHostFileName(QStringLiteral("2026z.dat.zip"));
    QVERIFY(!run(client, Op::ModificationTime, [&] { client.requestModificationTime(); }));
    QCOMPARE(client.refusalCode(), 550);
    QVERIFY(!client.remoteModified());
    // A 550 refuses one command only; the connection must survive it.
    QVERIFY(client.connected());

    const QList<QByteArray> commands = server.commands();
    // MLSD is tried first in both cases, and NLST follows only where MLSD was not known.
    QCOMPARE(countOf(commands, "MLSD"), 1);
    QCOMPARE(countOf(commands, "NLST"), mlsd ? 0 : 1);
}

void tst_FtpDownload::download_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<bool>("sizeKnown");
    QTest::newRow("passive") << false << true << true;
    QTest::newRow("active") << false << false << true;
    QTest::newRow("size not known") << false << true << false;
    QTest::newRow("TLS, passive") << true << true << true;
    QTest::newRow("TLS, active") << true << false << true;
}

// The local file is replaced by the server's bytes, and nothing else is left
// in its folder.
void tst_FtpDownload::download()
{
    QFETCH(bool, tls);
    QFETCH(bool, passive);
    QFETCH(bool, sizeKnown);
    TestDir work;
    QStringList options;
    if (tls)
        options << QStringLiteral("--tls-cert") << m_certificate.pemPath;
    PyFtpServer server(options);
    QVERIFY(server.port() != 0);
    const QByteArray payload = randomBytes(3 * 1024 * 1024 + 17);
    QVERIFY(writeAllBytes(server.filePath("upload/" + Name), payload));
    QVERIFY(QDir().mkdir(QStringLiteral("cache")));
    const QString local = work.filePath("cache/" + Name);
    QVERIFY(writeAllBytes(local, OldBytes));

    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("secret"),
              QStringLiteral("/upload"), passive);
    changeServer(client, [&](FtpServer& s) { s.tls = tls; });
    changeServer(client, [&](FtpServer& s) { s.pinnedSha256 = m_certificate.sha256; });
    client.setLocalFileName(local);
    client.setHostFileName(Name);
    client.setExpectedSize(sizeKnown ? std::optional<qint64>(payload.size()) : std::nullopt);
    QVERIFY(logIn(client));
    QVERIFY2(runDownload(client), qPrintable(client.errorString()));
    QCOMPARE(client.lastReplyCode(), 226);
    QCOMPARE(client.bytesReceived(), qint64(payload.size()));
    QCOMPARE(readAllBytes(local), payload);
    QCOMPARE(namesIn(work.filePath("cache")), QStringList{Name});
    QCOMPARE(countOf(server.commands(), "RETR " + Name.toLatin1()), 1);
}

// A download that does not end whole leaves the local file as it was and no
// temporary file. Whether the control connection is kept tells whether its
// replies are still in step.
void tst_FtpDownload::failedDownloadKeepsTheLocalFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<qint64>("expected"); // -1: not known; else the payload's size plus this
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("refusal"); // -1: whichever
    // 1: the control connection stays, 0: it is closed, -1: either, as the
    // race between the bound and the server's final reply falls.
    QTest::addColumn<int>("stillConnected");
    QTest::addColumn<bool>("retrSent");

    const qint64 big = FtpClient::DefaultMaxDownloadBytes;
    // The server stops after 100,000 of 2,097,152 bytes and says so with 426. That reply ends the
    // exchange properly, so the connection can stay.
    QTest::newRow("server cuts the data with 426")
        << QStringList{"--cut-retr", Name, "--cut-retr-after", "100000"} << Name << qint64(0) << big
        << Failure::Broken << 426 << 1 << true;
    // The expected size is one byte more than the file has. The whole file arrives, and still it
    // must not replace the local one.
    QTest::newRow("not the size the listing gave")
        << QStringList{} << Name << qint64(1) << big << Failure::SizeMismatch << -1 << 1 << true;
    // The given size, 2,097,152, is already over the bound of 1,000, so the client refuses by
    // itself: no RETR, no refusal code from the server, and the connection is untouched.
    QTest::newRow("size given beyond the bound")
        << QStringList{} << Name << qint64(0) << qint64(1000) << Failure::TooLarge << 0 << 1
        << false;
    // With no size to judge by, RETR has to be sent, and the bound is met only while the bytes
    // come in.
    QTest::newRow("bytes beyond the bound, size not known")
        << QStringList{} << Name << qint64(-1) << qint64(1000) << Failure::TooLarge << 0 << -1
        << true;
    QTest::newRow("no such file") << QStringList{} << QStringLiteral("2026z.dat.zip") << qint64(-1)
                                  << big << Failure::Refused << 550 << 1 << true;
}

void tst_FtpDownload::failedDownloadKeepsTheLocalFile()
{
    QFETCH(QStringList, options);
    QFETCH(QString, hostName);
    QFETCH(qint64, expected);
    QFETCH(qint64, maxBytes);
    QFETCH(Failure, failure);
    QFETCH(int, refusal);
    QFETCH(int, stillConnected);
    QFETCH(bool, retrSent);
    TestDir work;
    PyFtpServer server(options);
    QVERIFY(server.port() != 0);
    const QByteArray payload = randomBytes(2 * 1024 * 1024);
    QVERIFY(writeAllBytes(server.filePath("upload/" + Name), payload));
    const QString local = work.filePath(Name);
    QVERIFY(writeAllBytes(local, OldBytes));

    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("secret"),
              QStringLiteral("/upload"), true);
    client.setLocalFileName(local);
    client.setHostFileName(hostName);
    client.setMaxDownloadBytes(maxBytes);
    // The column is an offset: 0 gives the true 2,097,152, 1 gives 2,097,153, and a negative value
    // gives no size at all.
    client.setExpectedSize(expected < 0 ? std::nullopt
                                        : std::optional<qint64>(payload.size() + expected));
    QVERIFY(logIn(client));
    QVERIFY(!runDownload(client));
    QCOMPARE(client.transferFailure(), failure);
    if (refusal >= 0)
        QCOMPARE(client.refusalCode(), refusal);
    // Holds even where the server itself reported success, as in the row with the wrong size: the
    // code left behind must not look like a finished download.
    QVERIFY(!isPositiveCompletion(client.lastReplyCode()));
    QCOMPARE(readAllBytes(local), OldBytes);
    QCOMPARE(namesIn(work.path()), QStringList{Name});
    if (stillConnected >= 0)
        QCOMPARE(client.connected(), stillConnected == 1);
    QCOMPARE(countOf(server.commands(), "RETR"), retrSent ? 1 : 0);
    // A late final reply of the failed transfer, if left unread, would be taken for the answer to
    // SIZE and shift all later replies by one.
    if (client.connected()) {
        // The next command is answered by its own reply.
        client.setHostFileName(Name);
        QVERIFY(run(client, Op::Size, [&] { client.requestSize(); }));
        QCOMPARE(client.remoteSize(), std::optional<qint64>(payload.size()));
    }
}

// What a real server does not do: a final 226 after half the file, the
// control connection dropped in the middle, a data connection that goes quiet.
void tst_FtpDownload::misbehavingDownload_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<bool>("stillConnected");
    // 250,000 of 500,000 bytes come with a regular 226, so only the expected size can show that
    // half is missing. The replies are in step, so the connection stays.
    QTest::newRow("226 after half the file") << "half then 226" << Failure::SizeMismatch << true;
    // Here it is the control connection that fails and not the transfer, so no kind of transfer
    // failure is set.
    QTest::newRow("control connection dropped mid-file")
        << "half then drop" << Failure::None << false;
    QTest::newRow("data goes quiet") << "quiet" << Failure::Stalled << false;
}

void tst_FtpDownload::misbehavingDownload()
{
    QFETCH(QString, behaviour);
    QFETCH(Failure, failure);
    QFETCH(bool, stillConnected);
    TestDir work;
    const QByteArray payload = randomBytes(500000);
    ScriptedFtpServer server;
    server.responder = [&](ScriptedFtpServer& s, const QByteArray& line) {
        if (!line.startsWith("RETR"))
            return ScriptedFtpServer::answerNormally(s, line);
        // All rows get the 150, so the client believes that the download has begun. "quiet"
        // matches no branch below, and its data connection stays open without a byte.
        s.send("150 Opening BINARY mode data connection.\r\n");
        if (behaviour == "half then 226")
            s.sendOnData(payload.left(payload.size() / 2));
        else if (behaviour == "half then drop")
            s.sendOnData(payload.left(payload.size() / 2), QByteArray());
    };
    const QString local = work.filePath(Name);
    QVERIFY(writeAllBytes(local, OldBytes));
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/upload"), true);
    // Ends the "quiet" row, where neither data nor a reply would ever do so.
    client.setStallTimeout(300ms);
    client.setLocalFileName(local);
    client.setHostFileName(Name);
    client.setExpectedSize(payload.size());
    QVERIFY(logIn(client));
    QVERIFY(!runDownload(client));
    QCOMPARE(client.transferFailure(), failure);
    QCOMPARE(client.connected(), stillConnected);
    QCOMPARE(readAllBytes(local), OldBytes);
    QCOMPARE(namesIn(work.path()), QStringList{Name});
}

// A listing that breaks its bounds fails and costs no more than the bound;
// a server that does not know MLSD is asked for NLST.
void tst_FtpDownload::hostileListing_data()
{
    QTest::addColumn<QByteArray>("mlsd"); // the reply to MLSD, or the listing sent
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QStringList>("names");

    QByteArray million;
    // A line has at most 39 bytes: 23 before the number, 6 digits, 8 for the ending and 2 for the
    // line end. 40 for each of a million lines is enough to build the text without moving it.
    million.reserve(40 * 1000 * 1000);
    for (int i = 0; i < 1000 * 1000; ++i)
        million += "type=file;size=1; 2026u" + QByteArray::number(i) + ".dat.zip\r\n";
    QTest::newRow("a million names")
        << QByteArray("150") << million << Failure::TooManyNames << QStringList{};
    // Only one entry, so the bound on the number of names does not help; the length of a single
    // line must be bounded too.
    QTest::newRow("a name of a megabyte")
        << QByteArray("150") << "type=file;size=1; " + QByteArray(1024 * 1024, 'n') + "\r\n"
        << Failure::LineTooLong << QStringList{};
    // The second name leads out of the folder. It is left out of the result, while the listing as
    // a whole still succeeds.
    QTest::newRow("MLSD not implemented: NLST")
        << QByteArray("502") << QByteArray("2026a.dat.zip\r\n../2026b.dat.zip\r\n") << Failure::None
        << QStringList{"2026a.dat.zip"};
    // 550 refuses the listing itself, while 502 says that the command is not known. Only the
    // latter leads to NLST; here a fallback would succeed with an empty listing and hide the
    // refusal.
    QTest::newRow("MLSD refused") << QByteArray("550") << QByteArray() << Failure::Refused
                                  << QStringList{};
}

void tst_FtpDownload::hostileListing()
{
    QFETCH(QByteArray, mlsd);
    QFETCH(QByteArray, listing);
    QFETCH(Failure, failure);
    QFETCH(QStringList, names);
    ScriptedFtpServer server;
    server.completeWhenDataCloses = false; // a data connection closed unused is no transfer
    server.responder = [&](ScriptedFtpServer& s, const QByteArray& line) {
        // "150" in this column means that the listing is sent; another code is the whole answer to
        // MLSD. In the 502 row the same listing then answers NLST.
        if (line == "MLSD" && mlsd != "150")
            return s.send(mlsd + " MLSD answered so.\r\n");
        if (line == "MLSD" || line == "NLST") {
            s.send("150 Here comes the listing.\r\n");
            return s.sendOnData(listing);
        }
        ScriptedFtpServer::answerNormally(s, line);
    };
    FtpClient client;
    configure(client, server.port(), QStringLiteral("user"), QStringLiteral("pw"),
              QStringLiteral("/upload"), true);
    QVERIFY(logIn(client));
    const bool ok = run(client, Op::List, [&] { client.listDirectory(); });
    QVERIFY2(ok == (failure == Failure::None),
             qPrintable(client.errorString() + " " + server.commands.join(' ')));
    QCOMPARE(client.transferFailure(), failure);
    QStringList read;
    for (const FtpListEntry& entry : client.listing())
        read.append(entry.name);
    // The names are compared in the order sent. The rows that fail expect none, so entries read
    // before the bound was met must not be handed out.
    QCOMPARE(read, names);
}

// Listing, SIZE, MDTM and a download need a login; nothing is sent before.
void tst_FtpDownload::nothingBeforeLogin()
{
    TestDir work;
    // This client gets no host and no server runs; each operation must still report its end as
    // failed, or run would have nothing to wait for.
    FtpClient client;
    client.setLocalFileName(work.filePath(Name));
    client.setHostFileName(Name);
    QVERIFY(!run(client, Op::List, [&] { client.listDirectory(); }));
    QVERIFY(!run(client, Op::Size, [&] { client.requestSize(); }));
    QVERIFY(!run(client, Op::ModificationTime, [&] { client.requestModificationTime(); }));
    QVERIFY(!run(client, Op::Download, [&] { client.download(); }));
    QVERIFY(!QFile::exists(work.filePath(Name)));
    // The refused download must not have created a file of another name either, such as a
    // temporary one.
    QVERIFY(namesIn(work.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_FtpDownload)
#include "tst_FtpDownload.moc"
