// The delay hatch of the room window at 1888 x 1000 pixels: a repaint with
// the room unchanged (the figures kept, the hatch drawn again), a repaint
// after a cable was typed (offsets, worst difference and share computed
// again, the overlap geometry kept), and the crowding check that guards the
// window against rooms of thousands of piled-up radiators. Rooms as in the
// cabling benchmark: 100 radiators in 40 x 30 m, 1,000 over 200 x 200 m.
#include <benchmark/benchmark.h>

#include <QImage>
#include <numbers>

#include "bench/SpreadRadiators.h"
#include "cabling/OverlapBound.h"
#include "room/CablingInput.h"
#include "room/DelayFigureCache.h"
#include "room/DelayHatch.h"

namespace {

RoomState MakeRoom(int count)
{
    RoomState room;
    room.RoomLength = count <= 100 ? 40 : 200;
    room.RoomWidth = count <= 100 ? 30 : 200;
    room.Channels = 4;
    CablingPlan plan;
    plan.Radiators.resize(std::size_t(count));
    room.RadiatorList = SpreadRadiators(count, room.RoomLength, room.RoomWidth);
    // A short limit, so that much of the overlap is hatched.
    plan.MaxDelayDifference = 20;
    room.Cabling = plan;
    return room;
}

constexpr int Width = 1888, Height = 1000;

void BM_DelayHatchRepaint(benchmark::State &state)
{
    const RoomState room = MakeRoom(int(state.range(0)));
    DelayFigureCache cache;
    const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
    const DelayGeometry &geometry = *cache.Geometry(room);
    QImage image(Width, Height, QImage::Format_RGB32);
    const PlotFrame frame = ComputePlotFrame(Width, Height, room.RoomLength, room.RoomWidth, RoomLayout);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawDelayHatch(image, frame, geometry, f.Offsets, f.Limit);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pairs"] = double(geometry.Pairs.size());
    state.counters["share_pct"] = f.SharePercent;
}
BENCHMARK(BM_DelayHatchRepaint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cable typed: the figures and the hatch again, the geometry kept.
void BM_DelayHatchAfterCableEdit(benchmark::State &state)
{
    RoomState room = MakeRoom(int(state.range(0)));
    DelayFigureCache cache;
    cache.Figures(room, *room.Cabling);
    QImage image(Width, Height, QImage::Format_RGB32);
    const PlotFrame frame = ComputePlotFrame(Width, Height, room.RoomLength, room.RoomWidth, RoomLayout);
    double typed = 10;
    for (auto _ : state) {
        room.Cabling->Radiators[0].CableLength = (typed += 0.5);
        const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
        image.fill(Qt::white);
        DrawDelayHatch(image, frame, *cache.Geometry(room), f.Offsets, f.Limit);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DelayHatchAfterCableEdit)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The crowding check of a hostile room: every radiator on one spot, so that
// every pair overlaps; it stops at the cap.
void BM_CrowdingCheck(benchmark::State &state)
{
    RoomState room = MakeRoom(int(state.range(0)));
    for (auto &r : room.RadiatorList) {
        r->PosX = 20;
        r->PosY = 20;
    }
    const DelayRoom delayRoom = MakeDelayRoom(room);
    for (auto _ : state) {
        const std::size_t pairs = CountOverlapCandidates(delayRoom, DelayFigureCache::MaxPairs + 1);
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_CrowdingCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The most a room can cost before the window refuses it: radiators piled
// on one spot, as many as keep the overlapping pairs within the cap; the
// geometry and the figures from scratch, as after a radiator was moved.
void BM_FiguresJustBelowTheCap(benchmark::State &state)
{
    RoomState room = MakeRoom(int(state.range(0)));
    for (auto &r : room.RadiatorList) {
        r->PosX = 20;
        r->PosY = 20;
    }
    const std::size_t candidates = CountOverlapCandidates(MakeDelayRoom(room), DelayFigureCache::MaxPairs + 1);
    std::size_t pairs = 0;
    for (auto _ : state) {
        DelayFigureCache cache;
        const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
        benchmark::DoNotOptimize(f.Worst);
        pairs = cache.Geometry(room) ? cache.Geometry(room)->Pairs.size() : 0;
    }
    state.counters["candidates"] = double(candidates);
    state.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_FiguresJustBelowTheCap)->Arg(223)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
