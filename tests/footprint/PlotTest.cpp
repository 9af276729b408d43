#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "footprint/ColumnLanes.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"
#include "platform/Rounding.h"
#include "tests/support/PainterPlot.h"

namespace {

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QColor At(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

QFont LabelFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// The grid as the programs draw it, on a white image.
QImage GridImage(int w, int h, const PlotFrame &frame, const GridOutline &outline)
{
    QImage image = WhiteImage(w, h);
    PlotRaster raster(image);
    QPainter p(&image);
    p.setFont(LabelFont());
    DrawGrid(p, raster, w, h, frame, outline);
    return image;
}

// Whether the image shows exactly the text in the colour on an opaque box of
// the background with its top left at (x, y).
bool ShowsText(const QImage &image, int x, int y, const QString &text, QColor colour, QColor background)
{
    const QFontMetrics metrics(LabelFont());
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(background);
    {
        QPainter p(&expected);
        p.setFont(LabelFont());
        p.setPen(colour);
        p.drawText(0, metrics.ascent(), text);
    }
    // A label at the right or bottom edge is cut off there.
    for (int v = 0; v < size.height(); ++v)
        for (int u = 0; u < size.width(); ++u)
            if (image.rect().contains(x + u, y + v) && image.pixel(x + u, y + v) != expected.pixel(u, v))
                return false;
    return true;
}

} // namespace

TEST(ComputePlotFrame, DesignSizesAndDegenerateBoxes)
{
    struct Case {
        const char *name;
        int w, h;
        double ex, ey;
        PlotLayout layout;
        int outer;
        PlotFrame expected;
    };
    const Case cases[] = {
        {"single radiator at design size", 1001, 677, 32, 20, SingleRadiatorLayout, 768, {200, 384, 18}},
        {"room at design size", 1001, 677, 40, 30, RoomLayout, 0, {40, 637, 19}},
        {"taller window moves the origin down", 1001, 877, 32, 20, SingleRadiatorLayout, 968, {200, 484, 18}},
        {"narrower than the margins", 300, 677, 32, 20, SingleRadiatorLayout, 768, {200, 384, 1}},
        {"lower than the margin: width decides", 1001, 50, 32, 20, SingleRadiatorLayout, 768, {200, 384, 18}},
        {"exactly the margin high", 1001, 80, 32, 20, SingleRadiatorLayout, 768, {200, 384, 1}},
        {"room of width 0", 1001, 677, 40, 0, RoomLayout, 0, {40, 637, 23}},
        {"room of length 0", 1001, 677, 0, 30, RoomLayout, 0, {40, 637, 19}},
        {"room of 0 x 0", 1001, 677, 0, 0, RoomLayout, 0, {40, 637, 1000000}},
        {"negative room", 1001, 677, -40, -30, RoomLayout, 0, {40, 637, 1}},
        {"NaN room", 1001, 677, NaN, 30, RoomLayout, 0, {40, 637, 1}},
        {"infinite room", 1001, 677, Inf, Inf, RoomLayout, 0, {40, 637, 1}},
        {"tiny room", 1001, 677, 1e-300, 1e-300, RoomLayout, 0, {40, 637, 1000000}},
        {"huge room", 1001, 677, 1e308, 1e308, RoomLayout, 0, {40, 637, 1}},
    };
    for (const Case &c : cases) {
        const PlotFrame f = ComputePlotFrame(c.w, c.h, c.ex, c.ey, c.layout, c.outer);
        EXPECT_EQ(f.PixelsPerMetre, c.expected.PixelsPerMetre) << c.name;
        EXPECT_EQ(f.OriginX, c.expected.OriginX) << c.name;
        EXPECT_EQ(f.OriginY, c.expected.OriginY) << c.name;
    }
}

TEST(GridStep, Table)
{
    const int expected[] = {35, 17, 11, 8, 7, 5, 5, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1};
    for (int s = 1; s <= 25; ++s)
        EXPECT_EQ(GridStep(s), expected[s - 1]) << s;
    EXPECT_EQ(GridStep(1000000), 1);
    EXPECT_EQ(GridStep(0), 35);
}

TEST(MapPoint, NearestWithHalvesToEven)
{
    const PlotFrame f{200, 384, 18};
    struct Case {
        double x, y;
        int px, py;
    };
    for (auto c : {Case{5, 3, 290, 330}, Case{0.25, 0.25, 204, 380}, Case{1.0 / 36, -1.0 / 36, 200, 384},
                   Case{3.0 / 36, 3.0 / 36, 201, 383} /* 1.4999.. in extended precision */, Case{-5, -3, 110, 438}}) {
        EXPECT_EQ(MapX(f, c.x), c.px) << c.x;
        EXPECT_EQ(MapY(f, c.y), c.py) << c.y;
    }
    EXPECT_EQ(MapX(f, NaN), 0);
    EXPECT_EQ(MapX(f, 1e308), PixelLimit);
    EXPECT_EQ(MapY(f, 1e308), -PixelLimit);
}

TEST(MapPoint, ManyAtOnceAreEachMappedAlone)
{
    // Halves and near-halves (ties and the extended-precision cases), values
    // beyond the in-line range, NaN, odd and even counts for the lanes.
    const double offsets[] = {0.25, 1.0 / 36, 3.0 / 36, -1.0 / 36, 0.5 / 18, 1.5 / 18, 2.5 / 18, 1e308,  -1e308,
                              NaN,  1e5,      -3e4,     7.77777,   0,        -0.0,     1.0 / 3,  2.0 / 3};
    const long n = long(std::size(offsets));
    for (const PlotFrame f :
         {PlotFrame{200, 384, 18}, PlotFrame{40, 960, 33}, PlotFrame{-5, 3, 1}, PlotFrame{1 << 19, -(1 << 19), 1000}}) {
        const PointMapper mapper(f);
        for (const double base : {0.0, 12.5, -3.25, 1.0 / 7})
            for (const int lanes : {4, 2, 0})
                for (long count : {n, n - 1, n - 2, n - 3, 1L, 0L}) {
                    std::vector<int> xs(std::size_t(n), -7), ys(std::size_t(n), -7);
                    const int widest = LimitColumnLanes(lanes);
                    mapper.XMany(base, offsets, xs.data(), count);
                    mapper.YMany(base, offsets, ys.data(), count);
                    LimitColumnLanes(widest);
                    for (long k = 0; k < n; ++k) {
                        SCOPED_TRACE(testing::Message() << "origin " << f.OriginX << ", base " << base << ", lanes "
                                                        << lanes << ", k " << k);
                        EXPECT_EQ(xs[std::size_t(k)], k < count ? MapX(f, base + offsets[k]) : -7);
                        EXPECT_EQ(ys[std::size_t(k)], k < count ? MapY(f, base + offsets[k]) : -7);
                    }
                }
    }
}

TEST(RadiatorColors, CycleOfTen)
{
    EXPECT_EQ(RadiatorColor(1), TColor(0x0000FF));
    EXPECT_EQ(RadiatorColor(11), RadiatorColor(1));
    EXPECT_EQ(RadiatorColor(10), TColor(0x800080));
    EXPECT_EQ(ToQColor(RadiatorColor(5)), QColor(204, 136, 255));
    EXPECT_EQ(ToQColor(GridColor), QColor(166, 202, 240));
}

TEST(DrawRadiatorMarker, DotOfNinePixelsCentredOnThePoint)
{
    QImage image = WhiteImage(400, 400);
    {
        QPainter p(&image);
        TRadiatorInfo r;
        r.PosX = 5;
        r.PosY = 3;
        DrawRadiatorMarker(p, r, 1, PlotFrame{200, 384, 18});
    }
    const QColor red(255, 0, 0);
    // Extremes of the dot: columns 286..294, rows 326..334.
    EXPECT_EQ(At(image, 286, 330), red);
    EXPECT_EQ(At(image, 285, 330), QColor(Qt::white));
    EXPECT_EQ(At(image, 290, 326), red);
    EXPECT_EQ(At(image, 290, 325), QColor(Qt::white));
    EXPECT_EQ(At(image, 290, 334), red);
    EXPECT_EQ(At(image, 290, 335), QColor(Qt::white));
    EXPECT_EQ(At(image, 294, 330), red);
    EXPECT_EQ(At(image, 295, 330), QColor(Qt::white));
    // The number's light grey box starts at (292, 332).
    EXPECT_EQ(At(image, 292, 332), QColor(224, 224, 224));
    EXPECT_EQ(At(image, 291, 336), QColor(Qt::white));
}

TEST(DrawRadiatorMarker, NumberInTheRadiatorsColourOnLightGrey)
{
    struct Case {
        int number;
        QColor colour;
    };
    for (auto c : {Case{1, QColor(255, 0, 0)}, Case{7, QColor(68, 204, 204)}, Case{12, QColor(255, 136, 0)}}) {
        QImage image = WhiteImage(400, 400);
        {
            QPainter p(&image);
            p.setFont(LabelFont());
            TRadiatorInfo r;
            r.PosX = 5;
            r.PosY = 3;
            DrawRadiatorMarker(p, r, c.number, PlotFrame{200, 384, 18});
        }
        // The dot centred on (290, 330), the number's box at (292, 332).
        EXPECT_EQ(At(image, 290, 330), c.colour) << c.number;
        EXPECT_TRUE(ShowsText(image, 292, 332, QString::number(c.number), c.colour, QColor(224, 224, 224))) << c.number;
    }
}

TEST(DrawGrid, LabelsSayTheMetresFromTheOriginWhereTheLinesAre)
{
    // 18 px per metre, a line every 2 m (36 px): labels 1 px below a row's
    // line at the left edge, 1 px right of a column's line in the bottom strip.
    const QImage image = GridImage(1001, 677, PlotFrame{200, 384, 18}, GridOutline{});
    struct Case {
        int x, y;
        const char *text;
    };
    const Case shown[] = {
        {0, 657, "m"},    {0, 385, "0"},   {0, 421, "2"},   {0, 349, "2"},
        {0, 565, "10"},   {0, 205, "10"},  {0, 25, "20"}, // the top row: line at 24 > 0
        {0, 637, "14"},                                   // the lowest row: line at 636 < 657
        {201, 657, "0"},  {237, 657, "2"}, {165, 657, "2"}, {381, 657, "10"},
        {993, 657, "44"}, {57, 657, "8"}, // the last column left of the origin: line at 56 > 20
    };
    for (const Case &c : shown)
        EXPECT_TRUE(ShowsText(image, c.x, c.y, c.text, Qt::black, Qt::white)) << c.text << " at " << c.x << "," << c.y;

    // No label where the line would fall in the label strips: 10 m left of
    // the origin (x 20), 8 m below it (y 672).
    auto anyBlack = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.rect().contains(x, y) && At(image, x, y) == QColor(Qt::black))
                    return true;
        return false;
    };
    EXPECT_FALSE(anyBlack(QRect(21, 657, 16, 20)));
    EXPECT_FALSE(anyBlack(QRect(0, 25 - 36, 16, 10)));
    EXPECT_FALSE(anyBlack(QRect(0, 673, 16, 4)));
}

