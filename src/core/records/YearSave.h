#pragma once

#include "records/RecordCodec.h"
#include "records/YearFile.h"
#include "records/YearFileLock.h"
#include "records/YearMerge.h"

#include <QString>
#include <chrono>
#include <functional>

// The end of a save: whether the file was written, and what a merge with a
// copy of the file that another program changed meanwhile brought in.
struct SaveResult : Outcome {
    MergeCounts merged;
    QString notice; // for the user when the merge changed anything; empty otherwise
};

// How long a save waits for others who write the year file, and when it
// keeps a backup.
struct SaveRules {
    // For another Quendar's save of the same file to end.
    std::chrono::milliseconds lockWait = YearFileLock::Wait;
    // A file that another program has changed may still be being written:
    // the save merges it only once it has stood still this long.
    std::chrono::milliseconds quietTime{200};
    // For a file that another program is writing to stand still; then the
    // save is refused.
    std::chrono::milliseconds settleWait{3000};
    // How often the file may be replaced under the save (each time read and
    // merged again) before the save is refused.
    int replaceRounds = 3;
    // A merge that drops more faults of this window than this (deleted in the
    // other copy) first keeps this window's year in the backup file.
    qsizetype backupAfterDropped = 3;
    // Run after the file was read for the last time, just before it is
    // replaced (tests put another program's write there).
    std::function<void()> beforeReplace;
};

// What a save left: the result, the lines the file now holds, sorted, and
// what the file then is.
struct YearSave {
    SaveResult written;
    RecordList sorted;
    YearFileStamp stamp;
};

// The backup beside it, one generation ("2026.dat.bak").
QString yearBackupFileName(const QString& fileName);

// Writes `mine`, sorted as the year file keeps them, over the year file.
// `base` is what was last read from the file or written to it, `read` the
// stamp of that. In order:
//   - the lock file is taken (waiting up to lockWait for another save, then
//     refused, naming the computer and the process that holds it); a lock of
//     a process that no longer runs is taken over;
//   - the file is read again; when another program has changed it, it is
//     merged only once it stands still for quietTime, read whole (not changed
//     while read, its last line not cut off); it is read again until then,
//     and the save is refused after settleWait;
//   - when it no longer holds `base`, the two copies are merged (mergeYearLines);
//     a merge that drops more than backupAfterDropped faults first writes
//     this window's year to the backup file;
//   - the new file is written under a temporary name and takes the file's
//     place only when the file is still the one read; when another program
//     has replaced it meanwhile, it is read and merged again.
// Nothing is written when a step fails: the result says why.
YearSave saveYearFile(const QString& fileName, const RecordList& mine, const RecordList& base,
                      const YearFileStamp& read, const SaveRules& rules = {});
