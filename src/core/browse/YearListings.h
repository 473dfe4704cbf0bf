#pragma once

#include "browse/FaultSearch.h"
#include "browse/Listing.h"

#include <QObject>

class FaultYear;

// The lists the grid can show of the open year. It follows every change of
// the year's lines: the search's folded copy is made again at the next
// search, and the count of open faults is kept current.
class YearListings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YearListings)
public:
    explicit YearListings(const FaultYear& year, QObject* parent = nullptr);
    ~YearListings() override;

    Listed list(const Listing& what, const QString& yearText, QDate today);
    int openCount() const { return m_openCount; }

signals:
    void openCountChanged(int count);

private:
    void linesChanged();

    const FaultYear& m_year;
    FaultSearch m_search;
    int m_openCount = 0;
};
