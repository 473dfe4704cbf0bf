// The centre's fetch of a year's archives, without a window: against
// pyftpdlib and vsftpd (plain and TLS) and a scripted server, on 127.0.0.1.
#include "support/PyFtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/ServerSettings.h"
#include "support/TestDir.h"
#include "support/TlsServers.h"

#include "centre/CentreFetch.h"
#include "delivery/FtpClient.h"
#include "settings/CertificatePin.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <unistd.h>

using Failure = FetchOutcome::Failure;
// Registers the type for the Failure column of wholeFetchFails. The macro has to stand at global
// scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

namespace {

// The archives that the tests expect to be fetched have names that begin with this number.
const int Year = 2026;
// The same moment as the 20260315123045 that the scripted server reports, in UTC as FTP gives its
// times, and in whole seconds so that nothing is lost on the way.
const QDateTime ServerTime(QDate(2026, 3, 15), QTime(12, 30, 45), Qt::UTC);
// Its 26 bytes differ in length from the archive on the server, so the fetch cannot take this copy
// for an unchanged one and has to try the download.
const QByteArray OldBytes("the copy fetched last time");

// The same seed gives the same bytes on every run. All values from 0 to 255 can occur, CR, LF and
// zero among them, so a transfer that altered line ends or stopped at a zero would fail the
// comparison.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

bool setTime(const QString& path, const QDateTime& time)
{
    // A file has to be open for setFileTime to work, and ReadWrite opens it without emptying it,
    // as WriteOnly would.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Written readable by everyone, as vsftpd serves only such files to anonymous users.
bool writeServedFile(const QString& path, const QByteArray& bytes, const QDateTime& time)
{
    // The order matters: writing would give the file a new time, so the time is set after the
    // bytes. The first step that fails ends the chain and makes the result false.
    return writeAllBytes(path, bytes) && setTime(path, time) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QStringList namesIn(const QString& folder)
{
    // Hidden and system entries are included, so that a leftover temporary file cannot go
    // unnoticed. QDir sorts by name, which lets the tests compare with a plain list; a folder that
    // does not exist gives an empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QList<QByteArray> withVerb(const QList<QByteArray>& commands, const QByteArray& verb)
{
    // Whole command lines are kept, in the order received, so a test can check both how many there
    // were and which name each asked for.
    QList<QByteArray> found;
    for (const QByteArray& command : commands)
        if (command.startsWith(verb))
            found.append(command);
    return found;
}

// A fetch with everything it reports kept.
class WatchedFetch final {
public:
    WatchedFetch()
    {
        QObject::connect(&fetch, &CentreFetch::stepText,
                         [this](const QString& text) { texts.append(text); });
        QObject::connect(&fetch, &CentreFetch::progress, [this](qint64 done, qint64 total) {
            progress.append({done, total});
        });
        QObject::connect(&fetch, &CentreFetch::finished, [this](const FetchOutcome& outcome) {
            // A fetch must no longer count as running when it reports its end. In a lambda a
            // failed QVERIFY leaves only the lambda: the outcome is then not kept, and run waits
            // until its time is up.
            QVERIFY(!fetch.running());
            outcomes.append(outcome);
        });
    }

    // Starts a fetch and waits for its one outcome.
    FetchOutcome run(const SettingsValues& settings, const QString& cache)
    {
        // Emptied before the start, so that the wait for one outcome counts this run alone and a
        // WatchedFetch can be used several times.
        outcomes.clear();
        texts.clear();
        progress.clear();
        fetch.start(settings, Year, cache);
        // On failure QTRY_COMPARE returns without a value, which a method returning FetchOutcome
        // cannot do, so the macro sits in a lambda of its own.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, 120000); }();
        // After a timeout the list is empty and value(0) gives a default outcome instead of
        // reading past the end; the test is already marked as failed by then.
        return outcomes.value(0);
    }

    // Open to the tests, which set the port of its client and start or abort it directly.
    CentreFetch fetch;
    QList<FetchOutcome> outcomes;
    QStringList texts;
    QList<std::pair<qint64, qint64>> progress;
};

// A real server that holds the units' archives in the folder "/upload".
enum class Server { Pyftpdlib, PyftpdlibTls, PyftpdlibWithoutMlsd, Vsftpd, VsftpdTls };

// Hides which of the two servers is running. Exactly one of the two pointers is set by the
// constructor, and the accessors choose by m_vsftpd, so a test reads the folder and the commands
// in the same way for each kind.
class ArchiveServer final {
public:
    ArchiveServer(Server kind, const TestCertificate& certificate, const QStringList& options = {})
        : m_kind(kind), m_certificate(certificate)
    {
        if (kind == Server::Vsftpd || kind == Server::VsftpdTls) {
            m_vsftpd = std::make_unique<VsftpdServer>(kind == Server::VsftpdTls, certificate);
            return;
        }
        // The options of the caller come first and the switches for the kind are added. They reach
        // pyftpdlib only; the branch for vsftpd has returned by now.
        QStringList all = options;
        if (kind == Server::PyftpdlibTls)
            all << QStringLiteral("--tls-cert") << certificate.pemPath;
        if (kind == Server::PyftpdlibWithoutMlsd)
            all << QStringLiteral("--no-mlsd");
        m_pyftpdlib = std::make_unique<PyFtpServer>(all);
    }

    // For pyftpdlib a port other than 0 is the sign that it is up, so callers have to wait for
    // this before they use port().
    bool ready() const { return m_vsftpd ? m_vsftpd->ready() : m_pyftpdlib->port() != 0; }
    quint16 port() const { return m_vsftpd ? m_vsftpd->port() : m_pyftpdlib->port(); }
    QString folder() const
    {
        return m_vsftpd ? m_vsftpd->uploadFolder() : m_pyftpdlib->filePath("upload");
    }
    QList<QByteArray> commands() const
    {
        return m_vsftpd ? m_vsftpd->commands() : m_pyftpdlib->commands();
    }
    SettingsValues settings(bool passive) const
    {
        // Starts from the common test settings and changes what this server needs: the anonymous
        // user for vsftpd, and for TLS the fingerprint of the test certificate, in its display
        // form, for the client to compare with.
        SettingsValues settings = serverSettings(passive);
        if (m_vsftpd)
            settings.user = QStringLiteral("anonymous");
        settings.tls = m_kind == Server::PyftpdlibTls || m_kind == Server::VsftpdTls;
        if (settings.tls)
            settings.fingerprint = fingerprintForDisplay(m_certificate.sha256);
        return settings;
    }
    // A failed QVERIFY here returns from put alone: the test is marked as failed but goes on with
    // its next line.
    void put(const QString& name, const QByteArray& bytes, const QDateTime& time = ServerTime)
    {
        QVERIFY(writeServedFile(QDir(folder()).filePath(name), bytes, time));
    }

private:
    Server m_kind;
    // Kept because settings() needs the fingerprint after the server has been started.
    TestCertificate m_certificate;
    std::unique_ptr<PyFtpServer> m_pyftpdlib;
    std::unique_ptr<VsftpdServer> m_vsftpd;
};

// A scripted server that lists and serves archives held in memory: MLSD, or
// 502 to MLSD and then NLST with SIZE and MDTM; RETR of what it holds.
struct ScriptedArchives {
    QMap<QByteArray, QByteArray> files;
    QByteArray listing; // sent as it is; when empty, made from the files
    bool mlsd = true;
    QByteArray stamp = "20260315123045"; // the time the listing and MDTM give
    // Answers a RETR in its own way; false to let it be answered normally.
    std::function<bool(ScriptedFtpServer&, const QByteArray& name)> onRetr;

    QByteArray madeListing() const
    {
        QByteArray made;
        for (auto it = files.begin(); it != files.end(); ++it)
            made += mlsd ? "type=file;size=" + QByteArray::number(it.value().size()) +
                               ";modify=" + stamp + "; " + it.key() + "\r\n"
                         : it.key() + "\r\n";
        return made;
    }

    void install(ScriptedFtpServer& server)
    {
        server.completeWhenDataCloses = false;
        server.responder = [this](ScriptedFtpServer& s, const QByteArray& line) {
            const QByteArray verb = line.left(4);
            const QByteArray name = line.mid(5);
            if (verb == "MLSD" && !mlsd)
                return s.send("502 Not implemented.\r\n");
            if (verb == "MLSD" || verb == "NLST") {
                s.send("150 Here comes the listing.\r\n");
                return s.sendOnData(listing.isEmpty() ? madeListing() : listing);
            }
            if (verb == "SIZE" && files.contains(name))
                return s.send("213 " + QByteArray::number(files.value(name).size()) + "\r\n");
            if (verb == "MDTM" && files.contains(name))
                return s.send("213 " + stamp + "\r\n");
            if ((verb == "SIZE" || verb == "MDTM") && !files.contains(name))
                return s.send("550 No such file.\r\n");
            if (verb == "RETR") {
                if (onRetr && onRetr(s, name))
                    return;
                if (!files.contains(name))
                    return s.send("550 No such file.\r\n");
                s.send("150 Opening BINARY mode data connection.\r\n");
                return s.sendOnData(files.value(name));
            }
            ScriptedFtpServer::answerNormally(s, line);
        };
    }
};

} // namespace

class tst_centrefetch final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void archiveSuffix_data();
    void archiveSuffix();
    void fetchesOnlyWhatChanged_data();
    void fetchesOnlyWhatChanged();
    void brokenDownloadKeepsTheCachedCopy_data();
    void brokenDownloadKeepsTheCachedCopy();
    void hostileListing_data();
    void hostileListing();
    void wholeFetchFails_data();
    void wholeFetchFails();
    void settingsRefusedBeforeConnecting_data();
    void settingsRefusedBeforeConnecting();
    void cacheFolderThatCannotBeMade();
    void cacheStaysACache_data();
    void cacheStaysACache();
    void sizesBeyondAnyBound();
    void timesThatCannotBeTrusted_data();
    void timesThatCannotBeTrusted();
    void stopKeepsWhatWasFetched_data();
    void stopKeepsWhatWasFetched();
    void trickleBelowTheFloorFails();
    void abortIsQuiet();

private:
    // Holds the certificate files for as long as the test object lives, since servers started by
    // later rows still read them.
    QTemporaryDir m_certificates;
    TestCertificate m_certificate;
};

void tst_centrefetch::initTestCase()
{
    m_certificate = makeTestCertificate(m_certificates.path(), QStringLiteral("server"));
    // A certificate that could not be made stops the run here: when initTestCase fails, Qt Test
    // runs none of the other tests.
    QVERIFY(!m_certificate.sha256.isEmpty());
    // vsftpd reads the certificate as its own user.
    QFile::setPermissions(m_certificates.path(),
                          QFile::permissions(m_certificates.path()) | QFileDevice::ExeOther);
}

void tst_centrefetch::archiveSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix"); // "-" for none
    QTest::newRow("unit abc") << "2026abc.dat.zip"
                              << "abc";
    // An empty suffix is a valid answer and differs from no answer, which is why the column needs
    // "-" for none.
    QTest::newRow("unit without a suffix") << "2026.dat.zip"
                                           << "";
    QTest::newRow("Cyrillic suffix") << "2026юг.dat.zip"
                                     << "юг";
    // A dot is allowed within a suffix: the text between "2026" and ".dat.zip" is "a.b".
    QTest::newRow("dot inside the suffix") << "2026a.b.dat.zip"
                                           << "a.b";
    QTest::newRow("another year") << "2025abc.dat.zip"
                                  << "-";
    QTest::newRow("the year file") << "2026abc.dat"
                                   << "-";
    // The ending is compared with regard to case.
    QTest::newRow("capitals") << "2026abc.DAT.ZIP"
                              << "-";
    QTest::newRow("something before the year") << "x2026abc.dat.zip"
                                               << "-";
    // Colon and star cannot stand in a Windows file name, and the suffix becomes part of one.
    QTest::newRow("colon") << "2026a:b.dat.zip"
                           << "-";
    QTest::newRow("star") << "2026a*.dat.zip"
                          << "-";
    // Here the suffix would be a lone dot, as "2026" and ".dat.zip" leave just that between them;
    // unlike "a.b" it is refused.
    QTest::newRow("dot dot") << "2026..dat.zip"
                             << "-";
    // This name has the right start and the right end, so only a look at what lies between them
    // can refuse it.
    QTest::newRow("slash") << "2026/../x.dat.zip"
                           << "-";
    QTest::newRow("CR") << "2026a\r.dat.zip"
                        << "-";
    QTest::newRow("the end alone") << "2026.dat.zi"
                                   << "-";
}

void tst_centrefetch::archiveSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    // value_or turns a missing suffix into "-", while an empty one stays empty.
    QCOMPARE(CentreFetch::archiveSuffix(name, Year).value_or(QStringLiteral("-")), suffix);
}

