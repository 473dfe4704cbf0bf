#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user move a panel over the window: a press on the panel's own
// surface (not on one of its children) picks it up, the mouse moves it, the
// release puts it down. Made as a child of the panel it moves.
class PanelDragger final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelDragger)
public:
    explicit PanelDragger(QWidget* panel);

    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(QPoint pos);
    bool move(QPoint pos);
    bool release();

    QWidget* m_panel;
    QPoint m_dragStart; // where the panel was picked up, in its own coordinates
    bool m_dragging = false;
};
