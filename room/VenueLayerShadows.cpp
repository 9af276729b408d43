#include "room/VenueLayerShadows.h"

#include <algorithm>
#include <cmath>

#include "footprint/CoverageOverlay.h"
#include "room/ReceptionInput.h"
#include "room/RoomState.h"

namespace {

bool InBox(const ReceptionRadiator &r, double x, double y)
{
    return x >= r.BoxXLo && x <= r.BoxXHi && y >= r.BoxYLo && y <= r.BoxYHi;
}

} // namespace

ShadowFloor::ShadowFloor(const RoomState &room)
{
    if (!room.Venue || room.Venue->Obstacles.empty())
        return;
    FRoom = MakeRoomReception(room);
    // Radiators that draw no footprint cover nothing to shadow.
    std::erase_if(FRoom.Radiators,
                  [](const ReceptionRadiator &r) { return !r.Sends || r.BoxXLo > r.BoxXHi || r.BoxYLo > r.BoxYHi; });
}

bool ShadowFloor::Shadowed(double x, double y) const
{
    if (!FRoom.Sight)
        return false;
    bool inside = false;
    for (const ReceptionRadiator &r : FRoom.Radiators) {
        if (!InBox(r, x, y) || !(RelativeIrradiance(r, x, y) >= 1))
            continue;
        if (FRoom.Sight->Sees(r, x, y))
            return false;
        inside = true;
    }
    return inside;
}

void DrawShadowTint(QImage &image, const PlotFrame &frame, const ShadowFloor &shadow, double roomLength,
                    double roomWidth, bool seeThrough)
{
    if (shadow.Empty() || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        return;
    const double ppm = frame.PixelsPerMetre;
    // The pixels whose centres lie in the room's rectangle.
    const int x0 = std::max(0, int(std::ceil(frame.OriginX - 0.5)));
    const int x1 = std::min(image.width() - 1, int(std::floor(frame.OriginX + roomLength * ppm - 0.5)));
    const int y0 = std::max(0, int(std::ceil(frame.OriginY - roomWidth * ppm - 0.5)));
    const int y1 = std::min(image.height() - 1, int(std::floor(frame.OriginY - 0.5)));
    for (int py = y0; py <= y1; ++py) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(py));
        const double y = (frame.OriginY - (py + 0.5)) / ppm;
        for (int px = x0; px <= x1; ++px) {
            const double x = (px + 0.5 - frame.OriginX) / ppm;
            if (shadow.Shadowed(x, y))
                row[px] = seeThrough ? SeeThroughTint(row[px]) : UncoveredTint;
        }
    }
}

QPainterPath ShadowPath(const ShadowFloor &shadow, double roomLength, double roomWidth, double cell)
{
    QPainterPath path;
    if (shadow.Empty() || !(cell > 0))
        return path;
    const int columns = int(std::ceil(roomLength / cell)), rows = int(std::ceil(roomWidth / cell));
    if (double(columns) * rows > 4e6)
        return path; // finer than any print shows
    for (int j = 0; j < rows; ++j) {
        const double y = (j + 0.5) * cell;
        int start = -1;
        for (int i = 0; i <= columns; ++i) {
            const bool in = i < columns && shadow.Shadowed((i + 0.5) * cell, y);
            if (in && start < 0)
                start = i;
            if (!in && start >= 0) {
                // Runs along the row as one rectangle, clipped to the room.
                path.addRect(QRectF(start * cell, j * cell, std::min(i * cell, roomLength) - start * cell,
                                    std::min((j + 1) * cell, roomWidth) - j * cell));
                start = -1;
            }
        }
    }
    return path;
}
