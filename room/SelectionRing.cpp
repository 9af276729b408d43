#include "room/SelectionRing.h"

#include <QImage>
#include <QPainter>
#include <QPen>

void DrawSelectionRing(QImage &image, const PlotFrame &frame, const TRadiatorInfo &radiator)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Black and white together read on any footprint colour and on the tint.
    const QPointF centre(MapX(frame, radiator.PosX) + 0.5, MapY(frame, radiator.PosY) + 0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(centre, SelectionRingRadius, SelectionRingRadius);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(centre, SelectionRingRadius, SelectionRingRadius);
}
