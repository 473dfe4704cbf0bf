// File errors told to the user: the common reasons in Bulgarian, any other
// in the system's words; and the checks that keep a named pipe from blocking.
#include "common/FileReason.h"
#include "support/TestDir.h"

#include <QSaveFile>
#include <QtTest>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

// Lets the enumeration be a column of the data tables; QTest passes such values through QVariant.
Q_DECLARE_METATYPE(FileReason)

class tst_FileReason final : public QObject {
    Q_OBJECT
private slots:
    void reasons_data();
    void reasons();
    void systemErrors_data();
    void systemErrors();
    void errorsOfQtsFiles_data();
    void errorsOfQtsFiles();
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
    QCOMPARE(fileReasonText(fileReasonOfErrno(errorNumber)), text);
#ifndef Q_OS_WIN
    // QFile and QSaveFile pass the system's text for the error number on
    // (on Windows, for a Win32 code: systemErrors).
    const QString systemText = qt_error_string(errorNumber);
    QCOMPARE(fileReasonOfSystemText(systemText), reason);
    QCOMPARE(fileErrorReason(systemText), text);
#endif
}

// The codes Qt's file classes word their errors from: Win32's on Windows,
// whose numbers mean other things as errno (5 is EIO, 13 ERROR_INVALID_DATA).
void tst_FileReason::systemErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<FileReason>("reason");
#ifdef Q_OS_WIN
    QTest::newRow("no such file") << int(ERROR_FILE_NOT_FOUND) << FileReason::Missing;
    QTest::newRow("no such folder") << int(ERROR_PATH_NOT_FOUND) << FileReason::Missing;
    QTest::newRow("access denied") << int(ERROR_ACCESS_DENIED) << FileReason::NoPermission;
    QTest::newRow("disk full") << int(ERROR_DISK_FULL) << FileReason::NoSpace;
    QTest::newRow("disk full on write") << int(ERROR_HANDLE_DISK_FULL) << FileReason::NoSpace;
    QTest::newRow("write protected") << int(ERROR_WRITE_PROTECT) << FileReason::ReadOnlyFileSystem;
    QTest::newRow("in use") << int(ERROR_SHARING_VIOLATION) << FileReason::Other;
    QTest::newRow("bad data, errno's EACCES") << int(ERROR_INVALID_DATA) << FileReason::Other;
#else
    QTest::newRow("no such file") << ENOENT << FileReason::Missing;
    QTest::newRow("access denied") << EACCES << FileReason::NoPermission;
    QTest::newRow("disk full") << ENOSPC << FileReason::NoSpace;
    QTest::newRow("read-only") << EROFS << FileReason::ReadOnlyFileSystem;
    QTest::newRow("input/output error") << EIO << FileReason::Other;
#endif
}

void tst_FileReason::systemErrors()
{
    QFETCH(int, code);
    QFETCH(FileReason, reason);
    QCOMPARE(fileReasonOfSystemError(code), reason);
    const QString systemText = qt_error_string(code);
    QCOMPARE(fileReasonOfSystemText(systemText), reason);
    if (reason == FileReason::Other)
        QCOMPARE(fileErrorReason(systemText), systemText);
    else
        QCOMPARE(fileErrorReason(systemText), fileReasonText(reason));
}

// What QFile and QSaveFile really report, told in our own words.
void tst_FileReason::errorsOfQtsFiles_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<FileReason>("reason");
    QTest::newRow("missing file read") << "read missing.dat" << FileReason::Missing;
    QTest::newRow("missing folder read") << "read nowhere/2026.dat" << FileReason::Missing;
    QTest::newRow("missing folder written") << "write nowhere/2026.dat" << FileReason::Missing;
    QTest::newRow("missing folder saved") << "save nowhere/2026.dat" << FileReason::Missing;
#ifdef Q_OS_WIN
    // Windows answers a folder opened as a file with "access denied".
    QTest::newRow("folder written") << "write folder" << FileReason::NoPermission;
#else
    QTest::newRow("folder written") << "write folder" << FileReason::NotRegularFile;
#endif
}

void tst_FileReason::errorsOfQtsFiles()
{
    QFETCH(QString, how);
    QFETCH(FileReason, reason);
    TestDir dir;
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    const QString kind = how.section(QLatin1Char(' '), 0, 0);
    const QString path = how.section(QLatin1Char(' '), 1);
    QString systemText;
    if (kind == "save") {
        QSaveFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        systemText = file.errorString();
    } else {
        QFile file(path);
        QVERIFY(!file.open(kind == "read" ? QIODevice::ReadOnly : QIODevice::WriteOnly));
        systemText = file.errorString();
    }
    QCOMPARE(fileReasonOfSystemText(systemText), reason);
    QCOMPARE(fileErrorReason(systemText), fileReasonText(reason));
}

void tst_FileReason::otherKeepsTheSystemText()
{
#ifdef Q_OS_WIN
    const QString systemText = qt_error_string(ERROR_SHARING_VIOLATION);
#else
    const QString systemText = qt_error_string(EIO);
#endif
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
