// Coverage of a room as radiators grow, and what the uncovered-floor tint
// adds to a full paint of the plot.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <numbers>

#include "bench/SpreadRadiators.h"
#include "footprint/Coverage.h"
#include "footprint/CoverageOverlay.h"
#include "footprint/PlotDrawing.h"

namespace {

TRadiatorList Room(int count, double length, double width)
{
    return SpreadRadiators(count, length, width);
}

// The radiators are placed before the loop, so only ComputeCoverage is timed. The count comes from
// the Arg of the registration.
void Coverage(benchmark::State &state, double length, double width)
{
    const TRadiatorList list = Room(int(state.range(0)), length, width);
    for (auto _ : state) {
        RoomCoverage coverage = ComputeCoverage(list, 4, length, width);
        benchmark::DoNotOptimize(coverage);
    }
}

void BM_Coverage40x30(benchmark::State &state)
{
    Coverage(state, 40, 30);
}
void BM_Coverage200x200(benchmark::State &state)
{
    Coverage(state, 200, 200);
}
BENCHMARK(BM_Coverage40x30)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);
// The larger room changes density as well as count: 1,000 radiators leave 40 square metres each
// and 10,000 leave 4, against 12 for 100 radiators in the 40 x 30 room.
BENCHMARK(BM_Coverage200x200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A full paint at the window's design size, with and without the tint.
void Paint(benchmark::State &state, bool overlay)
{
    const TRadiatorList list = Room(int(state.range(0)), 40, 30);
    QImage image(1001, 677, QImage::Format_RGB32);
    const PlotFrame frame = ComputePlotFrame(image.width(), image.height(), 40, 30, RoomLayout);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    for (auto _ : state) {
        // Clearing in each pass keeps the tint from piling up on the previous one. Both variants
        // pay for it, so their difference is the overlay alone.
        image.fill(Qt::white);
        if (overlay)
            DrawCoverageOverlay(image, frame, list, 4, 40, 30);
        // The plot goes over the tint; the other order would colour its lines and labels.
        PaintPlot(image, frame, GridOutline{GridOutline::Room, 40, 30}, font, list, 4);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The tint alone, at the same size.
void BM_Overlay(benchmark::State &state)
{
    const TRadiatorList list = Room(int(state.range(0)), 40, 30);
    QImage image(1001, 677, QImage::Format_RGB32);
    const PlotFrame frame = ComputePlotFrame(image.width(), image.height(), 40, 30, RoomLayout);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawCoverageOverlay(image, frame, list, 4, 40, 30);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// With no radiators the list is empty and no part of the floor is covered.
BENCHMARK(BM_Overlay)->Arg(0)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PaintPlain(benchmark::State &state)
{
    Paint(state, false);
}
void BM_PaintWithOverlay(benchmark::State &state)
{
    Paint(state, true);
}
// Real time makes the wall clock, not the main thread's CPU time, decide how many iterations run.
BENCHMARK(BM_PaintPlain)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintWithOverlay)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
