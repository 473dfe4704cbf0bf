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

// What the user is told of a name that is no regular file.
QString symbolicLinkText();
QString folderText();
QString otherKindText(); // a device, a named pipe, a socket
