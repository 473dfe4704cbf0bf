// A year file or the settings file is either the old or the new content after
// the writer dies in the middle of the write or the disk refuses it.
#include "records/YearFile.h"
#include "settings/SettingsFile.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Lowers the largest file this process may write; writes beyond it fail as on
// a full disk. Restored on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void writerKilledMidWrite_data();
    void writerKilledMidWrite();
    void refusedWriteKeepsOldFile_data();
    void refusedWriteKeepsOldFile();
};

void TestCrashSafety::writerKilledMidWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("killAfterMs");
    for (int ms : {0, 5, 20, 60, 150}) {
        QTest::addRow("year file, kill after %d ms", ms) << "year"
                                                         << "2024.dat" << ms;
        QTest::addRow("settings file, kill after %d ms", ms) << "settings"
                                                             << "Quendar.ini" << ms;
    }
}

void TestCrashSafety::writerKilledMidWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, killAfterMs);
    TestDir dir;
    const QByteArray old = "old^line^\r\n";
    QVERIFY(writeAllBytes(name, old));

    QProcess writer;
    writer.start(QUENDAR_CRASH_WRITER, {kind, name, "200"});
    QVERIFY(writer.waitForStarted());
    QVERIFY(writer.waitForReadyRead(30000));
    QTest::qWait(killAfterMs);
    writer.kill();
    writer.waitForFinished();

    const QByteArray now = readAllBytes(name);
    if (now != old) {
        // Only the complete new content may have replaced the old one.
        QCOMPARE(writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : 0, 0);
        const qsizetype megabytes = qsizetype(200) * 1024 * 1024;
        const qsizetype newSize = kind == "year" ? megabytes : 7 * (megabytes / 7 + 2);
        QCOMPARE(now.size(), newSize);
    }
    // Nothing half-written is left beside it either.
    const QStringList left = QDir().entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{name});
}

void TestCrashSafety::refusedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("year file") << false;
    QTest::newRow("settings file") << true;
}

void TestCrashSafety::refusedWriteKeepsOldFile()
{
    QFETCH(bool, settings);
    TestDir dir;
    const QString name = settings ? "Quendar.ini" : "2024.dat";
    const QByteArray old = "old^line^\r\n";
    QVERIFY(writeAllBytes(name, old));
    QList<QByteArray> lines(7, QByteArray(4000, 'x'));
    Outcome result;
    {
        FileSizeLimit limit(8192);
        result =
            settings ? writeSettingsFile(name, SettingsList(lines)) : writeYearFile(name, lines);
    }
    QVERIFY(!result.ok());
    QVERIFY2(result.message.contains(name), qPrintable(result.message));
    QCOMPARE(readAllBytes(name), old);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
