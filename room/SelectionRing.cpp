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

QRect SelectionRingArea(const PlotFrame &frame, const TRadiatorInfo &radiator)
{
    // The wider pen's half and a pixel of antialiasing beyond the radius.
    const int reach = SelectionRingRadius + 2 + 2;
    const QPoint centre(MapX(frame, radiator.PosX), MapY(frame, radiator.PosY));
    return QRect(centre - QPoint(reach, reach), centre + QPoint(reach + 1, reach + 1));
}
