// The delivery of a saved year without a window: the archive, every step of
// the upload against a real pyftpdlib server or a scripted one, every way it
// can end, and what it reports on the way.
#include "support/DeliveryTexts.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/ServerSettings.h"
#include "support/TestDir.h"
#include "support/TlsServers.h"

#include "delivery/Delivery.h"
#include "records/YearFileLock.h"
#include "settings/CertificatePin.h"
#include "settings/RegistrySettings.h"
#include "settings/Scramble.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "support/TestConfig.h"

#include <QtTest>

using namespace std::chrono_literals;
using Step = DeliveryResult::Step;

// Lets the step be a column of the data tables, which QTest passes through QVariant.
Q_DECLARE_METATYPE(Step)

namespace {

const QString Data = QStringLiteral("2026abc.dat");
const QString Archive = QStringLiteral("2026abc.dat.zip");
const QString TlsSetting = QStringLiteral("„Защитена връзка (TLS)“");
const QString PinSetting = QStringLiteral("„Отпечатък SHA-256“");
const QByteArray YearBytes = "05.03.2026^10:00^a^^^^^^\r\n12.03.2026^10:00^b^^^^^^\r\n";

// A delivery with everything it reports kept.
class WatchedDelivery final {
public:
    // The handlers keep the address of this object, so it must stay where it was made. They are
    // connected before any start(), so no early signal is missed.
    explicit WatchedDelivery(quint16 port)
    {
        delivery.client().setPort(port);
        QObject::connect(&delivery, &Delivery::connecting,
                         [this](qint32 size) { archiveSizes.append(size); });
        QObject::connect(&delivery, &Delivery::progress,
                         [this](qint32 sent) { progress.append(sent); });
        QObject::connect(&delivery, &Delivery::readOut,
                         [this](const QString& text) { readOuts.append(text); });
        QObject::connect(&delivery, &Delivery::finished, [this](const DeliveryResult& r) {
            // A failed check leaves only this handler: the result is then not kept, and the test
            // fails later when it waits for one.
            QVERIFY(!delivery.running()); // the receiver may start the next one
            results.append(r);
        });
    }

    // Waits for the one result of a delivery.
    DeliveryResult result(int timeoutMs = 10000)
    {
        // The QTRY macros leave the function with a plain return, which a function with a return
        // value does not allow; the lambda around it takes that return.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, timeoutMs); }();
        // After a timeout the list may be empty; value() then gives a default result instead of
        // reading past the end.
        return results.value(0);
    }

    Delivery delivery;
    QList<qint32> archiveSizes;
    QList<qint32> progress;
    QStringList readOuts;
    QList<DeliveryResult> results;
};

} // namespace

class tst_Delivery final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void deliversTheArchive_data();
    void deliversTheArchive();
    void refusedByTheServer_data();
    void refusedByTheServer();
    void failsAtItsStep_data();
    void failsAtItsStep();
    void refusesUnsendableSettings_data();
    void refusesUnsendableSettings();
    void archiveFailureConnectsNowhere();
    void archiveWaitsForASaveOfTheFile();
    void archiveWrittenAgainByAnotherIsLeftToIt();
    void transferIsWatchedUntilItsEnd();
    void abortEndsQuietly();
    void nextDeliverySendsTheNewFile();
    void deliversOverTls_data();
    void deliversOverTls();
    void serverWithoutTlsIsNeverUsedInClear();
    void tlsSettingsAsStored_data();
    void tlsSettingsAsStored();

private:
    std::unique_ptr<TestDir> m_dir;
};

void tst_Delivery::init()
{
    // Checked before the removal: on a failure the function returns here, and a settings copy
    // outside the test configuration is left alone.
    QVERIFY(registryCopyIsUnderTestConfig());
    removeRegistryCopy();
    m_dir = std::make_unique<TestDir>();
    // Every test starts with this data file and no archive; the archive is made by the delivery
    // itself.
    QVERIFY(writeAllBytes(Data, YearBytes));
}

void tst_Delivery::deliversTheArchive_data()
{
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QByteArray>("dataCommand");
    QTest::newRow("passive") << true << QByteArray("PASV");
    // The rest of a PORT command is the port number, which differs from run to run, so only its
    // beginning can be compared.
    QTest::newRow("active") << false << QByteArray("PORT 127,0,0,1,");
}

