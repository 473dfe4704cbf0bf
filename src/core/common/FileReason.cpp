/*
 * Turns a failure into a reason and the reason into words for the user. One table of errno values
 * serves both the lookup by number and the lookup by Qt's error text. The checks made before
 * opening reach the same reasons from QFileInfo, without opening the file.
 */
#include "common/FileReason.h"

#include <QFileInfo>
#include <cerrno>

namespace {

struct ErrnoReason {
    int errorNumber;
    FileReason reason;
};

// Several numbers may share one reason. EDQUOT is guarded because some platforms do not define it.
constexpr ErrnoReason ErrnoReasons[] = {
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

} // namespace

FileReason fileReasonOfErrno(int errorNumber)
{
    for (const ErrnoReason& entry : ErrnoReasons) {
        if (entry.errorNumber == errorNumber)
            return entry.reason;
    }
    return FileReason::Other;
}

FileReason fileReasonOfSystemText(const QString& systemText)
{
    if (systemText.isEmpty())
        return FileReason::Other;
    for (const ErrnoReason& entry : ErrnoReasons) {
        // The text is compared with the system's present wording for each number, so this works in
        // whatever language the system speaks. The match is exact: a text with anything added,
        // such as a file name, gives Other.
        if (systemText == qt_error_string(entry.errorNumber))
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
