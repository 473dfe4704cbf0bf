#include "browse/GridModel.h"

#include "browse/Period.h"
#include "common/Cp1251.h"
#include "common/OneLineText.h"
#include "stats/RepairTerm.h"

#include <algorithm>
#include <charconv>
#include <limits>

GridModel::GridModel(const RecordList* records, QObject* parent)
    : QAbstractTableModel(parent), m_records(records)
{
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QStringList GridModel::headings()
{
    return {QStringLiteral("№"),
            QStringLiteral("Време Откриване"),
            QStringLiteral("Описание на повредата"),
            QStringLiteral("Време Закриване"),
            QStringLiteral("Причина за повредата"),
            QStringLiteral("№ Б")};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return headings().at(section);
    return {};
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return shownCell(index.row(), index.column());
    if (overdueRoles().contains(role))
        return overdueData(index.row(), role);
    return {};
}

const QList<int>& GridModel::overdueRoles()
{
    static const QList<int> roles{OverdueRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};
    return roles;
}

QVariant GridModel::overdueRoleData(QByteArrayView line, Minutes now, int termHours, int role)
{
    if (termHours <= 0)
        return {};
    const std::optional<Minutes> open = overdueFor(line, now, termHours);
    if (!open)
        return {};
    if (role == OverdueRole)
        return qlonglong(*open);
    return overdueToolTip(*open, termHours);
}

QVariant GridModel::overdueData(int row, int role) const
{
    const std::optional<int> record = recordIndexAt(row);
    if (!record || *record >= m_records->size())
        return {};
    return overdueRoleData(m_records->at(*record), m_now, m_termHours, role);
}

void GridModel::setRepairClock(Minutes now, int termHours)
{
    if (now == m_now && termHours == m_termHours)
        return;
    m_now = now;
    m_termHours = termHours;
    if (filledRows() > 0)
        emit dataChanged(index(0, 0), index(filledRows() - 1, ColumnCount - 1), overdueRoles());
}

void GridModel::beginLoad()
{
    // Makes the changes that follow skip their own reset, since resets must not nest. It is a flag
    // and no counter, so each load must end before another begins.
    m_loading = true;
    beginResetModel();
}

void GridModel::endLoad()
{
    endResetModel();
    m_loading = false;
}

void GridModel::clear()
{
    const bool own = !m_loading;
    if (own)
        beginResetModel();
    m_rows.clear();
    m_heading.clear();
    m_rowCount = MinimumGridRows;
    if (own)
        endResetModel();
}

void GridModel::appendRecord(int recordIndex)
{
    const bool own = !m_loading;
    if (own)
        beginResetModel();
    m_rows.push_back({recordIndex, false});
    // Blank rows are used up first: with 20 rows and 12 filled, a 13th record leaves the count at
    // 20.
    m_rowCount = std::max(m_rowCount, filledRows());
    if (own)
        endResetModel();
}

void GridModel::setRowCount(int rows)
{
    const bool own = !m_loading;
    if (own)
        beginResetModel();
    m_rowCount = std::max(rows, filledRows());
    if (own)
        endResetModel();
}

QByteArrayView GridModel::numberText(int number, std::array<char, 12>& digits)
{
    // Twelve characters hold the longest int, "-2147483648", so the conversion cannot run out of
    // room. The view returned points into digits and lasts only until the caller reuses them.
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    return QByteArrayView(digits.data(), end - digits.data());
}

QByteArray GridModel::cellBytes(int row, int column, qsizetype maxFieldBytes) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    QByteArray bytes;
    forEachCellPiece(row, [&bytes, column, maxFieldBytes](int c, QByteArrayView piece) {
        if (c == column)
            bytes += piece.first(std::min(piece.size(), maxFieldBytes));
    });
    return bytes;
}

QString GridModel::cellText(int row, int column, qsizetype maxFieldBytes) const
{
    return Cp1251::toText(cellBytes(row, column, maxFieldBytes));
}

QString GridModel::cell(int row, int column) const
{
    return cellText(row, column, std::numeric_limits<qsizetype>::max());
}

QString GridModel::shownCell(int row, int column) const
{
    const QByteArray bytes = cellBytes(row, column, MaxShownFieldBytes);
    return column == DescriptionColumn || column == CauseColumn ? oneLineText(bytes)
                                                                : Cp1251::toText(bytes);
}

std::optional<int> GridModel::recordIndexAt(int row) const
{
    if (row < 0 || row >= filledRows())
        return std::nullopt;
    return m_rows[row].recordIndex;
}

std::vector<int> GridModel::listedIndexes() const
{
    std::vector<int> indexes;
    indexes.reserve(m_rows.size());
    for (const Row& row : m_rows)
        indexes.push_back(row.recordIndex);
    return indexes;
}

std::optional<int> GridModel::rowOfRecord(int recordIndex) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].recordIndex == recordIndex)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void GridModel::reorderRows(const std::vector<int>& order)
{
    // Only the length is checked; the entries themselves must be valid rows.
    if (order.size() != m_rows.size())
        return;
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    // order[k] is the present row that moves to row k: records 7, 3, 9 with order 2, 0, 1 become
    // 9, 7, 3.
    for (int i : order)
        rows.push_back({m_rows[i].recordIndex, true});
    const bool own = !m_loading;
    if (own)
        beginResetModel();
    m_rows = std::move(rows);
    if (own)
        endResetModel();
}
