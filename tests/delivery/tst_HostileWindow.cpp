// Saves against servers that misbehave: each ends with the message of the step
// that failed, within the step timeout, and leaves a window that works.
#include "support/DeliveryTexts.h"
#include "support/FixedToday.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFtpServer.h"
#include "support/ServerSettings.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include "common/Clock.h"
#include "delivery/FtpClient.h"
#include "gui/TForm1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Answers PORT by connecting to the client's data port from another local address.
void connectFromForeignAddress(ScriptedFtpServer& s, const QByteArray& line)
{
    // Only PORT is treated specially, so login, folder change and STOR go their normal way and the
    // failure can come only from the data connection.
    if (!line.startsWith("PORT ")) {
        ScriptedFtpServer::answerNormally(s, line);
        return;
    }
    // "PORT 127,0,0,1,200,10" loses its first five characters and splits into six parts. Parts 4
    // and 5 give the port: 200 * 256 + 10 = 51210. A missing part counts as 0.
    const QList<QByteArray> parts = line.mid(5).split(',');
    const quint16 port = quint16(parts.value(4).toInt() * 256 + parts.value(5).toInt());
    // Owned by the server object, so the socket stays open after this function returns and goes
    // when the server does.
    auto* intruder = new QTcpSocket(&s);
    // The bind must come before the connect, because it fixes the source address the client will
    // see. The target is still 127.0.0.1.
    intruder->bind(QHostAddress(QStringLiteral("127.0.0.2")));
    intruder->connectToHost(QHostAddress::LocalHost, port);
    // PORT is accepted as usual, so the client goes on and has to notice the foreign peer by
    // itself.
    s.send("200 PORT command successful.\r\n");
}

// Starts the transfer, then drops the control connection while the data flows.
void closeControlDuringTransfer(ScriptedFtpServer& s, const QByteArray& line)
{
    // The normal answer goes first so that the transfer has begun. The drop follows 50 ms later,
    // on a timer bound to s that cannot fire once the server is gone.
    ScriptedFtpServer::answerNormally(s, line);
    if (line.startsWith("STOR "))
        QTimer::singleShot(50, &s, [&s] { s.closeControl(); });
}

} // namespace

// One table-driven test: the name in a row selects how the scripted server misbehaves, and the
// same checks on messages, widgets and files follow for every row.
class tst_HostileWindow final : public QObject {
    Q_OBJECT
private slots:
    void hostileServer_data();
    void hostileServer();
};

void tst_HostileWindow::hostileServer_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("message");
    // The first four rows spoil the greeting, so they end in the connect step before any command
    // is answered.
    QTest::newRow("reply without a code") << "nocode" << true << ConnectFailed;
    QTest::newRow("endless multi-line reply") << "endless" << true << ConnectFailed;
    QTest::newRow("a line of megabytes") << "megabyte" << true << ConnectFailed;
    QTest::newRow("one byte a second") << "trickle" << true << ConnectFailed;
    QTest::newRow("control closed mid-transfer") << "dropcontrol" << true << TransferFailed;
    // Success is expected because the client must use the server's own address whatever the PASV
    // reply names.
    QTest::newRow("PASV names another address") << "pasvelsewhere" << true << Success;
    // Active mode, since the responder for this row acts on PORT, which the client does not send
    // in passive mode.
    QTest::newRow("active: data from a foreign address") << "foreign" << false << TransferFailed;

    // A reply that cannot be read, never ends or never comes fails its own
    // step; the code of the step before is never taken for the transfer's.
    const QString lost = TransferFailed + QStringLiteral("500");
    // The wording is the same for these failures, so the code behind it is what tells them apart:
    // 500 for a reply that cannot be used or a closed connection, 550 when PASV gets no answer,
    // 426 when STOR gets none.
    const QString noDataConnection = TransferFailed + QStringLiteral("550");
    const QString broken = TransferFailed + QStringLiteral("426");
    // The names read "command:fault". hostileServer() splits them at the colon and hands both
    // halves to misbehaveAt.
    const std::pair<QString, QString> rows[] = {
        {"TYPE:nocode", TypeFailed},
        {"CWD:nocode", DirectoryFailed},
        {"CWD:silent", DirectoryFailed},
        {"CWD:close", lost},
        {"CWD:garbage", lost},
        {"PASV:nocode", lost},
        {"PASV:endless", lost},
        {"PASV:oversized", lost},
        {"PASV:silent", noDataConnection},
        {"STOR:nocode", lost},
        {"STOR:endless", lost},
        {"STOR:oversized", lost},
        {"STOR:silent", broken},
    };
    // addRow takes a printf format, so the name is passed as an argument to "%s" and not as the
    // format itself.
    for (const auto& [behaviour, message] : rows)
        QTest::addRow("%s", qPrintable(behaviour)) << behaviour << true << message;
    QTest::newRow("PORT:nocode") << "PORT:nocode" << false << lost;
}

