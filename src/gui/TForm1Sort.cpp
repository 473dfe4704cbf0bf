// Sorting the grid by a column heading.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/GridSort.h"
#include "records/RecordSort.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// The heading cells as drawn. A section's last pixel is the grid line that
// closes it; the hidden column 5 starts just after column 4's closing line.
HeadingEdges headingEdgesOf(const QHeaderView& heading)
{
    HeadingEdges edges;
    for (int c = 0; c < GridModel::IndexColumn; ++c)
        edges.left[c] = heading.sectionViewportPosition(c);
    const int endOfColumn4 =
        edges.left[GridModel::CauseColumn] + heading.sectionSize(GridModel::CauseColumn);
    edges.left[GridModel::IndexColumn] = endOfColumn4;
    edges.rightOfColumn4 = endOfColumn4 - 1;
    return edges;
}

} // namespace

// x and y are in the heading's coordinates. The heading row's last pixel row
// is its closing grid line, which still counts as the heading; the next one
// is row 1.
void TForm1::SGDataMouseUp(Qt::MouseButton button, int x, int y)
{
    Q_UNUSED(button); // the release of any button counts
    const QHeaderView& heading = *SGData->horizontalHeader();
    const int lastHeadingPixelRow = heading.height() - 1;
    const std::optional<int> column =
        headingColumnAt(x, y, lastHeadingPixelRow, m_grid->rowCount(), headingEdgesOf(heading));
    if (column)
        SortStringGrid(*column);
}

// Runs within the click: no other event can reload or change the grid
// halfway through.
void TForm1::SortStringGrid(int column)
{
    if (!isSortColumn(column))
        return;
    sortGrid(*m_grid, column, TextOrder());
    setCurrentRow(0);
}
