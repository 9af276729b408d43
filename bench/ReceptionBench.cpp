// The reception model at 32 channels (8 carriers): the received shares of a
// room from scratch, the map of a 1888 x 1000 plot after one radiator's
// edit (the field made again and the pixels the edit can change classed
// again), best settings for reception, and the crowding check that keeps
// rooms of thousands of piled-up radiators from freezing the window. Rooms as
// in the delay benchmarks: 100 radiators in 40 x 30 m, 1,000 over 200 x 200 m;
// the best settings on 30 radiators in 30 x 20 m.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/SpreadRadiators.h"
#include "cabling/SwitchRule.h"
#include "reception/BestReception.h"
#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionMap.h"
#include "reception/ReceptionShares.h"

namespace {

struct BenchRoom {
    TRadiatorList Radiators;
    double Length, Width;
    std::vector<double> Offsets;
};

BenchRoom MakeRoom(int count, double length, double width)
{
    BenchRoom room{SpreadRadiators(count, length, width), length, width, {}};
    for (int i = 0; i < count; ++i) {
        // Cables of unequal length: every phase occurs.
        room.Offsets.push_back(5.0 * (20 + (i * 17) % 60));
    }
    return room;
}

BenchRoom MakeRoom(int count)
{
    return count <= 100 ? MakeRoom(count, 40, 30) : MakeRoom(count, 200, 200);
}

constexpr int Channels = 32;
constexpr int Width = 1888, Height = 1000;

ReceptionRoom Model(const BenchRoom &room)
{
    return MakeReceptionRoom(room.Radiators, Channels, room.Length, room.Width, room.Offsets, {});
}

void BM_ReceptionShares(benchmark::State &state)
{
    const BenchRoom room = MakeRoom(int(state.range(0)));
    ReceptionShares shares;
    for (auto _ : state) {
        const ReceptionField field(Model(room));
        shares = ComputeReceptionShares(field);
        benchmark::DoNotOptimize(shares.AllPercent);
    }
    state.counters["all_pct"] = shares.AllPercent;
    state.counters["carrier1_pct"] = shares.CarrierPercent[0];
}
BENCHMARK(BM_ReceptionShares)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One radiator dragged 0.5 m a step, as a mouse moves it: the field of the room as it is now and
// the map's pixels that the edit can change.
void BM_ReceptionMapAfterEdit(benchmark::State &state)
{
    // Second argument: threads (0: as many as the processors the program may use).
    const unsigned threads = unsigned(state.range(1));
    BenchRoom room = MakeRoom(int(state.range(0)));
    const PlotFrame plot = ComputePlotFrame(Width, Height, room.Length, room.Width, RoomLayout);
    const RasterFrame frame = RasterOfPlot(plot, Width, Height);
    auto field = std::make_unique<ReceptionField>(Model(room));
    ReceptionMap map;
    map.Fill(*field, frame);
    const std::size_t moved = room.Radiators.size() / 2;
    double step = 0.5;
    double classed = 0;
    long steps = 0;
    for (auto _ : state) {
        const ReceptionRadiator before = field->Room().Radiators[moved];
        TRadiatorInfo &r = *room.Radiators[moved];
        r.PosX += step;
        if (r.PosX > room.Length - 1 || r.PosX < 1)
            step = -step;
        field = std::make_unique<ReceptionField>(Model(room));
        const PixelRect changed = map.Update(*field, moved, before, field->Room().Radiators[moved], threads);
        benchmark::DoNotOptimize(changed);
        classed += double(map.Classed());
        ++steps;
    }
    state.counters["classed_px"] = classed / double(std::max(1L, steps));
}
// Also on one thread, a figure that other work on the machine does not blur.
BENCHMARK(BM_ReceptionMapAfterEdit)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole map once, for comparison (a new room, another frame).
void BM_ReceptionMapFill(benchmark::State &state)
{
    const BenchRoom room = MakeRoom(int(state.range(0)));
    const PlotFrame plot = ComputePlotFrame(Width, Height, room.Length, room.Width, RoomLayout);
    const ReceptionField field(Model(room));
    ReceptionMap map;
    for (auto _ : state) {
        map.Fill(field, RasterOfPlot(plot, Width, Height));
        benchmark::DoNotOptimize(map.Classes().data());
    }
}
BENCHMARK(BM_ReceptionMapFill)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BestReception(benchmark::State &state)
{
    const BenchRoom room = MakeRoom(int(state.range(0)), 30, 20);
    BestReceptionInput input;
    input.Room = Model(room);
    input.DelayPerMetre = 5;
    for (std::size_t n = 0; n < room.Radiators.size(); ++n)
        input.Cables.push_back(room.Offsets[n] / 5);
    input.Starts.push_back(OneTransmitterSettings(5, input.Cables));
    BestReceptionResult result;
    for (auto _ : state) {
        result = BestReceptionSettings(input);
        benchmark::DoNotOptimize(result.AllPercent);
    }
    input.Room.Radiators.clear();
    state.counters["all_pct"] = result.AllPercent;
}
BENCHMARK(BM_BestReception)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 radiators on one spot: the check that refuses them.
void BM_ReceptionCrowdingCheck(benchmark::State &state)
{
    TRadiatorList piled;
    for (int i = 0; i < 10000; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->PosX = 20;
        r->PosY = 15;
        r->Beta = std::numbers::pi / 6;
        piled.push_back(std::move(r));
    }
    bool crowded = false;
    for (auto _ : state) {
        crowded = ReceptionTooCrowded(MakeReceptionRoom(piled, Channels, 40, 30, {}, {}));
        benchmark::DoNotOptimize(crowded);
    }
    state.counters["crowded"] = crowded;
}
BENCHMARK(BM_ReceptionCrowdingCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
