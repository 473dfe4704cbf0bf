/*
 * Moves a panel by filtering its mouse events: a press on its bare surface grabs the mouse, moves
 * shift the panel, and the release frees the mouse. Events used for a drag stop here; others go on
 * to the panel.
 */
#include "gui/PanelDragger.h"

#include <QMouseEvent>
#include <QWidget>

PanelDragger::PanelDragger(QWidget* panel) : QObject(panel), m_panel(panel)
{
    panel->installEventFilter(this);
}

bool PanelDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_panel)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseButtonRelease:
        return release();
    default:
        return false;
    }
}

bool PanelDragger::press(QPoint pos)
{
    if (m_panel->childAt(pos))
        return false;
    m_dragStart = pos;
    m_dragging = true;
    m_panel->grabMouse();
    return true;
}

bool PanelDragger::move(QPoint pos)
{
    if (!m_dragging)
        return false;
    // The position is relative to the moving panel: picked up at (10, 10), a mouse at (15, 12)
    // shifts it by (5, 2).
    m_panel->move(m_panel->pos() + pos - m_dragStart);
    return true;
}

bool PanelDragger::release()
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_panel->releaseMouse();
    return true;
}
