#include "centre/CentreGridModel.h"

#include "browse/GridModel.h"
#include "centre/CentreYear.h"
#include "common/OneLineText.h"
#include "stats/RepairTerm.h"

#include <limits>

namespace {

// The record field shown in a column (1-based), 0 for the number and the unit.
int fieldOfColumn(int column)
{
    // Indexed by Column, whose order is not the record's: OppositeColumn (5) gives field 7, shown
    // between fields 3 and 4. There is no range check here; cellText() makes it.
    static constexpr int Fields[CentreGridModel::ColumnCount] = {0, 0, 1, 2, 3, 7, 4, 5, 6};
    return Fields[column];
}

} // namespace

CentreGridModel::CentreGridModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList CentreGridModel::headings()
{
    return {QStringLiteral("№"),
            QStringLiteral("Звено"),
            QStringLiteral("Заведена на"),
            QStringLiteral("Час"),
            QStringLiteral("Описание на повредата"),
            QStringLiteral("Отсрещна страна"),
            QStringLiteral("Отстранена на"),
            QStringLiteral("Час"),
            QStringLiteral("Причина за повредата")};
}

void CentreGridModel::show(const CentreYear* year, Listed listed)
{
    // A full reset, since the new rows have no relation to the old ones and views must drop their
    // indexes.
    beginResetModel();
    m_year = year;
    m_indexes = year ? std::move(listed.indexes) : std::vector<int>{};
    m_heading = year ? std::move(listed.heading) : QString();
    endResetModel();
}

std::vector<QString> CentreGridModel::listedUnits() const
{
    std::vector<QString> units;
    units.reserve(m_indexes.size());
    for (int line : m_indexes) {
        const int unit = m_year->unitOf(line);
        // A line outside every unit still adds an empty label, so the result stays parallel to the
        // rows.
        units.push_back(unit >= 0 ? m_year->units()[size_t(unit)].label : QString());
    }
    return units;
}

QString CentreGridModel::cellText(int row, int column, qsizetype maxFieldBytes) const
{
    if (!m_year || row < 0 || row >= int(m_indexes.size()) || column < 0 || column >= ColumnCount)
        return {};
    const int line = m_indexes[size_t(row)];
    if (column == NumberColumn)
        return QString::number(row + 1);
    if (column == UnitColumn) {
        const int unit = m_year->unitOf(line);
        return unit >= 0 ? m_year->units()[size_t(unit)].label : QString();
    }
    const QByteArrayView field = recordFieldView(m_year->lines().at(line), fieldOfColumn(column));
    return oneLineText(field.first(std::min(field.size(), maxFieldBytes)));
}

QString CentreGridModel::cell(int row, int column) const
{
    return cellText(row, column, std::numeric_limits<qsizetype>::max());
}

int CentreGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_indexes.size());
}

int CentreGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CentreGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column(), MaxShownFieldBytes);
    if (role == GridModel::OverdueRole || role == Qt::ToolTipRole ||
        role == Qt::AccessibleDescriptionRole)
        return overdueData(index.row(), role);
    return {};
}

QVariant CentreGridModel::overdueData(int row, int role) const
{
    if (!m_year || m_termHours <= 0 || row < 0 || row >= int(m_indexes.size()))
        return {};
    const int line = m_indexes[size_t(row)];
    if (line < 0 || line >= m_year->lines().size())
        return {};
    const std::optional<Minutes> open = overdueFor(m_year->lines().at(line), m_now, m_termHours);
    if (!open)
        return {};
    if (role == GridModel::OverdueRole)
        return qlonglong(*open);
    return overdueToolTip(*open, m_termHours);
}

void CentreGridModel::setRepairClock(Minutes nowMinute, int termHours)
{
    if (nowMinute == m_now && termHours == m_termHours)
        return;
    m_now = nowMinute;
    m_termHours = termHours;
    if (!m_indexes.empty())
        emit dataChanged(index(0, 0), index(int(m_indexes.size()) - 1, ColumnCount - 1),
                         {GridModel::OverdueRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QVariant CentreGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return headings().at(section);
    return {};
}
