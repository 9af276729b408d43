// Tracing cost per column, and a full paint of the plot as radiators grow,
// drawn as the programs draw it and, for comparison, by the painter one
// segment at a time.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <numbers>

#include "footprint/PlotDrawing.h"
#include "footprint/TraceFootprint.h"
#include "tests/support/PainterPlot.h"

namespace {

// Builds the same room on every run: positions come from multiples of i modulo the primes 101 and
// 97, not from a random source. PosX spans 0 to 40 and PosY 0 to 30, the room size Paint passes
// on, so changing one means changing the other. Radiator 1 lands at PosX 14.8.
TRadiatorList Room(int count)
{
    TRadiatorList list;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = 4 + (i % 7);
        r->PosX = 40.0 * ((i * 37) % 101) / 100;
        r->PosY = 30.0 * ((i * 53) % 97) / 96;
        r->Alpha = (i * 29 % 360) * std::numbers::pi / 180;
        // The remainder is taken before 15 is added, so angles run from 15 to 89 degrees: i = 6
        // gives 78 % 75 = 3, hence 18.
        r->Beta = (15 + i * 13 % 75) * std::numbers::pi / 180;
        list.push_back(std::move(r));
    }
    return list;
}

void BM_TraceFootprint(benchmark::State &state)
{
    TRadiatorInfo r;
    r.RHeight = 6;
    r.Beta = std::numbers::pi / 6;
    const PlotFrame frame{200, 384, 18};
    // The sweep stops a few columns beyond the outline, so the outline's
    // columns stand for those evaluated.
    long perTrace = 0;
    // Runs is a data member, so binding to it keeps the whole temporary trace alive for the loop.
    for (const FootprintRun &run : TraceFootprintRuns(r, 1, frame, 1001).Runs)
        perTrace += long(run.Lower.size());
    long columns = 0;
    for (auto _ : state) {
        const FootprintTrace trace = TraceFootprintRuns(r, 1, frame, 1001);
        columns += perTrace;
        benchmark::DoNotOptimize(trace.Runs.data());
    }
    // The inverted rate is seconds per column; the console's SI suffix turns 2e-8 into 20n.
    state.counters["ns_per_column"] =
        benchmark::Counter(double(columns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(columns);
}
BENCHMARK(BM_TraceFootprint);

using PaintFunction = void (*)(QImage &, const PlotFrame &, const GridOutline &, const QFont &, const TRadiatorList &,
                               int);

void Paint(benchmark::State &state, PaintFunction paint, int width, int height)
{
    const TRadiatorList list = Room(int(state.range(0)));
    QImage image(width, height, QImage::Format_RGB32);
    const PlotFrame frame = ComputePlotFrame(width, height, 40, 30, RoomLayout);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    for (auto _ : state) {
        // Clearing is part of the timed work for both paint functions, and keeps each pass from
        // drawing over the last.
        image.fill(Qt::white);
        paint(image, frame, GridOutline{GridOutline::Room, 40, 30}, font, list, 4);
    }
    state.counters["radiators"] = double(list.size());
}

void BM_PaintRaster(benchmark::State &state)
{
    Paint(state, PaintPlot, 1888, 1000);
}
// Same image size and radiator counts as BM_PaintRaster, so only the paint function differs.
void BM_PaintPainterSegments(benchmark::State &state)
{
    Paint(state, PainterPlot, 1888, 1000);
}
void BM_PaintDesignSize(benchmark::State &state)
{
    Paint(state, PaintPlot, 1001, 677);
}
BENCHMARK(BM_PaintRaster)->Arg(5)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintPainterSegments)->Arg(5)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintDesignSize)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
