#pragma once

#include "records/RecordCodec.h"

#include <QString>
#include <memory>
#include <vector>

class QLocale;

// Locale-aware, case-insensitive comparison of texts (system locale). The
// year's save and the grid's column sort both order through it.
//
// Sorting many lines asks the collator only where it can matter. Under each
// locale the characters of Windows-1251 are weighed once against the collator:
// those that collate as one weight of their own, in no contraction with any
// other, get a rank, equal for characters that differ only in case, in the
// collator's order. Two lines are then ordered by the ranks at the first place
// where their ranks differ; where that place holds an unranked character, or
// the lines differ only in case or accents, the collator compares them whole.
class TextOrder final {
public:
    TextOrder();
    explicit TextOrder(const QLocale& locale);
    ~TextOrder();
    Q_DISABLE_COPY_MOVE(TextOrder)

    int compare(const QString& a, const QString& b) const;
    // Indexes of texts in ascending order of compare(), equal texts in their
    // given order.
    std::vector<int> orderOf(const QList<QString>& texts) const;
    // The same for Windows-1251 lines, each standing for the text it decodes to.
    std::vector<int> orderOfLines(const std::vector<QByteArrayView>& lines) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The record lines sorted as the year file keeps them: whole lines compared as text.
RecordList sortedRecords(const RecordList& records);