TEST(DrawGrid, OriginDotAxesAndLines)
{
    const PlotFrame f{200, 384, 18};
    const QImage image = GridImage(1001, 677, f, GridOutline{});
    const QColor blue(0, 0, 255);
    const QColor sky(166, 202, 240);
    // The origin dot is 7 x 7 around (200, 384): outside the axes' band it
    // shows at (197..203) on the diagonal's inner points.
    EXPECT_EQ(At(image, 198, 382), blue);
    EXPECT_EQ(At(image, 202, 386), blue);
    EXPECT_EQ(At(image, 196, 380), QColor(Qt::white));
    // Axes: blue through the whole width and height.
    EXPECT_EQ(At(image, 900, 384), blue);
    EXPECT_EQ(At(image, 200, 20), blue);
    // Step 2 m at 18 px: a grid line every 36 px; the 10 m lines (k = 5) solid.
    EXPECT_EQ(At(image, 600, 384 - 180), sky);
    EXPECT_EQ(At(image, 601, 384 - 180), sky);
    EXPECT_EQ(At(image, 200 + 180, 100), sky);
    EXPECT_EQ(At(image, 200 + 180, 101), sky);
    // A dotted line has gaps; a solid one none.
    int gaps = 0;
    for (int x = 500; x < 520; ++x)
        gaps += At(image, x, 384 - 36) == QColor(Qt::white);
    EXPECT_GT(gaps, 0);
}

