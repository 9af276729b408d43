// Editing a room in the window through its model, the plot at 1888 x 1000
// repainted as the window repaints it: one step of a drag, undo and redo of a
// Delete, and the coverage figure after one radiator's edit. Rooms of 100 and
// 10,000 radiators on a 4 m grid in a hall sized for them.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <malloc.h>
#include <numbers>

#include "bench/PlotWindow.h"
#include "footprint/Coverage.h"
#include "room/CoverageView.h"

namespace {

RoomState Hall(int count)
{
    RoomState room;
    const int columns = int(std::ceil(std::sqrt(count * 4.0 / 3)));
    room.RoomLength = 4.0 * columns;
    room.RoomWidth = 4.0 * ((count + columns - 1) / columns);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RHeight = 4 + (i % 7);
        r->Alpha = (i * 29 % 360 - 180) * std::numbers::pi / 180;
        r->Beta = (15 + i * 13 % 75) * std::numbers::pi / 180;
        r->PosX = 2 + 4.0 * (i % columns);
        r->PosY = 2 + 4.0 * (i / columns);
        room.RadiatorList.push_back(std::move(r));
    }
    return room;
}

struct Window : PlotWindow {
    explicit Window(int radiators, bool coverage = false)
        : PlotWindow(Hall(radiators),
                     [coverage](TForm1 &form) { form.Coverage->CheckBox_Coverage->setChecked(coverage); })
    {
    }
};

// One mouse move of a drag: the middle radiator moves by 0.1 m and the plot
// follows at once.
void DragSteps(benchmark::State &state, bool coverage)
{
    Window w(int(state.range(0)), coverage);
    w.DragSteps(state);
}

void BM_DragStep(benchmark::State &state)
{
    DragSteps(state, false);
}

// The same with Coverage on: the tint and the figure follow each step.
void BM_DragStepCovered(benchmark::State &state)
{
    DragSteps(state, true);
}

// Undo of a Delete in the middle, then its redo, each repainting the plot.
void BM_UndoRedoDelete(benchmark::State &state)
{
    Window w(int(state.range(0)));
    RoomModel &model = w.form.Model();
    model.DeleteRadiator(model.Count() / 2);
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            model.UndoStack().undo();
        else
            model.UndoStack().redo();
        undo = !undo;
    }
}

// What the history of cabling edits holds: 10,000 switch edits, one step
// each, in a room of as many radiators, without a window. The heap in use
// after them, less the heap before, is what the steps keep (glibc's count).
std::size_t HeapInUse()
{
    // Large blocks are mapped on their own and counted apart.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

void BM_CablingUndoMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    constexpr int Steps = 10000;
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RoomState room;
        RoomModel model(room);
        model.ReplaceAll(Hall(count));
        CablingPlan plan;
        plan.Radiators.resize(std::size_t(count));
        model.SetCabling(plan);
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        for (int step = 0; step < Steps; ++step) {
            plan.Radiators[std::size_t(step % count)].Switch = step % 100 + 1;
            model.SetCabling(plan);
        }
        state.PauseTiming();
        kept = double(HeapInUse()) - double(before);
        benchmark::DoNotOptimize(model.UndoStack().count());
        state.ResumeTiming();
    }
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["kept_bytes_per_step"] = kept / Steps;
}

// The figure as the coverage view updates it after one radiator's edit.
void BM_CoverageAfterEdit(benchmark::State &state)
{
    RoomState room = Hall(int(state.range(0)));
    const std::size_t index = room.RadiatorList.size() / 2;
    CoverageTally tally;
    tally.Figure(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth);
    bool higher = true;
    std::size_t columns = 0;
    for (auto _ : state) {
        room.RadiatorList[index]->RHeight = higher ? 5 : 6;
        higher = !higher;
        benchmark::DoNotOptimize(tally.Figure(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth));
        columns = tally.MeasuredColumns();
    }
    state.counters["measured_columns"] = double(columns);
}

// The same figure computed afresh, as Open and the report do.
void BM_CoverageFromScratch(benchmark::State &state)
{
    const RoomState room = Hall(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCoverage(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth));
}

#define EDIT_SIZES Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_DragStep)->EDIT_SIZES;
BENCHMARK(BM_DragStepCovered)->EDIT_SIZES;
BENCHMARK(BM_UndoRedoDelete)->EDIT_SIZES;
BENCHMARK(BM_CoverageAfterEdit)->EDIT_SIZES;
BENCHMARK(BM_CoverageFromScratch)->EDIT_SIZES;
BENCHMARK(BM_CablingUndoMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