void tst_Delivery::deliversTheArchive()
{
    QFETCH(bool, passive);
    QFETCH(QByteArray, dataCommand);
    PyFtpServer server;
    WatchedDelivery w(server.port());
    w.delivery.start(Data, serverSettings(passive));
    QVERIFY(w.delivery.running());
    QTRY_COMPARE(w.archiveSizes, QList<qint32>{qint32(QFileInfo(Archive).size())});

    const DeliveryResult result = w.result();
    QVERIFY(result.ok());
    QCOMPARE(result.step, Step::Transfer);
    QCOMPARE(result.code, 226);
    QCOMPARE(result.message, Success);
    QVERIFY(!w.progress.isEmpty());
    QCOMPARE(w.progress.constLast(), w.archiveSizes.first());
    QVERIFY(!w.delivery.transferring());
    QVERIFY(!QFile::exists(Archive)); // removed once delivered

    QTRY_COMPARE(server.commands().size(), 7);
    const QList<QByteArray> commands = server.commands();
    QCOMPARE(commands.mid(0, 4),
             (QList<QByteArray>{"USER user", "PASS secret", "TYPE I", "CWD /upload"}));
    QVERIFY(commands.at(4).startsWith(dataCommand));
    QCOMPARE(commands.mid(5), (QList<QByteArray>{"STOR 2026abc.dat.zip", "QUIT"}));
    const ZipReadBack back =
        readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
    QCOMPARE(back.names, QStringList{Data});
    QCOMPARE(back.content, YearBytes);
}

void tst_Delivery::refusedByTheServer_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("lastCommand");
    QTest::newRow("wrong password")
        << QStringList{} << "wrong"
        << "/upload" << Step::Connect << ConnectFailed << QByteArray("PASS wrong");
    QTest::newRow("refused directory")
        << QStringList{} << "secret"
        << "/nowhere" << Step::Directory << DirectoryFailed << QByteArray("CWD /nowhere");
    QTest::newRow("empty directory")
        << QStringList{} << "secret"
        << "" << Step::Directory << DirectoryFailed << QByteArray("TYPE I");
    QTest::newRow("STOR refused") << QStringList{"--refuse-stor", "553"} << "secret"
                                  << "/upload" << Step::Transfer
                                  << TransferFailed + QStringLiteral("553") << QByteArray("QUIT");
}

void tst_Delivery::refusedByTheServer()
{
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    QFETCH(QString, directory);
    QFETCH(Step, step);
    QFETCH(QString, text);
    QFETCH(QByteArray, lastCommand);
    PyFtpServer server(options);
    WatchedDelivery w(server.port());
    SettingsValues settings = serverSettings();
    settings.password = password;
    settings.directory = directory;
    w.delivery.start(Data, settings);
    const DeliveryResult result = w.result();
    QVERIFY(!result.ok());
    QCOMPARE(result.step, step);
    QCOMPARE(result.message, text);
    QTRY_COMPARE(server.commands().constLast(), lastCommand);
    QVERIFY(QFile::exists(Archive)); // kept for the next save
}

// Every step's failure against a server that misbehaves at it, within the
// step timeout; a code of an earlier step is never taken for a later one's.
void tst_Delivery::failsAtItsStep_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const auto transfer = [](int code) { return TransferFailed + QString::number(code); };
    QTest::newRow("server never greets")
        << "nogreeting" << true << Step::Connect << 0 << ConnectFailed;
    QTest::newRow("connection refused") << "closed" << true << Step::Connect << 0 << ConnectFailed;
    QTest::newRow("USER without a code")
        << "USER:nocode" << true << Step::Connect << 0 << ConnectFailed;
    QTest::newRow("TYPE refused") << "TYPE:refuse" << true << Step::TransferType << 0 << TypeFailed;
    QTest::newRow("TYPE without a code")
        << "TYPE:nocode" << true << Step::TransferType << 0 << TypeFailed;
    QTest::newRow("CWD silent") << "CWD:silent" << true << Step::Directory << 0 << DirectoryFailed;
    QTest::newRow("control lost after CWD")
        << "CWD:close" << true << Step::Transfer << 500 << transfer(500);
    QTest::newRow("PASV endless") << "PASV:endless" << true << Step::Transfer << 500
                                  << transfer(500);
    QTest::newRow("PASV oversized")
        << "PASV:oversized" << true << Step::Transfer << 500 << transfer(500);
    QTest::newRow("PASV silent") << "PASV:silent" << true << Step::Transfer << 550 << transfer(550);
    QTest::newRow("PORT without a code")
        << "PORT:nocode" << false << Step::Transfer << 500 << transfer(500);
    QTest::newRow("STOR without a code")
        << "STOR:nocode" << true << Step::Transfer << 500 << transfer(500);
    QTest::newRow("STOR silent") << "STOR:silent" << true << Step::Transfer << 426 << transfer(426);
}

