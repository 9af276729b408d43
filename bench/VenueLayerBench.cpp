// The venue on the window's plot, 1888 x 1000 pixels: the obstacles'
// shadows in the coverage tint (50 radiators, 20 obstacles of 200 edges in
// all) against the tint itself, and the venue's layers with 2,000 and
// 20,000 seats.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "room/RoomState.h"
#include "room/VenueLayer.h"
#include "room/VenueLayerShadows.h"

namespace {

constexpr double Length = 40, Width = 30;
constexpr int ImageWidth = 1888, ImageHeight = 1000;

VenuePolygon Ring(double cx, double cy, double rx, double ry, int corners)
{
    VenuePolygon p;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

RoomState Hall(int seats)
{
    RoomState room;
    room.RoomLength = Length;
    room.RoomWidth = Width;
    room.RoomHeight = 10;
    room.Channels = 32;
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = 5 + (i % 4);
        r->PosX = Length * ((i * 37) % 101) / 100;
        r->PosY = Width * ((i * 53) % 97) / 96;
        r->Alpha = std::atan2(Width / 2 - r->PosY, Length / 2 - r->PosX) + (i % 5 - 2) * 0.2;
        r->Beta = (25 + i * 7 % 30) * std::numbers::pi / 180;
        room.RadiatorList.push_back(std::move(r));
    }
    Venue v;
    v.Outline = {{0, 0}, {Length, 0}, {Length, Width - 2}, {Length - 2, Width}, {0, Width}};
    v.Areas.push_back({"Stalls", Ring(20, 12, 16, 9, 40)});
    v.Areas.push_back({"Balcony", Ring(20, 26, 16, 3, 20)});
    for (int i = 0; i < 16; ++i)
        v.Obstacles.push_back({Ring(5 + (i % 4) * 10, 4 + (i / 4) * 7.5, 0.3, 0.3, 10), 0, 12});
    v.Obstacles.push_back({Ring(20, 1, 8, 0.1, 10), 0, 2.2});
    v.Obstacles.push_back({Ring(20, 29, 8, 0.1, 10), 0, 2.2});
    v.Obstacles.push_back({Ring(36, 15, 3, 12, 10), 2.6, 3});
    v.Obstacles.push_back({Ring(4, 15, 3, 12, 10), 2.6, 3});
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
        image.fill(0xFFFFFFFFu);
        DrawCoverageOverlay(image, Frame(), room.RadiatorList, room.Channels, Length, Width);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(CoverageTint)->Unit(benchmark::kMillisecond);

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
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        verdicts[i].Received = i % 3 != 0;
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        QPainter painter(&image);
        PaintVenue(painter, VenueCanvas::OfFrame(Frame()), *room.Venue, &verdicts, font);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(VenueLayers)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