void tst_centrefetch::fetchesOnlyWhatChanged_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<bool>("passive");
    QTest::newRow("pyftpdlib") << Server::Pyftpdlib << true;
    // In active mode the server connects back to the client for the data, the reverse of the
    // passive rows.
    QTest::newRow("pyftpdlib, active") << Server::Pyftpdlib << false;
    QTest::newRow("pyftpdlib, TLS") << Server::PyftpdlibTls << true;
    // Covers the second way to learn size and time: NLST, then SIZE and MDTM for the names. The
    // test expects the same result as with MLSD.
    QTest::newRow("pyftpdlib without MLSD") << Server::PyftpdlibWithoutMlsd << true;
    QTest::newRow("vsftpd") << Server::Vsftpd << true;
    QTest::newRow("vsftpd, TLS") << Server::VsftpdTls << true;
}

// Three units' archives among other files: the three are fetched byte for
// byte; a second fetch fetches nothing (no RETR reaches the server); an
// archive changed on the server is the only one fetched again.
void tst_centrefetch::fetchesOnlyWhatChanged()
{
    QFETCH(Server, server);
    QFETCH(bool, passive);
    if ((server == Server::Vsftpd || server == Server::VsftpdTls) && !VsftpdServer::canRun())
        QSKIP("vsftpd runs only as root here");
    TestDir work;
    ArchiveServer ftp(server, m_certificate);
    QTRY_VERIFY_WITH_TIMEOUT(ftp.ready(), 10000);
    const QMap<QString, QByteArray> archives{
        {"2026.dat.zip", randomBytes(700, 1)},
        {"2026a.dat.zip", randomBytes(300 * 1024, 2)},
        {"2026b.dat.zip", randomBytes(1024 * 1024 + 3, 3)},
    };
    for (auto it = archives.begin(); it != archives.end(); ++it)
        ftp.put(it.key(), it.value());
    ftp.put(QStringLiteral("2025a.dat.zip"), "last year");
    ftp.put(QStringLiteral("2026a.dat"), "a year file");
    ftp.put(QStringLiteral("notes.txt"), "notes");
    ftp.put(QStringLiteral("2026a:b.dat.zip"), "an unsound suffix");
    ftp.put(QStringLiteral("2026a.dat.zip.part"), "half an upload");
    QVERIFY(QDir(ftp.folder()).mkdir(QStringLiteral("2026sub")));
    const QString cache = work.filePath(QStringLiteral("centre/cache"));

    WatchedFetch watched;
    watched.fetch.client().setPort(ftp.port());
    FetchOutcome outcome = watched.run(ftp.settings(passive), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.found, 3);
    QCOMPARE(outcome.fetched, QStringList(archives.keys()));
    QCOMPARE(outcome.unchanged, 0);
    QVERIFY(outcome.failedFiles.isEmpty());
    QCOMPARE(namesIn(cache), QStringList(archives.keys()));
    for (auto it = archives.begin(); it != archives.end(); ++it) {
        const QString path = QDir(cache).filePath(it.key());
        QCOMPARE(readAllBytes(path), it.value());
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), ServerTime);
    }
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(cache) & (owner | others), owner);
    QVERIFY(watched.texts.contains(QStringLiteral("Изтегляне на „2026a.dat.zip“ (2 от 3)")));
    qint64 total = 0;
    for (const QByteArray& bytes : archives)
        total += bytes.size();
    QCOMPARE(watched.progress.constLast(), std::make_pair(total, total));
    QTRY_COMPARE(withVerb(ftp.commands(), "QUIT").size(), 1);
    QCOMPARE(withVerb(ftp.commands(), "RETR").size(), 3);

    outcome = watched.run(ftp.settings(passive), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.found, 3);
    QCOMPARE(outcome.fetched, QStringList());
    QCOMPARE(outcome.unchanged, 3);
    QTRY_COMPARE(withVerb(ftp.commands(), "QUIT").size(), 2);
    QCOMPARE(withVerb(ftp.commands(), "RETR").size(), 3);

    // Same size, other bytes, a later time: only the time tells.
    const QByteArray changed = randomBytes(archives.value("2026b.dat.zip").size(), 4);
    ftp.put(QStringLiteral("2026b.dat.zip"), changed, ServerTime.addSecs(3600));
    outcome = watched.run(ftp.settings(passive), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.fetched, QStringList{"2026b.dat.zip"});
    QCOMPARE(outcome.unchanged, 2);
    QCOMPARE(readAllBytes(QDir(cache).filePath("2026b.dat.zip")), changed);
    QTRY_COMPARE(withVerb(ftp.commands(), "QUIT").size(), 3);
    const QList<QByteArray> retrieved = withVerb(ftp.commands(), "RETR");
    QCOMPARE(retrieved.size(), 4);
    QCOMPARE(retrieved.constLast(), QByteArray("RETR 2026b.dat.zip"));
    QCOMPARE(namesIn(work.path()), QStringList{"centre"});
    QCOMPARE(namesIn(cache), QStringList(archives.keys()));
}

