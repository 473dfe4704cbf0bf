#pragma once

#include "common/Outcome.h"
#include "common/RegularFile.h"

#include <QString>

// How writing the data archive ended; the message names the archive.
struct ArchiveResult : Outcome {
    FileState written; // the archive as written, when the lock was held for it
};

// Packs the data file into the archive as its only entry, named as the file
// without any folder, compressed with Deflate at level 9, without a password.
// An archive left by an earlier run is replaced whole, never updated, and the
// replacement is atomic: a failure leaves the earlier archive as it was.
// Temporary files that an interrupted earlier write of this archive left
// beside it are removed first.
ArchiveResult writeDataArchive(const QString& archivePath, const QString& dataFile);

// The same under the data file's lock (YearFileLock), so that no save of
// another Quendar replaces the data file meanwhile and no archive of it is
// written beside (its temporary file would look like a leftover). Waits for
// another program's save; refused, naming it, when that does not end.
ArchiveResult writeLockedDataArchive(const QString& archivePath, const QString& dataFile);

// Removes the archive once delivered, unless another Quendar has written it
// again since `written` (its own delivery needs it then), or is writing it.
void removeDeliveredArchive(const QString& archivePath, const QString& dataFile,
                            const FileState& written);

// The size in bytes of the named file (a name relative to the working
// directory), as a signed 32-bit number; -1 when there is no such entry.
qint32 FileSizeOf(const QString& name);
