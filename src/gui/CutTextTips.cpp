#include "gui/CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// What a cell loses to its margins on each side, as the style draws it.
constexpr int CellMargins = 8;

} // namespace

CutTextTips::CutTextTips(QAbstractItemView* view) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("CutTextTips"));
}

void CutTextTips::install(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new CutTextTips(view));
}

bool CutTextTips::installedOn(const QAbstractItemView* view)
{
    return view->findChild<CutTextTips*>(QStringLiteral("CutTextTips"), Qt::FindDirectChildrenOnly);
}

bool CutTextTips::isCut(const QAbstractItemView* view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    const int room = view->visualRect(index).width() - CellMargins;
    return view->fontMetrics().horizontalAdvance(text) > room;
}

QString CutTextTips::tipOf(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString own = index.data(Qt::ToolTipRole).toString();
    return own.isEmpty() ? text : text + QLatin1Char('\n') + own;
}

bool CutTextTips::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    if (!index.isValid() || !isCut(m_view, index))
        return false; // the delegate shows the model's own tip, if any
    QToolTip::showText(help->globalPos(), tipOf(index), m_view->viewport(),
                       m_view->visualRect(index));
    return true;
}
