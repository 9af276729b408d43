// The reception map as the window repaints it at 1888 x 1000 after one
// radiator's edit (a drag step of 0.1 m), with 8 carriers (32 channels):
// the whole plot with Reception on, and the map's own share of it (input,
// field, the pixels the edit can change, the colours). Rooms of 100 and
// 1,000 radiators spread over a hall sized for them, cabled from a corner.
#include <benchmark/benchmark.h>

#include <QCheckBox>

#include <cmath>
#include <numbers>

#include "bench/PlotWindow.h"
#include "room/ReceptionLayer.h"
#include "room/ReceptionView.h"

namespace {

RoomState Hall(int count)
{
    RoomState room;
    // 7 m apart: neighbours' light meets, as in a planned hall.
    const double pitch = 7;
    const int columns = int(std::ceil(std::sqrt(count * 1.888)));
    room.RoomLength = pitch * columns;
    room.RoomWidth = pitch * ((count + columns - 1) / columns);
    room.RoomHeight = 12;
    room.Channels = 32;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RHeight = 5 + (i % 5);
        r->Alpha = (i * 29 % 360 - 180) * std::numbers::pi / 180;
        r->Beta = (35 + i * 13 % 50) * std::numbers::pi / 180;
        r->PosX = pitch / 2 + pitch * (i % columns);
        r->PosY = pitch / 2 + pitch * (i / columns);
        room.RadiatorList.push_back(std::move(r));
    }
    CablingPlan plan;
    plan.TransmitterX = 0;
    plan.TransmitterY = 0;
    plan.Radiators.resize(room.RadiatorList.size());
    room.Cabling = plan;
    return room;
}

struct Window : PlotWindow {
    explicit Window(int radiators)
        : PlotWindow(Hall(radiators), [](TForm1 &form) { form.Reception->CheckBox_Reception->setChecked(true); })
    {
    }
};

void Check(benchmark::State &state, ReceptionLayer &layer, const RoomState &room)
{
    if (layer.TooCrowded(room))
        state.SkipWithError("the hall counts as too crowded for reception");
}

// One mouse move of a drag with Reception on: the model's edit and the whole
// plot painted again, map, grid, outlines and markers.
void BM_ReceptionDragStep(benchmark::State &state)
{
    Window w(int(state.range(0)));
    Check(state, w.form.Reception->Layer(), w.form.Model().State());
    w.DragSteps(state);
}

// The map alone after the same edit, on an image of the plot's size.
void BM_ReceptionMapAfterEdit(benchmark::State &state)
{
    RoomState room = Hall(int(state.range(0)));
    const PlotFrame frame = ComputePlotFrame(PlotWidth, PlotHeight, room.RoomLength, room.RoomWidth, RoomLayout);
    QImage image(PlotWidth, PlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    ReceptionLayer layer;
    Check(state, layer, room);
    layer.PaintMap(image, frame, room, false);
    TRadiatorInfo &edited = *room.RadiatorList[room.RadiatorList.size() / 2];
    bool right = true;
    std::size_t classed = 0;
    for (auto _ : state) {
        edited.PosX += right ? 0.1 : -0.1;
        right = !right;
        layer.RoomChanged();
        layer.PaintMap(image, frame, room, false);
        classed = layer.Map().Classed();
    }
    state.counters["classed_px"] = double(classed);
}

// The map from scratch, as after Open or a change of the carriers.
void BM_ReceptionMapFill(benchmark::State &state)
{
    RoomState room = Hall(int(state.range(0)));
    const PlotFrame frame = ComputePlotFrame(PlotWidth, PlotHeight, room.RoomLength, room.RoomWidth, RoomLayout);
    QImage image(PlotWidth, PlotHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        ReceptionLayer layer;
        layer.PaintMap(image, frame, room, false);
    }
}

#define SIZES Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_ReceptionDragStep)->SIZES;
BENCHMARK(BM_ReceptionMapAfterEdit)->SIZES;
BENCHMARK(BM_ReceptionMapFill)->SIZES;

} // namespace
