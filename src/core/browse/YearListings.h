#pragma once

#include "browse/FaultSearch.h"
#include "browse/Listing.h"
#include "stats/RepairTerm.h"

#include <QObject>

class FaultYear;

// The lists the grid can show of the open year. It follows every change of
// the year's lines: the search's folded copy is made again at the next
// search, and the counts of open and overdue faults are kept current. The
// overdue faults are counted at the clock's now when the lines change, and
// again at each refreshOverdue() (the window's minute).
class YearListings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YearListings)
public:
    explicit YearListings(const FaultYear& year, QObject* parent = nullptr);
    ~YearListings() override;

    Listed list(const Listing& what, const QString& yearText, QDate today);
    int openCount() const { return m_openCount; }
    int overdueCount() const { return m_overdueCount; }
    int repairTermHours() const { return m_termHours; }
    void setRepairTerm(int hours);
    // Counts the overdue faults again at the clock's now.
    void refreshOverdue();

signals:
    // Either count changed.
    void openCountChanged(int count);

private:
    void linesChanged();
    void recount();

    const FaultYear& m_year;
    FaultSearch m_search;
    int m_openCount = 0;
    int m_overdueCount = 0;
    int m_termHours = StandardRepairTermHours;
};
