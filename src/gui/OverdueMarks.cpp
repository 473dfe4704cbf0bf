#include "gui/OverdueMarks.h"

#include "browse/GridModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>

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
        markNumber(option);
    }
}

// The number column is narrow (35 pixels): "!" and four digits fit it only
// in the regular weight. Bold where it fits, so that the mark never cuts the
// number to "!12…".
void OverdueMarks::markNumber(QStyleOptionViewItem* option)
{
    QFont bold = option->font;
    bold.setBold(true);
    const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    const int margins =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1);
    if (QFontMetricsF(bold).horizontalAdvance(option->text) + margins <= option->rect.width())
        option->font = bold;
}
