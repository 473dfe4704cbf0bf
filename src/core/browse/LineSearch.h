#pragma once

#include "browse/SearchFold.h"
#include "records/RecordCodec.h"

#include <QString>
#include <array>
#include <vector>

// Finding faults by reading the record lines themselves, folding each byte as
// it is compared: the same faults as FaultSearch::matches finds, without a
// folded copy of the lines, for the centre, whose lines are every unit's year
// and would double in memory with a copy. The lines may be slices of a larger
// buffer (QByteArray::fromRawData); no byte past a line's size is read.
//
// It keeps a count of a sample of the bytes, and the last text's matches: a
// text that holds the last one (the user typed one more character) is looked
// for only in the faults that held the last. The owner of the lines calls
// invalidate() at every change of them.
class LineSearch final {
public:
    void invalidate();

    // The indexes of the faults that hold text, in the order of records.
    // Empty for a text that no fault can hold.
    std::vector<int> matches(const RecordList& records, const QString& text);

private:
    bool knows(const RecordList& records) const;
    void countBytes(const RecordList& records);

    FoldedByteCounts m_byteCounts{}; // of a sample of the lines, folded
    bool m_counted = false;
    // The lines the counts and the last matches were found in.
    const QByteArray* m_lines = nullptr;
    qsizetype m_lineCount = 0;
    QByteArray m_lastKey; // empty when there are no last matches to narrow
    std::vector<int> m_lastMatches;
};
