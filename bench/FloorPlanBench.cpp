// Floor plans under the room plot at 1888 x 1000: a repaint of an unchanged
// view with a plan against one without; opening a 10,000 x 7,000 PNG scan
// and its first paint; a DXF of 100,000 entities read and painted first.
// Counters give the peak resident memory of the process in MB.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <numbers>

#include "floorplan/FloorPlanCache.h"
#include "floorplan/FloorPlanLoad.h"
#include "floorplan/PlanPlacement.h"
#ifdef WITH_ROOM_PLOT
#include "footprint/PlotDrawing.h"
#endif

namespace {

constexpr int Width = 1888, Height = 1000;
constexpr double RoomLength = 40, RoomWidth = 30;

// Linux gives ru_maxrss in KiB, hence the division. It is the high-water mark of the whole process
// and does not fall, so each figure includes the fixture and whatever benchmarks ran earlier.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Where the room plot puts metres: 40 px from the left, 40 px above the
// bottom, the largest whole number of pixels per metre that fits.
QTransform RoomTransform()
{
    // The tighter direction decides: 1808 / 40 gives 45.2 and 920 / 30 gives 30.67, so the scale
    // is 30 pixels per metre and the room covers 1200 x 900 pixels.
    const double scale = std::floor(std::min((Width - 80.0) / RoomLength, (Height - 80.0) / RoomWidth));
    return RoomToDevice(40, Height - 40, scale);
}

FloorPlanView ViewOf(const FloorPlan &plan)
{
    // A plan that knows its unit is placed at true size; one without is fitted to the room's
    // length and width.
    const PlanPlacement placement = plan.MetresPerUnit()
                                        ? UnitPlacement(plan.Axis(), *plan.MetresPerUnit())
                                        : FitPlacement(plan.Axis(), plan.Bounds(), RoomLength, RoomWidth);
    return FloorPlanView{PlanToDevice(placement, RoomTransform()), 0.35, {}};
}

// A plan as architects scan them: walls, rows of seats and labels on white.
QString ScanPng(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    // At four bytes a pixel this takes 280,000,000 bytes, about 267 MiB. It is freed on return,
    // but the process peak reported by the counters still contains it.
    QImage image(10000, 7000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the writer reads the image.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 24));
        painter.drawRect(200, 200, 9600, 6600);
        painter.setPen(QPen(Qt::darkGray, 4));
        // 2,400 seats, the last one ending at x 8660 and y 5860, inside the walls drawn above.
        for (int row = 0; row < 40; ++row)
            for (int seat = 0; seat < 60; ++seat)
                painter.drawRect(1500 + seat * 120, 1500 + row * 110, 80, 70);
        QFont font;
        font.setPixelSize(160);
        painter.setFont(font);
        painter.drawText(QRect(3000, 400, 4000, 600), Qt::AlignCenter, QStringLiteral("STAGE"));
    }
    QImageWriter writer(path);
    // PNG is lossless, so a low setting costs file size and not picture content.
    writer.setCompression(1);
    writer.write(image);
    return path;
}

