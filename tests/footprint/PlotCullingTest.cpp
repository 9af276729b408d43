// The plot skips work that cannot change a pixel: footprints that cannot
// reach the paint box, and outlines a later radiator with the same record
// draws over; outline points are mapped in line and markers skip the
// painter's per-call work. The picture must stay exactly the one of drawing
// every radiator one by one through DrawFootprint and DrawRadiatorMarker.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "footprint/OutlineStore.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "footprint/PlotRaster.h"
#include "tests/support/PlainFootprint.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Degree = std::numbers::pi / 180;

QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Every radiator drawn one by one, in list order, without skipping any.
QImage EveryRadiator(int w, int h, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                     const TRadiatorList &list, int channels = 4, const QImage *background = nullptr)
{
    QImage image = background ? *background : WhiteImage(w, h);
    PlotRaster raster(image);
    QPainter painter(&image);
    painter.setFont(font);
    DrawGrid(painter, raster, w, h, frame, outline);
    for (std::size_t i = 0; i < list.size(); ++i)
        DrawFootprint(raster, w, *list[i], int(i) + 1, channels, frame);
    for (std::size_t i = 0; i < list.size(); ++i)
        DrawRadiatorMarker(painter, *list[i], int(i) + 1, frame);
    return image;
}

std::unique_ptr<TRadiatorInfo> Radiator(double x, double y, double height, double alphaDeg, double betaDeg,
                                        int type = 1)
{
    auto r = std::make_unique<TRadiatorInfo>();
    *r = {type, height, x, y, alphaDeg * Degree, betaDeg * Degree};
    return r;
}

struct Room {
    const char *label;
    TRadiatorList (*make)();
};

void PrintTo(const Room &room, std::ostream *os)
{
    *os << room.label;
}

TRadiatorList Duplicates()
{
    // The same record three times with others between, in two colours' turns.
    TRadiatorList list;
    for (int i = 0; i < 3; ++i) {
        list.push_back(Radiator(10, 12, 6, 0, 30));
        list.push_back(Radiator(12 + i, 10, 5, 90 * i, 45));
        list.push_back(Radiator(20, 15, 8, -135, 20));
    }
    return list;
}

TRadiatorList AroundTheBox()
{
    // Radiators above, below and beside the box in every direction, some
    // whose outline reaches in from outside and some that cannot.
    TRadiatorList list;
    for (double y : {-60.0, -12.0, -4.0, 34.0, 40.0, 90.0})
        for (double alpha : {-180.0, -90.0, -45.0, 0.0, 45.0, 90.0, 135.0})
            for (double beta : {10.0, 35.0, 80.0})
                list.push_back(Radiator(5 + (alpha + 180) / 10, y, 7, alpha, beta));
    return list;
}

TRadiatorList ManyNumbers()
{
    // Numbers of one to four digits, each marker in sight, some overlapping.
    TRadiatorList list;
    for (int i = 0; i < 1100; ++i) {
        auto r = Radiator(0.5 + (i % 67) * 0.6, 0.5 + (i / 67 % 50) * 0.6, 6, 0, 30, i % 97 == 0 ? 1 : 0);
        list.push_back(std::move(r));
    }
    return list;
}

TRadiatorList HalfPixels()
{
    // Positions whose pixels fall on halves at the frames used, where the
    // nearest pixel is a tie broken to even.
    TRadiatorList list;
    for (int i = 0; i < 40; ++i)
        list.push_back(Radiator(0.5 + i * (1.0 / 38), 1.0 / 38 * (i + 0.5), 3 + i % 5, i * 17, 20 + i));
    return list;
}

TRadiatorList OddRecords()
{
    TRadiatorList list;
    list.push_back(Radiator(NaN, 10, 6, 0, 30));
    list.push_back(Radiator(10, NaN, 6, 0, 30));
    list.push_back(Radiator(10, 10, 6, NaN, 30));
    list.push_back(Radiator(10, 10, 6, 0, 30, 0)); // no model
    list.push_back(Radiator(10, 10, 6, 0, 30, 0)); // twice
    list.push_back(Radiator(-0.0, 10, 6, 0, 30));
    list.push_back(Radiator(0.0, 10, 6, 0, 30));
    return list;
}

