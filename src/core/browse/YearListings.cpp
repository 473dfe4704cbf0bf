#include "browse/YearListings.h"

#include "records/FaultYear.h"

YearListings::YearListings(const FaultYear& year, QObject* parent) : QObject(parent), m_year(year)
{
    connect(&year, &FaultYear::linesReplaced, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineAdded, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineChanged, this, &YearListings::linesChanged);
    connect(&year, &FaultYear::lineRemoved, this, &YearListings::linesChanged);
    m_openCount = static_cast<int>(openFaults(year.lines()).size());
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
    const int count = static_cast<int>(openFaults(m_year.lines()).size());
    if (count == m_openCount)
        return;
    m_openCount = count;
    emit openCountChanged(count);
}
