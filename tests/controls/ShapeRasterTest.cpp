/*
 * Paints shapes onto small white images and reads the pixels back, by extent, by count or one at a
 * time. Two edge rules run through the tests: FillRect leaves out the right and bottom edges,
 * while FillShape stops one pixel earlier still. Expected boxes are QRects built from inclusive
 * corner points, so they end one below the exclusive edge.
 */
#include <gtest/gtest.h>

#include "controls/ShapeRaster.h"

namespace {

// Both colours are fully opaque because pixel() on an RGB32 image reports alpha as 0xFF; any other
// alpha would never compare equal.
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Ink = 0xFF102030u;

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(White);
    return image;
}

// Grows a box around each pixel that is not white; an untouched image gives a null QRect.
QRect Covered(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != White)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int Count(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != White;
    }
    return n;
}

} // namespace

TEST(ShapeRaster, FilledRectangleCoversUpToRightMinusOne)
{
    QImage image = Blank(20, 20);
    FillRect(image, {2, 3, 10, 8}, {Ink});
    EXPECT_EQ(Covered(image), QRect(QPoint(2, 3), QPoint(9, 7)));
    // Columns 2 to 9 and rows 3 to 7 make 40 pixels, so a hole inside the right extent would also
    // fail.
    EXPECT_EQ(Count(image), 8 * 5);
    // An inverted rectangle draws nothing, and nothing leaves the image.
    QImage other = Blank(5, 5);
    FillRect(other, {4, 4, 2, 2}, {Ink});
    // Rows -10 to 0 are asked for, and clipping leaves only row 0, five pixels wide.
    FillRect(other, {-10, -10, 100, 1}, {Ink});
    EXPECT_EQ(Covered(other), QRect(0, 0, 5, 1));
}

TEST(ShapeRaster, PenlessShapesTouchEverySideOfTheBoxLessOne)
{
    struct Case {
        TShapeKind kind;
        TRect box;
        int cw, ch;
    };
    // Includes the extremes: a 2 by 2 ellipse that shrinks to one pixel, corners of 30 on a box of
    // 21, and a round rectangle with no corners.
    const Case cases[] = {
        {TShapeKind::Rectangle, {2, 3, 10, 8}, 0, 0},       {TShapeKind::Ellipse, {0, 0, 81, 41}, 0, 0},
        {TShapeKind::Ellipse, {1, 1, 80, 40}, 0, 0},        {TShapeKind::Ellipse, {3, 2, 24, 9}, 0, 0},
        {TShapeKind::Ellipse, {0, 0, 2, 2}, 0, 0},          {TShapeKind::Ellipse, {0, 0, 4, 4}, 0, 0},
        {TShapeKind::Ellipse, {0, 0, 81, 3}, 0, 0},         {TShapeKind::RoundRect, {0, 0, 106, 234}, 30, 30},
        {TShapeKind::RoundRect, {10, 10, 96, 224}, 20, 20}, {TShapeKind::RoundRect, {0, 0, 21, 21}, 30, 30},
        {TShapeKind::RoundRect, {0, 0, 30, 20}, 0, 0},
    };
    for (const Case &c : cases) {
        QImage image = Blank(120, 240);
        FillShape(image, c.kind, c.box, c.cw, c.ch, {Ink});
        // For the box {2, 3, 10, 8} this is columns 2 to 8 and rows 3 to 6, where FillRect would
        // also cover column 9 and row 7.
        EXPECT_EQ(Covered(image), QRect(QPoint(c.box.Left, c.box.Top), QPoint(c.box.Right - 2, c.box.Bottom - 2)))
            << int(c.kind) << " box " << c.box.Left << "," << c.box.Top << "," << c.box.Right << "," << c.box.Bottom;
    }
}

TEST(ShapeRaster, ShapesAreSymmetricAndRoundedCornersAreCut)
{
    QImage ellipse = Blank(40, 30);
    FillShape(ellipse, TShapeKind::Ellipse, {0, 0, 38, 25}, 0, 0, {Ink});
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 37; ++x) {
            // The box ends at 38 and 25, so the ellipse covers columns 0 to 36 and rows 0 to 23,
            // and the mirrors are 36 - x and 23 - y.
            EXPECT_EQ(ellipse.pixel(x, y), ellipse.pixel(36 - x, y)) << x << "," << y;
            EXPECT_EQ(ellipse.pixel(x, y), ellipse.pixel(x, 23 - y)) << x << "," << y;
        }
    }
    EXPECT_EQ(ellipse.pixel(0, 0), White);
    EXPECT_EQ(ellipse.pixel(18, 12), Ink);

    QImage rounded = Blank(40, 40);
    // The corner size is the full width of the arc, so 20 gives a radius of 10 about (10, 10). The
    // centre of pixel (3, 3) is about 9.2 away and inside; that of (1, 1) is about 12 away and
    // outside.
    FillShape(rounded, TShapeKind::RoundRect, {0, 0, 41, 41}, 20, 20, {Ink});
    EXPECT_EQ(rounded.pixel(0, 0), White);
    EXPECT_EQ(rounded.pixel(39, 39), White);
    EXPECT_EQ(rounded.pixel(0, 20), Ink); // straight side
    EXPECT_EQ(rounded.pixel(20, 0), Ink);
    EXPECT_EQ(rounded.pixel(3, 3), Ink);   // well inside the corner arc
    EXPECT_EQ(rounded.pixel(1, 1), White); // outside it
}

TEST(ShapeRaster, PolygonCoversPixelCentres)
{
    QImage image = Blank(20, 20);
    // A right triangle: the row at y covers the columns whose centres lie left of the hypotenuse.
    FillPolygon(image, {{0, 0}, {10, 0}, {0, 10}}, {Ink});
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Strictly less: in row 0, column 8 passes with 8.5 < 9.5 and column 9 fails with 9.5
            // < 9.5.
            const bool inside = x + 0.5 < 10 - (y + 0.5);
            EXPECT_EQ(image.pixel(x, y) == Ink, inside) << x << "," << y;
        }
    }
    // Row 9's first centre (0.5, 9.5) lies on the hypotenuse: not inside.
    EXPECT_EQ(Covered(image), QRect(0, 0, 9, 9));
}

TEST(ShapeRaster, SixteenBitTargetsAndPatternBrushes)
{
    QImage gradient(4, 2, QImage::Format_RGB16);
    FillRect(gradient, {0, 0, 4, 2}, {qRgb(200, 100, 50)});
    FillRect(gradient, {2, 0, 4, 2}, {qRgb(0, 0, 255)});
    // 5-6-5 keeps the top bits; reading back replicates them.
    EXPECT_EQ(FromRgb565(ToRgb565(qRgb(200, 100, 50))), qRgb(206, 101, 49));
    EXPECT_EQ(ToRgb565(qRgb(255, 255, 255)), 0xFFFF);

    QImage face = Blank(4, 2);
    RasterBrush pattern;
    pattern.Pattern = &gradient;
    // The box is one larger than the 4 by 2 face each way, since FillShape stops a pixel short.
    FillShape(face, TShapeKind::Rectangle, {0, 0, 5, 3}, 0, 0, pattern);
    // Red 200 keeps 25 in five bits and comes back as 25 * 8 + 25 / 4 = 206.
    EXPECT_EQ(face.pixel(0, 0), qRgb(206, 101, 49));
    EXPECT_EQ(face.pixel(1, 1), qRgb(206, 101, 49));
    EXPECT_EQ(face.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(face.pixel(3, 1), qRgb(0, 0, 255));
}
