/*
 * Serves ready-made texts to Qt views as a read-only table. setRows and setHeadings swap content
 * inside a model reset, so attached views read everything anew.
 */
#include "stats/TextTableModel.h"

TextTableModel::TextTableModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

void TextTableModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString TextTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // value() gives an empty string for a column the row lacks, so a short row shows blank cells.
    return m_rows[std::size_t(row)].value(column);
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_headings.value(section);
}

void TextTableModel::setHeadings(QStringList headings)
{
    // Equal headings skip the reset, which would cost the views their selection.
    if (headings == m_headings)
        return;
    beginResetModel();
    m_headings = std::move(headings);
    endResetModel();
}