TEST(DrawGrid, RoomRectangleAndNoLinesInTheMargins)
{
    const PlotFrame f = ComputePlotFrame(1001, 677, 40, 30, RoomLayout);
    const QImage image = GridImage(1001, 677, f, GridOutline{GridOutline::Room, 40, 30});
    const QColor blue(0, 0, 255);
    EXPECT_EQ(At(image, 400, 637), blue); // bottom edge
    EXPECT_EQ(At(image, 400, 67), blue);  // top edge
    EXPECT_EQ(At(image, 40, 300), blue);  // left edge
    EXPECT_EQ(At(image, 800, 300), blue); // right edge
    EXPECT_NE(At(image, 900, 637), blue); // no axis beyond the room
    EXPECT_NE(At(image, 40, 20), blue);
    // Left of the origin only x <= 20 would remain, and nothing below it.
    for (int x = 0; x < 38; ++x)
        EXPECT_NE(At(image, x, 300), QColor(166, 202, 240)) << x;
}

TEST(PaintPlot, RasterOutlinesFollowThePaintersTwoPixelStroke)
{
    TRadiatorList list;
    for (int i = 0; i < 12; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->PosX = 3.0 * i;
        r->PosY = 2.5 * (i % 5);
        r->Alpha = i * 0.7;
        r->Beta = 0.2 + 0.1 * i;
        r->RHeight = 2 + i;
        list.push_back(std::move(r));
    }
    const PlotFrame f = ComputePlotFrame(1001, 677, 40, 30, RoomLayout);
    const GridOutline room{GridOutline::Room, 40, 30};
    QImage raster = WhiteImage(1001, 677), painter = WhiteImage(1001, 677);
    PaintPlot(raster, f, room, QFont(), list, 4);
    PainterPlot(painter, f, room, QFont(), list, 4);

    // Every pixel one way draws has the same colour within two pixels the
    // other way: the same outlines, up to where a rasteriser puts a diagonal
    // step and how a round pen and a square brush reach sideways.
    auto nearby = [](const QImage &image, int x, int y, QRgb colour) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < image.width() && v < image.height() && image.pixel(u, v) == colour)
                    return true;
            }
        return false;
    };
    auto outline = [](QRgb colour) {
        for (TColor c : RadiatorColors)
            if (ToQColor(c).rgb() == colour)
                return true;
        return false;
    };
    int strays = 0;
    std::map<QRgb, int> rasterOutline, painterOutline;
    for (int y = 0; y < 677; ++y)
        for (int x = 0; x < 1001; ++x) {
            const QRgb a = raster.pixel(x, y), b = painter.pixel(x, y);
            if (outline(a))
                ++rasterOutline[a];
            if (outline(b))
                ++painterOutline[b];
            if (a != b) {
                if (outline(a))
                    strays += !nearby(painter, x, y, a);
                if (outline(b))
                    strays += !nearby(raster, x, y, b);
            }
        }
    EXPECT_EQ(strays, 0);
    // Both drew every colour's outline, in about the same number of pixels:
    // a missing or doubled outline is not "within two pixels".
    for (int i = 1; i <= 10; ++i) {
        const QRgb colour = ToQColor(RadiatorColor(i)).rgb();
        EXPECT_GT(rasterOutline[colour], 100) << i;
        EXPECT_NEAR(rasterOutline[colour], painterOutline[colour], 0.15 * painterOutline[colour]) << i;
    }
}

