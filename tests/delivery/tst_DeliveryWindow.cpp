// Whole saves through the window: the archive, the upload and what the user sees.
#include "TestPassword.h"
#include "support/DeliveryTexts.h"
#include "support/FaultLines.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFtpServer.h"
#include "support/ServerSettings.h"
#include "support/TestConfig.h"
#include "support/TestDir.h"
#include "support/TlsServers.h"
#include "support/WindowWidgets.h"

#include "common/Clock.h"
#include "delivery/FtpClient.h"
#include "gui/TForm1.h"
#include "settings/CertificatePin.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;
using Kind = Dialogs::Kind;

namespace {

const QString Data = QStringLiteral("2026abc.dat");
const QString Archive = QStringLiteral("2026abc.dat.zip");

// A fault of March 2026, reported at 10:00.
QByteArray record(int day, const QString& text)
{
    return faultLine({QStringLiteral("%1.03.2026").arg(day, 2, 10, QLatin1Char('0')),
                      QStringLiteral("10:00"), text});
}

struct Message {
    Kind kind;
    QString text;
    bool operator==(const Message&) const = default;
};

QList<Message> messagesOf(const ScriptedDialogs& dialogs)
{
    QList<Message> list;
    for (const ScriptedDialogs::Record& r : dialogs.calls)
        if (r.call == ScriptedDialogs::Call::Message)
            list.append({r.kind, r.text});
    return list;
}

// Found by the comparisons of Qt Test, to print a message that differs.
char* toString(const Message& m)
{
    return QTest::toString(QString::number(int(m.kind)) + QLatin1Char(' ') + m.text);
}

} // namespace

class tst_DeliveryWindow final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deliversTheYear_data();
    void deliversTheYear();
    void failuresRestoreTheWindow_data();
    void failuresRestoreTheWindow();
    void connectFailures_data();
    void connectFailures();
    void saveAfterFailedUploadSendsTheCurrentYear();
    void unsendableSettingIsRefusedBeforeConnecting_data();
    void unsendableSettingIsRefusedBeforeConnecting();
    void archiveFailureMakesNoConnection();
    void closeIsRefusedWhileTheTransferRuns();
    void closeDuringTheStepsAbortsThem();
    void deliversOverTlsWithTheStoredSettings_data();
    void deliversOverTlsWithTheStoredSettings();
    void serverWithoutTlsIsNeverUsedInClear();
    void tlsSetInThePanelIsInForceWithoutStoring();
    void pinThatIsNoneInForceConnectsNowhere();

private:
    // Opens the window on a year file of a few faults, with the FTP settings
    // of a server on 127.0.0.1 at the port.
    void openWindow(quint16 port, bool passive = true);
    // Opens the settings panel as a user does: the picture, then the password.
    void openSettingsPanel();
    // "Запази", and the wait for the archive.
    void save();
    // Adds a fault of 1 March through the detail panel: the year is unsaved.
    void addFault(const QString& text);
    void verifyRestored();

    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<WindowWidgets> m_form;
    FtpClient* m_client = nullptr;
};

void tst_DeliveryWindow::init()
{
    Clock::setFixedToday(QDate(2026, 3, 15));
    m_dir = std::make_unique<TestDir>();
    QVERIFY(writeAllBytes(Data, record(12, "b") + "\r\n" + record(5, "a") + "\r\n"));
}

void tst_DeliveryWindow::cleanup()
{
    m_form.reset();
    m_window.reset();
    m_dialogs.reset();
    m_dir.reset();
    Clock::setFixedToday(std::nullopt);
}

void tst_DeliveryWindow::openWindow(quint16 port, bool passive)
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<TForm1>(*m_dialogs);
    m_form = std::make_unique<WindowWidgets>(*m_window);
    m_form->EfileSuffix->setText(QStringLiteral("abc"));
    m_window->show();
    QTRY_VERIFY(m_form->Bsave->isEnabled());
    QTRY_COMPARE(m_form->records().size(), 2);
    m_form->enterFtpSettings(serverSettings(passive));
    m_client = m_window->findChild<FtpClient*>(QStringLiteral("FtpClient1"));
    QVERIFY(m_client);
    m_client->setPort(port);
    m_dialogs->clear();
}

void tst_DeliveryWindow::openSettingsPanel()
{
    m_dialogs->passwords.enqueue(QString::fromUtf8(TestSettingsPassword));
    frontdoor::click(m_form->ImageSet);
    QVERIFY(m_form->PanelSetings->isVisible());
    m_dialogs->clear();
}