// 100,000 entities on eight layers: lines, polylines with arcs in them,
// arcs, circles, texts and inserts of a block of four lines, in millimetres.
QString LargeDxf(const QTemporaryDir &dir)
{
    // DXF is a sequence of line pairs, a group code and then its value. Every piece appended below
    // must keep the pairs whole, or all that follows is misread. $INSUNITS 4 declares millimetres.
    QByteArray text =
        "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (int layer = 0; layer < 8; ++layer)
        text += "0\nLAYER\n2\nL" + QByteArray::number(layer) + "\n70\n0\n62\n" + QByteArray::number(layer + 1) + "\n";
    // The block's content is on layer 0, which by DXF convention takes on the layer of the INSERT
    // that places it.
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSEAT\n8\n0\n10\n0\n20\n0\n70\n0\n";
    // Each string holds start x, start y, end x and end y of one side of a 400 mm square.
    for (const char *line : {"0\n0\n400\n0", "400\n0\n400\n400", "400\n400\n0\n400", "0\n400\n0\n0"}) {
        const QList<QByteArray> v = QByteArray(line).split('\n');
        text += "0\nLINE\n8\n0\n10\n" + v[0] + "\n20\n" + v[1] + "\n11\n" + v[2] + "\n21\n" + v[3] + "\n";
    }
    text += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 100'000; ++i) {
        const QByteArray layer = "L" + QByteArray::number(i % 8);
        // The remainders spread the entities over 40,000 x 30,000 mm, the size of the room. Shapes
        // starting near the right or top edge reach a little past it.
        const QByteArray x = QByteArray::number((i * 37) % 40000), y = QByteArray::number((i * 53) % 30000);
        // Of every 20 entities 12 are lines, two each are polylines, arcs and circles, and one
        // each is a text and an insert. That makes 5,000 inserts, which stand for 20,000 more
        // lines. Since the layer follows i % 8, inserts fall only on L3 and L7, texts only on L2
        // and L6.
        switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            text += "0\nLINE\n8\n" + layer + "\n10\n" + x + "\n20\n" + y + "\n11\n" +
                    QByteArray::number((i * 37) % 40000 + 500) + "\n21\n" + y + "\n";
            break;
        case 12:
        case 13:
            // A closed outline of four vertices, 600 x 300 mm. The bulge of 0.4 belongs to the
            // first vertex and bends the side to the second; a bulge is the tangent of a quarter
            // of the arc's angle, so this one spans about 87 degrees.
            text += "0\nLWPOLYLINE\n8\n" + layer + "\n90\n4\n70\n1\n10\n" + x + "\n20\n" + y + "\n42\n0.4\n10\n" +
                    QByteArray::number((i * 37) % 40000 + 600) + "\n20\n" + y + "\n10\n" +
                    QByteArray::number((i * 37) % 40000 + 600) + "\n20\n" + QByteArray::number((i * 53) % 30000 + 300) +
                    "\n10\n" + x + "\n20\n" + QByteArray::number((i * 53) % 30000 + 300) + "\n";
            break;
        case 14:
        case 15:
            text += "0\nARC\n8\n" + layer + "\n10\n" + x + "\n20\n" + y + "\n40\n250\n50\n0\n51\n90\n";
            break;
        case 16:
        case 17:
            text += "0\nCIRCLE\n8\n" + layer + "\n10\n" + x + "\n20\n" + y + "\n40\n150\n";
            break;
        case 18:
            text += "0\nTEXT\n8\n" + layer + "\n10\n" + x + "\n20\n" + y + "\n40\n250\n1\nSeat " +
                    QByteArray::number(i) + "\n";
            break;
        default:
            // The insert finds its block by name, so SEAT here must match the name in the BLOCKS
            // section.
            text += "0\nINSERT\n8\n" + layer + "\n2\nSEAT\n10\n" + x + "\n20\n" + y + "\n";
            break;
        }
    }
    text += "0\nENDSEC\n0\nEOF\n";
    const QString path = dir.filePath(QStringLiteral("hall.dxf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    // The QFile closes as the function returns, so the buffered text is written out before a
    // caller opens the path.
    return path;
}

std::shared_ptr<const FloorPlan> Open(const QString &path)
{
    LoadControl control;
    FloorPlanRequest request;
    request.FileName = path;
    FloorPlanLoadResult result = LoadFloorPlan(request, control);
    // qFatal ends the program with the loader's message, so callers use the plan without testing
    // for null and no failed load is ever timed.
    if (!result.Plan)
        qFatal("%s", qPrintable(result.Error));
    return result.Plan;
}

// Test files and the opened scan, made once at the first Get() and shared by the benchmarks until
// the program exits, when the temporary directory removes the files.
struct Fixture {
    QTemporaryDir Dir;
    QString Scan, Dxf;
    std::shared_ptr<const FloorPlan> ScanPlan;
    static Fixture &Get()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    // Members are initialised in the order of their declaration: the directory must exist before
    // files are written to it, and the scan before it is opened. Keep that order when adding
    // members.
    Fixture() : Scan(ScanPng(Dir)), Dxf(LargeDxf(Dir)), ScanPlan(Open(Scan)) {}
};

#ifdef WITH_ROOM_PLOT
TRadiatorList Radiators()
{
    TRadiatorList list;
    for (int i = 0; i < 5; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = 5;
        // Positions run from (5, 10) to (33, 22), all inside the 40 x 30 room, with the direction
        // turning 60 degrees from one to the next.
        r->PosX = 5 + 7 * i;
        r->PosY = 10 + 3 * i;
        r->Alpha = i * std::numbers::pi / 3;
        r->Beta = std::numbers::pi / 6;
        list.push_back(std::move(r));
    }
    return list;
}
#endif

// The window's repaint of an unchanged view: the paint box's background,
// the plan (a copy of the kept picture), then the room plot over it.
void Repaint(benchmark::State &state, bool withPlan)
{
    // Fetched even when no plan is painted, so that both variants carry the same memory and the
    // files are made outside the timed loop.
    Fixture &fixture = Fixture::Get();
    const FloorPlan &plan = *fixture.ScanPlan;
    const FloorPlanView view = ViewOf(plan);
    QImage image(Width, Height, QImage::Format_RGB32);
    // Declared outside the loop, the cache can carry its picture from one pass to the next;
    // inside, each pass would be a first paint.
    FloorPlanCache cache;
    const QRgb white = qRgb(255, 255, 255);
#ifdef WITH_ROOM_PLOT
    const TRadiatorList radiators = Radiators();
    const PlotFrame frame = ComputePlotFrame(Width, Height, RoomLength, RoomWidth, RoomLayout);
    OutlineCache outlines;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
#endif
    for (auto _ : state) {
        if (withPlan)
            cache.Paint(image, &plan, view, white);
        else
            image.fill(white);
#ifdef WITH_ROOM_PLOT
        PaintPlot(image, frame, GridOutline{GridOutline::Room, RoomLength, RoomWidth}, font, radiators, 4, outlines);
#endif
        benchmark::DoNotOptimize(image.constBits());
    }
    // Shows how often the plan was really drawn, and so whether the repaints came from the kept
    // picture.
    state.counters["plan_draws"] = double(cache.Draws());
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_RepaintWithoutPlan(benchmark::State &state)
{
    Repaint(state, false);
}
void BM_RepaintWithPlan(benchmark::State &state)
{
    Repaint(state, true);
}
BENCHMARK(BM_RepaintWithoutPlan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepaintWithPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the scan: decoding it, reduced, in the loading thread's place.
void BM_OpenPng10000x7000(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    // The plan returned by Open is released at the end of each pass, so the time includes freeing
    // it.
    for (auto _ : state)
        benchmark::DoNotOptimize(Open(fixture.Scan).get());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenPng10000x7000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The window's first paint once the scan is open: nothing kept yet.
void BM_FirstPaintPng10000x7000(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    const FloorPlan &plan = *fixture.ScanPlan;
    const FloorPlanView view = ViewOf(plan);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        // A fresh cache in each pass makes every paint a first one.
        FloorPlanCache cache;
        cache.Paint(image, &plan, view, qRgb(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FirstPaintPng10000x7000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading a DXF of 100,000 entities and its first paint, all layers shown.
void BM_DxfLoadAndFirstPaint100k(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    QImage image(Width, Height, QImage::Format_RGB32);
    std::size_t entities = 0;
    for (auto _ : state) {
        const auto plan = Open(fixture.Dxf);
        FloorPlanCache cache;
        cache.Paint(image, plan.get(), ViewOf(*plan), qRgb(255, 255, 255));
        // Taken inside the loop because the plan is gone once the pass ends.
        entities = plan->Dxf()->Entities();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["entities_drawn"] = double(entities);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DxfLoadAndFirstPaint100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same split: reading alone, then the first paint alone.
void BM_DxfLoad100k(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(Open(fixture.Dxf).get());
}
BENCHMARK(BM_DxfLoad100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DxfFirstPaint100k(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    // Opened once before the loop, which leaves only the painting to be timed. The pointer keeps
    // the plan alive for all passes.
    const auto plan = Open(fixture.Dxf);
    const FloorPlanView view = ViewOf(*plan);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        FloorPlanCache cache;
        cache.Paint(image, plan.get(), view, qRgb(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DxfFirstPaint100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
