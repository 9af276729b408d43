// The entities architects draw with, each on a small drawing made here and
// painted: ink where the entity lies, none where a wrong reading would put it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "floorplan/DxfReader.h"
#include "tests/floorplan/PlanFiles.h"

namespace {

// Drawing (x, y) to device (50.5 + 2x, 250.5 - 2y): 2 pixels a unit, y up,
// the drawing's -25..125 on a 300 x 300 image.
const QTransform ToDevice(2, 0, 0, -2, 50.5, 250.5);

QImage Paint(const DxfDrawing &drawing, const QTransform &toDevice = ToDevice, QSize size = {300, 300})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.Draw(painter, toDevice, {});
    return image;
}

// Ink within a pixel of the point: a hairline falls between two pixels.
bool Inked(const QImage &image, QPointF drawing)
{
    const QPoint p = ToDevice.map(drawing).toPoint();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(p.x() + dx, p.y() + dy)) < 200)
                return true;
    return false;
}

DxfReadResult Read(const QByteArray &bytes)
{
    return ReadDxf(bytes, DxfLimits{});
}

// A drawing of a dashed linetype (10 on, 10 off), a dash-dot one (10 on,
// 5 off, a dot, 5 off), one finer than numbers hold, a layer drawn with the dashed one,
// the header's linetype scale, arrowheads 12 long, the blocks asked for and the entities.
QByteArray Drawing(const QByteArray &entities, const QByteArray &blocks = {}, double linetypeScale = 1)
{
    DxfText dxf;
    dxf.Section("HEADER").Group(9, "$LTSCALE").Group(40, linetypeScale).Group(9, "$DIMASZ").Group(40, 12.0);
    dxf.EndSection();
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LTYPE");
    dxf.Group(0, "LTYPE").Group(2, "DASHED").Group(70, "0").Group(3, "__ __").Group(72, "65").Group(73, "2");
    dxf.Group(40, 20.0).Group(49, 10.0).Group(74, "0").Group(49, -10.0).Group(74, "0");
    dxf.Group(0, "LTYPE").Group(2, "DASHDOT").Group(73, "4").Group(49, 10.0).Group(49, -5.0).Group(49, 0.0);
    dxf.Group(49, -5.0);
    dxf.Group(0, "LTYPE").Group(2, "FINE").Group(70, "0").Group(73, "2").Group(49, 1e-300).Group(49, -1e-300);
    dxf.Group(0, "ENDTAB").Group(0, "TABLE").Group(2, "LAYER");
    dxf.Group(0, "LAYER").Group(2, "Hidden").Group(70, "0").Group(62, "7").Group(6, "DASHED");
    dxf.Group(0, "LAYER").Group(2, "Walls").Group(70, "0").Group(62, "7").Group(6, "CONTINUOUS");
    dxf.Group(0, "ENDTAB").EndSection();
    QByteArray bytes = dxf.Bytes();
    if (!blocks.isEmpty())
        bytes += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return bytes + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

QByteArray Groups(std::initializer_list<std::pair<int, QByteArray>> groups)
{
    DxfText text;
    for (const auto &[code, value] : groups)
        text.Group(code, value);
    return text.Bytes();
}

struct EntityCase {
    const char *Name;
    QByteArray Entities;
    QByteArray Blocks;
    double LinetypeScale;
    std::vector<QPointF> Ink;   // where the entity lies
    std::vector<QPointF> Blank; // where a wrong reading puts ink
};

void PrintTo(const EntityCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DxfEntity : public testing::TestWithParam<EntityCase>
{
};

TEST_P(DxfEntity, IsDrawnWhereItLies)
{
    const EntityCase &c = GetParam();
    const DxfReadResult read = Read(Drawing(c.Entities, c.Blocks, c.LinetypeScale));
    ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
    const QImage image = Paint(*read.Drawing);
    for (const QPointF &p : c.Ink)
        EXPECT_TRUE(Inked(image, p)) << "no ink at " << p.x() << ", " << p.y();
    for (const QPointF &p : c.Blank)
        EXPECT_FALSE(Inked(image, p)) << "ink at " << p.x() << ", " << p.y();
    // Every entity counts in the bounds (curves to within their sampling).
    for (const QPointF &p : c.Ink)
        EXPECT_TRUE(read.Drawing->Bounds().adjusted(-0.5, -0.5, 0.5, 0.5).contains(p)) << p.x() << ", " << p.y();
}

// A square 0..40 with a square hole 10..30, as a polyline boundary.
const QByteArray SquareWithHole =
    Groups({{92, "3"},  {72, "0"},  {73, "1"},  {93, "4"},  {10, "0"},  {20, "0"},  {10, "40"}, {20, "0"}, {10, "40"},
            {20, "40"}, {10, "0"},  {20, "40"}, {97, "0"},  {92, "19"}, {72, "0"},  {73, "1"},  {93, "4"}, {10, "10"},
            {20, "10"}, {10, "30"}, {20, "10"}, {10, "30"}, {20, "30"}, {10, "10"}, {20, "30"}, {97, "0"}});

QByteArray Hatch(bool solid, int paths, const QByteArray &boundary)
{
    return Groups({{0, "HATCH"},
                   {100, "AcDbEntity"},
                   {8, "Walls"},
                   {100, "AcDbHatch"},
                   {10, "0"},
                   {20, "0"},
                   {30, "0"},
                   {210, "0"},
                   {220, "0"},
                   {230, "1"},
                   {2, solid ? "SOLID" : "ANSI31"},
                   {70, solid ? "1" : "0"},
                   {71, "0"},
                   {91, QByteArray::number(paths)}}) +
           boundary +
           Groups({{75, "0"},
                   {76, "1"},
                   {52, "0"},
                   {41, "1"},
                   {77, "0"},
                   {78, "1"},
                   {53, "45"},
                   {43, "0"},
                   {44, "0"},
                   {45, "-2"},
                   {46, "2"},
                   {79, "0"},
                   {98, "1"},
                   {10, "5"},
                   {20, "5"}});
}

const EntityCase EntityCases[] = {
    // Corners stored crosswise: read in order they would make a bow tie
    // that leaves the square's left and right middles empty.
    {"solid",
     Groups({{0, "SOLID"},
             {8, "Walls"},
             {10, "10"},
             {20, "10"},
             {11, "50"},
             {21, "10"},
             {12, "10"},
             {22, "50"},
             {13, "50"},
             {23, "50"}}),
     {},
     1,
     {{12, 30}, {48, 30}, {30, 30}},
     {{55, 30}, {30, 55}}},
    {"solid hatch with a hole",
     Hatch(true, 2, SquareWithHole),
     {},
     1,
     {{5, 20}, {35, 20}, {20, 5}},
     {{20, 20}, {45, 20}}},
    // Lines at 45 degrees through the origin, (-2, 2) apart: y = x + 4k,
    // inside the ring only, the boundary itself not drawn.
    {"pattern hatch",
     Hatch(false, 2, SquareWithHole),
     {},
     1,
     {{5, 5}, {2, 6}, {35, 35}, {36, 4}},
     {{5, 7}, {20, 20}, {18, 18}, {0, 22}, {40, 38}, {47, 47}}},
    // A half disc of edges: the diameter, then the arc over it counter-
    // clockwise; and the same arc stored clockwise from 180 to 0 degrees
    // with its mirrored angles.
    {"hatch of edges",
     Hatch(true, 1,
           Groups({{92, "1"},
                   {93, "2"},
                   {72, "1"},
                   {10, "-20"},
                   {20, "50"},
                   {11, "20"},
                   {21, "50"},
                   {72, "2"},
                   {10, "0"},
                   {20, "50"},
                   {40, "20"},
                   {50, "0"},
                   {51, "180"},
                   {73, "1"},
                   {97, "0"}})),
     {},
     1,
     {{0, 60}, {-15, 52}},
     {{0, 40}, {0, 75}}},
    {"hatch of edges, a clockwise arc",
     Hatch(true, 1,
           Groups({{92, "1"},
                   {93, "2"},
                   {72, "1"},
                   {10, "20"},
                   {20, "50"},
                   {11, "-20"},
                   {21, "50"},
                   {72, "2"},
                   {10, "0"},
                   {20, "50"},
                   {40, "20"},
                   {50, "180"},
                   {51, "360"},
                   {73, "0"},
                   {97, "0"}})),
     {},
     1,
     {{0, 60}, {15, 52}},
     {{0, 40}, {0, 75}}},
    // Control points (0,0) (40,80) (80,0), quadratic, clamped: the curve
    // passes (40,40) and never near its middle control point.
    {"spline",
     Groups({{0, "SPLINE"},
             {8, "Walls"},
             {70, "8"},
             {71, "2"},
             {72, "6"},
             {73, "3"},
             {74, "0"},
             {40, "0"},
             {40, "0"},
             {40, "0"},
             {40, "1"},
             {40, "1"},
             {40, "1"},
             {10, "0"},
             {20, "0"},
             {10, "40"},
             {20, "80"},
             {10, "80"},
             {20, "0"}}),
     {},
     1,
     {{40, 40}, {10, 17.5}, {70, 17.5}},
     {{40, 80}, {40, 60}, {20, 40}}},
    // Through (0,0) (40,40) (80,0) as an arch: not along the chords.
    {"spline through fit points",
     Groups({{0, "SPLINE"},
             {8, "Walls"},
             {70, "8"},
             {71, "3"},
             {74, "3"},
             {11, "0"},
             {21, "0"},
             {11, "40"},
             {21, "40"},
             {11, "80"},
             {21, "0"}}),
     {},
     1,
     {{0, 0}, {40, 40}, {80, 0}},
     {{20, 20}, {60, 20}}},
    // Centre (50, 50), major axis 30 along x, ratio 0.5, the upper half.
    {"elliptic arc",
     Groups({{0, "ELLIPSE"},
             {8, "Walls"},
             {10, "50"},
             {20, "50"},
             {11, "30"},
             {21, "0"},
             {40, "0.5"},
             {41, "0"},
             {42, "3.14159265358979"}}),
     {},
     1,
     {{80, 50}, {50, 65}, {20, 50}},
     {{50, 35}, {50, 80}}},
    // A dimension draws its block, whose entities lie where they show.
    {"dimension",
     Groups({{0, "DIMENSION"}, {8, "Walls"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {70, "32"}}),
     Groups({{0, "BLOCK"},
             {8, "0"},
             {2, "*D1"},
             {70, "1"},
             {10, "0"},
             {20, "0"},
             {0, "LINE"},
             {8, "0"},
             {10, "0"},
             {20, "70"},
             {11, "60"},
             {21, "70"},
             {0, "ENDBLK"},
             {8, "0"}}),
     1,
     {{30, 70}, {5, 70}},
     {{30, 60}}},
    {"leader with its arrowhead",
     Groups({{0, "LEADER"}, {8, "Walls"}, {71, "1"}, {76, "2"}, {10, "0"}, {20, "0"}, {10, "60"}, {20, "0"}}),
     {},
     1,
     // The head, a third as wide as long, around the line near its tip.
     {{30, 0}, {10, 1.2}, {10, -1.2}},
     {{30, 1.2}, {30, 5}}},
    // Dashes of 10, gaps of 10 from the line's start.
    {"dashed line",
     Groups({{0, "LINE"}, {8, "Walls"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}}),
     {},
     1,
     {{5, 0}, {25, 0}, {85, 0}},
     {{15, 0}, {35, 0}, {95, 0}}},
    {"dash-dot line",
     Groups({{0, "LINE"}, {8, "Walls"}, {6, "DASHDOT"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}}),
     {},
     1,
     {{5, 0}, {15, 0}, {25, 0}, {35, 0}},
     {{12.5, 0}, {17.5, 0}, {32.5, 0}}},
    {"dashed by its layer",
     Groups({{0, "LINE"}, {8, "Hidden"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}}),
     {},
     1,
     {{5, 0}, {25, 0}},
     {{15, 0}, {35, 0}}},
    // The header's scale doubles the pattern: 20 on, 20 off.
    {"dashed at the header's scale",
     Groups({{0, "LINE"}, {8, "Walls"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}}),
     {},
     2,
     {{5, 0}, {15, 0}, {45, 0}},
     {{25, 0}, {35, 0}}},
    {"dashed light polyline",
     Groups({{0, "LWPOLYLINE"},
             {8, "Walls"},
             {6, "DASHED"},
             {90, "2"},
             {70, "0"},
             {10, "0"},
             {20, "50"},
             {10, "100"},
             {20, "50"}}),
     {},
     1,
     {{5, 50}, {25, 50}},
     {{15, 50}, {35, 50}}},
    // The block's line (0,0)-(50,0) inserted at twice its size: its dashes
    // double with it, and BYBLOCK takes the insert's linetype.
    {"dashed in a scaled block",
     Groups({{0, "INSERT"}, {8, "Walls"}, {6, "DASHED"}, {2, "Rail"}, {10, "0"}, {20, "100"}, {41, "2"}, {42, "2"}}),
     Groups({{0, "BLOCK"},
             {8, "0"},
             {2, "Rail"},
             {70, "0"},
             {10, "0"},
             {20, "0"},
             {0, "LINE"},
             {8, "0"},
             {6, "BYBLOCK"},
             {10, "0"},
             {20, "0"},
             {11, "50"},
             {21, "0"},
             {0, "ENDBLK"},
             {8, "0"}}),
     1,
     {{5, 100}, {15, 100}, {45, 100}},
     {{25, 100}, {35, 100}}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DxfEntity, testing::ValuesIn(EntityCases),
                         [](const testing::TestParamInfo<EntityCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Objects that claim more than they hold, or hold what cannot be drawn:
// read without harm, drawing what can be drawn.
QByteArray HighDegreeSpline()
{
    DxfText spline;
    spline.Group(0, "SPLINE").Group(8, "Walls").Group(70, "8").Group(71, "60000").Group(73, "60000");
    for (int i = 0; i < 60000; ++i)
        spline.Group(10, 100.0 * i / 60000).Group(20, 20.0);
    return spline.Bytes();
}

const EntityCase HostileCases[] = {
    // A pattern far finer than the numbers' precision is drawn solid.
    {"linetype too fine",
     Groups({{0, "LINE"}, {8, "Walls"}, {6, "FINE"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}}),
     {},
     1,
     {{5, 0}, {15, 0}, {50, 0}, {95, 0}},
     {}},
    {"spline of a huge degree", HighDegreeSpline(), {}, 1, {{10, 20}, {50, 20}, {90, 20}}, {{50, 30}}},
    {"hatch claiming more paths, edges and vertices than it holds",
     Hatch(true, 1000000,
           Groups({{92, "2"},
                   {72, "0"},
                   {73, "1"},
                   {93, "2000000000"},
                   {10, "0"},
                   {20, "0"},
                   {10, "40"},
                   {20, "0"},
                   {10, "40"},
                   {20, "40"},
                   {92, "1"},
                   {93, "1000000"},
                   {72, "1"},
                   {10, "60"},
                   {20, "60"},
                   {11, "70"},
                   {21, "60"}})),
     {},
     1,
     {{30, 10}},
     {{10, 30}}},
    {"hatch edge of an unknown kind",
     Hatch(true, 1, Groups({{92, "1"}, {93, "1"}, {72, "9"}, {10, "0"}, {20, "0"}})) +
         Groups({{0, "LINE"}, {8, "Walls"}, {10, "0"}, {20, "90"}, {11, "100"}, {21, "90"}}),
     {},
     1,
     {{50, 90}},
     {}},
    {"dimension of a missing block, and one inserting itself",
     Groups({{0, "DIMENSION"}, {8, "Walls"}, {2, "*D9"}, {0, "DIMENSION"}, {8, "Walls"}, {2, "*D2"}}),
     Groups({{0, "BLOCK"},
             {8, "0"},
             {2, "*D2"},
             {70, "1"},
             {10, "0"},
             {20, "0"},
             {0, "LINE"},
             {8, "0"},
             {10, "0"},
             {20, "70"},
             {11, "60"},
             {21, "70"},
             {0, "DIMENSION"},
             {8, "0"},
             {2, "*D2"},
             {0, "ENDBLK"},
             {8, "0"}}),
     1,
     {{30, 70}},
     {}},
    {"ellipse and solid out of range",
     Groups({{0, "ELLIPSE"}, {8, "Walls"}, {10, "1e300"}, {20, "0"}, {11, "30"}, {21, "0"},   {40, "0.5"},
             {0, "ELLIPSE"}, {8, "Walls"}, {10, "0"},     {20, "0"}, {11, "0"},  {21, "0"},   {40, "0.5"},
             {0, "SOLID"},   {8, "Walls"}, {10, "nan"},   {20, "0"}, {11, "1"},  {21, "1"},   {12, "2"},
             {22, "2"},      {0, "LINE"},  {8, "Walls"},  {10, "0"}, {20, "90"}, {11, "100"}, {21, "90"}}),
     {},
     1,
     {{50, 90}},
     {{0, 0}, {30, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, DxfEntity, testing::ValuesIn(HostileCases),
                         [](const testing::TestParamInfo<EntityCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

QByteArray MText(double angleDegrees, const QByteArray &tail = {})
{
    return Groups({{0, "MTEXT"},
                   {100, "AcDbEntity"},
                   {8, "Walls"},
                   {100, "AcDbMText"},
                   {10, "5"},
                   {20, "7"},
                   {40, "2"},
                   {71, "7"},
                   {1, "Stage"},
                   {50, QByteArray::number(angleDegrees)}}) +
           tail;
}

// The direction of a text's baseline, in degrees.
double BaselineDegrees(const DxfDrawing::Text &text)
{
    const QPointF along = text.Place.map(QPointF(1, 0)) - text.Place.map(QPointF(0, 0));
    return std::atan2(along.y(), along.x()) * 180 / std::numbers::pi;
}

TEST(DxfText, MTextAngleIsTheDrawingsWhateverTheReadersMemory)
{
    for (const double angle : {0.0, 30.0, 90.0, 135.0, -90.0}) {
        for (int run = 0; run < 4; ++run) {
            const DxfReadResult read = Read(Drawing(MText(angle)));
            ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
            ASSERT_EQ(read.Drawing->Texts().size(), 1u);
            EXPECT_NEAR(BaselineDegrees(read.Drawing->Texts().front()), angle, 1e-6) << "run " << run;
        }
    }
}

// A newer MTEXT ends with an embedded object of its own position, size and
// columns; the text keeps its own.
TEST(DxfText, MTextEmbeddedObjectLeavesTheTextAlone)
{
    const QByteArray embedded = Groups({{101, "Embedded Object"},
                                        {70, "1"},
                                        {10, "1"},
                                        {20, "0"},
                                        {11, "900"},
                                        {21, "800"},
                                        {40, "500"},
                                        {41, "0"},
                                        {71, "2"},
                                        {72, "1"},
                                        {44, "0"},
                                        {45, "0"},
                                        {73, "0"},
                                        {74, "0"},
                                        {46, "0"}});
    const DxfReadResult read = Read(Drawing(MText(0, embedded)));
    ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
    ASSERT_EQ(read.Drawing->Texts().size(), 1u);
    const DxfDrawing::Text &text = read.Drawing->Texts().front();
    EXPECT_EQ(text.Place.map(QPointF(0, 0)), QPointF(5, 7));
    EXPECT_DOUBLE_EQ(text.Height, 2);
    EXPECT_EQ(text.Align, Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_NEAR(BaselineDegrees(text), 0, 1e-9);
    EXPECT_LT(read.Drawing->Bounds().right(), 100);
}

// The rows and columns that hold ink.
QRect InkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Capitals as high as the drawing says, in the plan's own face whatever the
// application's, and a long title inside the plan's bounds.
TEST(DxfText, CapitalsStandAsHighAsTheDrawingSays)
{
    const DxfReadResult read =
        Read(Drawing(Groups({{0, "TEXT"}, {8, "Walls"}, {10, "10"}, {20, "10"}, {40, "40"}, {1, "HELLESTRAND HALL"}})));
    ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
    const DxfDrawing &drawing = *read.Drawing;
    // One pixel a unit, the baseline at y = 10 drawn at row 190.
    const QTransform toDevice(1, 0, 0, -1, 0, 200);
    const QImage plain = Paint(drawing, toDevice, {1000, 220});
    const QRect ink = InkBox(plain);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.height(), 40, 2) << "capitals are the text's height";
    EXPECT_NEAR(ink.bottom(), 189, 1) << "on the baseline";
    EXPECT_NEAR(ink.left(), 10, 7) << "from the insertion point, but for the face's side bearing";

    const QFont appFont = QApplication::font();
    QFont bold(QStringLiteral("Monospace"));
    bold.setBold(true);
    bold.setPixelSize(13);
    QApplication::setFont(bold);
    const QImage withBold = Paint(drawing, toDevice, {1000, 220});
    QApplication::setFont(appFont);
    EXPECT_EQ(withBold, plain) << "plan texts follow the application's font";

    // The title reaches far beyond its insertion point: the bounds hold it.
    const QRectF bounds = drawing.Bounds();
    EXPECT_GE(bounds.right(), 10 + ink.width() - 2);
    EXPECT_GE(bounds.bottom(), 10 + 40 - 0.01);
    EXPECT_LE(bounds.left(), 10.01);
}

// Lines break at "\P" and, in a column of a width, between words; a word
// wider than the column stands alone.
TEST(DxfText, MTextLinesBreakAndStepAsCadSpacesThem)
{
    struct Case {
        QByteArray Content;
        double Width; // 0: no column
        int Lines;
        double Spacing = 0; // 0: none stated
    };
    const Case cases[] = {
        {"HALL\\PEXIT", 0, 2},
        {"HALL EXIT WEST", 0, 1},
        {"HALL EXIT WEST", 60, 3},
        {"HALL EXIT WEST", 1000, 1},
        {"HALL EXIT\\PWEST", 200, 2},
        {"HALLEXITWEST", 10, 1},
        {"HALL\\PEXIT\\PWEST", 0, 3, 0.5},
    };
    for (const Case &c : cases) {
        DxfText mtext;
        mtext.Group(0, "MTEXT").Group(8, "Walls").Group(10, 10.0).Group(20, 150.0).Group(40, 20.0);
        if (c.Width > 0)
            mtext.Group(41, c.Width);
        if (c.Spacing > 0)
            mtext.Group(44, c.Spacing);
        mtext.Group(71, "1").Group(1, c.Content);
        const DxfReadResult read = Read(Drawing(mtext.Bytes()));
        ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
        const QTransform toDevice(1, 0, 0, -1, 0, 200);
        const QImage image = Paint(*read.Drawing, toDevice, {600, 200});
        const QRect ink = InkBox(image);
        // Top left attached at y = 150 (row 50): capitals of the first line
        // from there, each next baseline 5/3 of a height (times the stated
        // factor) below.
        EXPECT_NEAR(ink.top(), 50, 1.5) << c.Content.constData();
        const double step = 20 * 5.0 / 3.0 * (c.Spacing > 0 ? c.Spacing : 1);
        EXPECT_NEAR(ink.bottom(), 50 + 20 + (c.Lines - 1) * step, 1.5) << c.Content.constData();
    }
}

// "\\pxqc;" centres an MTEXT's lines in its column, "\\pxqr;" sets them
// right, as CAD draws them; without a column the attachment point decides.
TEST(DxfText, MTextParagraphAlignmentPlacesLinesInTheColumn)
{
    struct Case {
        const char *Name;
        QByteArray Content;
        const char *Attachment;     // 1 top left, 2 top centre, 3 top right
        double Width;               // the column; 0: none
        double Left, Centre, Right; // of the ink; NaN: not checked
    };
    const double any = std::numeric_limits<double>::quiet_NaN();
    // The text stands at x = 300, 20 high; a column of 400.
    const Case cases[] = {
        {"NoCodeStaysLeft", "HALL", "1", 400, 300, any, any},
        {"CentredInTheColumn", "\\pxqc;HALL", "1", 400, any, 500, any},
        {"RightInTheColumn", "\\pxqr;HALL", "1", 400, any, any, 700},
        {"LeftCodeStaysLeft", "\\pxql;HALL", "1", 400, 300, any, any},
        {"CentredColumnAboutTheMiddle", "\\pxqc;HALL", "2", 400, any, 300, any},
        {"OtherOptionsBeforeIt", "\\pxi-3,l3,qr;HALL", "3", 400, any, any, 300},
        {"NoColumnNoMove", "\\pxqc;HALL", "1", 0, 300, any, any},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DxfText mtext;
        mtext.Group(0, "MTEXT").Group(8, "Walls").Group(10, 300.0).Group(20, 150.0).Group(40, 20.0);
        if (c.Width > 0)
            mtext.Group(41, c.Width);
        mtext.Group(71, c.Attachment).Group(1, c.Content);
        const DxfReadResult read = Read(Drawing(mtext.Bytes()));
        ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
        const QTransform toDevice(1, 0, 0, -1, 0, 200);
        const QImage image = Paint(*read.Drawing, toDevice, {800, 200});
        const QRect ink = InkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        if (!std::isnan(c.Left)) {
            EXPECT_NEAR(ink.left(), c.Left, 4);
        }
        if (!std::isnan(c.Centre)) {
            EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, c.Centre, 4);
        }
        if (!std::isnan(c.Right)) {
            EXPECT_NEAR(ink.right() + 1, c.Right, 4);
        }
    }
}

TEST(DxfFile, BinaryDxfIsToldAsSuch)
{
    QTemporaryDir dir;
    QByteArray binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
    binary += QByteArray("\0\0SECTION\0\x02\0HEADER\0", 19);
    const QString path = WriteBytes(dir.filePath(QStringLiteral("plan.dxf")), binary);
    const auto result = Load(path);
    ASSERT_FALSE(result.Plan);
    EXPECT_TRUE(result.Error.contains(QLatin1String("binary DXF"))) << result.Error.toStdString();
    EXPECT_TRUE(result.Error.contains(QLatin1String("ASCII DXF"))) << result.Error.toStdString();
    EXPECT_FALSE(result.Error.contains(QLatin1String("not a floor plan"))) << result.Error.toStdString();
}

} // namespace