// A download that breaks keeps the copy fetched last time, byte for byte, and
// names the archive; the others are fetched.
void tst_centrefetch::brokenDownloadKeepsTheCachedCopy_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("connections"); // of the scripted server; 0 for pyftpdlib
    // The server stops after 100000 bytes and says so itself, so the reason carries its reply
    // code.
    QTest::newRow("pyftpdlib cuts the file with 426")
        << "pyftpdlib"
        << "Връзката прекъсна по време на изтеглянето. Отговор на сървъра: 426." << 0;
    // Two connections: after the drop the fetch has to log in again to get the third archive.
    QTest::newRow("control connection dropped mid-file") << "drop"
                                                         << "Връзката със сървъра прекъсна." << 2;
    // The server claims success with 226, but 524288 of 1048576 bytes have come. The size from the
    // listing decides, not the reply. The control connection is still good, so one is enough.
    QTest::newRow("226 after half the file")
        << "half"
        << "Получени са 524288 байта, а файлът в сървъра е 1048576 байта." << 1;
}

void tst_centrefetch::brokenDownloadKeepsTheCachedCopy()
{
    QFETCH(QString, server);
    QFETCH(QString, reason);
    QFETCH(int, connections);
    TestDir work;
    const QString cache = work.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(writeAllBytes(QDir(cache).filePath("2026b.dat.zip"), OldBytes));
    const QMap<QByteArray, QByteArray> archives{
        {"2026a.dat.zip", randomBytes(1000, 5)},
        {"2026b.dat.zip", randomBytes(1024 * 1024, 6)},
        {"2026c.dat.zip", randomBytes(2000, 7)},
    };

    std::unique_ptr<PyFtpServer> pyftpdlib;
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    WatchedFetch watched;
    if (server == "pyftpdlib") {
        pyftpdlib = std::make_unique<PyFtpServer>(
            QStringList{"--cut-retr", "2026b.dat.zip", "--cut-retr-after", "100000"});
        for (auto it = archives.begin(); it != archives.end(); ++it)
            QVERIFY(writeAllBytes(pyftpdlib->filePath("upload/" + it.key()), it.value()));
        watched.fetch.client().setPort(pyftpdlib->port());
    } else {
        served.files = archives;
        served.onRetr = [&](ScriptedFtpServer& s, const QByteArray& name) {
            if (name != "2026b.dat.zip")
                return false;
            s.send("150 Opening BINARY mode data connection.\r\n");
            const QByteArray half = archives.value(name).left(512 * 1024);
            s.sendOnData(half, server == "drop" ? QByteArray() : "226 Done.\r\n");
            return true;
        };
        served.install(scripted);
        watched.fetch.client().setPort(scripted.port());
    }
    const FetchOutcome outcome = watched.run(serverSettings(), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.found, 3);
    QCOMPARE(outcome.fetched, (QStringList{"2026a.dat.zip", "2026c.dat.zip"}));
    QCOMPARE(outcome.failedFiles.size(), 1);
    QCOMPARE(outcome.failedFiles.constFirst().name, QStringLiteral("2026b.dat.zip"));
    QCOMPARE(outcome.failedFiles.constFirst().reason, reason);
    QCOMPARE(readAllBytes(QDir(cache).filePath("2026b.dat.zip")), OldBytes);
    QCOMPARE(readAllBytes(QDir(cache).filePath("2026c.dat.zip")), archives.value("2026c.dat.zip"));
    QCOMPARE(namesIn(cache), (QStringList{"2026a.dat.zip", "2026b.dat.zip", "2026c.dat.zip"}));
    if (connections > 0)
        QCOMPARE(scripted.connections, connections);
}