TEST(PaintPlot, AnImageOfAnotherFormatGetsTheSamePlot)
{
    TRadiatorList list;
    auto r = std::make_unique<TRadiatorInfo>();
    r->RHeight = 6;
    r->Beta = std::numbers::pi / 6;
    list.push_back(std::move(r));
    const PlotFrame f{200, 384, 18};
    QImage direct = WhiteImage(1001, 677);
    PaintPlot(direct, f, GridOutline{}, LabelFont(), list, 1);
    QImage other(1001, 677, QImage::Format_RGB888);
    other.fill(Qt::white);
    PaintPlot(other, f, GridOutline{}, LabelFont(), list, 1);
    EXPECT_EQ(other.format(), QImage::Format_RGB888);
    EXPECT_EQ(other.convertToFormat(QImage::Format_RGB32), direct);
    EXPECT_EQ(At(other, 900, 384), QColor(0, 0, 255)); // not left white
}

TEST(PaintPlot, HostileRecordsDrawNoOutlineAndLeaveTheGrid)
{
    TRadiatorList list;
    for (double v : {NaN, Inf, -Inf, 1e308, -1e308}) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->PosX = v;
        r->PosY = v;
        r->RHeight = 6;
        list.push_back(std::move(r));
        auto q = std::make_unique<TRadiatorInfo>();
        q->RHeight = v;
        q->Beta = v;
        list.push_back(std::move(q));
    }
    const TRadiatorList none;
    for (double room : {NaN, Inf, 0.0, -5.0, 1e308, 1e-300}) {
        const PlotFrame f = ComputePlotFrame(1001, 677, room, room, RoomLayout);
        EXPECT_GE(f.PixelsPerMetre, 1) << room;
        const GridOutline outline{GridOutline::Room, room, room};
        QImage image = WhiteImage(1001, 677), grid = WhiteImage(1001, 677);
        PaintPlot(image, f, outline, LabelFont(), list, 4);
        PaintPlot(grid, f, outline, LabelFont(), none, 4);
        // Markers of the records land on the origin or, for NaN, on the top
        // left corner; everything else is the grid alone: no outline, no
        // stray line.
        const QRect markers[] = {QRect(f.OriginX - 4, f.OriginY - 4, 40, 30), QRect(-4, -4, 40, 30)};
        int differing = 0;
        for (int y = 0; y < 677; ++y)
            for (int x = 0; x < 1001; ++x) {
                const bool marker = markers[0].contains(x, y) || markers[1].contains(x, y);
                differing += !marker && image.pixel(x, y) != grid.pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << room;
        EXPECT_NE(image, grid) << "the markers are drawn";
    }
}

