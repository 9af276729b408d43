// The venue's figures: verdicts of 2,000 seats under 50 radiators at 32
// channels (8 carriers) with 20 obstacles of 200 edges in all, from scratch
// and after one radiator's drag step; the reception map of a 1888 x 1000
// plot with and without those obstacles; opening a project of 20,000 seats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/VenueHall.h"
#include "reception/LineOfSight.h"
#include "reception/ReceptionMap.h"
#include "reception/SeatVerdict.h"
#include "room/ProjectFile.h"
#include "room/VenueSection.h"

namespace {

constexpr int Channels = 32;
using namespace VenueHall;

// Cables unequal.
std::vector<double> Offsets()
{
    std::vector<double> o;
    for (int i = 0; i < 50; ++i)
        o.push_back(5.0 * (20 + (i * 17) % 60));
    return o;
}

// 16 pillars, two walls and two balcony slabs, ten corners each.
Venue HallVenue()
{
    Venue v;
    AddObstacles(v);
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 50; ++i) {
            VenueSeat seat{0.4 + i * 0.78, 0.4 + j * 0.73, std::to_string(j + 1) + "-" + std::to_string(i + 1),
                           std::nullopt};
            if (j % 2)
                seat.FacingDeg = 180;
            v.Seats.push_back(seat);
        }
    return v;
}

ReceptionRoom Model(const TRadiatorList &radiators, const Venue *venue)
{
    ReceptionRoom room = MakeReceptionRoom(radiators, Channels, Length, Width, Offsets(), {});
    if (venue)
        room.Sight = MakeObstacleSight(*venue);
    return room;
}

void BM_SeatVerdicts(benchmark::State &state)
{
    const TRadiatorList radiators = Radiators();
    const Venue venue = HallVenue();
    const ReceptionRoom room = Model(radiators, &venue);
    std::size_t received = 0;
    for (auto _ : state) {
        SeatVerdicts verdicts(room, venue);
        verdicts.Compute();
        received = verdicts.ReceivedCount();
        benchmark::DoNotOptimize(received);
    }
    state.counters["seats"] = double(venue.Seats.size());
    state.counters["received"] = double(received);
}
BENCHMARK(BM_SeatVerdicts)->Unit(benchmark::kMillisecond)->UseRealTime();

// One radiator dragged 0.1 m a step: only the seats its old or new light reaches.
void BM_SeatVerdictsAfterDrag(benchmark::State &state)
{
    TRadiatorList radiators = Radiators();
    const Venue venue = HallVenue();
    SeatVerdicts verdicts(Model(radiators, &venue), venue);
    verdicts.Compute();
    const std::size_t moved = 25;
    double step = 0.1, visited = 0;
    long steps = 0;
    for (auto _ : state) {
        TRadiatorInfo &r = *radiators[moved];
        r.PosX += step;
        if (r.PosX > Length - 1 || r.PosX < 1)
            step = -step;
        const ReceptionRadiator after = MakeReceptionRadiator(r, Channels, Offsets()[moved]);
        visited += double(verdicts.Update(moved, after));
        ++steps;
    }
    state.counters["seats_visited"] = visited / double(std::max(1L, steps));
}
BENCHMARK(BM_SeatVerdictsAfterDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole map; first argument 1 with the obstacles, 0 without; the second
// the threads (0: as many as the processors the program may use).
void BM_ReceptionMapWithObstacles(benchmark::State &state)
{
    const TRadiatorList radiators = Radiators();
    const Venue venue = HallVenue();
    const ReceptionField field(Model(radiators, state.range(0) ? &venue : nullptr));
    const PlotFrame plot = ComputePlotFrame(1888, 1000, Length, Width, RoomLayout);
    ReceptionMap map;
    for (auto _ : state) {
        map.Fill(field, RasterOfPlot(plot, 1888, 1000), unsigned(state.range(1)));
        benchmark::DoNotOptimize(map.Classes().data());
    }
}
BENCHMARK(BM_ReceptionMapWithObstacles)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One radiator's drag step on that map; Arg 1 with the obstacles, 0 without.
void BM_ReceptionMapDragWithObstacles(benchmark::State &state)
{
    TRadiatorList radiators = Radiators();
    const Venue venue = HallVenue();
    const Venue *shadows = state.range(0) ? &venue : nullptr;
    const PlotFrame plot = ComputePlotFrame(1888, 1000, Length, Width, RoomLayout);
    auto field = std::make_unique<ReceptionField>(Model(radiators, shadows));
    ReceptionMap map;
    map.Fill(*field, RasterOfPlot(plot, 1888, 1000));
    const std::size_t moved = 25;
    double step = 0.1;
    for (auto _ : state) {
        const ReceptionRadiator before = field->Room().Radiators[moved];
        TRadiatorInfo &r = *radiators[moved];
        r.PosX += step;
        if (r.PosX > Length - 1 || r.PosX < 1)
            step = -step;
        field = std::make_unique<ReceptionField>(Model(radiators, shadows));
        benchmark::DoNotOptimize(map.Update(*field, moved, before, field->Room().Radiators[moved]));
    }
}
BENCHMARK(BM_ReceptionMapDragWithObstacles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A project of 20,000 seats (and the hall's obstacles) read from its bytes.
void BM_OpenVenueProject(benchmark::State &state)
{
    RoomState room;
    room.RoomLength = 120;
    room.RoomWidth = 100;
    room.RadiatorList = Radiators();
    Venue venue = HallVenue();
    venue.Seats.clear();
    for (int i = 0; i < 20000; ++i)
        venue.Seats.push_back({0.5 + (i % 200) * 0.6, 0.5 + (i / 200) * 0.9, std::to_string(i + 1),
                               i % 3 ? std::optional<double>(i % 360 - 180) : std::nullopt});
    room.Venue = venue;
    TIniFile ini;
    WriteProject(ini, room, QString());
    const QByteArray bytes = ini.ToBytes();
    for (auto _ : state) {
        RoomState read;
        const ProjectReadResult result = ReadProjectBytes(bytes, read);
        benchmark::DoNotOptimize(result);
        if (result != ProjectReadResult::Ok || read.Venue->Seats.size() != 20000)
            state.SkipWithError("the project did not read back");
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_OpenVenueProject)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
