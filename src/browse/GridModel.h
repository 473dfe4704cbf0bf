#pragma once

#include "records/RecordCodec.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

// The cells of the fault grid. Grid row r (1-based, the heading being row 0)
// is model row r - 1. A filled row shows its record of the year, read through
// the record index it keeps in the hidden column 5; rows after the filled ones
// are blank. Cells are made from the record when shown, so a year of many
// thousands of faults costs a few bytes per row.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NumberColumn,
        ReportedColumn,
        DescriptionColumn,
        ClearedColumn,
        CauseColumn,
        IndexColumn
    };
    static constexpr int ColumnCount = 6;

    explicit GridModel(const RecordList* records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QStringList headings();

    // A bulk change: the view hears of it once, at endLoad().
    void beginLoad();
    void endLoad();
    // Blanks every row and sets the row count to 31.
    void ClearGrid();
    // Fills the next free row with the record at recordIndex.
    void AddGridRow(int recordIndex);
    // The grid's row count, the heading row included.
    int RowCount() const { return m_rowCount; }
    void setRowCount(int rowCountWithHeading);
    int nextRow() const { return static_cast<int>(m_rows.size()) + 1; }
    int filledRows() const { return static_cast<int>(m_rows.size()); }

    // Cell text of grid row r (1-based) and column c; empty outside the filled rows.
    QString cell(int r, int c) const;
    // What the grid draws of a cell: its text, of which a field longer than
    // MaxShownFieldBytes shows only its beginning. A damaged file can hold a
    // field of megabytes, and the view draws its cells at every repaint.
    QString shownCell(int r, int c) const;
    static constexpr qsizetype MaxShownFieldBytes = 500;
    // The record index of grid row r, or nullopt for a blank row.
    std::optional<int> recordIndexAt(int r) const;
    // The first grid row (1-based) that shows the record, or nullopt.
    std::optional<int> rowOfRecord(int recordIndex) const;
    // Puts the filled rows in the given order (a permutation of 0..n-1 of the
    // present rows). Rows written back show an empty text cell as one space.
    void reorderRows(const std::vector<int>& order);

private:
    struct Row {
        int recordIndex;
        bool emptyAsSpace;
    };
    QString textCell(const Row& row, int column, qsizetype maxFieldBytes) const;
    QString cellText(int r, int c, qsizetype maxFieldBytes) const;

    const RecordList* m_records;
    std::vector<Row> m_rows;
    int m_rowCount = 31;
    bool m_loading = false;
};
