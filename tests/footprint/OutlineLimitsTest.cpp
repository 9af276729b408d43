// A window's OutlineCache keeps outlines and a picture only within its
// limits: past the points limit outlines are traced afresh on each paint, and
// a paint box larger than the picture limit is drawn whole. Limits small
// enough to reach those paths must leave every paint exactly what drawing
// every radiator afresh draws.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <memory>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "footprint/PlotRaster.h"
#include "tests/support/PlainFootprint.h"

namespace {

constexpr double Degree = std::numbers::pi / 180;

std::unique_ptr<TRadiatorInfo> Radiator(double x, double y, double height, double alphaDeg, double betaDeg)
{
    auto r = std::make_unique<TRadiatorInfo>();
    *r = {1, height, x, y, alphaDeg * Degree, betaDeg * Degree};
    return r;
}

struct Scene {
    TRadiatorList list;
    QSize size{1001, 677};
    int channels = 4;
};

Scene Room(int count)
{
    Scene scene;
    for (int i = 0; i < count; ++i)
        scene.list.push_back(Radiator(4 + 4.5 * (i % 8) + 0.02 * (i / 8), 3 + 3.2 * (i % 8) + 0.3 * (i / 64), 4 + i % 4,
                                      i * 50 - 180, 20 + 8 * (i % 8)));
    return scene;
}

// The plot as a window paints it through `cache`, or with nothing kept and
// every radiator drawn one by one, in list order.
QImage Paint(const Scene &scene, OutlineCache *cache)
{
    const int w = scene.size.width(), h = scene.size.height();
    const PlotFrame frame = ComputePlotFrame(w, h, 40, 30, RoomLayout);
    const GridOutline room{GridOutline::Room, 40, 30};
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (cache) {
        PaintPlot(image, frame, room, font, scene.list, scene.channels, *cache);
        return image;
    }
    PlotRaster raster(image);
    QPainter painter(&image);
    painter.setFont(font);
    DrawGrid(painter, raster, w, h, frame, room);
    for (std::size_t i = 0; i < scene.list.size(); ++i)
        DrawFootprint(raster, w, *scene.list[i], int(i) + 1, scene.channels, frame);
    for (std::size_t i = 0; i < scene.list.size(); ++i)
        DrawRadiatorMarker(painter, *scene.list[i], int(i) + 1, frame);
    painter.end();
    return image;
}

std::size_t DistinctRecords(const TRadiatorList &list)
{
    std::set<std::tuple<int, double, double, double, double, double>> records;
    for (const auto &r : list)
        records.emplace(r->RType, r->RHeight, r->PosX, r->PosY, r->Alpha, r->Beta);
    return records.size();
}

struct Limits {
    const char *label;
    double pointShare; // of the points the first paint of the room keeps without a limit
    std::size_t picturePixels;
};

void PrintTo(const Limits &limits, std::ostream *os)
{
    *os << limits.label;
}

class OutlineLimitsTest : public ::testing::TestWithParam<Limits>
{
};

// Every kind of change a paint tells apart (nothing, added, deleted, edited,
// anything else), the paint box switching between sizes on either side of
// the picture limit.
TEST_P(OutlineLimitsTest, EveryPaintMatchesAFreshDrawing)
{
    struct Step {
        const char *label;
        void (*change)(Scene &);
    };
    const Step steps[] = {
        {"first paint", [](Scene &) {}},
        {"nothing changed", [](Scene &) {}},
        {"first edited", [](Scene &s) { s.list[0]->RHeight = 9; }},
        {"second turned", [](Scene &s) { s.list[1]->Alpha += 30 * Degree; }},
        {"last moved", [](Scene &s) { s.list.back()->PosX += 1.5; }},
        {"middle deleted", [](Scene &s) { s.list.erase(s.list.begin() + std::ptrdiff_t(s.list.size() / 2)); }},
        {"first deleted", [](Scene &s) { s.list.erase(s.list.begin()); }},
        {"appended", [](Scene &s) { s.list.push_back(Radiator(30, 20, 5, 45, 40)); }},
        {"duplicate appended", [](Scene &s) { s.list.push_back(Radiator(30, 20, 5, 45, 40)); }},
        {"last deleted", [](Scene &s) { s.list.pop_back(); }},
        {"box made small", [](Scene &s) { s.size = QSize(300, 200); }},
        {"first edited in the small box", [](Scene &s) { s.list[0]->PosY += 2; }},
        {"deleted in the small box", [](Scene &s) { s.list.erase(s.list.begin() + 1); }},
        {"box made large again", [](Scene &s) { s.size = QSize(1001, 677); }},
        {"nothing changed again", [](Scene &) {}},
        {"channels changed", [](Scene &s) { s.channels = 16; }},
        {"all deleted", [](Scene &s) { s.list.clear(); }},
        {"one added to the empty room", [](Scene &s) { s.list.push_back(Radiator(10, 12, 6, 0, 30)); }},
    };
    const Limits &param = GetParam();
    // A small room, and one traced a chunk at a time by two threads.
    for (const int count : {10, 4500}) {
        Scene scene = Room(count);
        OutlineCache unlimited;
        Paint(scene, &unlimited);
        const OutlineLimits limits{std::size_t(param.pointShare * double(unlimited.Points())), param.picturePixels};
        ASSERT_GT(unlimited.Points(), 0u);

        OutlineCache cache(limits);
        bool storeFull = false;
        for (const Step &step : steps) {
            SCOPED_TRACE(std::to_string(count) + " radiators, " + step.label);
            step.change(scene);
            EXPECT_EQ(Paint(scene, &cache), Paint(scene, nullptr));

            EXPECT_LE(cache.Points(), limits.Points);
            EXPECT_LE(cache.Outlines(), DistinctRecords(scene.list));
            storeFull = storeFull || cache.Outlines() < DistinctRecords(scene.list);
            const std::size_t box = std::size_t(scene.size.width()) * std::size_t(scene.size.height());
            EXPECT_EQ(cache.PicturePixels(), box <= limits.PicturePixels ? box : 0u);
        }
        // The limit, not chance, decides whether some outline was left out.
        EXPECT_EQ(storeFull, param.pointShare < 1);
    }
}

const OutlineLimits Default;

INSTANTIATE_TEST_SUITE_P(, OutlineLimitsTest,
                         ::testing::Values(Limits{"Unlimited", 4, Default.PicturePixels},
                                           Limits{"StoreFullHalfWay", 0.5, Default.PicturePixels},
                                           Limits{"StoreKeepsNothing", 0, Default.PicturePixels},
                                           Limits{"NoPicture", 4, 0}, Limits{"PictureOfTheSmallBoxOnly", 4, 300 * 200},
                                           Limits{"StoreFullAndNoPicture", 0.5, 0}),
                         [](const ::testing::TestParamInfo<Limits> &info) { return std::string(info.param.label); });

} // namespace