void tst_DeliveryWindow::save()
{
    QTest::mouseClick(m_form->Bsave, Qt::LeftButton);
    // The archive is written on a worker thread: the delivery goes on to
    // connect (the progress box shows) or has ended (the button is back).
    QTRY_VERIFY(m_form->GBsave->isVisible() || m_form->Bsave->isEnabled());
}

void tst_DeliveryWindow::addFault(const QString& text)
{
    QTest::mouseClick(m_form->Badd, Qt::LeftButton);
    m_form->ed_inDate->setText(QStringLiteral("01.03.2026"));
    m_form->ed_inHM->setText(QStringLiteral("10:00"));
    m_form->memo_in->setPlainText(text);
    QTest::mouseClick(m_form->btn_save, Qt::LeftButton);
    QVERIFY(m_form->Label17->isVisible());
}

void tst_DeliveryWindow::verifyRestored()
{
    QVERIFY(m_form->Bsave->isEnabled());
    QVERIFY(m_form->GBsave->isHidden());
    QVERIFY(m_form->Label1->text().isEmpty());
    QVERIFY(!m_form->Timer1->isActive());
    QCOMPARE(m_form->Gauge1->value(), 0);
}

void tst_DeliveryWindow::deliversTheYear_data()
{
    addDataConnectionRows();
}

void tst_DeliveryWindow::deliversTheYear()
{
    QFETCH(bool, passive);
    QFETCH(QByteArray, dataCommand);
    PyFtpServer server;
    openWindow(server.port(), passive);
    save();
    QVERIFY(!m_form->Bsave->isEnabled());
    QVERIFY(m_form->GBsave->isVisible());
    QCOMPARE(m_form->Label1->text(),
             QStringLiteral("Моля почакайте. Данните се предават в сървъра."));
    QCOMPARE(m_form->Gauge1->maximum(), int(QFileInfo(Archive).size()));

    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Information, Success}}));
    verifyRestored();
    QTRY_COMPARE(server.commands().size(), 7);
    verifyUploadCommands(server.commands(), Archive.toLatin1(), dataCommand);

    const ZipReadBack back =
        readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
    QCOMPARE(back.names, QStringList{Data});
    QCOMPARE(back.content, readAllBytes(Data));
    QCOMPARE(back.content,
             record(5, "a") + "\r\n" + record(12, "b") + "\r\n"); // sorted by the save
    QVERIFY(!QFile::exists(Archive));
    QVERIFY(m_window->close()); // saved: closes without a question
}

void tst_DeliveryWindow::failuresRestoreTheWindow_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("lastCommand");
    QTest::newRow("wrong password")
        << QStringList{} << QStringLiteral("wrong") << QStringLiteral("/upload") << ConnectFailed
        << QByteArray("PASS wrong");
    QTest::newRow("refused directory")
        << QStringList{} << QStringLiteral("secret") << QStringLiteral("/nowhere")
        << DirectoryFailed << QByteArray("CWD /nowhere");
    QTest::newRow("empty directory") << QStringList{} << QStringLiteral("secret") << QString()
                                     << DirectoryFailed << QByteArray("TYPE I");
    QTest::newRow("STOR refused") << QStringList{QStringLiteral("--refuse-stor"),
                                                 QStringLiteral("553")}
                                  << QStringLiteral("secret") << QStringLiteral("/upload")
                                  << TransferFailed + QStringLiteral("553") << QByteArray("QUIT");
}

void tst_DeliveryWindow::failuresRestoreTheWindow()
{
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    QFETCH(QString, dir);
    QFETCH(QString, message);
    QFETCH(QByteArray, lastCommand);
    PyFtpServer server(options);
    openWindow(server.port());
    m_form->EftpPass->setText(password);
    m_form->EftpDir->setText(dir);
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Error, message}}));
    verifyRestored();
    QTRY_COMPARE(server.commands().constLast(), lastCommand);
    QVERIFY(QFile::exists(Archive)); // kept for the next save
    QCOMPARE(readAllBytes(Data), record(5, "a") + "\r\n" + record(12, "b") + "\r\n");
}

void tst_DeliveryWindow::connectFailures_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("server never greets") << true;
    QTest::newRow("connection refused") << false;
}

void tst_DeliveryWindow::connectFailures()
{
    QFETCH(bool, listening);
    ScriptedFtpServer server;
    server.greeting.clear();
    quint16 port = server.port();
    if (!listening) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    openWindow(port);
    m_client->setStepTimeout(300ms);
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Error, ConnectFailed}}));
    verifyRestored();
    QVERIFY(QFile::exists(Archive));
    if (listening)
        QTRY_VERIFY(server.controlClosed);
}

