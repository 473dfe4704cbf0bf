// The figures of a year on arbitrary lines. The first byte chooses the
// moment they are drawn at (the year under way, or over) and where the
// lines are split in two; the rest is split into lines at LF, each a slice
// of the input itself, so that a read past a line's end is caught.
// Properties: two tallies of the two parts merged give the figures of one
// tally of all the lines, the causes included; a part's whole year is the
// whole year of its lines counted alone.
#include "stats/StatisticsTexts.h"
#include "stats/YearStatistics.h"

#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

bool same(const PeriodFigures& a, const PeriodFigures& b)
{
    return a.reported == b.reported && a.cleared == b.cleared && a.openAtEnd == b.openAtEnd &&
           a.timed == b.timed && a.median == b.median && a.percentile80 == b.percentile80 &&
           a.percentile95 == b.percentile95 && a.within24Hours == b.within24Hours &&
           a.within48Hours == b.within48Hours && a.longestOpen == b.longestOpen;
}

bool same(const YearStatistics& a, const YearStatistics& b)
{
    for (int m = 0; m < 12; ++m)
        if (!same(a.months[m], b.months[m]))
            return false;
    return same(a.wholeYear, b.wholeYear) && topCausesRows(a) == topCausesRows(b) &&
           a.invalidDates == b.invalidDates && a.clearedBeforeReported == b.clearedBeforeReported &&
           a.clearedLaterThanNow == b.clearedLaterThanNow &&
           a.withoutClearedDate == b.withoutClearedDate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* const bytes = reinterpret_cast<const char*>(data);
    const QDateTime now = data[0] & 1 ? QDateTime(QDate(2026, 6, 15), QTime(8, 30))
                                      : QDateTime(QDate(2027, 1, 3), QTime(4, 0));
    RecordList lines;
    const QByteArrayView rest(bytes + 1, qsizetype(size) - 1);
    for (qsizetype start = 0; start < rest.size();) {
        qsizetype end = rest.indexOf('\n', start);
        if (end < 0)
            end = rest.size();
        lines.append(QByteArray::fromRawData(rest.data() + start, end - start));
        start = end + 1;
    }
    const qsizetype split = lines.size() * (data[0] >> 1) / 127;
    const std::span<const QByteArray> all(lines.constData(), size_t(lines.size()));

    const YearStatistics once = computeYearStatistics(all, 2026, now);
    YearTally first(2026, now);
    YearTally second(2026, now);
    const PeriodFigures firstPart = first.addPart(all.first(size_t(split)));
    second.add(all.subspan(size_t(split)));
    first.merge(second);
    if (!same(first.statistics(), once))
        std::abort();
    if (!same(firstPart, computeYearStatistics(all.first(size_t(split)), 2026, now).wholeYear))
        std::abort();
    return 0;
}