class PlotCulling : public ::testing::TestWithParam<Room>
{
};

TEST_P(PlotCulling, PaintsExactlyWhatDrawingEveryRadiatorPaints)
{
    const TRadiatorList list = GetParam().make();
    const GridOutline room{GridOutline::Room, 40, 30};
    QFont windowFont(QStringLiteral("Tahoma")); // as the room window has it
    windowFont.setPixelSize(13);
    windowFont.setBold(true);
    QFont large = QFont();
    large.setPointSizeF(17.5);
    // Slanted digits reach past their advance into the next digit's cell.
    QFont slanted(QStringLiteral("Serif"));
    slanted.setPixelSize(21);
    slanted.setItalic(true);
    // Too large for copied digits: every number is drawn as text.
    QFont huge(QStringLiteral("Tahoma"));
    huge.setPixelSize(120);
    for (const QFont &font : {windowFont, QFont(), large, slanted, huge})
        for (const QSize size : {QSize(1001, 677), QSize(1888, 1000), QSize(300, 200)}) {
            SCOPED_TRACE(font.toString().toStdString() + " " + std::to_string(size.width()));
            const PlotFrame frame = ComputePlotFrame(size.width(), size.height(), 40, 30, RoomLayout);
            QImage painted = WhiteImage(size.width(), size.height());
            PaintPlot(painted, frame, room, font, list, 4);
            EXPECT_EQ(painted, EveryRadiator(size.width(), size.height(), frame, room, font, list));
        }
}

INSTANTIATE_TEST_SUITE_P(, PlotCulling,
                         ::testing::Values(Room{"Duplicates", Duplicates}, Room{"AroundTheBox", AroundTheBox},
                                           Room{"OddRecords", OddRecords}, Room{"ManyNumbers", ManyNumbers},
                                           Room{"HalfPixels", HalfPixels}),
                         [](const ::testing::TestParamInfo<Room> &info) { return std::string(info.param.label); });

// Changes a window's room goes through between paints, in turn.
struct Scene {
    TRadiatorList list;
    QSize size{1001, 677};
    double length = 40, width = 30;
    int channels = 4;
    bool striped = false; // the paint box's background
};
struct Step {
    const char *label;
    void (*change)(Scene &);
};
const Step CacheSteps[] = {
    {"first paint", [](Scene &) {}},
    {"nothing changed", [](Scene &) {}},
    {"moved", [](Scene &s) { s.list[3]->PosX += 2.5; }},
    {"height edited", [](Scene &s) { s.list[0]->RHeight = 9; }},
    {"turned", [](Scene &s) { s.list[5]->Alpha += 30 * Degree; }},
    {"model changed", [](Scene &s) { s.list[6]->RType = 0; }},
    {"deleted in the middle", [](Scene &s) { s.list.erase(s.list.begin() + 2); }},
    {"appended", [](Scene &s) { s.list.push_back(Radiator(30, 20, 5, 45, 40)); }},
    {"duplicate appended", [](Scene &s) { s.list.push_back(Radiator(30, 20, 5, 45, 40)); }},
    {"first of a pair deleted", [](Scene &s) { s.list.erase(s.list.end() - 2); }},
    {"moved back", [](Scene &s) { s.list[2]->PosX -= 2.5; }},
    // A drag: one radiator edited paint after paint, across the others'
    // outlines and past the box's edge, its old pixels freed each time.
    {"dragged a step", [](Scene &s) { s.list[4]->PosX += 0.1; }},
    {"dragged across its neighbours", [](Scene &s) { s.list[4]->PosY += 3.3; }},
    {"dragged onto the box's edge", [](Scene &s) { s.list[4]->PosX = -1.2; }},
    {"dragged back in", [](Scene &s) { s.list[4]->PosX = 6.4; }},
    {"moved out of the box", [](Scene &s) { s.list[1]->PosY = -80; }},
    {"made the twin of a later one", [](Scene &s) { *s.list[1] = *s.list[4]; }},
    {"made the twin of an earlier one", [](Scene &s) { *s.list[5] = *s.list[2]; }},
    // Undo of a deletion: a radiator back at its place, the later ones
    // moving up.
    {"inserted in the middle", [](Scene &s) { s.list.insert(s.list.begin() + 3, Radiator(14, 9, 6, 120, 35)); }},
    {"inserted first", [](Scene &s) { s.list.insert(s.list.begin(), Radiator(8, 20, 5, -60, 50)); }},
    {"inserted as the twin of an earlier one",
     [](Scene &s) { s.list.insert(s.list.begin() + 5, std::make_unique<TRadiatorInfo>(*s.list[1])); }},
    {"inserted as the twin of a later one",
     [](Scene &s) { s.list.insert(s.list.begin() + 2, std::make_unique<TRadiatorInfo>(*s.list[6])); }},
    {"last deleted", [](Scene &s) { s.list.pop_back(); }},
    {"first deleted", [](Scene &s) { s.list.erase(s.list.begin()); }},
    {"background striped", [](Scene &s) { s.striped = true; }},
    {"nothing changed on the stripes", [](Scene &) {}},
    {"deleted on the stripes", [](Scene &s) { s.list.erase(s.list.begin() + 3); }},
    {"edited on the stripes", [](Scene &s) { s.list[2]->RHeight = 7; }},
    {"background white again", [](Scene &s) { s.striped = false; }},
    {"box resized", [](Scene &s) { s.size = QSize(1888, 1000); }},
    {"box made smaller than the room", [](Scene &s) { s.size = QSize(300, 200); }},
    {"room made larger",
     [](Scene &s) {
         s.length = 120;
         s.width = 90;
     }},
    {"channels changed", [](Scene &s) { s.channels = 16; }},
    {"all deleted", [](Scene &s) { s.list.clear(); }},
    {"one added to the empty room", [](Scene &s) { s.list.push_back(Radiator(10, 12, 6, 0, 30)); }},
};

