// The cabling figures as radiators grow: the rule's settings with the worst
// delay difference and the share above the limit, and the best settings,
// each from the radiators' placements and cable lengths to the figures.
// The rooms are those of the coverage benchmark: 100 radiators crowded into
// 40 x 30 m, 1,000 spread over 200 x 200 m.
#include <benchmark/benchmark.h>

#include <numbers>

#include "bench/SpreadRadiators.h"
#include "cabling/BestSettings.h"
#include "cabling/CableEstimate.h"
#include "cabling/DelayFigures.h"
#include "footprint/FootprintEllipse.h"

namespace {

struct Scene {
    DelayRoom room;
    std::vector<double> cables;
};

// Mixed heights, tilts and directions; cables estimated from a transmitter
// at the room's corner, every fifth one typed 10 m longer.
Scene MakeScene(int count, double length, double width)
{
    Scene scene;
    scene.room.Length = length;
    scene.room.Width = width;
    for (int i = 0; i < count; ++i) {
        const TRadiatorInfo r = SpreadRadiator(i, length, width);
        scene.room.Radiators.push_back({r.PosX, r.PosY, r.RHeight, FootprintEllipse(r, 4)});
        const double estimate = CableFor(std::nullopt, r.PosX, r.PosY, r.RHeight, 0, 0).Metres;
        scene.cables.push_back(i % 5 == 0 ? estimate + 10 : estimate);
    }
    return scene;
}

Scene SceneFor(int count)
{
    return count <= 100 ? MakeScene(count, 40, 30) : MakeScene(count, 200, 200);
}

constexpr double Delay = 5;
constexpr double Limit = 50;

void BM_RuleWorstAndShare(benchmark::State &state)
{
    const Scene scene = SceneFor(int(state.range(0)));
    for (auto _ : state) {
        const RuleSettings rule = OneTransmitterSettings(Delay, scene.cables);
        const DelayGeometry geometry = PrepareDelayGeometry(scene.room);
        const std::vector<double> offsets = SignalOffsets(Delay, scene.cables, rule);
        const WorstDelay worst = WorstDelayDifference(geometry, offsets);
        const double share = ShareAboveLimit(geometry, offsets, Limit);
        benchmark::DoNotOptimize(worst);
        benchmark::DoNotOptimize(share);
    }
    // What was computed, beside the time.
    const DelayGeometry geometry = PrepareDelayGeometry(scene.room);
    const std::vector<double> offsets = SignalOffsets(Delay, scene.cables, OneTransmitterSettings(Delay, scene.cables));
    state.counters["pairs"] = double(geometry.Pairs.size());
    state.counters["worst_ns"] = WorstDelayDifference(geometry, offsets).Ns;
    state.counters["share_pct"] = ShareAboveLimit(geometry, offsets, Limit);
}
BENCHMARK(BM_RuleWorstAndShare)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BestSettings(benchmark::State &state)
{
    const Scene scene = SceneFor(int(state.range(0)));
    for (auto _ : state) {
        const RuleSettings rule = OneTransmitterSettings(Delay, scene.cables);
        const DelayGeometry geometry = PrepareDelayGeometry(scene.room);
        const RuleSettings best = BestSettings(geometry, Delay, scene.cables, rule);
        const WorstDelay worst = WorstDelayDifference(geometry, SignalOffsets(Delay, scene.cables, best));
        benchmark::DoNotOptimize(worst);
    }
    const RuleSettings rule = OneTransmitterSettings(Delay, scene.cables);
    const DelayGeometry geometry = PrepareDelayGeometry(scene.room);
    const RuleSettings best = BestSettings(geometry, Delay, scene.cables, rule);
    state.counters["rule_worst_ns"] = WorstDelayDifference(geometry, SignalOffsets(Delay, scene.cables, rule)).Ns;
    state.counters["best_worst_ns"] = WorstDelayDifference(geometry, SignalOffsets(Delay, scene.cables, best)).Ns;
}
BENCHMARK(BM_BestSettings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