void tst_Delivery::failsAtItsStep()
{
    QFETCH(QString, behaviour);
    QFETCH(bool, passive);
    QFETCH(Step, step);
    QFETCH(int, code);
    QFETCH(QString, text);
    ScriptedFtpServer server;
    quint16 port = server.port();
    QTcpServer closed;
    if (behaviour == "nogreeting") {
        server.greeting.clear();
    } else if (behaviour == "closed") {
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
        closed.close();
    } else {
        const QStringList at = behaviour.split(QLatin1Char(':'));
        server.responder = ScriptedFtpServer::misbehaveAt(at.at(0).toLatin1(), at.at(1));
    }
    WatchedDelivery w(port);
    w.delivery.client().setStepTimeout(1500ms);
    w.delivery.client().setStallTimeout(1500ms);
    w.delivery.start(Data, serverSettings(passive));

    const DeliveryResult result = w.result();
    QVERIFY(!result.ok());
    QCOMPARE(result.step, step);
    if (step == Step::Transfer)
        QCOMPARE(result.code, code);
    QCOMPARE(result.message, text);
    QVERIFY(!result.message.contains(QStringLiteral("secret")));
    QVERIFY(!w.delivery.transferring());
    QVERIFY(QFile::exists(Archive));
    QTRY_VERIFY(!w.delivery.client().connected() || w.delivery.client().idle());
}

void tst_Delivery::refusesUnsendableSettings_data()
{
    addUnsendableSettingRows();
}

void tst_Delivery::refusesUnsendableSettings()
{
    QFETCH(UnsendableSetting, setting);
    ScriptedFtpServer server;
    WatchedDelivery w(server.port());
    w.delivery.start(Data, setting.applied());
    // Told once the archive is written, before any connection.
    QTRY_COMPARE(w.results.size(), 1);
    QCOMPARE(w.results.first().step, Step::Settings);
    QCOMPARE(w.results.first().message, setting.message);
    QVERIFY(w.archiveSizes.isEmpty());
    QVERIFY(!w.delivery.running());
    QTest::qWait(200);
    QCOMPARE(server.connections, 0);
}

void tst_Delivery::archiveFailureConnectsNowhere()
{
    ScriptedFtpServer server;
    WatchedDelivery w(server.port());
    QVERIFY(QDir().mkdir(Archive)); // the archive cannot take its place
    w.delivery.start(Data, serverSettings());
    QVERIFY(w.delivery.running()); // the archive is written on a worker thread
    QTRY_COMPARE(w.results.size(), 1);
    const DeliveryResult result = w.results.first();
    QCOMPARE(result.step, Step::Archive);
    QCOMPARE(result.message, ArchiveFailed);
    QVERIFY(result.cause.contains(Archive)); // the archiver's own report
    QVERIFY(!w.delivery.running());
    QTest::qWait(200);
    QCOMPARE(server.connections, 0);
}

// Another Quendar saving the same year file holds its lock: the archive is
// packed only once that save has ended, and is then delivered.
void tst_Delivery::archiveWaitsForASaveOfTheFile()
{
    PyFtpServer server;
    WatchedDelivery w(server.port());
    auto otherSave = std::make_unique<YearFileLock>(Data);
    QVERIFY(otherSave->take());
    w.delivery.start(Data, serverSettings());
    QTest::qWait(400);
    QVERIFY(w.archiveSizes.isEmpty());
    QVERIFY(!QFile::exists(Archive));

    otherSave.reset();
    const DeliveryResult result = w.result();
    QVERIFY2(result.ok(), qPrintable(result.message + result.cause));
    const ZipReadBack back =
        readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
    QCOMPARE(back.content, YearBytes);
}

// Another Quendar on the same folder writes the archive again while this
// delivery connects: the archive that is uploaded is the newer one, and the
// end of this delivery leaves it to the other's.
void tst_Delivery::archiveWrittenAgainByAnotherIsLeftToIt()
{
    PyFtpServer server;
    WatchedDelivery w(server.port());
    const QByteArray theirs = "the archive of another Quendar";
    QObject::connect(&w.delivery, &Delivery::connecting, [&] {
        QVERIFY(writeAllBytes(QStringLiteral("other.zip"), theirs));
        QVERIFY(QFile::remove(Archive));
        QVERIFY(QFile::rename(QStringLiteral("other.zip"), Archive));
    });
    w.delivery.start(Data, serverSettings());
    const DeliveryResult result = w.result();
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(readAllBytes(Archive), theirs);
    QCOMPARE(readAllBytes(server.filePath(QStringLiteral("upload/") + Archive)), theirs);
}

