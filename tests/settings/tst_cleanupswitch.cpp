// The built program: the cleanup switch ends it at once, and the settings
// password is kept in it only as a digest.
#include "TestConfig.h"
#include "TestPassword.h"
#include "settings/RegistrySettings.h"
#include "support/TestDir.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

namespace {

const SettingsList Lines{"host", "user", "8275BF", "/", "false", "", ""};

} // namespace

class TestCleanupSwitch final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(registryCopyIsUnderTestConfig()); }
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
        QVERIFY(registryCopyExists());

        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(QUENDAR_EXE), {argument});
        QVERIFY(program.waitForStarted());
        // A window would keep the program running until the timeout below.
        QVERIFY2(program.waitForFinished(60000), "the program did not end by itself");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!registryCopyExists());
        QCOMPARE(readAllBytes(QStringLiteral("Quendar.ini")), QByteArray("kept\r\n"));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Quendar.ini"});
    }

    void passwordIsKeptOnlyAsDigest()
    {
        QFile program(QStringLiteral(QUENDAR_EXE));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes = program.readAll();
        const QString password = QString::fromUtf8(TestSettingsPassword);
        const QByteArray digest =
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
        QVERIFY(bytes.contains(digest));
        // As a C string (UTF-8, closed by NUL) or a string literal (UTF-16, closed by NUL).
        QVERIFY(!bytes.contains(password.toUtf8() + '\0'));
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                               password.size() * 2);
        QVERIFY(!bytes.contains(utf16 + QByteArray(2, '\0')));
    }
};

QTEST_GUILESS_MAIN(TestCleanupSwitch)
#include "tst_cleanupswitch.moc"
