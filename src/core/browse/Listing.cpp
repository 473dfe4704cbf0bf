#include "browse/Listing.h"

#include "browse/FaultSearch.h"
#include "browse/Period.h"
#include "common/CountText.h"
#include "stats/RepairTerm.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Every line of the year, an empty one included, is a row of the year's list.
std::vector<int> everyLine(const RecordList& records)
{
    std::vector<int> all(static_cast<std::size_t>(records.size()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

std::vector<int> reportedIn(int month, const RecordList& records)
{
    std::vector<int> found;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (RecordMonth(records.at(i)) == month)
            found.push_back(static_cast<int>(i));
    return found;
}

} // namespace

Listing Listing::period(int month)
{
    return month == 0 ? Listing{.kind = Kind::Year} : Listing{.kind = Kind::Month, .month = month};
}

Listing Listing::search(const QString& text)
{
    return {.kind = Kind::Search, .text = text};
}

Listing Listing::openFaults()
{
    return {.kind = Kind::OpenFaults};
}

Listing Listing::shift(const QDateTime& end, int hours)
{
    return {.kind = Kind::Shift, .shiftEnd = end, .shiftHours = hours};
}

std::vector<int> shiftFaults(const RecordList& records, const QDateTime& end, int hours)
{
    const Minutes last = minuteOf(end);
    const Minutes first = last - Minutes(hours) * 60;
    const auto within = [&](Minutes moment) { return moment >= first && moment <= last; };
    std::vector<int> duringShift;
    std::vector<int> stillOpen;
    // Each part in the order the faults were reported (the year's lines are
    // sorted by day of the month first after a save); a fault without real
    // dates after the others, in the order of the lines.
    std::vector<Minutes> reportedAt(static_cast<std::size_t>(records.size()),
                                    std::numeric_limits<Minutes>::max());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const FaultMoments fault = faultMoments(records.at(i));
        const bool dated = fault.kind != FaultMoments::Kind::NoFault &&
                           fault.kind != FaultMoments::Kind::InvalidDates;
        if (dated)
            reportedAt[static_cast<std::size_t>(i)] = fault.reported;
        const bool reported = dated && within(fault.reported);
        const bool cleared = (fault.kind == FaultMoments::Kind::Cleared ||
                              fault.kind == FaultMoments::Kind::ClearedBeforeReported) &&
                             within(fault.cleared);
        if (reported || cleared)
            duringShift.push_back(static_cast<int>(i));
        else if (isOpenFault(records.at(i)))
            stillOpen.push_back(static_cast<int>(i));
    }
    const auto byReport = [&](int a, int b) {
        return reportedAt[static_cast<std::size_t>(a)] < reportedAt[static_cast<std::size_t>(b)];
    };
    std::stable_sort(duringShift.begin(), duringShift.end(), byReport);
    std::stable_sort(stillOpen.begin(), stillOpen.end(), byReport);
    duringShift.insert(duringShift.end(), stillOpen.begin(), stillOpen.end());
    return duringShift;
}

QString shiftHeading(const QDateTime& end, int hours)
{
    const QDateTime start = end.addSecs(-qint64(hours) * 3600);
    const QString day = QStringLiteral("dd.MM.yyyy");
    const QString time = QStringLiteral("hh:mm");
    const QString endText = start.date() == end.date()
                                ? end.toString(time)
                                : end.toString(day) + QLatin1Char(' ') + end.toString(time);
    return QStringLiteral("Смяна %1 %2 – %3")
        .arg(start.toString(day), start.toString(time), endText);
}

QString shiftNodeText()
{
    return QStringLiteral("Смяна");
}

Listed listFaults(const Listing& what, const RecordList& records, const QString& yearText,
                  QDate today, FaultSearch& search)
{
    Listed listed;
    switch (what.kind) {
    case Listing::Kind::Year:
        listed.indexes = everyLine(records);
        listed.heading = periodHeading(0, yearText);
        break;
    case Listing::Kind::Month:
        listed.indexes = reportedIn(what.month, records);
        listed.heading = periodHeading(what.month, yearText);
        break;
    case Listing::Kind::Search:
        listed.indexes = search.matches(records, what.text);
        listed.heading = searchHeading(what.text, static_cast<int>(listed.indexes.size()));
        break;
    case Listing::Kind::OpenFaults:
        listed.indexes = openFaults(records);
        listed.heading = openFaultsHeading(today);
        break;
    case Listing::Kind::Shift:
        listed.indexes = shiftFaults(records, what.shiftEnd, what.shiftHours);
        listed.heading = shiftHeading(what.shiftEnd, what.shiftHours);
        break;
    }
    return listed;
}

QString searchHeading(const QString& text, int count)
{
    const QString faults = count == 1 ? QStringLiteral("повреда") : QStringLiteral("повреди");
    return QStringLiteral("Търсене „%1“: %2 %3").arg(text, groupedCount(count), faults);
}

QString openFaultsHeading(QDate today)
{
    return QStringLiteral("Неотстранени повреди към ") +
           today.toString(QStringLiteral("dd.MM.yyyy"));
}

QString openFaultsNodeText(int count, int overdue)
{
    return QStringLiteral("Неотстранени (%1%2)")
        .arg(groupedCount(count), overdueCountText(overdue));
}

QString unitNodeText(const QString& label, int count, int overdue)
{
    return QStringLiteral("%1 (%2%3)").arg(label, groupedCount(count), overdueCountText(overdue));
}

QString overdueCountText(int overdue)
{
    if (overdue == 0)
        return {};
    const QString word = overdue == 1 ? QStringLiteral("просрочена") : QStringLiteral("просрочени");
    return QStringLiteral(", %1 %2").arg(groupedCount(overdue), word);
}