// The transfer runs until the server's final reply: the progress reaches the
// archive's size, the read-out comes every fifth tick, and only the reply ends it.
void tst_Delivery::transferIsWatchedUntilItsEnd()
{
    ScriptedFtpServer server;
    server.completeWhenDataCloses = false;
    WatchedDelivery w(server.port());
    w.delivery.start(Data, serverSettings());
    QTRY_VERIFY(server.dataClosed);
    QVERIFY(w.delivery.transferring());
    const qint32 size = w.archiveSizes.value(0);
    QTRY_COMPARE(w.progress.value(w.progress.size() - 1), size);
    QTRY_VERIFY(!w.readOuts.isEmpty());
    QVERIFY(w.readOuts.first().startsWith(QStringLiteral("Предадени - 0 kB Скорост - ")));
    QVERIFY(w.results.isEmpty());
    QVERIFY(w.delivery.running());

    server.send("226 Transfer complete.\r\n");
    const DeliveryResult result = w.result();
    QVERIFY(result.ok());
    QCOMPARE(result.message, Success);
    QVERIFY(!w.delivery.transferring());
    QTRY_COMPARE(server.commands.constLast(), QByteArray("QUIT"));
    QCOMPARE(server.received.left(4), QByteArray("PK\x03\x04"));
}

// Aborted while a step waits on the server: the connection closes, and
// nothing is reported, then or later.
void tst_Delivery::abortEndsQuietly()
{
    ScriptedFtpServer server;
    server.greeting.clear(); // never greets
    WatchedDelivery w(server.port());
    w.delivery.start(Data, serverSettings());
    // Waits until the client is connected, so that the abort falls into its wait for the greeting
    // and not into the writing of the archive.
    QTRY_COMPARE(server.connections, 1);
    w.delivery.abort();
    // These three hold as soon as abort() returns; only the server learns of the closing later, so
    // its side is waited for.
    QVERIFY(!w.delivery.running());
    QVERIFY(w.delivery.client().idle());
    QVERIFY(!w.delivery.client().connected());
    QTRY_VERIFY(server.controlClosed);
    // Gives a late signal time to arrive before the list is found empty.
    QTest::qWait(200);
    QVERIFY(w.results.isEmpty());
}

// After a failed upload the archive stays; the next delivery makes it afresh
// from the data file as it is then.
void tst_Delivery::nextDeliverySendsTheNewFile()
{
    PyFtpServer server({QStringLiteral("--refuse-stor"), QStringLiteral("553"),
                        QStringLiteral("--refuse-stor-times"), QStringLiteral("1")});
    WatchedDelivery w(server.port());
    w.delivery.start(Data, serverSettings());
    QVERIFY(!w.result().ok());
    QVERIFY(QFile::exists(Archive));
    const QByteArray changed = YearBytes + "20.03.2026^10:00^c^^^^^^\r\n";
    QVERIFY(writeAllBytes(Data, changed));
    w.results.clear();
    w.delivery.start(Data, serverSettings());
    QVERIFY(w.result().ok());
    const ZipReadBack back =
        readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
    QCOMPARE(back.content, changed);
}

// TLS from the settings reaches the upload; a certificate that is not the
// pinned one ends it at the connect, with the fingerprint offered.
void tst_Delivery::deliversOverTls_data()
{
    QTest::addColumn<bool>("rightPin");
    QTest::newRow("the server's certificate pinned") << true;
    QTest::newRow("another certificate pinned") << false;
}

void tst_Delivery::deliversOverTls()
{
    QFETCH(bool, rightPin);
    const TestCertificate certificate =
        makeTestCertificate(m_dir->path(), QStringLiteral("server"));
    QVERIFY(!certificate.sha256.isEmpty());
    PyFtpServer server({QStringLiteral("--tls-cert"), certificate.pemPath});
    WatchedDelivery w(server.port());
    SettingsValues settings = serverSettings();
    settings.tls = true;
    settings.fingerprint = QString::fromLatin1(
        (rightPin ? certificate.sha256 : QByteArray(32, '\x5a')).toHex().toUpper());
    w.delivery.start(Data, settings);
    const DeliveryResult result = w.result();
    if (rightPin) {
        QVERIFY(result.ok());
        QCOMPARE(server.commands().mid(0, 5),
                 (QList<QByteArray>{"AUTH TLS", "USER user", "PASS secret", "PBSZ 0", "PROT P"}));
        const ZipReadBack back =
            readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
        QCOMPARE(back.content, YearBytes);
        return;
    }
    QCOMPARE(result.step, Step::Connect);
    QCOMPARE(result.message, wrongCertificate(certificate.sha256));
    QTRY_COMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
    QVERIFY(QFile::exists(Archive));
}

