#include "gui/HeadingLabel.h"

HeadingLabel::HeadingLabel(QWidget* parent) : QLabel(parent) {}

void HeadingLabel::setHeading(const QString& heading)
{
    m_heading = heading;
    setAccessibleName(heading);
    showFitted();
}

QSize HeadingLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void HeadingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showFitted();
}

void HeadingLabel::showFitted()
{
    const int room = contentsRect().width();
    const QString shown = fontMetrics().elidedText(m_heading, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_heading ? QString() : m_heading);
}
