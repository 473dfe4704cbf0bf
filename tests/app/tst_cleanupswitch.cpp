// The cleanup switch, as an argument and in the built program (which it ends
// at once), and the settings password, kept in the program only as a digest.
#include "TestPassword.h"
#include "app/StartUp.h"
#include "settings/RegistrySettings.h"
#include "support/StartedProgram.h"
#include "support/TestConfig.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

namespace {

// One line for each SettingsLine position, from host to section; the third is already in scrambled
// form, as the list requires.
const SettingsList Lines{"host", "user", "8275BF", "/", "false", "", ""};
// The same seven keys as WriteRegistrySettings makes, but with host "reg-host", so a window filled
// from the copy can be recognised.
const QByteArray RegistryCopy =
    "[General]\n0=reg-host\n1=reg-user\n2=8275BF\n3=/reg\n4=false\n5=r\n6=\xd0\x9e\n";
const QString NotSetUp =
    QStringLiteral("Програмата не е настроена за работа.\r\nМоля извършете нужните настройки.");

} // namespace

class TestCleanupSwitch final : public QObject {
    Q_OBJECT
private slots:
    // When initTestCase() fails, Qt Test runs none of the test functions, so nothing is written or
    // deleted before the location of the copy has been checked.
    void initTestCase() { QVERIFY(registryCopyIsUnderTestConfig()); }
    // Runs before each data row as well, so a copy left by an aborted run cannot decide a result.
    void init() { removeRegistryCopy(); }
    void cleanup() { removeRegistryCopy(); }

    void switchDeletesTheCopyWithoutAWindow_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("-u") << QStringLiteral("-u");
        QTest::newRow("u") << QStringLiteral("u");
    }
    void switchDeletesTheCopyWithoutAWindow()
    {
        QFETCH(QString, argument);
        TestDir dir;
        QVERIFY(writeAllBytes(QStringLiteral("Quendar.ini"), "kept\r\n"));
        QVERIFY(WriteRegistrySettings(Lines));
        // Checked before the start, so that the copy's absence afterwards is the program's doing
        // and not a write that never happened.
        QVERIFY(registryCopyExists());

        QProcess program;
        // The program has to run in the test directory, or the checks below on the settings file
        // and the listing would not see what it touched.
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(QUENDAR_EXE), {argument});
        QVERIFY(program.waitForStarted());
        // A window would keep the program running until the timeout below.
        QVERIFY2(program.waitForFinished(60000), "the program did not end by itself");
        // A crash would end the process too, so the way it ended is checked before its exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!registryCopyExists());
        // Cleaning up concerns the registry copy alone: the settings file keeps its bytes, and no
        // other entry appears beside it.
        QCOMPARE(readAllBytes(QStringLiteral("Quendar.ini")), QByteArray("kept\r\n"));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Quendar.ini"});
    }

    // The match is exact and case-sensitive and looks at the first argument only. What follows
    // "-u" does not matter, while "-u" in second place does not count.
    void cleanupSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("cleanup");
        QTest::newRow("-u") << QStringList{"-u"} << true;
        QTest::newRow("u") << QStringList{"u"} << true;
        QTest::newRow("-u with more after it") << QStringList{"-u", "x"} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("-U") << QStringList{"-U"} << false;
        QTest::newRow("U") << QStringList{"U"} << false;
        QTest::newRow("/u") << QStringList{"/u"} << false;
        QTest::newRow("--u") << QStringList{"--u"} << false;
        QTest::newRow("-u with a space") << QStringList{"-u "} << false;
        QTest::newRow("second argument") << QStringList{"x", "-u"} << false;
        // One empty argument is a different case from "none" above, where the list has no first
        // element to look at.
        QTest::newRow("empty argument") << QStringList{""} << false;
    }
    void cleanupSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, cleanup);
        QCOMPARE(isCleanupSwitch(arguments), cleanup);
    }

    // The start decides before any window: the switch deletes the copy and
    // opens none; otherwise the window takes its settings from the copy.
    void startDecision_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ends");
        QTest::newRow("-u") << QStringList{"-u"} << true;
        QTest::newRow("u") << QStringList{"u"} << true;
        QTest::newRow("-U") << QStringList{"-U"} << false;
        QTest::newRow("/u") << QStringList{"/u"} << false;
        QTest::newRow("-u second") << QStringList{"x", "-u"} << false;
    }
    // Each row starts with a copy present. When the start ends there, the window pointer is null
    // and the copy is gone; otherwise the window exists, the copy stays, and its host appears in
    // the settings panel. Neither way shows a dialog.
    void startDecision()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ends);
        TestDir dir;
        QVERIFY(writeRegistryCopyText(RegistryCopy));
        StartedProgram program(arguments);
        QCOMPARE(program.decision, ends ? StartDecision::CleanedUp : StartDecision::OpenWindow);
        QCOMPARE(!program.window, ends);
        QCOMPARE(registryCopyExists(), !ends);
        QVERIFY(program.dialogs.calls.isEmpty());
        if (!ends) {
            QCOMPARE(WindowWidgets(*program.window).EftpHost->text(), QStringLiteral("reg-host"));
            return;
        }
        // A later start without a settings file finds no settings.
        StartedProgram later;
        // The first start deleted the copy and the test wrote no settings file, so exactly one
        // message is expected.
        QCOMPARE(later.dialogs.messages(), QStringList{NotSetUp});
    }

    // Searches the bytes of the built program: the SHA-256 digest must be there as lowercase hex
    // text, and the password itself in neither of its two usual string forms.
    void passwordIsKeptOnlyAsDigest()
    {
        QFile program(QStringLiteral(QUENDAR_EXE));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes = program.readAll();
        const QString password = QString::fromUtf8(TestSettingsPassword);
        const QByteArray digest =
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
        // This also backs the two negative checks below, which would pass on an empty or wrong
        // file.
        QVERIFY(bytes.contains(digest));
        // As a C string (UTF-8, closed by NUL) or a string literal (UTF-16, closed by NUL).
        QVERIFY(!bytes.contains(password.toUtf8() + '\0'));
        // size() counts 16-bit units, so the byte length is twice that: 8 units make 16 bytes. The
        // constructor copies them in the machine's byte order, as a compiled literal holds them.
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                               password.size() * 2);
        // The terminator of a UTF-16 literal is one 16-bit zero, hence two NUL bytes.
        QVERIFY(!bytes.contains(utf16 + QByteArray(2, '\0')));
    }
};

QTEST_MAIN(TestCleanupSwitch)
#include "tst_cleanupswitch.moc"
