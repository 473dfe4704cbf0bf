// One instance per user: a second start hands over to the running one and
// ends; the running one answers the Escape it is sent; a name left by an
// instance that is gone blocks nothing.
#include "app/SingleInstance.h"
#include "gui/TForm1.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedProgram.h"
#include "support/TestConfig.h"
#include "support/TestDir.h"

#include <QDirIterator>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Checks how a start finds the running instance and hands over to it, partly within this process
// and partly with the real program as a child process. Both sides meet through environment
// variables: initTestCase points the home and config folders into a temporary folder, and init
// gives each case a runtime folder from which the server name follows. A child gets its
// environment when it starts, so these must be set before startQuendar. Where the window lives in
// this process, waiting is done in loops that keep handling events.
constexpr int ProcessTimeoutMs = 60000;

// Counts the key presses that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    // Returning false lets the event go on to the watched widget, so counting does not change what
    // the test observes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// Every file and folder under dir with its size and modification time.
QStringList snapshot(const QString& dir)
{
    QStringList entries;
    // Sockets are listed only with the System flag and dot folders only with Hidden; without them
    // a changed runtime or config folder could go unnoticed.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(QStringLiteral("%1 %2 %3")
                           .arg(info.filePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    // The iterator promises no order, and two snapshots are compared entry by entry.
    entries.sort();
    return entries;
}

QSettings registryCopy()
{
    return registryCopySettings();
}

} // namespace

class tst_SingleInstance final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameIgnoresTitleCase();
    void nameIsPerUser();
    void staleNameIsTakenOver_data();
    void staleNameIsTakenOver();
    void peerThatIsNotAStartIsDropped_data();
    void peerThatIsNotAStartIsDropped();
    void escapeFromAnyWidgetRestores_data();
    void escapeFromAnyWidgetRestores();
    void otherKeysAreIgnored();
    void escapeInFrontChangesNothing();
    void secondStartHandsOffAndEnds();
    void secondStartRestoresMinimisedWindow();
    void cleanupSwitchSendsNothing();

private:
    std::unique_ptr<QProcess> startQuendar(const QString& workingDir,
                                           const QStringList& arguments = {});
    QStringList snapshotAll(const QString& workingDir) const;

    // Lives as long as the test object, so settings written in one case are still there in the
    // next, unlike the content of m_runtime.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_serverName;
};

void tst_SingleInstance::initTestCase()
{
    // A missing binary is reported here at once instead of as a long timeout in each case that
    // starts it.
    QVERIFY(QFileInfo(QStringLiteral(QUENDAR_BINARY)).isExecutable());
    QVERIFY(m_home.isValid());
    // The program started by these tests keeps to folders of the test.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    // The application object of this process exists already, so this setting reaches only the
    // programs started later.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void tst_SingleInstance::init()
{
    // A runtime folder of its own for each case: no instance from an
    // earlier case is found.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    // The name depends on XDG_RUNTIME_DIR, so it can be worked out only after the variable is set.
    m_serverName = instanceServerName(QStringLiteral("TForm1"), TForm1::title());
    // Makes sure the name lies in the test's folder; otherwise the cases could reach an instance
    // the user really has running.
    QVERIFY(m_serverName.startsWith(m_runtime->path() + QLatin1Char('/')));
}

void tst_SingleInstance::cleanup()
{
    m_runtime.reset();
}

std::unique_ptr<QProcess> tst_SingleInstance::startQuendar(const QString& workingDir,
                                                           const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(QUENDAR_BINARY));
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDir);
    // On Windows the program enters its data folder itself: this one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENDAR_DATA_DIR"), workingDir);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    return process;
}

QStringList tst_SingleInstance::snapshotAll(const QString& workingDir) const
{
    // Each part is sorted on its own and the three are joined in a fixed order, so equal folders
    // give equal lists.
    return snapshot(workingDir) + snapshot(m_home.path()) + snapshot(m_runtime->path());
}

void tst_SingleInstance::nameIgnoresTitleCase()
{
    const QString title = TForm1::title();
    const QString name = instanceKey(QStringLiteral("TForm1"), title);
    QCOMPARE(instanceKey(QStringLiteral("TForm1"), title.toUpper()), name);
    QCOMPARE(instanceKey(QStringLiteral("TForm1"), title.toLower()), name);
    // A key that ignored its input would pass the comparisons above; these two show that both
    // title and class name still count.
    QVERIFY(instanceKey(QStringLiteral("TForm1"), title + QLatin1Char('.')) != name);
    QVERIFY(instanceKey(QStringLiteral("TForm2"), title) != name);
}

