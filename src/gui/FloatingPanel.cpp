#include "gui/FloatingPanel.h"

#include "gui/PanelDragger.h"

FloatingPanel::FloatingPanel(QWidget* parent, const char* name, QRect rect) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setGeometry(rect);
    hide();
    new PanelDragger(this);
}

void FloatingPanel::showInFront()
{
    show();
    raise();
}
