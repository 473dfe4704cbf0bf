#pragma once

#include "records/RecordCodec.h"

#include <QString>
#include <vector>

class QLocale;

// Locale-aware, case-insensitive comparison of texts (system locale). The
// year's save and the grid's column sort both order through it.
class TextOrder {
public:
    TextOrder();
    explicit TextOrder(const QLocale& locale);
    ~TextOrder();
    TextOrder(const TextOrder&) = delete;
    TextOrder& operator=(const TextOrder&) = delete;

    int compare(const QString& a, const QString& b) const;
    // Indexes of texts in ascending order, equal texts in their given order:
    // the order compare() gives, each text's collation key made only once.
    std::vector<int> orderOf(const QList<QString>& texts) const;

private:
    struct Impl;
    Impl* m_impl;
};

// The record lines sorted as the year file keeps them: whole lines compared as text.
RecordList sortedRecords(const RecordList& records);
