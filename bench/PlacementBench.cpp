// Suggested radiators: the 400-seat hall (30 x 20 m, two pillars) and a
// 1,600-seat one (60 x 40 m) at 32 channels (8 carriers) to the final
// layout, the covering bound of the 400-seat hall under its time limit, and
// the memory the search's lists take for 20,000 seats.

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

#include "reception/Placement.h"

namespace {

Obstacle Pillar(double x, double y, double side, double top)
{
    return {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 0, top};
}

// Seats in nx x ny rows over x0..x1 and 1.5 m from the long walls; a seat
// that would stand at a pillar moves 0.8 m aside.
PlacementInput Hall(double length, double width, double height, int nx, int ny, double x0, double x1,
                    std::vector<Obstacle> pillars)
{
    PlacementInput in;
    in.Length = length;
    in.Width = width;
    in.RoomHeight = height;
    in.Channels = 32;
    for (int k = 1; k <= 8; ++k)
        in.CarriersMHz.push_back(DefaultCarrierMHz(k, 8));
    in.Venue.Obstacles = std::move(pillars);
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const double x = x0 + (x1 - x0) * c / (nx - 1);
            double y = 1.5 + (width - 3) * r / (ny - 1);
            for (const Obstacle &o : in.Venue.Obstacles) {
                const VenueBox b = PolygonBox(o.Corners);
                if (x >= b.XLo - 0.3 && x <= b.XHi + 0.3 && y >= b.YLo - 0.3 && y <= b.YHi + 0.3)
                    y += 0.8;
            }
            in.Venue.Seats.push_back({x, y, "", std::nullopt});
        }
    return in;
}

PlacementInput Hall400()
{
    return Hall(30, 20, 6, 20, 20, 8, 28, {Pillar(13.2, 6.2, 0.6, 10), Pillar(13.2, 13.2, 0.6, 10)});
}

PlacementInput Hall1600()
{
    return Hall(60, 40, 8, 40, 40, 10, 58, {Pillar(25, 14, 1, 12), Pillar(25, 25, 1, 12)});
}

void Report(benchmark::State &state, const PlacementResult &r)
{
    state.counters["radiators"] = double(r.Radiators.size());
    state.counters["unreachable"] = double(r.Unreachable.size());
    state.counters["complete"] = r.Complete ? 1 : 0;
    state.counters["cable_m"] = r.TotalCable;
}

// To the final layout with its settings; the bound is measured on its own.
void BM_Suggest400Seats(benchmark::State &state)
{
    PlacementInput in = Hall400();
    in.BoundSeconds = 0;
    PlacementResult r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = SuggestPlacement(in));
    Report(state, r);
}
BENCHMARK(BM_Suggest400Seats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Suggest1600Seats(benchmark::State &state)
{
    PlacementInput in = Hall1600();
    in.BoundSeconds = 0;
    PlacementResult r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = SuggestPlacement(in));
    Report(state, r);
}
BENCHMARK(BM_Suggest1600Seats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Bound400Seats(benchmark::State &state)
{
    PlacementInput in = Hall400();
    in.BoundSeconds = 5;
    const auto targets = PlacementTargets(in);
    const auto candidates = PlacementCandidates(in);
    PlacementBound b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b = ComputePlacementBound(in, targets, candidates));
    state.counters["bound"] = b.Bound;
    state.counters["proven"] = b.Proven ? 1 : 0;
    state.counters["candidates"] = double(candidates.size());
}
BENCHMARK(BM_Bound400Seats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The lists are built before the greedy starts (progress 0.1); stopped there,
// the peak resident size is what they and the targets take.
// The peak resident size since the last reset, MB (VmHWM).
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void BM_Memory20000Seats(benchmark::State &state)
{
    // The halls before this one do not count: what they freed goes back to
    // the system and the peak starts again here.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    PlacementInput in = Hall(120, 80, 8, 200, 100, 15, 115, {Pillar(50, 30, 1, 12), Pillar(50, 50, 1, 12)});
    in.BoundSeconds = 0;
    for (auto _ : state) {
        const PlacementResult r = SuggestPlacement(in, [](const PlacementProgress &p) { return p.Done < 0.1; });
        benchmark::DoNotOptimize(r);
    }
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["seats"] = double(in.Venue.Seats.size());
    state.counters["candidates"] = double(PlacementCandidates(in).size());
}
BENCHMARK(BM_Memory20000Seats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
