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

// The bounds of what is read: a file beyond them is not read.
struct CentreReadLimits {
    qint64 maxArchiveBytes = qint64(256) << 20; // an archive's own size
    qint64 maxYearBytes = qint64(256) << 20;    // a year file, or an archive's entry inflated
    qsizetype maxFilesInFolder = 100000;         // names looked at in one folder
};

// The years of which the folders hold a year file or an archive, ascending.
QList<int> centreYearsIn(const QStringList& folders);

// Reads the year files of `year` of every unit found in the folders, on all
// cores. A unit with more than one file for the year (in one folder or
// across them) is read from the newest, and the others are told.
CentreFolderRead readCentreYear(const QStringList& folders, int year,
                                const CentreReadLimits& limits = {});
