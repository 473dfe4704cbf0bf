#pragma once

#include "browse/Listing.h"
#include "stats/FaultMoments.h"

#include <QAbstractTableModel>
#include <vector>

class CentreYear;

// The cells of the centre's grid: the report's columns and the unit, one row
// per listed fault, made from the fault's line when shown. Nothing in it can
// be edited.
class CentreGridModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreGridModel)
public:
    enum Column {
        NumberColumn,
        UnitColumn,
        ReportedDateColumn,
        ReportedTimeColumn,
        DescriptionColumn,
        OppositeColumn,
        ClearedDateColumn,
        ClearedTimeColumn,
        CauseColumn,
    };
    static constexpr int ColumnCount = 9;
    explicit CentreGridModel(QObject* parent = nullptr);

    static QStringList headings();

    // Shows the listed lines of the year, in their order; nullptr shows nothing.
    void show(const CentreYear* year, Listed listed);
    const std::vector<int>& listedIndexes() const { return m_indexes; }
    // What the rows are, as the listing's heading names them.
    const QString& heading() const { return m_heading; }
    // The unit's label of each listed row, for the report's unit column.
    std::vector<QString> listedUnits() const;

    QString cell(int row, int column) const;
    // The moment and the repair term the overdue faults are marked by, as in
    // the unit's grid (GridModel::OverdueRole, the tooltip, the accessible
    // description); a term of 0 marks none.
    void setRepairClock(Minutes nowMinute, int termHours);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cellText(int row, int column, qsizetype maxFieldBytes) const;
    QVariant overdueData(int row, int role) const;

    const CentreYear* m_year = nullptr;
    std::vector<int> m_indexes;
    QString m_heading;
    Minutes m_now = 0;
    int m_termHours = 0;
};
