// roomspan with rooms of 100, 1,000 and 10,000 radiators: the setup dialog
// from the Setup click to its first paint, one Add and one Delete with the
// rows and the plot brought up to date, scrolling the rows by a page, the
// dialog's heap per radiator, and a full paint of the room plot at 1888 x 1000,
// afresh, as the window repaints it unchanged, and after a row's edit.
#include "testing/ScriptedPrompts.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <malloc.h>
#include <numbers>
#include <optional>

#include "footprint/OutlineStore.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotRaster.h"
#include "footprint/TraceFootprint.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "room/TForm1.h"
#include "room/TForm2.h"
#include "stdctrls/TPaintBox.h"

namespace {

// How the radiators stand: packed into the 40 x 30 m room of start-up in all
// directions (every outline crosses the plot); on a 4 m grid in a hall sized
// for them; or all the default radiator, as Add makes them.
enum Layout { Packed, Hall, Added };

void FillRoom(RoomState &room, int count, Layout layout)
{
    room.RadiatorList.clear();
    const int columns = int(std::ceil(std::sqrt(count * 4.0 / 3)));
    if (layout == Hall) {
        room.RoomLength = 4.0 * columns;
        room.RoomWidth = 4.0 * ((count + columns - 1) / columns);
    }
    for (int i = 0; i < count; ++i) {
        if (layout == Added) {
            room.RadiatorList.push_back(MakeDefaultRadiator());
            continue;
        }
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = 4 + (i % 7);
        r->Alpha = (i * 29 % 360 - 180) * std::numbers::pi / 180;
        r->Beta = (15 + i * 13 % 75) * std::numbers::pi / 180;
        if (layout == Packed) {
            r->PosX = 40.0 * ((i * 37) % 101) / 100;
            r->PosY = 30.0 * ((i * 53) % 97) / 96;
        } else {
            r->PosX = 2 + 4.0 * (i % columns);
            r->PosY = 2 + 4.0 * (i / columns);
        }
        room.RadiatorList.push_back(std::move(r));
    }
}

const char *LayoutName(std::int64_t layout)
{
    return layout == Packed ? "packed" : layout == Hall ? "hall" : "added";
}

// Lets every pending event run, paints included.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Notes the moment a setup dialog first paints and then closes it.
class FirstPaint : public QObject
{
public:
    QElapsedTimer clock;
    double ms = -1;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ms < 0) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && qobject_cast<TForm2 *>(w->window())) {
                ms = double(clock.nsecsElapsed()) / 1e6;
                QTimer::singleShot(0, w->window(), &QWidget::close);
            }
        }
        return false;
    }
};

struct MainWindow {
    RoomState room = MakeStartupRoomState();
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    TForm1 form{room, prompts, printer};

    explicit MainWindow(int radiators, Layout layout = Packed)
    {
        FillRoom(room, radiators, layout);
        form.show();
        Settle();
    }
};

void BM_SetupClickToFirstPaint(benchmark::State &state)
{
    MainWindow main(int(state.range(0)));
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        watch.ms = -1;
        watch.clock.start();
        main.form.Button_Setup->click(); // modal: returns once the dialog closed
        state.SetIterationTime(watch.ms / 1e3);
        Settle();
    }
    qApp->removeEventFilter(&watch);
    if (watch.ms < 0)
        state.SkipWithError("the setup dialog never painted");
}

// The setup dialog open over the main window, as Setup shows it.
struct OpenDialog : MainWindow {
    TForm2 dialog{form.Model(), prompts, printer, &form};

    explicit OpenDialog(int radiators, Layout layout) : MainWindow(radiators, layout)
    {
        dialog.show();
        Settle();
    }
    QScrollBar &Bar() { return *dialog.ScrollBox1->verticalScrollBar(); }
    void Select(int index)
    {
        Bar().setValue(index * 38);
        Settle();
        dialog.RadioButtonAt(index)->setChecked(true);
    }
};

void BM_SetupAdd(benchmark::State &state)
{
    OpenDialog open(int(state.range(0)), Layout(state.range(1)));
    state.SetLabel(LayoutName(state.range(1)));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        open.dialog.Button_Add->click();
        Settle();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        open.Select(open.dialog.RowCount() - 1); // back to the room's size
        open.dialog.Button_Delete->click();
        Settle();
    }
}