void tst_Delivery::serverWithoutTlsIsNeverUsedInClear()
{
    PyFtpServer server;
    WatchedDelivery w(server.port());
    SettingsValues settings = serverSettings();
    settings.tls = true;
    w.delivery.start(Data, settings);
    const DeliveryResult result = w.result();
    QCOMPARE(result.step, Step::Connect);
    QCOMPARE(result.message, NoTlsOffered);
    QTRY_COMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
    QVERIFY(QFile::exists(Archive));
}

// The TLS settings as a hand-edited settings file or registry copy holds
// them, read as at start-up and delivered to a plain server: a TLS setting
// read as on asks for AUTH TLS and goes no further; one that cannot be read,
// or a pin that is none while TLS is on, ends the delivery before it connects.
// The password is never sent in clear text unless the settings say off.
void tst_Delivery::tlsSettingsAsStored_data()
{
    QTest::addColumn<bool>("inRegistryCopy");
    QTest::addColumn<QByteArray>("tlsLine");
    QTest::addColumn<QByteArray>("pinLine");
    // "clear", "tls", or the setting that a refusal names
    QTest::addColumn<QString>("outcome");
    // A correctly formed pin. It need not match any certificate, as the server of this test speaks
    // no TLS.
    const QByteArray pin = QByteArray(32, '\x5a').toHex().toUpper();
    // Nine rows for each of the two places, eighteen in all. Letter case and blanks around the
    // word do not matter, an empty line means off, and words such as "yes" or "1" are refused
    // instead of being taken for either.
    for (const bool copy : {false, true}) {
        const char* where = copy ? "copy" : "file";
        // Gives back a pointer because a lambda returning plain auto would copy the row; with
        // *row(...) the remaining columns go into the row that QTest keeps. The first column is
        // already filled here.
        const auto row = [&](const char* name) {
            return &(QTest::addRow("%s: %s", where, name) << copy);
        };
        *row("TRUE, a pin") << QByteArray("TRUE") << pin << "tls";
        *row("true and a blank, a pin") << QByteArray("true ") << pin << "tls";
        *row("True, no pin") << QByteArray(" True") << QByteArray() << "tls";
        *row("yes") << QByteArray("yes") << pin << TlsSetting;
        *row("1") << QByteArray("1") << QByteArray() << TlsSetting;
        *row("true, a pin that is none") << QByteArray("true") << QByteArray("AB:CD") << PinSetting;
        *row("TRUE, 63 digits") << QByteArray("TRUE") << pin.left(63) << PinSetting;
        *row("FALSE") << QByteArray("FALSE ") << pin << "clear";
        *row("empty") << QByteArray() << QByteArray() << "clear";
    }
}

void tst_Delivery::tlsSettingsAsStored()
{
    QFETCH(bool, inRegistryCopy);
    QFETCH(QByteArray, tlsLine);
    QFETCH(QByteArray, pinLine);
    QFETCH(QString, outcome);
    const SettingsList lines{"127.0.0.1", "user", ScrambleText("secret"), "/upload", "true", "", "",
                             tlsLine,     pinLine};
    if (inRegistryCopy)
        QVERIFY(WriteRegistrySettings(lines));
    else
        QVERIFY(writeAllBytes(settingsFileName(), lines.join("\r\n") + "\r\n"));
    const SettingsLoad load = loadStoredSettings(settingsFileName());
    QCOMPARE(load.source,
             inRegistryCopy ? SettingsLoad::Source::Registry : SettingsLoad::Source::File);

    PyFtpServer server;
    WatchedDelivery w(server.port());
    w.delivery.start(Data, settingsFromList(load.lines));
    const DeliveryResult result = w.result();
    if (outcome == "clear") {
        QVERIFY(result.ok());
        QCOMPARE(server.commands().mid(0, 2), (QList<QByteArray>{"USER user", "PASS secret"}));
        return;
    }
    QVERIFY(!result.ok());
    QVERIFY(QFile::exists(Archive));
    if (outcome == "tls") {
        QCOMPARE(result.step, Step::Connect);
        QTRY_COMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
        return;
    }
    QCOMPARE(result.step, Step::Settings);
    QVERIFY2(result.message.contains(outcome), qPrintable(result.message));
    QVERIFY(w.archiveSizes.isEmpty()); // no connection begun
    QCOMPARE(server.commands(), QList<QByteArray>{});
}

QTEST_MAIN(tst_Delivery)
#include "tst_Delivery.moc"
