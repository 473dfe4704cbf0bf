#pragma once

#include "records/RecordCodec.h"

#include <QString>

// How a merge with another copy of the year file changed this window's lines.
struct MergeCounts {
    qsizetype keptFromOther = 0;  // lines of the other copy that this window did not hold
    qsizetype droppedByOther = 0; // lines of this window that the other copy had deleted

    bool changedAnything() const { return keptFromOther > 0 || droppedByOther > 0; }
};

// Joins the lines of this window with those of another copy of the same year
// file, both grown from `base`, the lines as last read or written here. A
// line is the same fault on both sides when it is equal byte for byte, and a
// change of a fault is the removal of its old line and the addition of its
// new one. For each distinct line, with its counts in base, mine and theirs:
//   - neither side has fewer than base (an addition, or no change): the
//     larger count, so a line added on both sides is kept once;
//   - neither side has more than base (a deletion, or no change): the
//     smaller count, so a line deleted on either side goes;
//   - one side added, the other deleted: both changes, mine + theirs - base.
// So the result is the other copy's lines, minus those deleted here, plus
// those added or changed here; a fault changed on both sides keeps both new
// lines. Theirs come first, in their order, then the lines only mine adds.
RecordList mergeYearLines(const RecordList& base, const RecordList& mine, const RecordList& theirs,
                          MergeCounts* counts = nullptr);

// The words for the user after a save that merged another copy of the file.
QString mergeNotice(const QString& fileName, const MergeCounts& counts);
