#include "gui/OverdueMarks.h"

#include "browse/GridModel.h"

QColor OverdueMarks::rowColour()
{
    return QColor(0xF6, 0xC6, 0xB8);
}

void OverdueMarks::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(GridModel::OverdueRole).isValid())
        return;
    option->backgroundBrush = rowColour();
    if (index.column() == 0) {
        option->text.prepend(QLatin1Char('!'));
        option->font.setBold(true);
    }
}
