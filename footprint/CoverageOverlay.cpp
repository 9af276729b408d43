#include "footprint/CoverageOverlay.h"

#include <algorithm>
#include <cmath>

#include "footprint/Coverage.h"

namespace {

void TintRows(QRgb *column0, qsizetype stride, int from, int to)
{
    constexpr unsigned tr = qRed(UncoveredTint), tg = qGreen(UncoveredTint), tb = qBlue(UncoveredTint);
    QRgb *p = column0 + qsizetype(from) * stride;
    for (int y = from; y <= to; ++y, p += stride) {
        const QRgb c = *p;
        *p = qRgba(int(qRed(c) * tr / 255), int(qGreen(c) * tg / 255), int(qBlue(c) * tb / 255), qAlpha(c));
    }
}

} // namespace

void DrawCoverageOverlay(QImage &image, const PlotFrame &frame, const TRadiatorList &radiators, int channels,
                         double roomLength, double roomWidth)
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

    CoverageSweep sweep(radiators, channels, roomLength, roomWidth);
    QRgb *bits = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int px = left; px <= right; ++px) {
        const double x = (px - frame.OriginX) / s;
        int next = top; // first row not yet decided, going down
        const auto &spans = sweep.CoveredAt(x);
        // Spans grow upwards in metres; rows grow downwards, so walk backwards.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            // Rows whose centre lies within the span: (oy - py) / s in [Lo, Hi].
            const double rowHi = std::ceil(frame.OriginY - it->Hi * s);
            const double rowLo = std::floor(frame.OriginY - it->Lo * s);
            const int covFrom = int(std::clamp(rowHi, double(top), double(bottom) + 1));
            const int covTo = int(std::clamp(rowLo, double(top) - 1, double(bottom)));
            if (covFrom > covTo)
                continue;
            if (covFrom > next)
                TintRows(bits + px, stride, next, covFrom - 1);
            next = std::max(next, covTo + 1);
        }
        if (next <= bottom)
            TintRows(bits + px, stride, next, bottom);
    }
}
