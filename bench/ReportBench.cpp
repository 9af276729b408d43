// The plan report rendered into memory as rooms grow: the vector plot of
// page 1 on its own, and the whole PDF with its schedule.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <numbers>

#include "footprint/PlotVector.h"
#include "room/PlanReport.h"

namespace {

// Radiators on a grid that fills the room, each aimed along +X and tilted
// 60 degrees down, as a large hall is planned.
RoomState Room(int count)
{
    RoomState room;
    const int side = int(std::ceil(std::sqrt(double(count))));
    room.RoomLength = side * 10.0;
    room.RoomWidth = side * 5.0;
    room.Channels = 4;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TRadiatorInfo>(
            TRadiatorInfo{1, 6, 5 + (i / side) * 10.0, 2.5 + (i % side) * 5.0, 0, 60 * std::numbers::pi / 180});
        room.RadiatorList.push_back(std::move(r));
    }
    return room;
}

PlanReportInfo Info()
{
    PlanReportInfo info;
    info.Fields = {QStringLiteral("Benchmark hall"), QStringLiteral("Site"), QStringLiteral("Planner"),
                   QStringLiteral("A")};
    info.ProjectFile = QStringLiteral("hall.Ini");
    info.Date = QDate(2026, 12, 15);
    info.Page = QPageSize::A4;
    return info;
}

void WholeReport(benchmark::State &state)
{
    const RoomState room = Room(int(state.range(0)));
    const PlanReportInfo info = Info();
    std::size_t bytes = 0;
    for (auto _ : state) {
        QString error;
        const QByteArray pdf = RenderPlanReport(room, info, &error);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["PDF_MB"] = double(bytes) / 1e6;
    state.counters["pages"] = PlanReportPages(room.RadiatorList.size());
}

// Page 1's plot alone, painted into a PDF page of its own.
void VectorPlot(benchmark::State &state)
{
    const RoomState room = Room(int(state.range(0)));
    VectorPlotStyle style;
    style.LabelFont = QFont(QStringLiteral("Tahoma"));
    style.LabelFont.setPointSizeF(7.5);
    style.NumberFont = style.LabelFont;
    style.UnitsPerPoint = 1200 / 72.0;
    style.Uncovered = true;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        const VectorPlotView view = FitVectorPlot(QRectF(0, 0, writer.width(), writer.height()), room.RoomLength,
                                                  room.RoomWidth, style, &writer);
        const VectorPlotResult result =
            PaintVectorPlot(painter, view, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, style,
                            room.RadiatorList, room.Channels);
        painter.end();
        benchmark::DoNotOptimize(result);
    }
}

} // namespace

BENCHMARK(WholeReport)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VectorPlot)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