void tst_SingleInstance::nameIsPerUser()
{
    // Each user has a runtime folder of their own, closed to others.
    QTemporaryDir otherUser;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherUser.path()));
    const QString otherName = instanceServerName(QStringLiteral("TForm1"), TForm1::title());
    // The variable is put back before the checks, because a failing check leaves the function at
    // once.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    QVERIFY(otherName.startsWith(otherUser.path() + QLatin1Char('/')));
    // Only the folder tells users apart; the file name within it is the same.
    QCOMPARE(QFileInfo(otherName).fileName(), QFileInfo(m_serverName).fileName());
    QVERIFY(otherName != m_serverName);
}

void tst_SingleInstance::staleNameIsTakenOver_data()
{
    QTest::addColumn<bool>("killInstance");
    QTest::newRow("instance killed") << true;
    QTest::newRow("socket left behind") << false;
}

void tst_SingleInstance::staleNameIsTakenOver()
{
    QFETCH(bool, killInstance);
    if (killInstance) {
        QTemporaryDir dir;
        const auto first = startQuendar(dir.path());
        QVERIFY(first->waitForStarted());
        // The socket file appearing is the sign that the child has come far enough to be killed.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_serverName), ProcessTimeoutMs);
        // A killed program on Unix gets no chance to tidy up, so its socket file stays behind.
        first->kill();
        QVERIFY(first->waitForFinished());
    } else {
        // A socket that nobody listens on any more.
        QLocalServer gone;
        // Closing a local server removes the file under the name it listened on. The socket is
        // therefore opened elsewhere and renamed, so that close does not find it and the file
        // survives at m_serverName.
        const QString elsewhere = m_runtime->filePath(QStringLiteral("elsewhere"));
        QVERIFY(gone.listen(elsewhere));
        QVERIFY(QFile::rename(elsewhere, m_serverName));
        gone.close();
    }
    // These two checks establish the premise: the name is there, yet nobody answers. Without them
    // the case could pass in an empty folder.
    QVERIFY(QFileInfo::exists(m_serverName));
    QVERIFY(!findRunningInstance(m_serverName));

    TestDir dir;
    StartedProgram program;
    QCOMPARE(program.decision, StartDecision::OpenWindow);
    QVERIFY(program.window);
    QVERIFY(program.instance.isListening());
    // The same name that had no listener before must now lead to one.
    QVERIFY(findRunningInstance(m_serverName));
}

void tst_SingleInstance::peerThatIsNotAStartIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("taken");
    const QByteArray press = encodeKeyMessage(buildKeyMessage(VK_ESCAPE, {}, false, false));
    QTest::newRow("foreign bytes") << QByteArray(KeyMessageSize, 'x') << 0;
    // What came in whole before the foreign bytes still counts: one press is delivered, then the
    // connection is dropped.
    QTest::newRow("key press, then foreign bytes") << press + QByteArray(KeyMessageSize, 'x') << 1;
    // Of 40 presses sent in one go, 16 are passed on before the server drops the peer.
    QTest::newRow("a flood of key presses") << press.repeated(40) << 16;
}

void tst_SingleInstance::peerThatIsNotAStartIsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, taken);
    InstanceServer server;
    QVERIFY(!server.findRunningOrListen(m_serverName));
    QSignalSpy received(&server, &InstanceServer::keyMessageReceived);
    const std::unique_ptr<QLocalSocket> peer = findRunningInstance(m_serverName);
    QVERIFY(peer);
    peer->write(bytes);
    QVERIFY(peer->waitForBytesWritten());
    // The drop is seen from the client's side. Counting waits for it, since no further press can
    // arrive from this peer afterwards.
    QTRY_COMPARE(peer->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received.size(), taken);
}

void tst_SingleInstance::escapeFromAnyWidgetRestores_data()
{
    QTest::addColumn<QString>("widget");
    // An empty name stands for the window itself; the other rows are looked up as child widgets by
    // object name.
    QTest::newRow("window") << QString();
    QTest::newRow("tree") << QStringLiteral("TVData");
    QTest::newRow("grid") << QStringLiteral("SGData");
    QTest::newRow("year selector") << QStringLiteral("SEyear");
    QTest::newRow("button") << QStringLiteral("Bopen");
}

void tst_SingleInstance::escapeFromAnyWidgetRestores()
{
    QFETCH(QString, widget);
    ScriptedDialogs dialogs;
    TestDir dir;
    TForm1 form(dialogs);
    form.show();
    QWidget* target = widget.isEmpty() ? &form : form.findChild<QWidget*>(widget);
    QVERIFY(target);
    KeyCounter counter;
    target->installEventFilter(&counter);

    form.showMinimized();
    QVERIFY(form.isMinimized());
    // A click is a press and a release, and the counter takes only the press, so one is expected
    // below.
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!form.isMinimized());
    QVERIFY(form.isVisible());
    QCOMPARE(counter.presses, 1); // the widget still gets the key
}

