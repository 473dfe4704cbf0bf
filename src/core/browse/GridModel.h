#pragma once

#include "browse/Period.h"
#include "records/RecordCodec.h"
#include "stats/FaultMoments.h"

#include <QAbstractTableModel>
#include <array>
#include <optional>
#include <vector>

// The cells of the fault grid, below its heading row. The filled rows come
// first, each showing its record of the year, read through the record index
// it keeps in the hidden column 5; the rows after them are blank. Cells are
// made from the record when shown, so a year of many thousands of faults
// costs a few bytes per row. Rows are counted from 0, as in any Qt model; the
// number column shows row + 1.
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
    // Of an overdue fault's cells: how long it has been open, in minutes.
    // Its tooltip (and accessible description) says so in words.
    static constexpr int OverdueRole = Qt::UserRole + 1;
    // The roles that tell of an overdue fault: OverdueRole, the tooltip and
    // the accessible description.
    static const QList<int>& overdueRoles();
    // What the fault of `line` gives for one of those roles at `now` against
    // the term (a term of 0 marks none): nothing when it is not overdue. A
    // grid of other lines (the centre's) answers its cells the same way.
    static QVariant overdueRoleData(QByteArrayView line, Minutes now, int termHours, int role);

    explicit GridModel(const RecordList* records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QStringList headings();

    // The moment and the repair term the overdue faults are marked by; a
    // term of 0 marks none. The shown cells are told of the change.
    void setRepairClock(Minutes now, int termHours);

    // A bulk change: the view hears of it once, at endLoad().
    void beginLoad();
    void endLoad();
    // Blanks every row, forgets the heading and sets the row count to MinimumGridRows.
    void clear();
    // What the filled rows are, as the period heading names it.
    void setHeading(const QString& heading) { m_heading = heading; }
    const QString& heading() const { return m_heading; }
    // Fills the next free row with the record at recordIndex.
    void appendRecord(int recordIndex);
    // The row count; never fewer than the filled rows.
    void setRowCount(int rows);
    int filledRows() const { return static_cast<int>(m_rows.size()); }

    // Cell text of a row and column; empty outside the filled rows.
    QString cell(int row, int column) const;
    // Passes the Windows-1251 bytes of every cell of the row, columns 0 to 5
    // in order, to put(column, bytes), a cell in one or more pieces: what
    // cell() shows is their text. Nothing for a row outside the filled ones.
    template <typename Put> void forEachCellPiece(int row, Put&& put) const;
    // What the grid draws of a cell: its text on one line (a memo's line
    // breaks as spaces), of which a field longer than MaxShownFieldBytes
    // shows only its beginning.
    QString shownCell(int row, int column) const;
    // The record index of a row, or nullopt for a blank row.
    std::optional<int> recordIndexAt(int row) const;
    // The record indexes of the filled rows, in the order shown.
    std::vector<int> listedIndexes() const;
    // The first row that shows the record, or nullopt.
    std::optional<int> rowOfRecord(int recordIndex) const;
    // Puts the filled rows in the given order (a permutation of 0..n-1 of the
    // present rows). Rows written back show an empty text cell as one space.
    void reorderRows(const std::vector<int>& order);

private:
    struct Row {
        int recordIndex;
        bool emptyAsSpace;
    };
    static QByteArrayView numberText(int number, std::array<char, 12>& digits);
    QByteArray cellBytes(int row, int column, qsizetype maxFieldBytes) const;
    QString cellText(int row, int column, qsizetype maxFieldBytes) const;

    QVariant overdueData(int row, int role) const;

    const RecordList* m_records;
    std::vector<Row> m_rows;
    Minutes m_now = 0;
    int m_termHours = 0;
    QString m_heading;
    int m_rowCount = MinimumGridRows;
    bool m_loading = false;
};

template <typename Put> void GridModel::forEachCellPiece(int r, Put&& put) const
{
    if (r < 0 || r >= filledRows())
        return;
    const Row& row = m_rows[r];
    std::array<char, 12> digits;
    put(NumberColumn, numberText(r + 1, digits));
    const bool hasRecord = row.recordIndex >= 0 && row.recordIndex < m_records->size();
    const RecordFieldViews fields =
        hasRecord ? recordFieldViews(m_records->at(row.recordIndex)) : RecordFieldViews{};
    const auto textCell = [&](int column, std::initializer_list<QByteArrayView> pieces) {
        bool empty = true;
        for (QByteArrayView piece : pieces) {
            if (!piece.isEmpty()) {
                put(column, piece);
                empty = false;
            }
        }
        // A sort writes an empty cell back as one space.
        if (empty && hasRecord && row.emptyAsSpace)
            put(column, QByteArrayView(" "));
    };
    const QByteArrayView twoSpaces("  ");
    textCell(ReportedColumn, {fields[0], twoSpaces, fields[1]});
    textCell(DescriptionColumn, {fields[2]});
    textCell(ClearedColumn, {fields[3], twoSpaces, fields[4]});
    textCell(CauseColumn, {fields[5]});
    put(IndexColumn, numberText(row.recordIndex, digits));
}
