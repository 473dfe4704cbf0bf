#include "gui/CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// What a cell loses to its margins on each side, as the style draws it.
constexpr int CellMargins = 8;

} // namespace

CutTextTips::CutTextTips(QObject* parent) : QStyledItemDelegate(parent) {}

void CutTextTips::install(QAbstractItemView* view)
{
    view->setItemDelegate(new CutTextTips(view));
}

bool CutTextTips::isCut(const QAbstractItemView* view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    const int room = view->visualRect(index).width() - CellMargins;
    return view->fontMetrics().horizontalAdvance(text) > room;
}

bool CutTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCut(view, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                           view->visualRect(index));
    else
        QToolTip::hideText();
    return true;
}