void BM_SetupDelete(benchmark::State &state)
{
    OpenDialog open(int(state.range(0)), Layout(state.range(1)));
    state.SetLabel(LayoutName(state.range(1)));
    for (auto _ : state) {
        open.Select(open.dialog.RowCount() / 2);
        QElapsedTimer clock;
        clock.start();
        open.dialog.Button_Delete->click();
        Settle();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        open.dialog.Button_Add->click();
        Settle();
    }
}

void BM_SetupScrollPage(benchmark::State &state)
{
    OpenDialog open(int(state.range(0)), Packed);
    QScrollBar &bar = open.Bar();
    int direction = 1;
    for (auto _ : state) {
        if (bar.value() + direction * bar.pageStep() > bar.maximum() || bar.value() + direction * bar.pageStep() < 0)
            direction = -direction;
        QElapsedTimer clock;
        clock.start();
        bar.setValue(bar.value() + direction * bar.pageStep());
        Settle();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["page_px"] = bar.pageStep();
}

// Heap taken by the open dialog beyond the room it lists.
void BM_SetupMemory(benchmark::State &state)
{
    MainWindow main(int(state.range(0)));
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        {
            TForm2 dialog(main.form.Model(), main.prompts, main.printer, &main.form);
            dialog.show();
            Settle();
            bytes = double(mallinfo2().uordblks) - double(before);
        }
        Settle();
    }
    state.counters["dialog_KiB"] = bytes / 1024;
    state.counters["bytes_per_radiator"] = bytes / double(state.range(0));
}

// A room of the benchmark's size and layout on a 1888 x 1000 plot, in the
// room window's font.
struct PlotScene {
    RoomState room = MakeStartupRoomState();
    QImage image{1888, 1000, QImage::Format_RGB32};
    PlotFrame frame;
    QFont font{QStringLiteral("Tahoma")};
    GridOutline outline;
    OutlineCache cache;

    explicit PlotScene(benchmark::State &state)
    {
        FillRoom(room, int(state.range(0)), Layout(state.range(1)));
        state.SetLabel(LayoutName(state.range(1)));
        frame = ComputePlotFrame(image.width(), image.height(), room.RoomLength, room.RoomWidth, RoomLayout);
        font.setPixelSize(13);
        font.setBold(true);
        outline = {GridOutline::Room, room.RoomLength, room.RoomWidth};
    }
    // As the window paints: the box's white, then the plot.
    void Paint(bool kept)
    {
        image.fill(Qt::white);
        if (kept)
            PaintPlot(image, frame, outline, font, room.RadiatorList, room.Channels, cache);
        else
            PaintPlot(image, frame, outline, font, room.RadiatorList, room.Channels);
    }
};

// A full paint of the room plot: afresh (nothing kept from an earlier paint),
// or as the window repaints an unchanged room, with the outlines and the
// picture its earlier paints kept.
void RoomPlotFullPaint(benchmark::State &state, bool kept)
{
    PlotScene scene(state);
    if (kept)
        scene.Paint(true);
    for (auto _ : state)
        scene.Paint(kept);
    // The work the picture asks for: points of all outlines.
    double points = 0;
    for (const auto &radiator : scene.room.RadiatorList)
        for (const FootprintRun &run :
             TraceFootprintRuns(*radiator, scene.room.Channels, scene.frame, scene.image.width()).Runs)
            points += double(run.Lower.size() + run.Upper.size());
    state.counters["outline_points"] = points;
    if (kept)
        state.counters["kept_KiB"] = double(scene.cache.Points()) * sizeof(QPoint) / 1024;
}

void BM_RoomPlotFullPaint(benchmark::State &state)
{
    RoomPlotFullPaint(state, false);
}
void BM_RoomPlotRepaint(benchmark::State &state)
{
    RoomPlotFullPaint(state, true);
}

// The window's first paint of a room it has just opened: everything traced
// and kept, the picture composed.
void BM_RoomPlotFirstPaint(benchmark::State &state)
{
    PlotScene scene(state);
    std::optional<OutlineCache> cache;
    for (auto _ : state) {
        state.PauseTiming();
        cache.emplace();
        state.ResumeTiming();
        scene.image.fill(Qt::white);
        PaintPlot(scene.image, scene.frame, scene.outline, scene.font, scene.room.RadiatorList, scene.room.Channels,
                  *cache);
    }
}

