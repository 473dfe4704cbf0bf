#pragma once

#include "records/RecordCodec.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// What the centre reads of a folder of the units' year files: for one year,
// every unit's faults, from the archives the units upload
// (YYYY<suffix>.dat.zip) and from plain year files (YYYY<suffix>.dat). The
// files are outside input: whatever is wrong with one is told, never written
// anywhere, and costs at most that file.

// One unit's year: the suffix that tells the unit apart (empty for the unit
// without one), the file it was read from and its fault lines in file order.
// The lines point into `text` (QByteArray::fromRawData), the year file's
// bytes: they live only as long as it does, and are not NUL-terminated.
struct UnitYear {
    QString suffix;
    QString filePath;   // absolute path of the file read
    QDateTime modified; // that file's modification time
    QByteArray text;
    RecordList lines;
};

// A file of the folder that was not read, or read only in part, and why, as
// the "not read" panel shows it (Bulgarian).
struct NotRead {
    QString filePath;
    QString reason;
};

struct CentreFolderRead {
    std::vector<UnitYear> units; // ordered by suffix
    std::vector<NotRead> notRead;
};

// The bound of a year's files of all units together, held in memory at once:
// a quarter of the memory the process may use (common/MachineMemory.h), at
// most 4 GiB, at least 256 MiB (one unit's largest year).
qint64 centreYearMemoryBound(qint64 usableMemory);

// The bounds of what is read: a file beyond them is not read.
struct CentreReadLimits {
    qint64 maxArchiveBytes = qint64(256) << 20; // an archive's own size
    qint64 maxYearBytes = qint64(256) << 20;    // a year file, or an archive's entry inflated
    qsizetype maxFilesInFolder = 100000;        // names looked at in one folder
    // The year files' texts of all units together, and the archives being
    // read meanwhile; a file that would go beyond is not read and is told.
    qint64 maxTotalBytes = defaultTotalBytes();

    static qint64 defaultTotalBytes();
};

// The years of which the folders hold a year file or an archive, ascending.
QList<int> centreYearsIn(const QStringList& folders);

// Reads the year files of `year` of every unit found in the folders, on all
// cores. A unit with more than one file for the year (in one folder or
// across them) is read from the newest (of two as new, the archive, then the
// earlier folder), and the others are told; when the newest cannot be read,
// the next one is. A folder named twice is read once.
//
// What is told, besides a file that cannot be read: a name that starts with
// the year and ends in ".dat" or ".dat.zip" in other capitals, or whose
// suffix a unit could not have (settings/FileSuffix.h), or that is not in the
// system's encoding; such a name that is a symbolic link, a folder, a pipe or
// a device (never opened nor followed); a file whose lines are not all
// faults (the faults are read). Any other name is passed over silently.
// Suffixes are told apart by case, as the file system does.
CentreFolderRead readCentreYear(const QStringList& folders, int year,
                                const CentreReadLimits& limits = {});
