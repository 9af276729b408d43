/*
 * Places, hit-tests and draws the transmitter's diamond. In the window its centre is the whole
 * pixel from TransmitterPixel, which drawing and hit test share, so a press counts just where the
 * diamond is drawn. The vector version keeps fractions and sizes the diamond in millimetres.
 * Coordinates that are not finite draw nothing and are never hit.
 */
#include "room/TransmitterSymbol.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <cstdlib>

#include "footprint/PlotVector.h"

namespace {

QPolygonF Diamond(QPointF centre, double reach)
{
    return QPolygonF({centre + QPointF(0, -reach), centre + QPointF(reach, 0), centre + QPointF(0, reach),
                      centre + QPointF(-reach, 0)});
}

} // namespace

QPoint TransmitterPixel(const PlotFrame &frame, double x, double y)
{
    return {MapX(frame, x), MapY(frame, y)};
}

bool OnTransmitter(const PlotFrame &frame, double x, double y, QPoint pixel)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    const QPoint centre = TransmitterPixel(frame, x, y);
    return std::abs(pixel.x() - centre.x()) + std::abs(pixel.y() - centre.y()) <= TransmitterReach;
}

void DrawTransmitter(QImage &image, const PlotFrame &frame, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const QPoint c = TransmitterPixel(frame, x, y);
    // A centre further outside an edge than the reach leaves no pixel to draw; a nearer one is
    // drawn cut off at the edge.
    if (c.x() < -TransmitterReach || c.y() < -TransmitterReach || c.x() > image.width() + TransmitterReach ||
        c.y() > image.height() + TransmitterReach)
        return;
    // Pixel by pixel, so the symbol is the same on every paint device:
    // |dx| + |dy| <= reach is the diamond, its outer two pixels the rim.
    for (int dy = -TransmitterReach; dy <= TransmitterReach; ++dy) {
        const int py = c.y() + dy;
        if (py < 0 || py >= image.height())
            continue;
        for (int dx = -TransmitterReach; dx <= TransmitterReach; ++dx) {
            const int px = c.x() + dx;
            const int d = std::abs(dx) + std::abs(dy);
            if (px < 0 || px >= image.width() || d > TransmitterReach)
                continue;
            // With a reach of 7, sums of 6 and 7 are the rim, 2 to 5 are white, and 0 and 1 make a
            // centre dot of five pixels.
            const bool black = d >= TransmitterReach - 1 || d <= 1;
            image.setPixel(px, py, black ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
}

void PaintVectorTransmitter(QPainter &painter, const VectorPlotView &view, double unitsPerPoint, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // Room Y grows upwards and painter Y downwards, hence the minus.
    const QPointF c(view.Origin.x() + x * view.UnitsPerMetre, view.Origin.y() - y * view.UnitsPerMetre);
    // 72 points make 25.4 mm, so one unit per point gives about 2.83 units per millimetre and
    // corners about 7.09 units from the centre.
    const double mm = unitsPerPoint * 72 / 25.4;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.5 * mm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(Diamond(c, 2.5 * mm));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(Diamond(c, 0.6 * mm));
    painter.restore();
}
