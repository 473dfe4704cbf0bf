// Sorting the grid by a column heading.
#include "app/TForm1.h"

void TForm1::SGDataMouseUp(Qt::MouseButton button, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void TForm1::SortStringGrid(int column)
{
    Q_UNUSED(column);
}