TEST(DrawGrid, RasterLinesMatchThePaintersPixelForPixel)
{
    struct Case {
        int w, h;
        PlotFrame frame;
        GridOutline outline;
    };
    const Case cases[] = {
        {1001, 677, {200, 384, 18}, GridOutline{}},
        {1001, 677, {40, 637, 19}, GridOutline{GridOutline::Room, 40, 30}},
        {640, 400, {40, 360, 1}, GridOutline{GridOutline::Room, 500, 500}},
        {1888, 1000, {40, 960, 30}, GridOutline{GridOutline::Room, 40, 30}},
    };
    for (const Case &c : cases) {
        const QImage direct = GridImage(c.w, c.h, c.frame, c.outline);
        QImage painted = WhiteImage(c.w, c.h);
        {
            QPainter p(&painted);
            p.setFont(LabelFont());
            PainterGrid(p, c.w, c.h, c.frame, c.outline);
        }
        int differing = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                differing += direct.pixel(x, y) != painted.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.w << "x" << c.h << " scale " << c.frame.PixelsPerMetre;
    }
}

TEST(PlotRaster, ThinLinesLeaveOutTheirEndAndDotOneInThree)
{
    QImage image = WhiteImage(20, 20);
    PlotRaster raster(image);
    raster.SetColor(qRgb(0, 0, 0));
    ASSERT_TRUE(raster.ThinLine({2, 5}, {12, 5}, true));
    ASSERT_TRUE(raster.ThinLine({4, 18}, {4, 8}, false));
    EXPECT_FALSE(raster.ThinLine({0, 0}, {5, 5}, false));
    auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(black(x, 5), x >= 2 && x < 12 && (x - 2) % 3 == 0) << x;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(black(4, y), y > 8 && y <= 18) << y;
}

// A wide line wholly inside the image is drawn by faster ways than one the
// image's edge clips (a polyline's short steps from a table); all must put
// the brush on the same pixels.
TEST(PlotRaster, WideLinesTakeTheSameStepsInsideAndAtTheEdge)
{
    constexpr int Size = 48, From = 24;
    int compared = 0;
    for (int dx = -14; dx <= 14; ++dx)
        for (int dy = -14; dy <= 14; ++dy) {
            const QPoint a(From, From), b(From + dx, From + dy);
            QImage inside = WhiteImage(Size, Size);
            PlotRaster(inside).Line(a, b);
            QImage stepped = WhiteImage(Size, Size);
            const QPoint polyline[] = {a, b};
            PlotRaster(stepped).Polyline(polyline, 2);
            EXPECT_EQ(stepped, inside) << dx << "," << dy;
            // Moved left until the brush's left column falls outside.
            const int shift = std::min(a.x(), b.x());
            QImage clipped = WhiteImage(Size, Size);
            PlotRaster(clipped).Line(a - QPoint(shift, 0), b - QPoint(shift, 0));
            int differing = 0;
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x + shift < Size; ++x)
                    differing += inside.pixel(x + shift, y) != clipped.pixel(x, y);
            EXPECT_EQ(differing, 0) << dx << "," << dy;
            compared += inside != WhiteImage(Size, Size);
        }
    EXPECT_EQ(compared, 29 * 29);
}