void tst_DeliveryWindow::saveAfterFailedUploadSendsTheCurrentYear()
{
    PyFtpServer server({QStringLiteral("--refuse-stor"), QStringLiteral("553"),
                        QStringLiteral("--refuse-stor-times"), QStringLiteral("1")});
    openWindow(server.port());
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs).size(), 1);
    QVERIFY(QFile::exists(Archive));
    m_dialogs->clear();
    addFault(QStringLiteral("c"));
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Information, Success}}));
    const ZipReadBack back =
        readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
    QCOMPARE(back.names, QStringList{Data});
    QCOMPARE(back.content,
             record(1, "c") + "\r\n" + record(5, "a") + "\r\n" + record(12, "b") + "\r\n");
}

void tst_DeliveryWindow::unsendableSettingIsRefusedBeforeConnecting_data()
{
    addUnsendableSettingRows();
}

void tst_DeliveryWindow::unsendableSettingIsRefusedBeforeConnecting()
{
    QFETCH(UnsendableSetting, setting);
    ScriptedFtpServer server;
    openWindow(server.port());
    auto* edit = m_window->findChild<QLineEdit*>(QString::fromLatin1(setting.entry));
    QVERIFY(edit);
    edit->setText(setting.value);
    m_form->ChBftpTls->setChecked(setting.tls);
    save();
    QCOMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Error, setting.message}}));
    verifyRestored();
    QTest::qWait(200);
    QCOMPARE(server.connections, 0);
}

void tst_DeliveryWindow::archiveFailureMakesNoConnection()
{
    ScriptedFtpServer server;
    openWindow(server.port());
    QVERIFY(QDir().mkdir(Archive)); // the archive cannot take its place
    save();
    const QList<Message> messages = messagesOf(*m_dialogs);
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.at(0).text.contains(Archive)); // the archiver's own report
    QCOMPARE(messages.at(1), (Message{Kind::Plain, ArchiveFailed}));
    verifyRestored();
    QVERIFY(m_form->Label17->isHidden()); // the local save stands
    QTest::qWait(200);
    QCOMPARE(server.connections, 0);
}

// The close guard holds while Timer1 runs; the result message comes, then the
// window closes without a question.
void tst_DeliveryWindow::closeIsRefusedWhileTheTransferRuns()
{
    ScriptedFtpServer server;
    server.completeWhenDataCloses = false;
    openWindow(server.port());
    save();
    QTRY_VERIFY(server.dataClosed);
    QVERIFY(m_form->Timer1->isActive());
    // The whole archive went out at once; the read-out follows on the fifth tick.
    const int size = int(QFileInfo(Archive).size());
    QTRY_COMPARE(m_form->Gauge1->value(), size);
    QTRY_VERIFY(m_form->Label1->text().startsWith(QStringLiteral("Предадени - 0 kB Скорост - ")));
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_dialogs->calls.isEmpty());
    // A fault added meanwhile shows the marker, whose click saves: a second
    // save while the first runs changes nothing.
    addFault(QStringLiteral("c"));
    QTest::mouseClick(m_form->Label17, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages(),
             QStringList{QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                        "Запазете отново, когато то приключи.")});
    QVERIFY(!m_form->Bsave->isEnabled());
    m_dialogs->clear();

    server.send("226 Transfer complete.\r\n");
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Information, Success}}));
    QTRY_COMPARE(server.commands.constLast(), QByteArray("QUIT"));
    m_dialogs->answers.enqueue(Dialogs::Answer::No); // the fault added is let go
    QVERIFY(m_window->close());
}

// Closing while the steps before the transfer wait on the server ends them
// quietly: the connection closes and no message comes later.
void tst_DeliveryWindow::closeDuringTheStepsAbortsThem()
{
    ScriptedFtpServer server;
    server.greeting.clear(); // never greets
    openWindow(server.port());
    save();
    QTRY_COMPARE(server.connections, 1);
    QVERIFY(!m_form->Timer1->isActive());
    addFault(QStringLiteral("c"));
    QTest::mouseClick(m_form->Label17, Qt::LeftButton); // refused while the delivery runs
    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(server.connections, 1);
    m_dialogs->clear();
    m_dialogs->answers.enqueue(Dialogs::Answer::No);
    QVERIFY(m_window->close());
    QCOMPARE(m_dialogs->calls.size(), 1); // the unsaved question, then nothing
    QVERIFY(m_client->idle());            // no step left to time out or to report
    QVERIFY(!m_client->connected());
    QTRY_VERIFY(server.controlClosed);
    QTest::qWait(200);
    QCOMPARE(m_dialogs->calls.size(), 1);
}

// TLS turned on in the settings file (lines 8 and 9) reaches the upload; a
// certificate that is not the pinned one ends it with the fingerprint shown.
void tst_DeliveryWindow::deliversOverTlsWithTheStoredSettings_data()
{
    addPinRows();
}

