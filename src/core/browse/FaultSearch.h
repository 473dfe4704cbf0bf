#pragma once

#include "browse/SearchFold.h"
#include "records/RecordCodec.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// Finding faults in the open year. A fault matches when any of its fields
// holds the searched text, case ignored for Cyrillic and Latin alike, with a
// memo's line breaks read as spaces. Matching runs on a folded copy of each
// record line, made once and kept in step with the year, so that a keystroke
// costs one scan of plain bytes.

// The folded form of a record line: letters in one case, each memo line break
// as one space, and the field closers as a byte no searched text can hold, so
// that a match never runs across two fields.
QByteArray foldedForSearch(QByteArrayView line);

// The searched text as folded bytes, folded by the same table as the lines: a
// line holding a character is found by it, its upper and its lower case.
// nullopt when no fault can hold it: it is empty, holds the field closer "^",
// or holds a character that stands for no character of Windows-1251.
std::optional<QByteArray> searchKey(const QString& text);

// A fault is still open while it has no cleared date. An empty line of the
// year file is no fault at all.
bool isOpenFault(QByteArrayView line);

// The indexes of the open faults among records, in their order.
std::vector<int> openFaults(const RecordList& records);

// The folded copy of a year's record lines, one block of bytes. The owner of
// the lines calls invalidate() at every change; the copy is made again at the
// next search.
class FaultSearch final {
public:
    void invalidate();

    // The indexes of the faults that hold text, in the order of records.
    // Empty for a text that no fault can hold.
    std::vector<int> matches(const RecordList& records, const QString& text);

private:
    void build(const RecordList& records);
    void countBytes();

    QByteArray m_folded;             // every line folded, each followed by a line feed
    std::vector<qsizetype> m_starts; // where each line begins in m_folded
    FoldedByteCounts m_byteCounts{}; // of a sample of m_folded
    bool m_built = false;
};