// Names that lead out of the cache folder, hold control bytes or are no
// sound archive name are never used; a listing beyond its bounds fails as a
// whole. Nothing is written outside the cache, and only the sound archive is
// asked for.
void tst_centrefetch::hostileListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QString>("failure"); // empty: the fetch goes through

    // The one sound entry, whose size of 4 fits the "okay" that is served. It comes last in the
    // rows that succeed, so the fetch has to get past the bad names before it.
    const QByteArray ok = "type=file;size=4;modify=20260315123045; 2026ok.dat.zip\r\n";
    const auto file = [](const QByteArray& name) {
        return "type=file;size=4;modify=20260315123045; " + name + "\r\n";
    };
    // Both kinds of slash are tried. "2026/../x.dat.zip" has the year in front and the ending
    // behind, so checking those two alone would let it through.
    QTest::newRow("names leading out")
        << file("../2026x.dat.zip") + file("../../2026x.dat.zip") + file("/2026x.dat.zip") +
               file("..\\2026x.dat.zip") + file("sub/2026x.dat.zip") + file("2026/../x.dat.zip") +
               ok
        << true << QString();
    // The last of these names holds a CR LF, so it arrives as two lines, one ending in "2026a" and
    // one that reads ".dat.zip"; neither may be put together into an archive.
    QTest::newRow("control bytes in names")
        << file("2026a\r.dat.zip") + file("2026a\x01.dat.zip") + file("2026a\x7f.dat.zip") +
               "type=file;size=4; 2026a\r\n.dat.zip\r\n" + ok
        << true << QString();
    QTest::newRow("unsound suffixes") << file("2026a:b.dat.zip") + file("2026a*.dat.zip") +
                                             file("2026a\"b.dat.zip") + file("2026a|b.dat.zip") + ok
                                      << true << QString();
    // The name is a perfect archive name; only type=dir tells that it is not a file.
    QTest::newRow("a folder named as an archive")
        << "type=dir;modify=20260315123045; 2026dir.dat.zip\r\n" + ok << true << QString();
    // NLST gives names without a type or size, so here everything depends on the check of the
    // name.
    QTest::newRow("NLST with names leading out")
        << QByteArray("../2026x.dat.zip\r\n/2026x.dat.zip\r\n2026a\r.dat.zip\r\n2026ok.dat.zip\r\n")
        << false << QString();
    // A line far over the bound of 4096 bytes ends the whole fetch, although a sound entry follows
    // it.
    QTest::newRow("a name of a megabyte")
        << file(QByteArray(1024 * 1024, 'n')) + ok << true
        << QStringLiteral("Грешка при четене на списъка с файловете в сървъра.\r\nРед от списъка "
                          "е по-дълъг от 4096 байта.");
    // Each line is short and each name sound, so only the number of entries, 120000 against a
    // bound of 10000, can stop this listing.
    QByteArray many;
    for (int i = 0; i < 120000; ++i)
        many += file("2026u" + QByteArray::number(i) + ".dat.zip");
    QTest::newRow("120,000 names")
        << many << true
        << QStringLiteral("Грешка при четене на списъка с файловете в сървъра.\r\nСписъкът "
                          "съдържа повече от 10000 файла.");
}

