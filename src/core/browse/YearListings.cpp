#include "browse/YearListings.h"

#include "common/Clock.h"
#include "records/FaultYear.h"
#include "stats/RepairTerm.h"

YearListings::YearListings(const FaultYear& year, QObject* parent) : QObject(parent), m_year(year)
{
    connect(&year, &FaultYear::linesReplaced, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineAdded, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineChanged, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineRemoved, this, &YearListings::linesChanged);
    recount();
}

YearListings::~YearListings() = default;

Listed YearListings::list(const Listing& what, const QString& yearText, QDate today)
{
    return listFaults(what, m_year.lines(), yearText, today, m_search);
}

// A change of one line can move every later index, so the folded copy goes
// as a whole; counting the open faults again is one quick pass.
void YearListings::linesChanged()
{
    m_search.invalidate();
    refreshOverdue();
}

void YearListings::setRepairTerm(int hours)
{
    if (hours == m_termHours)
        return;
    m_termHours = hours;
    refreshOverdue();
}

void YearListings::refreshOverdue()
{
    const int open = m_openCount;
    const int overdue = m_overdueCount;
    recount();
    if (open != m_openCount || overdue != m_overdueCount)
        emit openCountChanged(m_openCount);
}

void YearListings::recount()
{
    const std::vector<int> open = openFaults(m_year.lines());
    const Minutes now = minuteOf(Clock::now());
    int overdue = 0;
    for (const int index : open)
        overdue += overdueFor(m_year.lines().at(index), now, m_termHours).has_value();
    m_openCount = static_cast<int>(open.size());
    m_overdueCount = overdue;
}
