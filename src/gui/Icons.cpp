/*
 * Draws the icon and the settings picture in code on transparent pixmaps; later shapes cover
 * earlier ones, so the drawing order matters.
 */
#include "gui/Icons.h"

#include <QPainter>
#include <QPainterPath>

QPixmap quendarIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use 32 x 32 units, pen widths included. Size 48 gives a scale of 1.5; an
    // integer division would give 1.
    p.scale(size / 32.0, size / 32.0);
    const QColor orange(0xF2, 0x8C, 0x1C);
    const QColor darkOrange(0xB3, 0x5C, 0x00);
    // Handle.
    p.setPen(QPen(darkOrange, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(28.5, 28.5));
    // Lens.
    p.setPen(QPen(orange, 4));
    p.setBrush(QColor(0xFF, 0xF1, 0xD6, 200));
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    // Glint.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // QPainter takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
    // this arc runs from 100 to 170 degrees, at the upper left.
    p.drawArc(QRectF(7, 7, 12, 12), 100 * 16, 70 * 16);
    return pixmap;
}

QIcon quendarIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(quendarIconPixmap(size));
    return icon;
}

QPixmap settingsPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor teal(0x1F, 0x8A, 0x8A);
    // Open box: back flap, body.
    p.setPen(QPen(teal.darker(140), 1));
    p.setBrush(teal.lighter(130));
    p.drawPolygon(QPolygonF({QPointF(4, 17), QPointF(9, 12), QPointF(28, 12), QPointF(28, 17)}));
    // Spanner standing in the box.
    p.save();
    p.translate(17, 12);
    p.rotate(20);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0xA3, 0xAB));
    p.drawRoundedRect(QRectF(-2, -6, 4, 16), 1.5, 1.5);
    QPainterPath head;
    head.addEllipse(QPointF(0, -8), 5, 5);
    QPainterPath jaw;
    jaw.addRect(QRectF(-1.8, -14, 3.6, 6.5));
    // The cut reaches from above the rim (-14 against -13) to just past the centre, which leaves
    // the spanner's open jaw.
    p.drawPath(head.subtracted(jaw));
    p.restore();
    // Front of the box.
    p.setPen(QPen(teal.darker(150), 1));
    p.setBrush(teal);
    // Drawn last to hide the lower end of the handle.
    p.drawRect(QRectF(4, 17, 24, 12));
    return pixmap;
}