// Band by band, the rows of a wide line are those it sets over the whole
// image: a steep line is entered at a band's first row rather than stepped
// from its start, and must land on the very columns the stepping reaches.
TEST(PlotRaster, WideLinesDrawnBandByBandSetTheWholeImagesPixels)
{
    constexpr int W = 90, H = 120;
    std::vector<std::pair<QPoint, QPoint>> lines;
    unsigned state = 12345;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int(state >> 8) % range;
    };
    for (int i = 0; i < 400; ++i) {
        // Mostly steep, some across the whole box, some leaving it.
        const QPoint a(next(W + 20) - 10, next(H + 40) - 20);
        const QPoint b = a + QPoint(next(41) - 20, next(2 * H + 1) - H);
        lines.push_back({a, b});
    }
    lines.push_back({QPoint(-5000, -7000), QPoint(9000, 12000)}); // clipped to the image first
    lines.push_back({QPoint(40, -3), QPoint(41, H + 3)});
    lines.push_back({QPoint(0, 0), QPoint(W, H)}); // a tie on every row
    for (const auto &[a, b] : lines) {
        QImage whole = WhiteImage(W, H);
        PlotRaster(whole).Line(a, b);
        for (const int rows : {1, 2, 3, 7, 32}) {
            QImage banded = WhiteImage(W, H);
            PlotRaster raster(banded, 0, 0);
            for (int top = 0; top < H; top += rows) {
                raster.SetRows(top, top + rows);
                raster.Line(a, b);
                const QPoint polyline[] = {a, b};
                raster.Polyline(polyline, 2);
            }
            EXPECT_EQ(banded, whole) << a.x() << "," << a.y() << " to " << b.x() << "," << b.y() << " in bands of "
                                     << rows;
        }
    }
}

// A polyline's table steps leave out the brush at their start, which the step
// before set: every step, and any walk out of the image and back in, must
// still set exactly the pixels of its segments drawn one by one.
TEST(PlotRaster, PolylinesSetThePixelsOfTheirSegments)
{
    constexpr int Size = 64;
    struct Walk {
        const char *label;
        QPoint from;
        int count;
    };
    const Walk walks[] = {
        {"inside", QPoint(32, 32), 60},
        {"across the left edge", QPoint(3, 20), 60},
        {"across the top edge", QPoint(30, 2), 60},
        {"in and out at the left", QPoint(1, 40), 60},
    };
    for (const Walk &walk : walks)
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(walk.label) + " seed " + std::to_string(seed));
            // Steps of -2..2 across and -7..7 up or down, turning every way,
            // some staying put; kept near the start.
            std::vector<QPoint> points{walk.from};
            unsigned state = seed * 2654435761u;
            for (int i = 1; i < walk.count; ++i) {
                state = state * 1664525u + 1013904223u;
                QPoint next = points.back() + QPoint(int(state >> 28) % 5 - 2, int(state >> 24 & 15) % 15 - 7);
                next.setX(std::clamp(next.x(), walk.from.x() - 12, walk.from.x() + 12));
                next.setY(std::clamp(next.y(), walk.from.y() - 12, walk.from.y() + 12));
                points.push_back(next);
            }
            QImage stepped = WhiteImage(Size, Size), oneByOne = WhiteImage(Size, Size);
            PlotRaster(stepped).Polyline(points.data(), int(points.size()));
            PlotRaster raster(oneByOne);
            for (std::size_t i = 1; i < points.size(); ++i)
                raster.Line(points[i - 1], points[i]);
            EXPECT_EQ(stepped, oneByOne);
            EXPECT_NE(stepped, WhiteImage(Size, Size));

            // Drawn as a number: written as it stands where the colour
            // goes, or raised there, each pixel keeping the larger value.
            QImage set(Size, Size, QImage::Format_RGB32), raised(Size, Size, QImage::Format_RGB32);
            auto before = [](int x, int y) { return std::uint32_t((x * 7 + y * 3) % 11); };
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x) {
                    reinterpret_cast<std::uint32_t *>(set.scanLine(y))[x] = 0;
                    reinterpret_cast<std::uint32_t *>(raised.scanLine(y))[x] = before(x, y);
                }
            PlotRaster setter(set), raiser(raised);
            setter.SetValue(5, false);
            raiser.SetValue(5, true);
            setter.Polyline(points.data(), int(points.size()));
            raiser.Polyline(points.data(), int(points.size()));
            int wrong = 0;
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x) {
                    const bool covered = stepped.pixel(x, y) != QColor(Qt::white).rgb();
                    const std::uint32_t s = reinterpret_cast<const std::uint32_t *>(set.constScanLine(y))[x];
                    const std::uint32_t r = reinterpret_cast<const std::uint32_t *>(raised.constScanLine(y))[x];
                    wrong += s != (covered ? 5u : 0u);
                    wrong += r != (covered ? std::max(before(x, y), 5u) : before(x, y));
                }
            EXPECT_EQ(wrong, 0);
        }
}