QFont PlotFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A small room, and one large enough to be traced a chunk at a time and
// drawn by several threads.
Scene StartingScene(int count)
{
    Scene scene;
    for (int i = 0; i < count; ++i)
        scene.list.push_back(Radiator(4 + 4.5 * (i % 8) + 0.02 * (i / 8), 3 + 3.2 * (i % 8) + 0.3 * (i / 64), 4 + i % 4,
                                      i * 50 - 180, 20 + 8 * (i % 8)));
    return scene;
}

QImage Background(const Scene &scene)
{
    QImage background = WhiteImage(scene.size.width(), scene.size.height());
    if (scene.striped)
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); x += 7)
                background.setPixel(x, y, qRgb(200, 230, y % 256));
    return background;
}

// A window keeps its outlines between paints; whatever changed in between,
// each paint must show exactly what drawing every radiator afresh shows, and
// outlines no radiator has any more are let go.
TEST(OutlineCache, EveryPaintMatchesAFreshDrawingAfterAnyChange)
{
    const QFont font = PlotFont();
    for (const int count : {8, 1500}) {
        Scene scene = StartingScene(count);
        OutlineCache cache;
        for (const Step &step : CacheSteps) {
            SCOPED_TRACE(std::to_string(count) + " radiators, " + step.label);
            step.change(scene);
            const int w = scene.size.width(), h = scene.size.height();
            const PlotFrame frame = ComputePlotFrame(w, h, scene.length, scene.width, RoomLayout);
            const GridOutline room{GridOutline::Room, scene.length, scene.width};
            const QImage background = Background(scene);
            QImage painted = background;
            PaintPlot(painted, frame, room, font, scene.list, scene.channels, cache);
            EXPECT_EQ(painted, EveryRadiator(w, h, frame, room, font, scene.list, scene.channels, &background));
            // One outline per distinct record, nothing left from earlier paints.
            std::set<std::tuple<int, double, double, double, double, double>> records;
            for (const auto &r : scene.list)
                records.emplace(r->RType, r->RHeight, r->PosX, r->PosY, r->Alpha, r->Beta);
            EXPECT_EQ(cache.Outlines(), records.size());
        }
    }
}

