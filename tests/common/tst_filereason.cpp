// File errors told to the user: the common reasons in Bulgarian, any other
// in the system's words; and the checks that keep a named pipe from blocking.
#include "common/FileReason.h"
#include "support/TestDir.h"

#include <QtTest>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets the enumeration be a column of the data tables; QTest passes such values through QVariant.
Q_DECLARE_METATYPE(FileReason)

class tst_FileReason final : public QObject {
    Q_OBJECT
private slots:
    void reasons_data();
    void reasons();
    void otherKeepsTheSystemText();
    void beforeReading_data();
    void beforeReading();
    void beforeReplacing();
};

// Several error numbers share one reason, and with it one text: ENOENT and ENOTDIR both tell the
// user that the file is missing, EACCES and EPERM that access is not allowed.
void tst_FileReason::reasons_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<FileReason>("reason");
    QTest::addColumn<QString>("text");
    const QString missing = QStringLiteral("няма такъв файл или папка");
    const QString noPermission = QStringLiteral("няма права за достъп до него");
    const QString noSpace = QStringLiteral("няма свободно място на диска");
    QTest::newRow("no such file") << ENOENT << FileReason::Missing << missing;
    QTest::newRow("a file on the way") << ENOTDIR << FileReason::Missing << missing;
    QTest::newRow("a folder") << EISDIR << FileReason::NotRegularFile
                              << QStringLiteral("не е обикновен файл");
    QTest::newRow("access denied") << EACCES << FileReason::NoPermission << noPermission;
    QTest::newRow("not permitted") << EPERM << FileReason::NoPermission << noPermission;
    QTest::newRow("disk full") << ENOSPC << FileReason::NoSpace << noSpace;
#ifdef EDQUOT
    // Not every platform defines EDQUOT, so the row exists only where the number does.
    QTest::newRow("quota") << EDQUOT << FileReason::NoSpace << noSpace;
#endif
    QTest::newRow("read-only") << EROFS << FileReason::ReadOnlyFileSystem
                               << QStringLiteral("дискът е само за четене");
}

void tst_FileReason::reasons()
{
    QFETCH(int, errorNumber);
    QFETCH(FileReason, reason);
    QFETCH(QString, text);
    QCOMPARE(fileReasonOfErrno(errorNumber), reason);
    // QFile and QSaveFile pass the system's text for the error number on.
    const QString systemText = qt_error_string(errorNumber);
    // The number is gone by the time such a text arrives, so the reason has to be found from the
    // words alone. They are asked of the system here, because their wording depends on platform
    // and language.
    QCOMPARE(fileReasonOfSystemText(systemText), reason);
    QCOMPARE(fileErrorReason(systemText), text);
}

// EIO has no Bulgarian text of its own, so the system's words come back unchanged, as does a text
// no system gave. Only an empty text is replaced, so the user is never shown a blank reason.
void tst_FileReason::otherKeepsTheSystemText()
{
    const QString systemText = qt_error_string(EIO);
    QCOMPARE(fileReasonOfErrno(EIO), FileReason::Other);
    QCOMPARE(fileErrorReason(systemText), systemText);
    QCOMPARE(fileErrorReason(QStringLiteral("Something odd")), QStringLiteral("Something odd"));
    QCOMPARE(fileErrorReason(QString()), QStringLiteral("неизвестна грешка"));
}

void tst_FileReason::beforeReading_data()
{
    QTest::addColumn<QString>("kind");
    // An empty optional means that nothing stands in the way of reading.
    QTest::addColumn<std::optional<FileReason>>("problem");
    QTest::newRow("regular file") << "file" << std::optional<FileReason>();
    QTest::newRow("missing") << "missing" << std::optional<FileReason>(FileReason::Missing);
    QTest::newRow("folder") << "folder" << std::optional<FileReason>(FileReason::NotRegularFile);
#ifdef Q_OS_UNIX
    // Opening a named pipe for reading waits until somebody opens it for writing, so it has to be
    // turned down before it is opened.
    QTest::newRow("named pipe") << "pipe" << std::optional<FileReason>(FileReason::NotRegularFile);
#endif
}

void tst_FileReason::beforeReading()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<FileReason>, problem);
    TestDir dir;
    const QString path = QStringLiteral("2024.dat");
    // The kind "missing" matches no branch, so nothing is made under that path.
    if (kind == "file")
        QVERIFY(writeAllBytes(path, "x"));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
    else if (kind == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    QCOMPARE(problemBeforeReading(path), problem);
}

void tst_FileReason::beforeReplacing()
{
    TestDir dir;
    // A file that does not exist yet may be written, whereas problemBeforeReading reports the same
    // state as Missing.
    QCOMPARE(problemBeforeReplacing(QStringLiteral("new.dat")), std::nullopt);
    QVERIFY(writeAllBytes(QStringLiteral("old.dat"), "x"));
    QCOMPARE(problemBeforeReplacing(QStringLiteral("old.dat")), std::nullopt);
    QVERIFY(QDir().mkdir(QStringLiteral("folder.dat")));
    // A folder cannot give way to a file, so it is reported beforehand.
    QCOMPARE(problemBeforeReplacing(QStringLiteral("folder.dat")), FileReason::NotRegularFile);
}

QTEST_MAIN(tst_FileReason)
#include "tst_filereason.moc"
