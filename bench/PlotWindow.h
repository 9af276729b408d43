#pragma once
// The room's window as a user sees it: its plot at 1888 x 1000, shown and
// painted once before a benchmark times anything.

#include "testing/ScriptedPrompts.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <utility>

#include "platform/FormPrinter.h"
#include "room/TForm1.h"
#include "stdctrls/TPaintBox.h"

constexpr int PlotWidth = 1888, PlotHeight = 1000;

inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct PlotWindow {
    RoomState room;
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    TForm1 form{room, prompts, printer};

    // `prepare` sets the window's switches once the hall is in.
    template <class Prepare>
    PlotWindow(RoomState hall, Prepare prepare)
    {
        form.Model().ReplaceAll(std::move(hall));
        prepare(form);
        // The paint box keeps 8 + 7 pixels across and 56 + 8 down from the window's edges.
        form.resize(PlotWidth + 15, PlotHeight + 64);
        form.show();
        Settle();
        form.PaintBox1->repaint();
    }

    // One mouse move of a drag an iteration: the middle radiator moves by
    // 0.1 m to and fro, one undo step, and the plot follows at once.
    void DragSteps(benchmark::State &state)
    {
        RoomModel &model = form.Model();
        const int index = model.Count() / 2;
        const int key = model.NewMergeKey();
        bool right = true;
        for (auto _ : state) {
            TRadiatorInfo moved = model.At(index);
            moved.PosX += right ? 0.1 : -0.1;
            right = !right;
            model.EditRadiator(index, moved, key);
        }
        state.counters["paint_px"] = double(form.PaintBox1->width()) * form.PaintBox1->height();
    }
};