// The window repaints part of the box where one radiator's record changed,
// on the image its last paint left: the area the cache names holds every
// pixel that changed, and a paint of that area alone draws it exactly, the
// background left unfilled where it is of one colour.
TEST(OutlineCache, APaintOfTheChangedAreaAloneShowsWhatAFreshDrawingShows)
{
    const QFont font = PlotFont();
    const QRgb stale = qRgb(255, 0, 255);
    for (const int count : {8, 1500}) {
        Scene scene = StartingScene(count);
        OutlineCache cache;
        QImage shown, before;
        std::vector<TRadiatorInfo> last;
        int partial = 0;
        for (const Step &step : CacheSteps) {
            SCOPED_TRACE(std::to_string(count) + " radiators, " + step.label);
            const Scene was{{}, scene.size, scene.length, scene.width, scene.channels, scene.striped};
            step.change(scene);
            const int w = scene.size.width(), h = scene.size.height();
            const PlotFrame frame = ComputePlotFrame(w, h, scene.length, scene.width, RoomLayout);
            const GridOutline room{GridOutline::Room, scene.length, scene.width};
            const QImage background = Background(scene);
            const QImage expected = EveryRadiator(w, h, frame, room, font, scene.list, scene.channels, &background);

            // One record changed, nothing else: what the cache must name.
            std::size_t differing = 0;
            bool sameList = last.size() == scene.list.size();
            for (std::size_t i = 0; sameList && i < last.size(); ++i)
                differing += BitsOf(last[i]) != BitsOf(*scene.list[i]);
            const bool oneRecord = sameList && differing == 1 && was.size == scene.size && was.length == scene.length &&
                                   was.width == scene.width && was.channels == scene.channels;
            const auto area = cache.ChangedArea(scene.size, frame, room, font, scene.list, scene.channels);
            EXPECT_EQ(area.has_value(), oneRecord || (sameList && differing == 0 && was.size == scene.size &&
                                                      was.length == scene.length && was.channels == scene.channels));
            // The background is the window's to know.
            if (area && before.size() == expected.size() && was.striped == scene.striped) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (!area->contains(x, y) && before.pixel(x, y) != expected.pixel(x, y))
                            ADD_FAILURE() << "pixel " << x << "," << y << " changed outside the area";
            }

            // The paint box's image: what the last paint left, or nothing.
            if (shown.size() != scene.size)
                shown = QImage(scene.size, QImage::Format_RGB32);
            const QRect part = area ? *area : shown.rect();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!part.contains(x, y))
                        shown.setPixel(x, y, stale);
            PaintRegion region{part, std::nullopt};
            if (scene.striped) {
                QPainter(&shown).drawImage(part, background, part);
            } else {
                QPainter(&shown).fillRect(part, QColor::fromRgb(stale));
                region.Plain = qRgb(255, 255, 255);
            }
            // Nothing changed: the window paints nothing.
            if (!part.isEmpty()) {
                PaintPlot(shown, frame, room, font, scene.list, scene.channels, cache, region);
                EXPECT_EQ(shown.copy(part), expected.copy(part));
                partial += area && part != shown.rect();
            }

            before = expected;
            last.clear();
            for (const auto &r : scene.list)
                last.push_back(*r);
        }
        EXPECT_GE(partial, 10);
    }
}

// Where the test says no outline can reach the box, drawing it changes no
// pixel; and it does not give up on radiators whose outline shows.
TEST(FootprintCanReach, NeverSkipsAnOutlineThatShows)
{
    const int w = 400, h = 300;
    const PlotFrame frame = ComputePlotFrame(w, h, 40, 30, RoomLayout);
    const QImage white = WhiteImage(w, h);
    int skipped = 0, shown = 0;
    for (double y = -40; y <= 70; y += 5)
        for (double alpha = -180; alpha < 180; alpha += 45)
            for (double beta : {5.0, 30.0, 60.0, 90.0})
                for (double height : {2.0, 9.0}) {
                    const auto r = Radiator(15, y, height, alpha, beta);
                    QImage image = white.copy();
                    PlotRaster raster(image);
                    DrawFootprint(raster, w, *r, 1, 4, frame);
                    const bool drawn = image != white;
                    const bool reach = FootprintCanReach(*r, 4, frame, h);
                    shown += drawn;
                    skipped += !reach;
                    if (drawn) {
                        EXPECT_TRUE(reach) << "y " << y << " alpha " << alpha << " beta " << beta << " h " << height;
                    }
                }
    // Both kinds occur, so the test says something about each.
    EXPECT_GT(skipped, 50);
    EXPECT_GT(shown, 50);
}

} // namespace
