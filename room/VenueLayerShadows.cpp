/*
 * Finds the floor that lies inside some radiator's footprint but in sight of none of those
 * covering it, and shows it as tinted pixels or as a vector path. ShadowFloor holds the reception
 * data and answers for single points. ShadowPath samples it cell by cell, while DrawShadowTint
 * applies the same rule radiator by radiator over pixel rows shared out among threads. A change to
 * the rule has to be made in both.
 */
#include "room/VenueLayerShadows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "footprint/CoverageOverlay.h"
#include "room/ReceptionInput.h"
#include "room/RoomState.h"

namespace {

// Edges count as inside. This cheap test runs before the irradiance and the sight line are worked
// out.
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

// One covering radiator that sees the point settles it as lit. A point outside every footprint is
// not shadowed either, merely uncovered.
bool ShadowFloor::Shadowed(double x, double y) const
{
    if (!FRoom.Sight)
        return false;
    bool inside = false;
    for (const ReceptionRadiator &r : FRoom.Radiators) {
        // Written as a negated comparison so that a NaN irradiance is rejected as well.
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
    // Pixels are written as 32-bit QRgb values below, which fits only these two formats.
    if (shadow.Empty() || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        return;
    const double ppm = frame.PixelsPerMetre;
    // The pixels whose centres lie in the room's rectangle.
    const int x0 = std::max(0, int(std::ceil(frame.OriginX - 0.5)));
    // Pixel px has its centre at px + 0.5. With OriginX 10, 20 pixels per metre and a 5 m room,
    // the columns run from 10 to 109, centres 10.5 to 109.5.
    const int x1 = std::min(image.width() - 1, int(std::floor(frame.OriginX + roomLength * ppm - 0.5)));
    const int y0 = std::max(0, int(std::ceil(frame.OriginY - roomWidth * ppm - 0.5)));
    const int y1 = std::min(image.height() - 1, int(std::floor(frame.OriginY - 0.5)));
    if (x1 < x0 || y1 < y0)
        return;
    // Both are at least 1 here; the return above keeps a negative size from reaching the vector.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Per pixel: 1 inside a hidden radiator's footprint, 2 lit by one. A
    // radiator walks its own footprint's box only and skips the lit pixels,
    // so the sight is asked where nothing has lit the floor yet.
    std::vector<std::uint8_t> state(std::size_t(w) * std::size_t(h), 0);
    const ReceptionRoom &room = shadow.Room();
    // Bands of rows, one a thread: each band's pixels belong to it alone.
    const auto band = [&](int top, int bottom) {
        for (const ReceptionRadiator &r : room.Radiators) {
            const int bx0 = std::max(x0, int(std::floor(frame.OriginX + r.BoxXLo * ppm - 0.5)));
            const int bx1 = std::min(x1, int(std::ceil(frame.OriginX + r.BoxXHi * ppm - 0.5)));
            // Image rows grow downwards while Y grows upwards, so the box's upper edge gives the
            // first row. Rounding goes outwards and InBox then decides exactly.
            const int by0 = std::max(top, int(std::floor(frame.OriginY - r.BoxYHi * ppm - 0.5)));
            const int by1 = std::min(bottom, int(std::ceil(frame.OriginY - r.BoxYLo * ppm - 0.5)));
            for (int py = by0; py <= by1; ++py) {
                std::uint8_t *row = &state[std::size_t(py - y0) * std::size_t(w)];
                const double y = (frame.OriginY - (py + 0.5)) / ppm;
                for (int px = bx0; px <= bx1; ++px) {
                    std::uint8_t &s = row[px - x0];
                    if (s == 2)
                        continue;
                    const double x = (px + 0.5 - frame.OriginX) / ppm;
                    if (!InBox(r, x, y) || !(RelativeIrradiance(r, x, y) >= 1))
                        continue;
                    // A mark can rise from 1 to 2 with a later radiator but never falls back, so
                    // the radiators' order does not affect the result.
                    s = room.Sight->Sees(r, x, y) ? 2 : 1;
                }
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one
    // thread.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // Rounded up so that the bands cover every row: 10 rows on 4 threads make bands of 3, 3, 3 and
    // 1. With 5 rows the bands are 2, 2 and 1, and the loop's check starts no fourth.
    const int rows = (h + threads - 1) / threads;
    std::vector<std::thread> crew;
    for (int t = 1; t < threads && y0 + t * rows <= y1; ++t)
        crew.emplace_back(band, y0 + t * rows, std::min(y1, y0 + (t + 1) * rows - 1));
    band(y0, std::min(y1, y0 + rows - 1));
    // All bands must finish before the marks are read, and before the locals they hold by
    // reference go away.
    for (std::thread &thread : crew)
        thread.join();
    for (int py = y0; py <= y1; ++py) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(py));
        const std::uint8_t *marks = &state[std::size_t(py - y0) * std::size_t(w)];
        for (int px = x0; px <= x1; ++px)
            if (marks[px - x0] == 1)
                row[px] = seeThrough ? SeeThroughTint(row[px]) : UncoveredTint;
    }
}

// The path is in room metres with Y up, so the caller has to map it to the page.
QPainterPath ShadowPath(const ShadowFloor &shadow, double roomLength, double roomWidth, double cell)
{
    QPainterPath path;
    if (shadow.Empty() || !(cell > 0))
        return path;
    const int columns = int(std::ceil(roomLength / cell)), rows = int(std::ceil(roomWidth / cell));
    // Multiplied as double, since the product of two large ints could overflow before the
    // comparison.
    if (double(columns) * rows > 4e6)
        return path; // finer than any print shows
    for (int j = 0; j < rows; ++j) {
        const double y = (j + 0.5) * cell;
        int start = -1;
        // Goes one step past the last column, where "in" is false without sampling, so a run that
        // reaches the far wall is closed too. In a 10.3 m room with 0.5 m cells, the 21st column
        // starts at 10.0 and is clipped to 10.3.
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
