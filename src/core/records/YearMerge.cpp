#include "records/YearMerge.h"

#include <QHash>

#include <algorithm>

namespace {

struct LineCounts {
    qsizetype base = 0;
    qsizetype mine = 0;
    qsizetype theirs = 0;
    qsizetype merged = 0;
    qsizetype appended = 0; // how many the result holds so far
};

qsizetype mergedCount(const LineCounts& c)
{
    const bool mineAdds = c.mine >= c.base;
    const bool theirsAdds = c.theirs >= c.base;
    if (mineAdds && theirsAdds)
        return std::max(c.mine, c.theirs);
    if (!mineAdds && !theirsAdds)
        return std::min(c.mine, c.theirs);
    // With base 2, mine 3 and theirs 1 this gives 2. It cannot fall below zero, because the side
    // that adds holds at least base.
    return c.mine + c.theirs - c.base;
}

// Appends each line of `from` while the result holds fewer of it than merged.
void appendMerged(RecordList& result, const RecordList& from, QHash<QByteArray, LineCounts>& table)
{
    for (const QByteArray& line : from) {
        LineCounts& c = table[line];
        // The appended count carries over from the pass over theirs, so mine supplies just the
        // copies still lacking.
        if (c.appended < c.merged) {
            ++c.appended;
            result.append(line);
        }
    }
}

} // namespace

RecordList mergeYearLines(const RecordList& base, const RecordList& mine, const RecordList& theirs,
                          MergeCounts* counts)
{
    QHash<QByteArray, LineCounts> table;
    table.reserve(theirs.size());
    for (const QByteArray& line : base)
        ++table[line].base;
    for (const QByteArray& line : mine)
        ++table[line].mine;
    for (const QByteArray& line : theirs)
        ++table[line].theirs;

    MergeCounts told;
    qsizetype total = 0;
    for (LineCounts& c : table) {
        c.merged = mergedCount(c);
        total += c.merged;
        told.keptFromOther += std::max<qsizetype>(c.merged - c.mine, 0);
        told.droppedByOther += std::max<qsizetype>(c.mine - c.merged, 0);
    }

    RecordList result;
    // No merged count exceeds the larger of mine and theirs, so the two passes together append
    // exactly total lines.
    result.reserve(total);
    appendMerged(result, theirs, table);
    appendMerged(result, mine, table);
    if (counts)
        *counts = told;
    return result;
}

QString mergeNotice(const QString& fileName, const MergeCounts& counts)
{
    QString text = QStringLiteral("Файлът „%1“ е бил променен от друга програма, след като "
                                  "е отворен тук.\r\nДанните от двете копия са обединени. "
                                  "Запазени повреди от другото копие: %2.")
                       .arg(fileName)
                       .arg(counts.keptFromOther);
    if (counts.droppedByOther > 0)
        text += QStringLiteral("\r\nПовреди, изтрити или променени в другото копие: %1.")
                    .arg(counts.droppedByOther);
    return text;
}
