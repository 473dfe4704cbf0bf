#include "browse/EntryWords.h"

#include "browse/FaultSearch.h"
#include "common/OneLineText.h"
#include "common/TwoThreads.h"

#include <QHash>
#include <algorithm>

namespace {

constexpr int DescriptionField = 2;
constexpr int CauseField = 5;
constexpr int OppositeSideField = 6;
constexpr int FieldsRead = OppositeSideField + 1;

// One field's entries of both years, the year before first. Each spelling
// is counted by its bytes, so that it is folded once however often it is
// used; then the spellings are merged by their folded key.
OfferedWords fieldWords(const RecordList& before, const RecordList& year, int field)
{
    struct Spelling {
        int count = 0;
        int last = 0;
    };
    QHash<QByteArrayView, Spelling> bySpelling;
    std::vector<QByteArrayView> order; // each spelling's first use
    bySpelling.reserve(before.size() + year.size());
    int place = 0;
    for (const RecordList* lines : {&before, &year}) {
        for (const QByteArray& line : *lines) {
            ++place;
            if (line.isEmpty())
                continue;
            const QByteArrayView text = recordFieldViews(line, FieldsRead)[field];
            if (text.isEmpty())
                continue;
            Spelling& seen = bySpelling[text];
            if (seen.count++ == 0)
                order.push_back(text);
            seen.last = place;
        }
    }
    OfferedWords words;
    words.entries.reserve(order.size());
    QHash<QByteArrayView, qsizetype> byKey;
    byKey.reserve(qsizetype(order.size()));
    for (const QByteArrayView spelling : order) {
        const Spelling& seen = bySpelling.value(spelling);
        QByteArray key = foldedForSearch(spelling);
        const auto known = byKey.constFind(key);
        if (known != byKey.cend()) {
            OfferedWords::Entry& entry = words.entries[std::size_t(known.value())];
            entry.count += seen.count;
            entry.last = std::max(entry.last, seen.last);
            continue;
        }
        words.entries.push_back({spelling, std::move(key), seen.count, seen.last});
        // The entry's key stays where it is: the vector has all the room it needs.
        byKey.insert(words.entries.back().key, qsizetype(words.entries.size() - 1));
    }
    std::sort(words.entries.begin(), words.entries.end(),
              [](const OfferedWords::Entry& a, const OfferedWords::Entry& b) {
                  return a.count != b.count ? a.count > b.count : a.last > b.last;
              });
    return words;
}

} // namespace

EntryWords collectEntryWords(const RecordList& year, const RecordList& yearBefore)
{
    EntryWords words{year, yearBefore, {}, {}, {}};
    // The descriptions, nearly one a fault, on a thread of their own.
    const auto descriptions = [&] {
        words.description = fieldWords(words.yearBefore, words.year, DescriptionField);
    };
    const auto cause = [&] { words.cause = fieldWords(words.yearBefore, words.year, CauseField); };
    const auto opposite = [&] {
        words.oppositeSide = fieldWords(words.yearBefore, words.year, OppositeSideField);
    };
    const auto others = [&] {
        if (usableCores() >= 3) {
            runOnTwoThreads(cause, opposite);
        } else {
            cause();
            opposite();
        }
    };
    if (hasSecondCore()) {
        runOnTwoThreads(descriptions, others);
    } else {
        descriptions();
        others();
    }
    return words;
}

QStringList offeredWords(const OfferedWords& words, const QString& typed, int limit)
{
    QStringList offered;
    const std::optional<QByteArray> key = searchKey(typed);
    if (!key)
        return offered;
    for (const OfferedWords::Entry& entry : words.entries) {
        if (!QByteArrayView(entry.key).contains(*key))
            continue;
        offered.append(oneLineText(entry.spelling));
        if (offered.size() == limit)
            break;
    }
    return offered;
}
