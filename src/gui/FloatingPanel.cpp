#include "gui/FloatingPanel.h"

#include "gui/PanelDragger.h"
#include "gui/WidgetFactory.h"

#include <QApplication>
#include <QPushButton>

FloatingPanel::FloatingPanel(QWidget* parent, const char* name, QRect rect) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setGeometry(rect);
    hide();
    // The panel owns the dragger as its QObject child, so no pointer to it is kept.
    new PanelDragger(this);
}

void FloatingPanel::showInFront()
{
    show();
    raise();
}

// Past the panel's last button the window's own order would take the
// keyboard to the controls under the panel, where Enter presses a button the
// user cannot see (Изтрий, Отвори) and Escape no longer closes the panel.
bool FloatingPanel::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return QFrame::focusNextPrevChild(next);
    const auto step = [next](QWidget* w) {
        return next ? w->nextInFocusChain() : w->previousInFocusChain();
    };
    for (QWidget* w = step(focus); w && w != focus; w = step(w)) {
        const bool takesTab = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (isAncestorOf(w) && takesTab && !w->focusProxy() && w->isVisible() && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

FloatingPanel::Buttons FloatingPanel::addSaveAndClose(const char* saveName, QRect save,
                                                      const char* closeName, QRect close)
{
    const Buttons buttons{addButton(this, saveName, QStringLiteral("Запази"), save),
                          addButton(this, closeName, QStringLiteral("Затвори"), close)};
    connect(buttons.save, &QPushButton::clicked, this, &FloatingPanel::saveClicked);
    connect(buttons.close, &QPushButton::clicked, this, &FloatingPanel::closeClicked);
    return buttons;
}