void tst_SingleInstance::otherKeysAreIgnored()
{
    ScriptedDialogs dialogs;
    TestDir dir;
    TForm1 form(dialogs);
    form.show();
    form.showMinimized();
    // Typing, confirming and selecting keys are sent to different widgets, so no key but Escape
    // may restore the window from any of these places.
    QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("SGData")), Qt::Key_A);
    QTest::keyClick(&form, Qt::Key_Return);
    QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("TVData")), Qt::Key_Space);
    QVERIFY(form.isMinimized());
}

void tst_SingleInstance::escapeInFrontChangesNothing()
{
    ScriptedDialogs dialogs;
    TestDir dir;
    TForm1 form(dialogs);
    form.show();
    // The geometry may still settle while the window is being shown, so it is recorded only once
    // the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect geometry = form.geometry();
    const Qt::WindowStates state = form.windowState();
    QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("SGData")), Qt::Key_Escape);
    QCOMPARE(form.geometry(), geometry);
    QCOMPARE(form.windowState(), state);
    QVERIFY(form.isVisible());
}

void tst_SingleInstance::secondStartHandsOffAndEnds()
{
    QTemporaryDir firstDir;
    QTemporaryDir secondDir;
    const auto first = startQuendar(firstDir.path());
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_serverName), ProcessTimeoutMs);
    // Taken after the first instance has made its socket, so that file belongs to the starting
    // state. The first instance's own working folder is left out, as that instance may write
    // there.
    const QStringList before = snapshotAll(secondDir.path());

    const auto second = startQuendar(secondDir.path());
    // A blocking wait is fine here because the running instance is another process and answers by
    // itself.
    QVERIFY(second->waitForFinished(ProcessTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(snapshotAll(secondDir.path()), before);
    QCOMPARE(first->state(), QProcess::Running);

    first->kill();
    QVERIFY(first->waitForFinished());
}

void tst_SingleInstance::secondStartRestoresMinimisedWindow()
{
    TestDir dir;
    StartedProgram program;
    QVERIFY(program.window);
    TForm1& form = *program.window;
    form.show();
    // The Escape reaches the focused widget too, as a key typed there does.
    QWidget* focused = form.focusWidget();
    // With the focus on the window itself, the counter could not show that the key reaches a child
    // widget.
    QVERIFY(focused && focused != &form);
    KeyCounter counter;
    focused->installEventFilter(&counter);
    form.showMinimized();
    QVERIFY(form.isMinimized());

    QTemporaryDir secondDir;
    const QStringList before = snapshotAll(secondDir.path());
    const auto second = startQuendar(secondDir.path());
    // This process plays the running instance, so it has to handle events while the second start
    // connects. A blocking wait for the child would keep the window from ever seeing the key.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isMinimized(), ProcessTimeoutMs);
    QTRY_COMPARE(counter.presses, 1);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(snapshotAll(secondDir.path()), before);
    QVERIFY(form.isVisible());
}

void tst_SingleInstance::cleanupSwitchSendsNothing()
{
    TestDir dir;
    StartedProgram program;
    QVERIFY(program.window);
    TForm1& form = *program.window;
    form.show();
    form.showMinimized();
    QSignalSpy connected(&program.instance, &InstanceServer::clientConnected);
    {
        // The sync puts the value on disk where the child process can find it, and the block ends
        // this object before the child starts.
        QSettings copy = registryCopy();
        copy.setValue(QStringLiteral("0"), QStringLiteral("ftp.example"));
        copy.sync();
        QCOMPARE(copy.status(), QSettings::NoError);
    }

    QTemporaryDir cleanupDir;
    // With -u the start is expected to empty the stored settings and end without contacting the
    // running instance.
    const auto cleanupStart = startQuendar(cleanupDir.path(), {QStringLiteral("-u")});
    QTRY_COMPARE_WITH_TIMEOUT(cleanupStart->state(), QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(cleanupStart->exitCode(), 0);
    QVERIFY(registryCopy().allKeys().isEmpty());

    // A plain start after it: its key press comes after anything the
    // cleanup start could have sent.
    QTemporaryDir plainDir;
    const auto plainStart = startQuendar(plainDir.path());
    QTRY_VERIFY_WITH_TIMEOUT(!form.isMinimized(), ProcessTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(plainStart->state(), QProcess::NotRunning, ProcessTimeoutMs);
    // The plain start accounts for the one connection; a contact by the cleanup start would have
    // made it two.
    QCOMPARE(connected.size(), 1);
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
