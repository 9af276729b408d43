/*
 * Paints the overlay of uncovered floor onto a white image and reads the pixels back. Radiators
 * pointing straight down give circular footprints, so single pixels can be probed just inside and
 * just outside a known rim, and the total of changed pixels can be held against the area
 * ComputeCoverage finds. Probes go through the same mapping from metres to pixels as the plot,
 * with one shared frame. Rooms without area, an unsupported image format and a room larger than
 * the image cover the edges.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "footprint/Coverage.h"
#include "footprint/CoverageOverlay.h"

namespace {

// A 40 x 30 m room at 10 px per metre, origin 40 px in from the left and
// bottom edges as the room plot places it.
constexpr int Width = 500, Height = 400;
// The room fills columns 40 to 440 and rows 60 to 360, rows counting downward, which leaves
// margins on all four sides for checking that nothing is painted outside it.
const PlotFrame Frame{40, Height - 40, 10};

TRadiatorList Down(std::initializer_list<std::array<double, 2>> centres)
{
    TRadiatorList list;
    for (const auto &c : centres) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RHeight = 6;
        r->PosX = c[0];
        r->PosY = c[1];
        r->Beta = std::numbers::pi / 2;
        list.push_back(std::move(r));
    }
    return list;
}

QImage White()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Counts every pixel that is not white, wherever it lies, so stray paint in the margins would show
// up in the total too.
long Tinted(const QImage &image)
{
    long n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != QColor(Qt::white).rgb();
    }
    return n;
}

QPoint Pixel(double x, double y)
{
    return {MapX(Frame, x), MapY(Frame, y)};
}

} // namespace

TEST(CoverageOverlay, TintsOnlyTheUncoveredFloorOfTheRoom)
{
    const TRadiatorList list = Down({{20, 15}});
    QImage image = White();
    DrawCoverageOverlay(image, Frame, list, 4, 40, 30);

    EXPECT_EQ(image.pixel(Pixel(20, 15)), QColor(Qt::white).rgb()) << "under the radiator";
    // The circle's radius is about 5.7 m, so 5.5 m and 6 m from the centre fall on either side of
    // the rim.
    EXPECT_EQ(image.pixel(Pixel(20 + 5.5, 15)), QColor(Qt::white).rgb()) << "just inside the circle";
    EXPECT_EQ(image.pixel(Pixel(20 + 6, 15)), UncoveredTint) << "just outside the circle";
    EXPECT_EQ(image.pixel(Pixel(1, 1)), UncoveredTint) << "room corner";
    EXPECT_EQ(image.pixel(Pixel(39.5, 29.5)), UncoveredTint) << "far corner";
    // The margins beyond the room stay as they were.
    EXPECT_EQ(image.pixel(Pixel(-2, 15)), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(Pixel(42, 15)), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(Pixel(20, 31)), QColor(Qt::white).rgb());

    // Tinted pixels: the room's pixels less those the circle covers, to
    // within the circle's rim of pixels.
    const long roomPixels = 401L * 301L;
    // One square metre is 10 x 10 = 100 pixels.
    const double coveredPixels = ComputeCoverage(list, 4, 40, 30).CoveredArea * 100;
    // The rim has a radius of about 57 px and so a length of about 358 px; the tolerance allows
    // roughly one pixel of doubt for each pixel of rim.
    EXPECT_NEAR(double(Tinted(image)), double(roomPixels) - coveredPixels, 2 * std::numbers::pi * 57 + 1);
}

TEST(CoverageOverlay, NothingToTint)
{
    struct Case {
        const char *label;
        TRadiatorList list;
        double length, width;
        QImage::Format format;
    };
    // In the 4 x 4 m room the corners are 2.83 m from the radiator, well within its circle, so no
    // floor is left to tint. The other cases must leave the image as it was.
    Case cases[] = {
        {"RoomCoveredWhole", Down({{2, 2}}), 4, 4, QImage::Format_RGB32},
        {"RoomWithoutArea", {}, 0, 30, QImage::Format_RGB32},
        {"RoomNaN", {}, std::numeric_limits<double>::quiet_NaN(), 30, QImage::Format_RGB32},
        {"FormatNotSupported", {}, 40, 30, QImage::Format_RGB16},
    };
    for (Case &c : cases) {
        QImage image(Width, Height, c.format);
        image.fill(Qt::white);
        DrawCoverageOverlay(image, Frame, c.list, 4, c.length, c.width);
        EXPECT_EQ(Tinted(image.convertToFormat(QImage::Format_RGB32)), 0) << c.label;
    }
}

TEST(CoverageOverlay, RoomLargerThanTheImageIsClipped)
{
    QImage image = White();
    // At 50 px per metre the 200 m room spans columns -5000 to 5000 and rows 0 to 10000, so the
    // whole image lies inside it. With no radiators each of its pixels is tinted.
    DrawCoverageOverlay(image, PlotFrame{-5000, 10000, 50}, {}, 4, 200, 200);
    EXPECT_EQ(Tinted(image), long(Width) * Height);
}