void tst_HostileWindow::hostileServer()
{
    QFETCH(QString, behaviour);
    QFETCH(bool, passive);
    QFETCH(QString, message);
    TestDir dir;
    writeEmptySettings();
    const FixedToday today(QDate(2026, 3, 15));
    // 2000 lines of 26 bytes make 52000 bytes for the year that the fixed date falls in.
    writeAllBytes("2026.dat", QByteArray("01.03.2026^10:00^a^^^^^^\r\n").repeated(2000));

    ScriptedFtpServer server;
    // These four cases send their own first bytes, so the normal greeting is emptied. Otherwise
    // the client would read a good 220 first and get past the step under test.
    if (behaviour == "nocode" || behaviour == "endless" || behaviour == "megabyte" ||
        behaviour == "trickle")
        server.greeting.clear();
    // Runs when the client connects, hence the copy of behaviour. "220-" opens a multi-line reply
    // whose closing "220 " never comes, and "megabyte" puts 4 MiB in one line. The trickled
    // greeting has 19 bytes at one a second: each gap is shorter than the 1.5 s timeout, so the
    // limit has to cover the whole reply and not restart with each byte.
    server.onConnection = [behaviour](ScriptedFtpServer& s) {
        if (behaviour == "nocode")
            s.send("Welcome, no code here\r\n");
        else if (behaviour == "endless")
            s.sendForever([] { return QByteArray("220-more text\r\n").repeated(50); });
        else if (behaviour == "megabyte")
            s.send("220 " + QByteArray(4 * 1024 * 1024, 'x') + "\r\n");
        else if (behaviour == "trickle")
            s.trickle("220 Slowly ready.\r\n", 1000);
    };
    if (behaviour == "dropcontrol") {
        // The server must not report completion when the data ends, or a quick upload could
        // succeed before the control connection drops.
        server.completeWhenDataCloses = false;
        server.responder = &closeControlDuringTransfer;
    } else if (behaviour == "pasvelsewhere") {
        server.responder = [](ScriptedFtpServer& s, const QByteArray& line) {
            if (line == "PASV")
                s.send(s.openPassive("10,9,8,7"));
            else
                ScriptedFtpServer::answerNormally(s, line);
        };
    } else if (behaviour == "foreign") {
        server.responder = &connectFromForeignAddress;
    } else if (behaviour.contains(QLatin1Char(':'))) {
        // "CWD:silent" becomes misbehaveAt("CWD", "silent").
        const QStringList step = behaviour.split(QLatin1Char(':'));
        server.responder = ScriptedFtpServer::misbehaveAt(step.at(0).toLatin1(), step.at(1));
    }

    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    form.window.show();
    QTRY_VERIFY(form.Bsave->isEnabled());
    // The client is a child of the window and is found by its object name. Port and timeouts have
    // to be set before the click that starts the delivery.
    auto* client = form.window.findChild<FtpClient*>(QStringLiteral("FtpClient1"));
    QVERIFY(client);
    client->setPort(server.port());
    // Far below the 10 s the test waits, so a step that hangs ends through the client's own
    // timeout and not the test's.
    client->setStepTimeout(1500ms);
    client->setStallTimeout(1500ms);
    form.enterFtpSettings(serverSettings(passive));

    QTest::mouseClick(form.Bsave, Qt::LeftButton);
    // The step timeout of 1.5 s ends every case long before QTRY gives up.
    QTRY_VERIFY_WITH_TIMEOUT(form.Bsave->isEnabled(), 10000);
    const QStringList messages = dialogs.messages();
    // Exactly one message: a failed step must not be followed by a second report, for instance
    // from closing the connection.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
    QVERIFY(!messages.first().contains(QStringLiteral("secret")));
    // The progress display has to be gone after success and failure alike: group hidden, read-out
    // empty, timer stopped.
    QVERIFY(form.GBsave->isHidden());
    QVERIFY(form.Label1->text().isEmpty());
    QVERIFY(!form.Timer1->isActive());
    // The archive is removed only after a successful upload; after a failure it stays on disk.
    QCOMPARE(QFile::exists("2026.dat.zip"), message != Success);
    if (behaviour == "pasvelsewhere") // the data went to the server all the same
        QVERIFY(server.received.startsWith("PK\x03\x04"));

    // The window goes on working: the year can be closed without a question.
    QVERIFY(form.window.close());
}

// The window is made of widgets, so this test needs a full QApplication.
QTEST_MAIN(tst_HostileWindow)
#include "tst_HostileWindow.moc"
