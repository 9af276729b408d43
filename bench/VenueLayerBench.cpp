// The venue on the window's plot, 1888 x 1000 pixels: the obstacles'
// shadows in the coverage tint (50 radiators, 20 obstacles of 200 edges in
// all) against the tint itself, and the venue's layers with 2,000 and
// 20,000 seats.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "bench/VenueHall.h"
#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "room/RoomState.h"
#include "room/VenueLayer.h"
#include "room/VenueLayerShadows.h"

namespace {

using namespace VenueHall;

constexpr int ImageWidth = 1888, ImageHeight = 1000;

// Builds the room each benchmark measures. The outline has one corner cut off, from (40, 28) to
// (38, 30), so it has five corners and isn't simply the room's rectangle.
RoomState Hall(int seats)
{
    RoomState room;
    room.RoomLength = Length;
    room.RoomWidth = Width;
    room.RoomHeight = 10;
    room.Channels = 32;
    room.RadiatorList = Radiators();
    Venue v;
    v.Outline = {{0, 0}, {Length, 0}, {Length, Width - 2}, {Length - 2, Width}, {0, Width}};
    v.Areas.push_back({"Stalls", Ring(20, 12, 16, 9, 40)});
    v.Areas.push_back({"Balcony", Ring(20, 26, 16, 3, 20)});
    AddObstacles(v);
    // Picks a column count that makes the seat cells roughly square: 2,000 seats give
    // ceil(sqrt(2000 * 40 / 30)) = 52 columns and ceil(2000 / 52) = 39 rows. With 0 seats the
    // count is 0, but the loop that divides by it doesn't run.
    const int columns = int(std::ceil(std::sqrt(seats * Length / Width)));
    for (int k = 0; k < seats; ++k)
        v.Seats.push_back({(k % columns + 0.5) * Length / columns,
                           (k / columns + 0.5) * Width / std::ceil(double(seats) / columns), std::to_string(k + 1),
                           std::nullopt});
    room.Venue = v;
    return room;
}

PlotFrame Frame()
{
    return ComputePlotFrame(ImageWidth, ImageHeight, Length, Width, RoomLayout);
}

void CoverageTint(benchmark::State &state)
{
    const RoomState room = Hall(0);
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // Each round starts from the same white picture whatever the last one left; the fill is
        // part of the time measured.
        image.fill(0xFFFFFFFFu);
        DrawCoverageOverlay(image, Frame(), room.RadiatorList, room.Channels, Length, Width);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(CoverageTint)->Unit(benchmark::kMillisecond);

// ShadowFloor is called inside the timed loop, so the figure holds both working out the shadows
// and painting them.
void ShadowTint(benchmark::State &state)
{
    const RoomState room = Hall(0);
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        DrawShadowTint(image, Frame(), ShadowFloor(room), Length, Width, false);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(ShadowTint)->Unit(benchmark::kMillisecond);

void VenueLayers(benchmark::State &state)
{
    const RoomState room = Hall(int(state.range(0)));
    std::vector<SeatVerdict> verdicts(room.Venue->Seats.size());
    // Marks seats 0, 3, 6 and so on as not received, so one run paints both outcomes.
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        verdicts[i].Received = i % 3 != 0;
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        QPainter painter(&image);
        PaintVenue(painter, VenueCanvas::OfFrame(Frame()), *room.Venue, &verdicts, font);
        // Ended inside the loop so that its finishing work is timed and no painter is active on
        // the image when bits() is asked for.
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(VenueLayers)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