// The window's paint after Open of another room of the same size: every
// outline new, the memory of the earlier paints there to reuse. Every other
// room is the benchmark's moved by 5 cm, which puts its points on half
// pixels, as a room on a 0.1 m grid is at some scales.
void BM_RoomPlotAfterOpen(benchmark::State &state)
{
    PlotScene scene(state);
    scene.Paint(true);
    double shift = 0.05;
    for (auto _ : state) {
        for (auto &radiator : scene.room.RadiatorList)
            radiator->PosX += shift;
        shift = -shift;
        scene.Paint(true);
    }
}

// Repaints while the window is being resized: the box a few pixels wider or
// narrower at each paint, with what earlier paints kept.
void BM_RoomPlotResizeStep(benchmark::State &state)
{
    PlotScene scene(state);
    scene.Paint(true);
    int step = 0;
    for (auto _ : state) {
        const int width = 1888 - 4 * (step++ % 16);
        scene.image = QImage(width, 1000, QImage::Format_RGB32);
        scene.frame = ComputePlotFrame(width, 1000, scene.room.RoomLength, scene.room.RoomWidth, RoomLayout);
        scene.Paint(true);
    }
}

// The window's repaint after a row's edit: the middle radiator's height
// changes each time, so its outline is traced anew and every outline and
// marker drawn again over the grid.
void BM_RoomPlotRepaintAfterEdit(benchmark::State &state)
{
    PlotScene scene(state);
    TRadiatorInfo &edited = *scene.room.RadiatorList[scene.room.RadiatorList.size() / 2];
    for (auto _ : state) {
        edited.RHeight = edited.RHeight == 5 ? 6 : 5;
        scene.Paint(true);
    }
}

// The dense room's outlines traced and mapped to pixels, one thread, nothing
// drawn: the share of a full paint that tracing takes.
void BM_RoomPlotTraceOnly(benchmark::State &state)
{
    PlotScene scene(state);
    OutlineStore::Outline outline;
    double points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto &radiator : scene.room.RadiatorList) {
            TraceInto(outline, *radiator, scene.room.Channels, scene.frame, scene.image.width(), scene.image.height());
            points += double(outline.Points.size());
        }
    }
    state.counters["outline_points"] = points;
}

// The dense room's outlines, traced beforehand, drawn by one thread over the
// whole box, or band by band of 34 rows (256 KiB at this width) as a large
// room's paint draws them: the share of a full paint that drawing takes.
void BM_RoomPlotDrawOnly(benchmark::State &state)
{
    PlotScene scene(state);
    std::vector<OutlineStore::Outline> outlines(scene.room.RadiatorList.size());
    for (std::size_t i = 0; i < outlines.size(); ++i)
        TraceInto(outlines[i], *scene.room.RadiatorList[i], scene.room.Channels, scene.frame, scene.image.width(),
                  scene.image.height());
    const int rows = int(state.range(2));
    for (auto _ : state) {
        scene.image.fill(Qt::white);
        PlotRaster raster(scene.image, 0, 0);
        for (int top = 0; top < scene.image.height(); top += rows) {
            raster.SetRows(top, top + rows);
            for (std::size_t i = 0; i < outlines.size(); ++i) {
                if (!raster.Reaches(outlines[i].Top, outlines[i].Bottom))
                    continue;
                raster.SetColor(QRgb(0xFF000000u | (i * 2654435761u & 0xFFFFFFu)));
                DrawOutline(raster, outlines[i]);
            }
        }
    }
}

#define ROOM_SIZES Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SetupClickToFirstPaint)->ROOM_SIZES->UseManualTime()->Iterations(5);
#define ROOM_LAYOUTS ArgsProduct({{100, 1000, 10000}, {Packed, Hall, Added}})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SetupAdd)->ROOM_LAYOUTS->UseManualTime()->Iterations(10);
BENCHMARK(BM_SetupDelete)->ROOM_LAYOUTS->UseManualTime()->Iterations(10);
BENCHMARK(BM_SetupScrollPage)->ROOM_SIZES->UseManualTime()->Iterations(20);
BENCHMARK(BM_SetupMemory)->ROOM_SIZES->Iterations(1);
BENCHMARK(BM_RoomPlotFullPaint)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotRepaint)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotFirstPaint)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotResizeStep)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotAfterOpen)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotRepaintAfterEdit)->ROOM_LAYOUTS->UseRealTime();
BENCHMARK(BM_RoomPlotTraceOnly)->Args({10000, Packed})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomPlotDrawOnly)->Args({10000, Packed, 1000})->Args({10000, Packed, 34})->Unit(benchmark::kMillisecond);

} // namespace