void tst_DeliveryWindow::deliversOverTlsWithTheStoredSettings()
{
    QFETCH(bool, rightPin);
    const TestCertificate certificate =
        makeTestCertificate(m_dir->path(), QStringLiteral("server"));
    QVERIFY(!certificate.sha256.isEmpty());
    const QByteArray pin = rightPin ? certificate.sha256 : QByteArray(32, '\x5a');
    const QByteArray tail = "true\r\n" + pin.toHex().toUpper() + "\r\n";
    QVERIFY(writeAllBytes(settingsFileName(),
                          "127.0.0.1\r\nuser\r\n\r\n/upload\r\ntrue\r\nabc\r\n\r\n" + tail));
    PyFtpServer server({QStringLiteral("--tls-cert"), certificate.pemPath});
    openWindow(server.port());
    save();
    if (rightPin) {
        QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Information, Success}}));
        QCOMPARE(server.commands().mid(0, 5), TlsLoginCommands);
        const ZipReadBack back =
            readZipWithPython(server.filePath(QStringLiteral("upload/") + Archive));
        QCOMPARE(back.content, readAllBytes(Data));
    } else {
        QTRY_COMPARE(messagesOf(*m_dialogs),
                     (QList<Message>{{Kind::Error, wrongCertificate(certificate.sha256)}}));
        QTRY_COMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
        QVERIFY(QFile::exists(Archive));
    }
    verifyRestored();

    // Storing the panel as it was loaded keeps the TLS lines.
    QVERIFY(registryCopyIsUnderTestConfig());
    m_dialogs->passwords.enqueue(QString::fromUtf8(TestSettingsPassword));
    QTest::mouseClick(m_form->ImageSet, Qt::LeftButton);
    QTest::mouseClick(m_form->BsetSave, Qt::LeftButton);
    removeRegistryCopy(); // the other cases start without one
    QVERIFY(readAllBytes(settingsFileName()).endsWith("\r\n" + tail));
}

void tst_DeliveryWindow::serverWithoutTlsIsNeverUsedInClear()
{
    QVERIFY(writeAllBytes(settingsFileName(),
                          "127.0.0.1\r\nuser\r\n\r\n/upload\r\ntrue\r\nabc\r\n\r\ntrue\r\n\r\n"));
    PyFtpServer server;
    openWindow(server.port());
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Error, NoTlsOffered}}));
    verifyRestored();
    QTRY_COMPARE(server.commands(), QList<QByteArray>{"AUTH TLS"});
    QVERIFY(QFile::exists(Archive));
}

// TLS turned on in the panel and the panel closed with "Затвори": the next
// upload goes over TLS to the pinned server, and nothing is stored.
void tst_DeliveryWindow::tlsSetInThePanelIsInForceWithoutStoring()
{
    const TestCertificate certificate =
        makeTestCertificate(m_dir->path(), QStringLiteral("server"));
    QVERIFY(!certificate.sha256.isEmpty());
    PyFtpServer server({QStringLiteral("--tls-cert"), certificate.pemPath});
    openWindow(server.port());
    openSettingsPanel();
    frontdoor::click(m_form->ChBftpTls);
    frontdoor::click(m_form->EftpFingerprint);
    frontdoor::type(m_form->EftpFingerprint, fingerprintForDisplay(certificate.sha256));
    frontdoor::click(m_form->BsetCancel);
    QVERIFY(m_form->PanelSetings->isHidden());
    save();
    QTRY_COMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Information, Success}}));
    QCOMPARE(server.commands().mid(0, 5), TlsLoginCommands);
    verifyRestored();
    QVERIFY(!QFile::exists(settingsFileName()));
}

// A fingerprint typed wrong and left in force by "Затвори" is no pin at all:
// the upload is refused before any connection, never verified another way.
void tst_DeliveryWindow::pinThatIsNoneInForceConnectsNowhere()
{
    ScriptedFtpServer server;
    openWindow(server.port());
    openSettingsPanel();
    frontdoor::click(m_form->ChBftpTls);
    frontdoor::click(m_form->EftpFingerprint);
    frontdoor::type(m_form->EftpFingerprint, QStringLiteral("AB:CD"));
    frontdoor::click(m_form->BsetCancel);
    save();
    QCOMPARE(messagesOf(*m_dialogs), (QList<Message>{{Kind::Error, PinThatIsNone}}));
    verifyRestored();
    QCOMPARE(server.connections, 0);
}

QTEST_MAIN(tst_DeliveryWindow)
#include "tst_DeliveryWindow.moc"
