#include "footprint/CoverageOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "footprint/Coverage.h"
#include "footprint/PlotRaster.h"

namespace {

// The room seen in a mirror along its diagonal: X and Y swap, and a beam
// direction Alpha becomes pi/2 - Alpha. The spheroid is symmetric about its
// beam, so each footprint is mirrored too, and sweeping the mirrored room
// column by column walks the real room row by row: the tint is then written
// along the image's rows, where the pixels lie next to each other in memory.
TRadiatorList Mirrored(const TRadiatorList &radiators)
{
    TRadiatorList mirrored;
    mirrored.reserve(radiators.size());
    for (const auto &r : radiators) {
        auto m = std::make_unique<TRadiatorInfo>(*r);
        m->PosX = r->PosY;
        m->PosY = r->PosX;
        m->Alpha = std::numbers::pi / 2 - r->Alpha;
        mirrored.push_back(std::move(m));
    }
    return mirrored;
}

} // namespace

QRgb SeeThroughTint(QRgb under)
{
    // Three fifths tint: a 35 % plan's grey lines still stand out against it.
    constexpr int Tint = 3, Parts = 5;
    auto mix = [](int tint, int below) { return (tint * Tint + below * (Parts - Tint) + Parts / 2) / Parts; };
    return qRgb(mix(qRed(UncoveredTint), qRed(under)), mix(qGreen(UncoveredTint), qGreen(under)),
                mix(qBlue(UncoveredTint), qBlue(under)));
}

void DrawCoverageOverlay(QImage &image, const PlotFrame &frame, const TRadiatorList &radiators, int channels,
                         double roomLength, double roomWidth, bool seeThrough)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    if (!(roomLength > 0) || !(roomWidth > 0))
        return;
    const int W = image.width(), H = image.height();
    const double s = frame.PixelsPerMetre;
    // Pixel columns and rows whose centres lie in the room, as the plot maps
    // metres: pixel p shows the metre (p - origin) / s.
    const int left = std::max(0, MapX(frame, 0));
    const int right = std::min(W - 1, MapX(frame, roomLength));
    const int top = std::max(0, MapY(frame, roomWidth));
    const int bottom = std::min(H - 1, MapY(frame, 0));
    if (left > right || top > bottom)
        return;

    auto fill = [seeThrough](QRgb *p, int count) {
        if (!seeThrough) {
            FillPixels(p, count, UncoveredTint);
            return;
        }
        for (int i = 0; i < count; ++i)
            p[i] = SeeThroughTint(p[i]);
    };
    // In the mirrored room a column at "x" is the real room's row at y.
    CoverageSweep sweep(Mirrored(radiators), channels, roomWidth, roomLength);
    for (int py = bottom; py >= top; --py) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(py));
        const double y = (frame.OriginY - py) / s;
        int next = left; // first pixel not yet decided, going right
        for (const CoveredSpan &span : sweep.CoveredAt(y)) {
            // Pixels whose centre lies within the span: (px - ox) / s in [Lo, Hi].
            const double from = std::ceil(frame.OriginX + span.Lo * s);
            const double to = std::floor(frame.OriginX + span.Hi * s);
            const int covFrom = int(std::clamp(from, double(left), double(right) + 1));
            const int covTo = int(std::clamp(to, double(left) - 1, double(right)));
            if (covFrom > covTo)
                continue;
            if (covFrom > next)
                fill(row + next, covFrom - next);
            next = std::max(next, covTo + 1);
        }
        if (next <= right)
            fill(row + next, right - next + 1);
    }
}
