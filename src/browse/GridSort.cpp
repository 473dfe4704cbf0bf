/*
 * Sorts the fault grid by building one text line per numbered row and letting a TextOrder order
 * those lines. A line holds the key of the chosen column, the reported date as second key, a
 * joiner and then all the row's cells. sortGrid() applies the resulting order to the model, while
 * rowTextOf() and cellsOfRowText() take such a line apart again. headingColumnAt() turns a mouse
 * position into the column to sort by.
 */
#include "browse/GridSort.h"

#include "browse/GridModel.h"
#include "records/RecordSort.h"

namespace {

constexpr QStringView LineEnd = u"\r\n";

using RowCells = std::array<QString, GridModel::ColumnCount>;

bool isDateColumn(int column)
{
    return column == GridModel::ReportedColumn || column == GridModel::ClearedColumn;
}

// Takes all six cells, the hidden record index included, so the row's text still tells which
// record it shows.
RowCells cellsOfRow(const GridModel& grid, int row)
{
    RowCells cells;
    for (int c = 0; c < GridModel::ColumnCount; ++c)
        cells[c] = grid.cell(row, c);
    return cells;
}

// Appends what DateTimeSortKey gives for text.
void appendDateTimeKey(QString& key, QStringView text)
{
    // Characters 7 to 10 (year), 4 and 5 (month), 1 and 2 (day), then 11 on.
    key += text.mid(6, 4);
    key += u'.';
    key += text.mid(3, 2);
    key += u'.';
    key += text.mid(0, 2);
    key += text.mid(10);
}

QString keyLineOf(const RowCells& cells, int column)
{
    // The 5 covers the two dots that each of up to two date keys can add, and the joiner.
    qsizetype length = cells[column].size() + cells[GridModel::ReportedColumn].size() + 5;
    for (const QString& cell : cells)
        length += cell.size() + LineEnd.size();

    QString line;
    line.reserve(length);
    if (isDateColumn(column))
        appendDateTimeKey(line, cells[column]);
    else
        line += cells[column];
    // Rows that are equal in the chosen column fall back on the reported date and time.
    appendDateTimeKey(line, cells[GridModel::ReportedColumn]);
    line += SortJoiner;
    for (const QString& cell : cells) {
        line += cell;
        line += LineEnd;
    }
    return line;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

bool isSortColumn(int column)
{
    return column >= FirstSortColumn && column <= LastSortColumn;
}

// Puts the year first so that plain text order is date order: "05.03.2024 14:30" becomes
// "2024.03.05 14:30". Short text is not an error, as missing parts add nothing; an empty text
// gives "..".
QString DateTimeSortKey(const QString& text)
{
    QString key;
    key.reserve(text.size() + 2);
    appendDateTimeKey(key, text);
    return key;
}

int sortRowCount(const GridModel& grid)
{
    int n = 0;
    // RowCount() includes the heading, so with 31 the last row tested is 30. Counting ends at the
    // first row without a number.
    while (n + 1 < grid.RowCount() && !grid.cell(n + 1, GridModel::NumberColumn).isEmpty())
        ++n;
    return n;
}

QString sortKeyLine(const GridModel& grid, int row, int column)
{
    return keyLineOf(cellsOfRow(grid, row), column);
}

QStringList sortKeyLines(const GridModel& grid, int column)
{
    const int n = sortRowCount(grid);
    QStringList lines;
    lines.reserve(n);
    for (int r = 1; r <= n; ++r)
        lines.append(sortKeyLine(grid, r, column));
    return lines;
}

QString rowTextOf(const QString& keyLine)
{
    // No joiner at all keeps the whole line (indexOf gives -1).
    return keyLine.mid(keyLine.indexOf(SortJoiner) + 1);
}

QStringList cellsOfRowText(const QString& rowText)
{
    QStringList cells;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < rowText.size()) {
        if (!isLineBreak(rowText[i])) {
            ++i;
            continue;
        }
        // CR, LF and a CR LF pair each end one cell, so "a\r\n\r\nb" gives "a", an empty cell and
        // "b". A break at the very end adds no further cell.
        cells.append(rowText.mid(start, i - start));
        if (rowText[i] == u'\r' && i + 1 < rowText.size() && rowText[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    if (start < rowText.size())
        cells.append(rowText.mid(start));
    for (QString& cell : cells) {
        // Matches the grid, where rows written back by a sort show an empty text cell as one
        // space.
        if (cell.isEmpty())
            cell = QStringLiteral(" ");
    }
    return cells;
}

std::vector<int> sortedRowOrder(const GridModel& grid, int column, const TextOrder& order)
{
    if (!isSortColumn(column))
        return {};
    return order.orderOf(sortKeyLines(grid, column));
}

void sortGrid(GridModel& grid, int column, const TextOrder& order)
{
    // Needed although sortedRowOrder() tests the same: its empty result would be filled up below
    // to the unchanged order, and the rows would still be written back.
    if (!isSortColumn(column))
        return;
    std::vector<int> rows = sortedRowOrder(grid, column, order);
    // Rows after the first one without a number take no part and stay where they are.
    for (int r = static_cast<int>(rows.size()); r < grid.filledRows(); ++r)
        rows.push_back(r);
    // With 5 filled rows of which 3 were sorted, 3 and 4 have been added at the end, which
    // completes the permutation that reorderRows() requires.
    grid.reorderRows(rows);
}

std::optional<int> headingColumnAt(int x, int y, int rowZeroHeight, int rowCount,
                                   const HeadingEdges& edges)
{
    if (y < 0 || y > rowZeroHeight || rowCount < 3)
        return std::nullopt;
    if (x <= edges.left[FirstSortColumn] || x >= edges.rightOfColumn4)
        return std::nullopt;
    // Each column owns its left edge but not its right one: with edges at 40 and 120, x = 120
    // belongs to the next column. The edge after LastSortColumn is read too, so it must be filled
    // in.
    for (int c = FirstSortColumn; c <= LastSortColumn; ++c) {
        if (x >= edges.left[c] && x < edges.left[c + 1])
            return c;
    }
    return std::nullopt;
}
