// The plot skips work that cannot change a pixel: footprints that cannot
// reach the paint box, and outlines a later radiator with the same record
// draws over. The picture must stay exactly the one of drawing every radiator.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "footprint/PlotRaster.h"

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
QImage EveryRadiator(int w, int h, const PlotFrame &frame, const GridOutline &outline, const TRadiatorList &list)
{
    QImage image = WhiteImage(w, h);
    PlotRaster raster(image);
    QPainter painter(&image);
    painter.setFont(QFont());
    DrawGrid(painter, raster, w, h, frame, outline);
    for (std::size_t i = 0; i < list.size(); ++i)
        DrawFootprint(raster, w, *list[i], int(i) + 1, 4, frame);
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
    for (const QSize size : {QSize(1001, 677), QSize(1888, 1000), QSize(300, 200)}) {
        SCOPED_TRACE(size.width());
        const PlotFrame frame = ComputePlotFrame(size.width(), size.height(), 40, 30, RoomLayout);
        QImage painted = WhiteImage(size.width(), size.height());
        PaintPlot(painted, frame, room, QFont(), list, 4);
        EXPECT_EQ(painted, EveryRadiator(size.width(), size.height(), frame, room, list));
    }
}

INSTANTIATE_TEST_SUITE_P(, PlotCulling,
                         ::testing::Values(Room{"Duplicates", Duplicates}, Room{"AroundTheBox", AroundTheBox},
                                           Room{"OddRecords", OddRecords}),
                         [](const ::testing::TestParamInfo<Room> &info) { return std::string(info.param.label); });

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
