/*
 * Builds a hidden raised frame at a given place and turns clicks on its two buttons into signals
 * of its own, so a listener connects to the panel and needs no pointer to the buttons.
 */
#include "gui/FloatingPanel.h"

#include "gui/PanelDragger.h"
#include "gui/WidgetFactory.h"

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

FloatingPanel::Buttons FloatingPanel::addSaveAndClose(const char* saveName, QRect save,
                                                      const char* closeName, QRect close)
{
    const Buttons buttons{addButton(this, saveName, QStringLiteral("Запази"), save),
                          addButton(this, closeName, QStringLiteral("Затвори"), close)};
    connect(buttons.save, &QPushButton::clicked, this, &FloatingPanel::saveClicked);
    connect(buttons.close, &QPushButton::clicked, this, &FloatingPanel::closeClicked);
    return buttons;
}
