#include "common/FileReason.h"

#include <QFileInfo>
#include <cerrno>
#include <span>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

struct CodeReason {
    int code;
    FileReason reason;
};

// The C library's error numbers.
constexpr CodeReason ErrnoReasons[] = {
    {ENOENT, FileReason::Missing},
    {ENOTDIR, FileReason::Missing}, // a folder on the way is a file
    {EISDIR, FileReason::NotRegularFile},
    {EACCES, FileReason::NoPermission},
    {EPERM, FileReason::NoPermission},
    {ENOSPC, FileReason::NoSpace},
#ifdef EDQUOT
    {EDQUOT, FileReason::NoSpace},
#endif
    {EROFS, FileReason::ReadOnlyFileSystem},
};

// The system's own error codes, those that Qt's file classes word their
// errors from: on Windows the Win32 codes of GetLastError(), which are not
// the C library's numbers; elsewhere errno.
#ifdef Q_OS_WIN
constexpr CodeReason Win32Reasons[] = {
    {ERROR_FILE_NOT_FOUND, FileReason::Missing},
    {ERROR_PATH_NOT_FOUND, FileReason::Missing},
    {ERROR_BAD_NETPATH, FileReason::Missing},
    {ERROR_DIRECTORY, FileReason::NotRegularFile},
    {ERROR_ACCESS_DENIED, FileReason::NoPermission},
    {ERROR_DISK_FULL, FileReason::NoSpace},
    {ERROR_HANDLE_DISK_FULL, FileReason::NoSpace},
    {ERROR_WRITE_PROTECT, FileReason::ReadOnlyFileSystem},
};
constexpr std::span<const CodeReason> SystemReasons = Win32Reasons;
#else
constexpr std::span<const CodeReason> SystemReasons = ErrnoReasons;
#endif

FileReason reasonIn(std::span<const CodeReason> table, int code)
{
    for (const CodeReason& entry : table) {
        if (entry.code == code)
            return entry.reason;
    }
    return FileReason::Other;
}

} // namespace

FileReason fileReasonOfErrno(int errorNumber)
{
    return reasonIn(ErrnoReasons, errorNumber);
}

FileReason fileReasonOfSystemError(int code)
{
    return reasonIn(SystemReasons, code);
}

FileReason fileReasonOfSystemText(const QString& systemText)
{
    if (systemText.isEmpty())
        return FileReason::Other;
    for (const CodeReason& entry : SystemReasons) {
        if (systemText == qt_error_string(entry.code))
            return entry.reason;
    }
    return FileReason::Other;
}

QString fileReasonText(FileReason reason, const QString& systemText)
{
    switch (reason) {
    case FileReason::Missing:
        return QStringLiteral("няма такъв файл или папка");
    case FileReason::NotRegularFile:
        return QStringLiteral("не е обикновен файл");
    case FileReason::NoPermission:
        return QStringLiteral("няма права за достъп до него");
    case FileReason::NoSpace:
        return QStringLiteral("няма свободно място на диска");
    case FileReason::ReadOnlyFileSystem:
        return QStringLiteral("дискът е само за четене");
    case FileReason::Other:
        break;
    }
    // Reached for Other alone, the one reason whose words come from the caller.
    return systemText.isEmpty() ? QStringLiteral("неизвестна грешка") : systemText;
}

QString fileErrorReason(const QString& systemText)
{
    return fileReasonText(fileReasonOfSystemText(systemText), systemText);
}

std::optional<FileReason> problemBeforeReading(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone counts as missing.
    if (!info.exists())
        return FileReason::Missing;
    if (!info.isFile())
        return FileReason::NotRegularFile;
    return std::nullopt;
}

std::optional<FileReason> problemBeforeReplacing(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        return FileReason::NotRegularFile;
    if (!info.isWritable())
        return FileReason::NoPermission;
    return std::nullopt;
}
