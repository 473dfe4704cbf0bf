#pragma once

#include <QString>

struct ArchiveResult {
    bool ok = true;
    QString error; // what went wrong, naming the archive; empty when ok
};

// Packs the data file into the archive as its only entry, named as the file
// without any folder, compressed with Deflate at level 9, without a password.
// An archive left by an earlier run is replaced whole, never updated, and the
// replacement is atomic: a failure leaves the earlier archive as it was.
// Temporary files that an interrupted earlier write of this archive left
// beside it are removed first.
ArchiveResult writeDataArchive(const QString& archivePath, const QString& dataFile);

// The size in bytes of the named file (a name relative to the working
// directory), as a signed 32-bit number; -1 when there is no such entry.
qint32 FileSizeOf(const QString& name);
