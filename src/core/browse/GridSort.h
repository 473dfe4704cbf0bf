#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class GridModel;
class TextOrder;

// Sorting the fault grid by one of its four data columns, ascending, with
// the reported date and time as the second key.
//
// Every filled row gets a sort key line: the primary key, the secondary key,
// the joiner "@" and the row text (its six cells, each followed by CR LF).
// The key lines are ordered whole, so rows with equal keys are ordered by
// their present numbers compared as text (10 before 2). The rows keep their
// record indexes; only the grid's order changes.

inline constexpr QChar SortJoiner = u'@';
inline constexpr int FirstSortColumn = 1;
inline constexpr int LastSortColumn = 4;

bool isSortColumn(int column);

// Rearranges a date-and-time cell "dd.mm.yyyy  hh:mm" into "yyyy.mm.dd  hh:mm",
// which sorts by calendar date and time. Parts past the end of the text give
// what exists of them, or nothing: an open fault's cell of two spaces gives
// two dots and two spaces, which sorts ahead of every date.
QString DateTimeSortKey(const QString& text);

// The filled rows as the sort counts them: the rows from the first on whose
// number cell is not empty, up to the first that is.
int sortRowCount(const GridModel& grid);

// The sort key line of a row of the grid for the given column.
QString sortKeyLine(const GridModel& grid, int row, int column);
// The key lines of the first sortRowCount(grid) rows, in row order.
QStringList sortKeyLines(const GridModel& grid, int column);

// The row text of a key line: everything after its first joiner. When a key
// itself holds the joiner, the cut falls inside the key and only the first
// line (the number cell) comes out wrong.
QString rowTextOf(const QString& keyLine);
// The six cells that a row text gives back, an empty one as a single space.
QStringList cellsOfRowText(const QString& rowText);

// The present rows (0-based) in their sorted order.
std::vector<int> sortedRowOrder(const GridModel& grid, int column, const TextOrder& order);

// Sorts the grid's filled rows by the column; other columns change nothing.
// Column 0 numbers the rows anew; the rows keep their record indexes.
void sortGrid(GridModel& grid, int column, const TextOrder& order);

// Edges of the heading cells as drawn, in the grid's client X.
struct HeadingEdges {
    // The left edge of each column. Column 5 has width 0; its left edge lies
    // just after the grid line that closes column 4.
    std::array<int, 6> left{};
    // The right edge of column 4's cell, where its closing grid line lies.
    int rightOfColumn4 = 0;
};

// The data column whose heading the point (x, y in the heading's
// coordinates) lies on, or nullopt when a release there must not sort:
// outside the heading's height (y from 0 to rowZeroHeight, both ends
// inside), a grid of fewer than two rows below its heading, or not strictly
// between the left edge of column 1 and the right edge of column 4. A grid
// line between two columns belongs to the column on its left.
std::optional<int> headingColumnAt(int x, int y, int rowZeroHeight, int rowsBelow,
                                   const HeadingEdges& edges);
