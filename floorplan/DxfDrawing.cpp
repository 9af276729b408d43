#include "floorplan/DxfDrawing.h"

#include <dl_codes.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Texts are laid out at this size and scaled: fonts at drawing-unit sizes
// (a 0.002 m label) lose their metrics.
constexpr double TextPixels = 100;
// A text lower than this on the device is a speck: left out.
constexpr double SmallestTextPixels = 3;

} // namespace

std::optional<double> DxfUnitInMetres(int insunits)
{
    switch (insunits) {
    case 1:
        return 0.0254; // inches
    case 2:
        return 0.3048; // feet
    case 3:
        return 1609.344; // miles
    case 4:
        return 0.001; // millimetres
    case 5:
        return 0.01; // centimetres
    case 6:
        return 1.0; // metres
    case 7:
        return 1000.0; // kilometres
    case 8:
        return 0.0254e-6; // microinches
    case 9:
        return 0.0254e-3; // mils
    case 10:
        return 0.9144; // yards
    case 11:
        return 1e-10; // angstroms
    case 12:
        return 1e-9; // nanometres
    case 13:
        return 1e-6; // microns
    case 14:
        return 0.1; // decimetres
    case 15:
        return 10.0; // decametres
    case 16:
        return 100.0; // hectometres
    case 17:
        return 1e9; // gigametres
    case 18:
        return 1.495978707e11; // astronomical units
    case 19:
        return 9.4607304725808e15; // light years
    case 20:
        return 3.0856775814913673e16; // parsecs
    case 21:
        return 1200.0 / 3937.0; // US survey feet
    default:
        return std::nullopt;
    }
}

QColor DxfIndexColour(int index)
{
    if (index < 1 || index > 255 || index == 7)
        return QColor(Qt::black);
    const double *rgb = dxfColors[index];
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

void DxfDrawing::Draw(QPainter &painter, const QTransform &planToDevice, const QStringList &layers,
                      double lineWidth) const
{
    std::vector<char> shown(FLayers.size());
    for (std::size_t i = 0; i < FLayers.size(); ++i)
        shown[i] = layers.isEmpty() ? FLayers[i].On : layers.contains(FLayers[i].Name, Qt::CaseInsensitive);

    painter.save();
    // Hairlines without antialiasing, as the plot draws its own lines: a
    // drawing of 100,000 entities paints in half the time.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(planToDevice, true);
    painter.setBrush(Qt::NoBrush);
    for (const Strokes &strokes : FPaths) {
        if (!shown[std::size_t(strokes.Layer)])
            continue;
        QPen pen(strokes.Colour, lineWidth); // device pixels whatever the scale; 0 a hairline
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(strokes.Path);
    }

    if (!FTexts.empty()) {
        const double devicePerUnit = std::sqrt(std::abs(painter.deviceTransform().determinant()));
        QFont font;
        font.setPixelSize(int(TextPixels));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        for (const Text &text : FTexts) {
            if (!shown[std::size_t(text.Layer)] || text.Height * devicePerUnit < SmallestTextPixels)
                continue;
            painter.save();
            // The text frame is y up; the font draws y down.
            painter.setTransform(QTransform::fromScale(1 / TextPixels, -1 / TextPixels) * text.Place, true);
            painter.setPen(text.Colour);
            const QStringList lines = text.Content.split(u'\n');
            const double lineStep = metrics.lineSpacing();
            double y = 0;
            if (text.Align & Qt::AlignTop)
                y = metrics.ascent();
            else if (text.Align & Qt::AlignVCenter)
                y = metrics.ascent() / 2;
            else if (text.Align & Qt::AlignBottom)
                y = -metrics.descent();
            for (const QString &line : lines) {
                double x = 0;
                if (text.Align & (Qt::AlignHCenter | Qt::AlignRight)) {
                    const double width = metrics.horizontalAdvance(line);
                    x = (text.Align & Qt::AlignRight) ? -width : -width / 2;
                }
                painter.drawText(QPointF(x, y), line);
                y += lineStep;
            }
            painter.restore();
        }
    }
    painter.restore();
}