void tst_centrefetch::hostileListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(bool, mlsd);
    QFETCH(QString, failure);
    TestDir work;
    const QString root = work.filePath(QStringLiteral("root"));
    const QString cache = root + QStringLiteral("/cache");
    QVERIFY(QDir().mkpath(root));
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026ok.dat.zip", "okay"}};
    served.listing = listing;
    served.mlsd = mlsd;
    served.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const FetchOutcome outcome = watched.run(serverSettings(), cache);
    QCOMPARE(outcome.message, failure);
    QCOMPARE(outcome.ok(), failure.isEmpty());
    if (outcome.ok()) {
        QCOMPARE(outcome.found, 1);
        QCOMPARE(outcome.fetched, QStringList{"2026ok.dat.zip"});
        QVERIFY(outcome.failedFiles.isEmpty());
        QCOMPARE(readAllBytes(cache + "/2026ok.dat.zip"), QByteArray("okay"));
        QCOMPARE(withVerb(scripted.commands, "RETR"), QList<QByteArray>{"RETR 2026ok.dat.zip"});
        QCOMPARE(namesIn(cache), QStringList{"2026ok.dat.zip"});
    } else {
        QCOMPARE(outcome.failedAt, Failure::Listing);
        QVERIFY(withVerb(scripted.commands, "RETR").isEmpty());
        QVERIFY(namesIn(cache).isEmpty());
    }
    QCOMPARE(namesIn(work.path()), QStringList{"root"});
    QCOMPARE(namesIn(root), QStringList{"cache"});
}

// The fetch as a whole fails with a message that says where, with the server's
// reply code where there is one.
void tst_centrefetch::wholeFetchFails_data()
{
    QTest::addColumn<QByteArray>("verb"); // the command answered with `reply`
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // "none" is not a command; it tells the test to use a port without a listener. With no server
    // there is no reply, so the code is 0.
    QTest::newRow("nothing listens")
        << QByteArray("none") << QByteArray() << false << Failure::Connect << 0
        << QStringLiteral("Грешка при връзката.");
    QTest::newRow("greeting 421")
        << QByteArray("greeting") << QByteArray("421 Too many users.\r\n") << false
        << Failure::Connect << 421
        << QStringLiteral("Грешка при връзката.\r\nСървърът отказа връзката: отговор 421.");
    QTest::newRow("password refused")
        << QByteArray("PASS") << QByteArray("530 Login incorrect.\r\n") << false << Failure::Login
        << 530
        << QStringLiteral(
               "Грешка при връзката.\r\nСървърът не прие потребителя или паролата: отговор 530.");
    // When TLS is asked for and refused, the fetch ends; it does not go on over an open
    // connection.
    QTest::newRow("TLS refused")
        << QByteArray("AUTH") << QByteArray("502 Not implemented.\r\n") << true << Failure::Connect
        << 502
        << QStringLiteral(
               "Грешка при връзката.\r\nСървърът не прие защитена връзка (AUTH TLS): отговор 502.");
    QTest::newRow("TYPE refused")
        << QByteArray("TYPE") << QByteArray("504 Not that type.\r\n") << false
        << Failure::TransferType << 504
        << QStringLiteral("Грешка при установяване на режим.\r\nОтговор на сървъра: 504.");
    QTest::newRow("CWD refused")
        << QByteArray("CWD") << QByteArray("550 No such directory.\r\n") << false
        << Failure::Directory << 550
        << QStringLiteral("Грешка при смяна на директорията.\r\nОтговор на сървъра: 550.");
    // "close" is not sent as a reply but makes the server hang up, so there is no code to report.
    QTest::newRow("connection closed at CWD")
        << QByteArray("CWD") << QByteArray("close") << false << Failure::Directory << 0
        << QStringLiteral("Грешка при смяна на директорията.\r\nСървърът не отговори или "
                          "връзката с него прекъсна.");
    QTest::newRow("listing refused")
        << QByteArray("MLSD") << QByteArray("550 Not allowed.\r\n") << false << Failure::Listing
        << 550
        << QStringLiteral(
               "Грешка при четене на списъка с файловете в сървъра.\r\nОтговор на сървъра: 550.");
    // The failure has to carry the 450 of NLST, not the 502 that MLSD got just before.
    QTest::newRow("NLST refused after MLSD")
        << QByteArray("NLST") << QByteArray("450 Try later.\r\n") << false << Failure::Listing
        << 450
        << QStringLiteral(
               "Грешка при четене на списъка с файловете в сървъра.\r\nОтговор на сървъра: 450.");
}

