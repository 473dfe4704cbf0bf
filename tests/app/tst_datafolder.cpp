// Where the program keeps its files: on Linux the launcher starts it in the
// data folder; on Windows the program enters $QUENDAR_DATA_DIR, else
// Documents\Quendar.
#include "app/StartUp.h"
#include "support/TestDir.h"

#include <QtTest>
#include <cstdlib>

class tst_DataFolder final : public QObject {
    Q_OBJECT
private slots:
    void namedFolderIsMadeAndEntered();
#ifndef Q_OS_WIN
    void unnamedFolderIsTheWorkingDirectory();
#endif
};

namespace {

// Sets an environment variable for one test, and puts it back afterwards.
class EnvironmentVariable final {
public:
    EnvironmentVariable(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qEnvironmentVariable(name))
    {
        set(value);
    }
    ~EnvironmentVariable()
    {
        if (m_had)
            set(m_before);
        else
            qunsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // The whole text: on Windows through the wide environment, which the
    // ANSI code page of qputenv() could not carry.
    void set(const QString& value)
    {
#ifdef Q_OS_WIN
        _wputenv_s(QString::fromLatin1(m_name).toStdWString().c_str(),
                   value.toStdWString().c_str());
#else
        qputenv(m_name, value.toLocal8Bit());
#endif
    }

    const char* m_name;
    bool m_had;
    QString m_before;
};

} // namespace

void tst_DataFolder::namedFolderIsMadeAndEntered()
{
    TestDir dir;
    const QString folder = dir.filePath(QStringLiteral("звено/данни"));
    const EnvironmentVariable named("QUENDAR_DATA_DIR", folder);
    QCOMPARE(enterDataFolder(), std::nullopt);
#ifdef Q_OS_WIN
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir::current().canonicalPath(), QFileInfo(folder).canonicalFilePath());
#else
    // The launcher's work: the program keeps to where it was started.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir::current().canonicalPath(), QFileInfo(dir.path()).canonicalFilePath());
#endif
}

#ifndef Q_OS_WIN
// Without a folder named, the working directory is the data folder, and
// nothing is made in it. (On Windows the default is Documents\Quendar, whose
// place Windows keeps in the user's registry: checked by starting the program.)
void tst_DataFolder::unnamedFolderIsTheWorkingDirectory()
{
    TestDir dir;
    const EnvironmentVariable unnamed("QUENDAR_DATA_DIR", QString());
    QCOMPARE(enterDataFolder(), std::nullopt);
    QCOMPARE(QDir::current().canonicalPath(), QFileInfo(dir.path()).canonicalFilePath());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
#endif

QTEST_GUILESS_MAIN(tst_DataFolder)
#include "tst_datafolder.moc"
