#pragma once

#include <QString>
#include <optional>

// Why a file could not be opened, read or written, told to the user: the
// common reasons in Bulgarian, any other in the system's own words.
enum class FileReason {
    Missing,            // no such file or folder
    NotRegularFile,     // a folder, a named pipe, a device...
    NoPermission,       // the user may not read or write it
    NoSpace,            // the disk (or the user's quota) is full
    ReadOnlyFileSystem, // the disk is mounted read-only
    Other,              // anything else: the system's text is shown
};

// The reason that an error number of the C library (errno) stands for.
FileReason fileReasonOfErrno(int errorNumber);

// The reason that a system error code stands for: on Windows a Win32 code
// (GetLastError()), elsewhere errno.
FileReason fileReasonOfSystemError(int code);

// The reason behind the error text of a QFile or QSaveFile, which Qt takes
// from the system's text for its error code (on Windows a Win32 code).
FileReason fileReasonOfSystemText(const QString& systemText);

// The words for the user: Bulgarian for the common reasons, the system's
// text for Other.
QString fileReasonText(FileReason reason, const QString& systemText = {});

// The same, straight from the error text of a QFile or QSaveFile.
QString fileErrorReason(const QString& systemText);

// Checks made before a file is opened, so that opening can never block (a
// named pipe waits for a writer) and the reason is known in our own words.
// The file to be read must exist and be a regular file.
std::optional<FileReason> problemBeforeReading(const QString& path);
// A file to be replaced may be missing; when it exists it must be a regular
// file that may be written.
std::optional<FileReason> problemBeforeReplacing(const QString& path);