void tst_centrefetch::wholeFetchFails()
{
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, reply);
    QFETCH(bool, tls);
    QFETCH(Failure, failure);
    QFETCH(int, code);
    QFETCH(QString, text);
    TestDir work;
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026a.dat.zip", "a"}};
    served.mlsd = verb != "NLST";
    served.install(scripted);
    const ScriptedFtpServer::Responder archives = scripted.responder;
    if (verb == "greeting")
        scripted.greeting = reply;
    scripted.responder = [&](ScriptedFtpServer& s, const QByteArray& line) {
        if (!line.startsWith(verb))
            return archives(s, line);
        if (reply == "close")
            return s.closeControl();
        s.send(reply);
    };
    quint16 port = scripted.port();
    if (verb == "none") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    SettingsValues settings = serverSettings();
    settings.tls = tls;
    WatchedFetch watched;
    watched.fetch.client().setPort(port);
    const FetchOutcome outcome = watched.run(settings, work.filePath(QStringLiteral("cache")));
    QCOMPARE(outcome.failedAt, failure);
    QCOMPARE(outcome.message, text);
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.found, 0);
    QVERIFY(outcome.fetched.isEmpty());
    QVERIFY(withVerb(scripted.commands, "RETR").isEmpty());
    QVERIFY(!watched.fetch.client().connected());
}

// Settings that the upload refuses to send are refused by the fetch too,
// before any connection and before the cache folder is made.
void tst_centrefetch::settingsRefusedBeforeConnecting_data()
{
    // The rows are shared with other tests, so a setting added there is tried on the fetch as
    // well.
    addUnsendableSettingRows();
    QTest::newRow("TLS setting that is neither true nor false") << UnsendableSetting{
        &SettingsValues::unreadableTls, "", QStringLiteral("yes"),
        QStringLiteral("Настройката „Защитена връзка (TLS)“ има стойност „yes“, която не е "
                       "нито true, нито false.\r\nИзберете в настройките дали връзката да е "
                       "защитена и ги запазете отново.")};
}

void tst_centrefetch::settingsRefusedBeforeConnecting()
{
    QFETCH(UnsendableSetting, setting);
    TestDir work;
    ScriptedFtpServer scripted;
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const QString cache = work.filePath(QStringLiteral("cache"));
    const FetchOutcome outcome = watched.run(setting.applied(), cache);
    QCOMPARE(outcome.failedAt, Failure::Settings);
    QCOMPARE(outcome.message, setting.message);
    QCOMPARE(scripted.connections, 0);
    QVERIFY(!QFileInfo::exists(cache));
}

void tst_centrefetch::cacheFolderThatCannotBeMade()
{
    TestDir work;
    const QString cache = work.filePath(QStringLiteral("cache"));
    QVERIFY(writeAllBytes(cache, "a file where the folder would be"));
    ScriptedFtpServer scripted;
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const FetchOutcome outcome = watched.run(serverSettings(), cache);
    QCOMPARE(outcome.failedAt, Failure::CacheFolder);
    QCOMPARE(outcome.message,
             QStringLiteral("Папката „%1“ за изтеглените файлове не може да бъде създадена.")
                 .arg(QDir::toNativeSeparators(cache)));
    QCOMPARE(scripted.connections, 0);
    QCOMPARE(readAllBytes(cache), QByteArray("a file where the folder would be"));
}

// Whatever another account that may change the folder above the cache does,
// the download writes nothing outside the cache: a cache that is a link, or
// another user's folder, is refused before anything is sent; a name swapped
// for a link while the archive comes is replaced, never written through; a
// temporary file swapped for a link fails that archive and keeps the copy.
void tst_centrefetch::cacheStaysACache_data()
{
    QTest::addColumn<QString>("attack");
    QTest::addColumn<QString>("failure");     // the fetch's text when it fails as a whole
    QTest::addColumn<QString>("fileFailure"); // the archive's reason when it fails alone
    QTest::newRow("cache folder is a link")
        << "folder link"
        << "е символна връзка, а не папка. В нея не се записва нищо"
        << "";
    QTest::newRow("cache folder of another user")
        << "other owner"
        << "е на друг потребител. В нея не се записва нищо"
        << "";
    QTest::newRow("archive's name swapped for a link during the download") << "name link"
                                                                           << ""
                                                                           << "";
    QTest::newRow("temporary file swapped for a link during the download")
        << "temporary link"
        << ""
        << "Файлът не може да бъде записан в папката „%1“: временният файл беше подменен по "
           "време на изтеглянето.";
    QTest::newRow("cache folder swapped for a link during the download") << "folder swapped"
                                                                         << ""
                                                                         << "";
}

void tst_centrefetch::cacheStaysACache()
{
    QFETCH(QString, attack);
    QFETCH(QString, failure);
    QFETCH(QString, fileFailure);
    if (attack == "other owner" && geteuid() != 0)
        QSKIP("a folder of another user is made only as root");
    TestDir work;
    const QString cache = work.filePath(QStringLiteral("cache"));
    const QString outside = work.filePath(QStringLiteral("outside"));
    const QString victim = outside + QStringLiteral("/victim");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeAllBytes(victim, "the user's own file"));
    QVERIFY(QDir().mkpath(cache));
    const QString copy = cache + QStringLiteral("/2026a.dat.zip");
    QVERIFY(writeAllBytes(copy, OldBytes));
    if (attack == "folder link") {
        QVERIFY(QDir(cache).removeRecursively());
        QVERIFY(QFile::link(outside, cache));
    }
    if (attack == "other owner")
        QCOMPARE(chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);

    const QByteArray served = randomBytes(200 * 1024, 9);
    ScriptedFtpServer scripted;
    ScriptedArchives archives;
    archives.files = {{"2026a.dat.zip", served}};
    const auto swap = [&] {
        if (attack == "name link") {
            QVERIFY(QFile::remove(copy));
            QVERIFY(QFile::link(victim, copy));
        } else if (attack == "temporary link") {
            const QStringList names = namesIn(cache);
            QCOMPARE(names.size(), 2);
            for (const QString& name : names)
                if (name != "2026a.dat.zip") {
                    QVERIFY(QFile::remove(cache + '/' + name));
                    QVERIFY(QFile::link(victim, cache + '/' + name));
                }
        } else if (attack == "folder swapped") {
            QVERIFY(QDir().rename(cache, work.filePath("cache-moved")));
            QVERIFY(QFile::link(outside, cache));
        }
    };
    archives.onRetr = [&](ScriptedFtpServer&, const QByteArray&) {
        swap();
        return false;
    };
    archives.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const FetchOutcome outcome = watched.run(serverSettings(), cache);

    QCOMPARE(namesIn(outside), QStringList{"victim"});
    QCOMPARE(readAllBytes(victim), QByteArray("the user's own file"));
    if (!failure.isEmpty()) {
        QCOMPARE(outcome.failedAt, Failure::CacheFolder);
        QVERIFY2(outcome.message.contains(failure), qPrintable(outcome.message));
        QCOMPARE(scripted.connections, 0);
        return;
    }
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    if (!fileFailure.isEmpty()) {
        QCOMPARE(outcome.failedFiles.size(), 1);
        QCOMPARE(outcome.failedFiles[0].reason, fileFailure.arg(cache));
        QCOMPARE(readAllBytes(copy), OldBytes);
        return;
    }
    QCOMPARE(outcome.fetched, QStringList{"2026a.dat.zip"});
    const QString landed =
        attack == "folder swapped" ? work.filePath("cache-moved/2026a.dat.zip") : copy;
    QVERIFY(!QFileInfo(landed).isSymLink());
    QCOMPARE(readAllBytes(landed), served);
    QCOMPARE(namesIn(QFileInfo(landed).absolutePath()), QStringList{"2026a.dat.zip"});
}

