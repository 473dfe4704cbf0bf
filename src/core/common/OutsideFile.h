#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// A file that comes from outside the program (a unit's year file or archive,
// the centre's table of unit names, a downloaded copy) read whole, within a
// bound, and only when it is a regular file: it is opened without following a
// symbolic link and without waiting (a named pipe never blocks the read), and
// its kind is checked on the opened file before a byte is read.

// The file's bytes, or why not (Bulgarian, one or two sentences, without the
// path: the caller names the file).
struct OutsideFile {
    QByteArray bytes;
    QString problem;
    // The file's modification time, but never later than its status change
    // time (the moment this machine last changed the file): a time set ahead,
    // as a server's clock ahead stamps a downloaded copy, does not make a file
    // newer than it is.
    QDateTime modified;
    bool ok() const { return problem.isEmpty(); }
};

// Reads the file at `path`, refusing it when it is larger than `maxBytes`
// (also when it grows past that while it is read); `tooLarge` words that
// refusal from the size found.
OutsideFile readOutsideFile(const QString& path, qint64 maxBytes,
                            const std::function<QString(qint64 size)>& tooLarge);

// The kind of thing a name stands for, never following a link, and what
// the system says of it; the same for a folder's entries as for an open file.
enum class FileKind {
    Regular,
    Link, // a symbolic link (on Windows, any reparse point: a link or a junction)
    Folder,
    Other, // a device, a named pipe, a socket
};
struct FileStatus {
    FileKind kind = FileKind::Other;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 size = 0;
};
// What the user is told of a name that is no regular file.
QString notRegularFileText(FileKind kind);

#ifdef Q_OS_WIN
// From a Win32 entry: its attributes, size and last write time (a FILETIME).
FileStatus windowsFileStatus(quint32 attributes, quint64 size, quint64 lastWriteTime);
#else
struct stat;
// From stat(): the modification time, but never later than the status change.
FileStatus fileStatusOf(const struct stat& status);
#endif

// The system's error code of the call that failed just now (GetLastError()
// on Windows, errno elsewhere), and what the user is told of it.
int lastSystemError();
QString systemErrorText(int code);
