#pragma once

#include "records/RecordCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

// The words the detail panel offers as the user types a description, a cause
// or an opposite side: the earlier entries of that field in the open year
// and the year before it. Entries that differ only in letter case (Cyrillic
// and Latin) or in a memo's line breaks are one entry, shown as first
// written, a memo's line breaks as spaces; the most often used come first,
// of equal counts the one used last.
struct OfferedWords {
    struct Entry {
        QByteArrayView spelling; // the field as first written, in the lines kept
        QByteArray key;          // folded as the search folds, for matching
        int count = 0;
        int last = 0; // the place of its last use, counted over both years
    };
    std::vector<Entry> entries;
};

struct EntryWords {
    // The lines the entries' spellings are views into.
    RecordList year;
    RecordList yearBefore;
    OfferedWords description;
    OfferedWords cause;
    OfferedWords oppositeSide;
};

// The three fields' entries of both years' lines (the lists are shared, not
// copied).
EntryWords collectEntryWords(const RecordList& year, const RecordList& yearBefore);

// The entries that hold `typed` (capital and small letters alike, line
// breaks as spaces), in their order, at most `limit`, each with a memo's
// line breaks as spaces; none for an empty text or one that no entry can
// hold.
QStringList offeredWords(const OfferedWords& words, const QString& typed, int limit = 10);