// Sizes from the listing that no download may have are told as too large and
// never summed: the progress stays within 0 and its total, whatever the
// server says.
void tst_centrefetch::sizesBeyondAnyBound()
{
    TestDir work;
    QByteArray listing;
    for (int i = 0; i < 12; ++i)
        listing += "type=file;size=999999999999999999;modify=20260315123045; 2026u" +
                   QByteArray::number(i) + ".dat.zip\r\n";
    listing += "type=file;size=4;modify=20260315123045; 2026ok.dat.zip\r\n";
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026ok.dat.zip", "okay"}};
    served.listing = listing;
    served.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const FetchOutcome outcome = watched.run(serverSettings(), work.filePath("cache"));
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.found, 13);
    QCOMPARE(outcome.fetched, QStringList{"2026ok.dat.zip"});
    QCOMPARE(outcome.failedFiles.size(), 12);
    QCOMPARE(outcome.failedFiles[0].reason,
             QStringLiteral("Файлът е по-голям от 256 MB и не се изтегля."));
    for (const auto& [done, total] : watched.progress)
        QVERIFY2(done >= 0 && done <= total,
                 qPrintable(QStringLiteral("%1 of %2").arg(done).arg(total)));
    QCOMPARE(watched.progress.constLast(), std::make_pair(qint64(4), qint64(4)));
    QCOMPARE(withVerb(scripted.commands, "RETR"), QList<QByteArray>{"RETR 2026ok.dat.zip"});
}

// A time the server gives that cannot be one (before 1970, or more than a day
// ahead of the centre's clock) is none: the copy keeps the time it was written,
// and the next fetch compares the bytes, leaving an equal copy as it was.
// A time ahead by less than a day is the server's and is kept.
void tst_centrefetch::timesThatCannotBeTrusted_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<QString>("change"); // on the server before the second fetch
    QTest::addColumn<bool>("fetchedAgain");
    QTest::addColumn<int>("retrieved"); // RETR over both fetches
    const QByteArray hourAhead = QDateTime::currentDateTimeUtc()
                                     .addSecs(3600)
                                     .toString(QStringLiteral("yyyyMMddHHmmss"))
                                     .toLatin1();
    const QByteArray weekAhead = QDateTime::currentDateTimeUtc()
                                     .addDays(7)
                                     .toString(QStringLiteral("yyyyMMddHHmmss"))
                                     .toLatin1();
    QTest::newRow("MDTM 9999-12-31, same bytes")
        << false << QByteArray("99991231235959") << "none" << false << 2;
    QTest::newRow("MDTM 9999-12-31, other bytes of the same size")
        << false << QByteArray("99991231235959") << "bytes" << true << 2;
    QTest::newRow("MDTM 9999-12-31, another size")
        << false << QByteArray("99991231235959") << "size" << true << 2;
    QTest::newRow("MLSD a week ahead, same bytes") << true << weekAhead << "none" << false << 2;
    QTest::newRow("MLSD 1969, same bytes")
        << true << QByteArray("19691231235959") << "none" << false << 2;
    QTest::newRow("MLSD an hour ahead: the server's time")
        << true << hourAhead << "none" << false << 1;
}

void tst_centrefetch::timesThatCannotBeTrusted()
{
    QFETCH(bool, mlsd);
    QFETCH(QByteArray, stamp);
    QFETCH(QString, change);
    QFETCH(bool, fetchedAgain);
    QFETCH(int, retrieved);
    TestDir work;
    const QString cache = work.filePath("cache");
    const QString copy = cache + "/2026a.dat.zip";
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026a.dat.zip", randomBytes(5000, 10)}};
    served.mlsd = mlsd;
    served.stamp = stamp;
    served.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    FetchOutcome outcome = watched.run(serverSettings(), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.fetched, QStringList{"2026a.dat.zip"});
    const QDateTime firstTime = QFileInfo(copy).lastModified();
    QVERIFY(firstTime <= QDateTime::currentDateTime().addDays(1));

    if (change == "bytes")
        served.files["2026a.dat.zip"] = randomBytes(5000, 11);
    else if (change == "size")
        served.files["2026a.dat.zip"] = randomBytes(6000, 12);
    outcome = watched.run(serverSettings(), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.fetched.size(), fetchedAgain ? 1 : 0);
    QCOMPARE(outcome.unchanged, fetchedAgain ? 0 : 1);
    QCOMPARE(readAllBytes(copy), served.files.value("2026a.dat.zip"));
    if (!fetchedAgain)
        QCOMPARE(QFileInfo(copy).lastModified(), firstTime);
    QCOMPARE(withVerb(scripted.commands, "RETR").size(), retrieved);
    QCOMPARE(namesIn(cache), QStringList{"2026a.dat.zip"});
}

// Стоп ends the fetch at once and cleanly: the archive fetched before it
// stays, the one under way keeps its old copy and leaves no temporary file,
// the connection is closed and one outcome tells what was not fetched.
void tst_centrefetch::stopKeepsWhatWasFetched_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("notFetched");
    QTest::newRow("while an archive trickles in") << "download" << 2;
    QTest::newRow("while the listing trickles in") << "listing" << 0;
}

void tst_centrefetch::stopKeepsWhatWasFetched()
{
    QFETCH(QString, when);
    QFETCH(int, notFetched);
    TestDir work;
    const QString cache = work.filePath("cache");
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(writeAllBytes(cache + "/2026b.dat.zip", OldBytes));
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026a.dat.zip", randomBytes(3000, 13)},
                    {"2026b.dat.zip", randomBytes(4000, 14)},
                    {"2026c.dat.zip", randomBytes(5000, 15)}};
    served.onRetr = [&](ScriptedFtpServer& s, const QByteArray& name) {
        if (name != "2026b.dat.zip")
            return false;
        s.send("150 Opening BINARY mode data connection.\r\n");
        s.trickleOnData(served.files.value(name), 50);
        return true;
    };
    served.install(scripted);
    if (when == "listing") {
        const ScriptedFtpServer::Responder archives = scripted.responder;
        scripted.responder = [&, archives](ScriptedFtpServer& s, const QByteArray& line) {
            if (!line.startsWith("MLSD"))
                return archives(s, line);
            s.send("150 Here comes the listing.\r\n");
            s.trickleOnData(served.madeListing(), 50);
        };
    }
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    watched.fetch.start(serverSettings(), Year, cache);
    const QString step = when == "download"
                             ? QStringLiteral("Изтегляне на „2026b.dat.zip“ (2 от 3)")
                             : QStringLiteral("Четене на списъка с файловете в сървъра…");
    QTRY_VERIFY_WITH_TIMEOUT(!watched.texts.isEmpty() && watched.texts.constLast() == step &&
                                 watched.fetch.client().bytesReceived() > 3,
                             20000);
    QVERIFY(watched.fetch.stop());
    QCOMPARE(watched.outcomes.size(), 1);
    QVERIFY(!watched.fetch.running());
    QVERIFY(!watched.fetch.stop());
    const FetchOutcome outcome = watched.outcomes.constFirst();
    QVERIFY(outcome.ok());
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.notFetched, notFetched);
    QVERIFY(outcome.failedFiles.isEmpty());
    QVERIFY(!watched.fetch.client().connected());
    if (when == "download") {
        QCOMPARE(outcome.fetched, QStringList{"2026a.dat.zip"});
        QCOMPARE(readAllBytes(cache + "/2026a.dat.zip"), served.files.value("2026a.dat.zip"));
        QCOMPARE(namesIn(cache), (QStringList{"2026a.dat.zip", "2026b.dat.zip"}));
    } else {
        QVERIFY(outcome.fetched.isEmpty());
        QCOMPARE(namesIn(cache), QStringList{"2026b.dat.zip"});
    }
    QCOMPARE(readAllBytes(cache + "/2026b.dat.zip"), OldBytes);
    QTRY_VERIFY(scripted.controlClosed);
    QCOMPARE(watched.outcomes.size(), 1);
}

// A server that trickles (here a byte every 100 ms under a floor of 2 KB in
// every two seconds) fails that archive like a stalled one, within
// the first window, though a byte comes long before the stall timeout; the
// others are fetched.
void tst_centrefetch::trickleBelowTheFloorFails()
{
    TestDir work;
    const QString cache = work.filePath("cache");
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(writeAllBytes(cache + "/2026b.dat.zip", OldBytes));
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026a.dat.zip", randomBytes(3000, 16)},
                    {"2026b.dat.zip", randomBytes(4000, 17)},
                    {"2026c.dat.zip", randomBytes(5000, 18)}};
    served.onRetr = [&](ScriptedFtpServer& s, const QByteArray& name) {
        if (name != "2026b.dat.zip")
            return false;
        s.send("150 Opening BINARY mode data connection.\r\n");
        s.trickleOnData(served.files.value(name), 100);
        return true;
    };
    served.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    watched.fetch.client().setSpeedFloor(2048, std::chrono::milliseconds(2000));
    const FetchOutcome outcome = watched.run(serverSettings(), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.fetched, (QStringList{"2026a.dat.zip", "2026c.dat.zip"}));
    QCOMPARE(outcome.failedFiles.size(), 1);
    QCOMPARE(outcome.failedFiles[0].name, QStringLiteral("2026b.dat.zip"));
    QCOMPARE(outcome.failedFiles[0].reason,
             QStringLiteral("Изтеглянето спря: от сървъра не пристигат данни или пристигат "
                            "по-малко от 2 KB за 2 секунди."));
    QCOMPARE(readAllBytes(cache + "/2026b.dat.zip"), OldBytes);
    QCOMPARE(namesIn(cache), (QStringList{"2026a.dat.zip", "2026b.dat.zip", "2026c.dat.zip"}));
}

// An aborted fetch reports nothing; the next one reports once.
void tst_centrefetch::abortIsQuiet()
{
    TestDir work;
    ScriptedFtpServer scripted;
    ScriptedArchives served;
    served.files = {{"2026a.dat.zip", "a"}};
    served.install(scripted);
    WatchedFetch watched;
    watched.fetch.client().setPort(scripted.port());
    const QString cache = work.filePath(QStringLiteral("cache"));
    watched.fetch.start(serverSettings(), Year, cache);
    QVERIFY(watched.fetch.running());
    watched.fetch.abort();
    QVERIFY(!watched.fetch.running());
    const FetchOutcome outcome = watched.run(serverSettings(), cache);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    QCOMPARE(outcome.fetched, QStringList{"2026a.dat.zip"});
    QCOMPARE(watched.outcomes.size(), 1);
}

QTEST_GUILESS_MAIN(tst_centrefetch)
#include "tst_centrefetch.moc"
