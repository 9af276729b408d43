// The venue from a DXF drawing the test writes: areas and obstacles from
// closed polylines of a layer, seats from block inserts or points, and
// everything that must be left out or refused.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "floorplan/DxfVenueImport.h"

namespace {

// Writes DXF groups: code, value, code, value...
class Dxf
{
public:
    // Appends one group as two lines, so G(8, "WALLS") adds "8", then "WALLS". Returning *this
    // lets calls chain, and the order of calls is the order in the file. A string literal picks
    // this overload, a bare number the one below.
    Dxf &G(int code, const std::string &value)
    {
        FText += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    Dxf &G(int code, double value)
    {
        std::ostringstream s;
        // 17 significant digits bring a double back unchanged from its text, which the exact
        // comparisons of corners and seats below rely on. The default of 6 would round the cosines
        // of the big polygon.
        s.precision(17);
        s << value;
        return G(code, s.str());
    }
    // An LWPOLYLINE (R2000 and later).
    Dxf &Lw(const std::string &layer, const VenuePolygon &points, bool closed, bool paper = false)
    {
        // The closed flag is written as given and is independent of the points: a ring may also
        // close by repeating its first point with the flag at 0, as the stage in Hall does. Group
        // 67 set to 1 puts the entity in paper space.
        G(0, "LWPOLYLINE").G(8, layer);
        if (paper)
            G(67, "1");
        G(90, std::to_string(points.size())).G(70, closed ? "1" : "0");
        for (const VenuePoint &p : points)
            G(10, p.X).G(20, p.Y);
        return *this;
    }
    // A POLYLINE with VERTEX entities (R12).
    Dxf &Poly(const std::string &layer, const VenuePolygon &points, int flags)
    {
        // Here each corner is an entity of its own, so the outline lasts until SEQEND. The flags
        // go out as given; bit 1 means closed.
        G(0, "POLYLINE").G(8, layer).G(66, "1").G(70, std::to_string(flags));
        for (const VenuePoint &p : points)
            G(0, "VERTEX").G(8, layer).G(10, p.X).G(20, p.Y);
        return G(0, "SEQEND");
    }
    Dxf &Insert(const std::string &layer, const std::string &block, double x, double y, double angle)
    {
        return G(0, "INSERT").G(8, layer).G(2, block).G(10, x).G(20, y).G(50, angle);
    }
    Dxf &Point(const std::string &layer, double x, double y) { return G(0, "POINT").G(8, layer).G(10, x).G(20, y); }
    QByteArray Bytes(const std::string &blocks = {}) const
    {
        // Builds the whole file anew on each call and leaves FText alone, so more entities can be
        // added afterwards. The blocks text must already be complete group lines ending in a line
        // break, since the section end is appended straight to it.
        std::string text;
        if (!blocks.empty())
            text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
        text += "0\nSECTION\n2\nENTITIES\n" + FText + "0\nENDSEC\n0\nEOF\n";
        return QByteArray::fromStdString(text);
    }
    const std::string &Text() const { return FText; }

private:
    std::string FText;
};

const VenuePolygon Square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The order of the chain matters: the tests expect obstacles and seats in this order. Layer and
// block names differ in case on purpose, "PILLARS" and "Pillars", "CHAIR" and "chair", to show
// that they are matched without regard to case.
Dxf Hall()
{
    Dxf d;
    // Two pillars (one R12, one closed by its last point), a stage, an open wall line.
    d.Lw("PILLARS", {{8, 9}, {9, 9}, {9, 10}, {8, 10}}, true)
        .Poly("Pillars", {{20, 9}, {21, 9}, {21, 10}, {20, 10}}, 1)
        .Lw("STAGE", {{24, 0}, {30, 0}, {30, 20}, {24, 20}, {24, 0}}, false)
        .Lw("WALLS", {{0, 0}, {30, 0}, {30, 20}}, false)
        .Lw("PILLARS", {{5, 5}, {6, 5}, {6, 6}}, true, /*paper*/ true)
        .Insert("SEATING", "CHAIR", 3, 4, 90)
        .Insert("SEATING", "chair", 3.5, 4, 270)
        .Insert("SEATING", "TABLE", 10, 10, 0)
        .Point("SEATPOINTS", 1, 1)
        .Point("SEATPOINTS", 2, 1)
        .Point("OTHER", 5, 5);
    return d;
}

// A block's own entities belong to its definition, not to the plan.
const std::string Blocks = "0\nBLOCK\n8\n0\n2\nCHAIR\n70\n0\n10\n0\n20\n0\n"
                           "0\nLWPOLYLINE\n8\nPILLARS\n90\n3\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n"
                           "0\nPOINT\n8\nSEATPOINTS\n10\n0.2\n20\n0.2\n0\nENDBLK\n8\n0\n";

TEST(DxfVenueImport, FindsWhatAVenueCanUse)
{
    const DxfVenueContent content = ReadDxfVenue(Hall().Bytes(Blocks));
    ASSERT_TRUE(content.Error.isEmpty()) << content.Error.toStdString();
    // Both spellings of the pillar layer fold into one name. WALLS is missing because its one line
    // is open.
    EXPECT_EQ(content.ClosedLayers(), (std::vector<std::string>{"PILLARS", "STAGE"}));
    EXPECT_EQ(content.InsertBlocks(), (std::vector<std::string>{"CHAIR", "TABLE"}));
    // The lists are compared in order, and this one is not alphabetical.
    EXPECT_EQ(content.PointLayers(), (std::vector<std::string>{"SEATPOINTS", "OTHER"}));
}

TEST(DxfVenueImport, ObstaclesAndAreasFromALayer)
{
    const DxfVenueContent content = ReadDxfVenue(Hall().Bytes(Blocks));
    // The lower-case name finds both spellings. The two numbers are the bottom and top height that
    // every obstacle gets.
    const auto pillars = DxfObstacles(content, "pillars", 0, 12);
    ASSERT_TRUE(pillars.Ok()) << pillars.Error;
    ASSERT_EQ(pillars.Items.size(), 2u); // not the paper-space one, not the block's
    EXPECT_EQ(pillars.Items[0], (Obstacle{{{8, 9}, {9, 9}, {9, 10}, {8, 10}}, 0, 12}));
    EXPECT_EQ(pillars.Items[1], (Obstacle{{{20, 9}, {21, 9}, {21, 10}, {20, 10}}, 0, 12}));
    const auto stage = DxfAreas(content, "STAGE");
    ASSERT_TRUE(stage.Ok()) << stage.Error;
    ASSERT_EQ(stage.Items.size(), 1u);
    EXPECT_EQ(stage.Items[0].Name, "STAGE 1");
    // Five points went in and four corners come out: the repeated closing point is dropped.
    EXPECT_EQ(stage.Items[0].Corners, (VenuePolygon{{24, 0}, {30, 0}, {30, 20}, {24, 20}}));
}

TEST(DxfVenueImport, PlacedIntoTheRoom)
{
    // A drawing in millimetres, turned a quarter and moved: (8000, 9000) mm lands at (10 - 9, 2 + 8) m.
    Dxf d;
    d.Lw("P", {{8000, 9000}, {9000, 9000}, {9000, 10000}}, true).Insert("S", "CHAIR", 1000, 0, 10);
    const DxfVenueContent content = ReadDxfVenue(d.Bytes());
    // Scale, turn in degrees, then the move in metres, applied in that order: (8000, 9000) becomes
    // (8, 9), turns to (-9, 8) and moves to (1, 10). Moving before turning would give (-11, 18).
    const DxfToRoom toRoom{0.001, 90, 10, 2};
    const auto p = DxfObstacles(content, "P", 0, 3, toRoom);
    ASSERT_TRUE(p.Ok());
    EXPECT_NEAR(p.Items[0].Corners[0].X, 1, 1e-12);
    EXPECT_NEAR(p.Items[0].Corners[0].Y, 10, 1e-12);
    // The insert at (1000, 0) scales to (1, 0), turns to (0, 1) and lands at (10, 3). Its own 10
    // degrees add to the 90 of the room.
    const auto seats = DxfSeats(content, {true, "CHAIR", true, 1}, toRoom);
    ASSERT_TRUE(seats.Ok());
    EXPECT_NEAR(seats.Items[0].X, 10, 1e-12);
    EXPECT_NEAR(seats.Items[0].Y, 3, 1e-12);
    EXPECT_NEAR(*seats.Items[0].FacingDeg, 100, 1e-12);
}

TEST(DxfVenueImport, SeatsFromBlocksOrPoints)
{
    const DxfVenueContent content = ReadDxfVenue(Hall().Bytes(Blocks));
    const struct {
        const char *name;
        // In order: blocks or points, the block or layer name, whether to take the facing, and the
        // number of the first seat. Starting at 11 gives "11" and "12".
        DxfSeatSource source;
        // An insert angle of 270 is expected as -90. Points have no angle, so their facing stays
        // empty even when it is asked for.
        std::vector<VenueSeat> seats;
    } cases[] = {
        {"blocks with facing", {true, "Chair", true, 1}, {{3, 4, "1", 90.0}, {3.5, 4, "2", -90.0}}},
        {"blocks without", {true, "CHAIR", false, 11}, {{3, 4, "11", {}}, {3.5, 4, "12", {}}}},
        {"points", {false, "SEATPOINTS", true, 1}, {{1, 1, "1", {}}, {2, 1, "2", {}}}},
    };
    for (const auto &c : cases) {
        const auto got = DxfSeats(content, c.source);
        ASSERT_TRUE(got.Ok()) << c.name << ": " << got.Error;
        EXPECT_EQ(got.Items, c.seats) << c.name;
    }
}

TEST(DxfVenueImport, RefusesWholly)
{
    const DxfVenueContent content = ReadDxfVenue(Hall().Bytes(Blocks));
    // 1,001 corners, one over what is accepted. The last angle is 6.27, just short of a full turn,
    // so no corner repeats the first and none can be dropped as a closing point.
    VenuePolygon many;
    for (int i = 0; i < 1001; ++i)
        many.push_back({std::cos(i * 0.00627), std::sin(i * 0.00627)});
    Dxf big;
    // The square alone would be accepted; beside the big polygon it shows that one bad outline
    // refuses the whole layer.
    big.Lw("ROUND", many, true).Lw("ROUND", Square, true);
    const DxfVenueContent bigContent = ReadDxfVenue(big.Bytes());
    Dxf crowd;
    // Counts to 1000 inclusive, which makes 1,001 outlines.
    for (int i = 0; i <= 1000; ++i)
        crowd.Lw("PIL", Square, true);
    const DxfVenueContent crowdContent = ReadDxfVenue(crowd.Bytes());
    const struct {
        const char *name;
        std::string error;
        // Must be 0: a refusal returns no part of the items, not even those that were good.
        std::size_t kept;
    } cases[] = {
        {"no such layer", DxfAreas(content, "BALCONY").Error, DxfAreas(content, "BALCONY").Items.size()},
        {"open lines only", DxfAreas(content, "WALLS").Error, DxfAreas(content, "WALLS").Items.size()},
        {"top under bottom", DxfObstacles(content, "PILLARS", 3, 1).Error,
         DxfObstacles(content, "PILLARS", 3, 1).Items.size()},
        {"no such block", DxfSeats(content, {true, "SOFA", false, 1}).Error,
         DxfSeats(content, {true, "SOFA", false, 1}).Items.size()},
        {"no points there", DxfSeats(content, {false, "PILLARS", false, 1}).Error,
         DxfSeats(content, {false, "PILLARS", false, 1}).Items.size()},
        {"zero scale", DxfSeats(content, {true, "CHAIR", false, 1}, {0, 0, 0, 0}).Error,
         DxfSeats(content, {true, "CHAIR", false, 1}, {0, 0, 0, 0}).Items.size()},
        {"a polygon of 1,001 corners", DxfAreas(bigContent, "ROUND").Error, DxfAreas(bigContent, "ROUND").Items.size()},
        {"1,001 obstacles", DxfObstacles(crowdContent, "PIL", 0, 3).Error,
         DxfObstacles(crowdContent, "PIL", 0, 3).Items.size()},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(c.error.empty()) << c.name;
        EXPECT_EQ(c.error.back(), '.') << c.name << ": " << c.error;
        EXPECT_EQ(c.kept, 0u) << c.name;
    }
    // 1,000 areas are fine.
    Dxf thousand;
    // The other side of the limit. The squares are identical, so duplicates are neither merged nor
    // refused.
    for (int i = 0; i < 1000; ++i)
        thousand.Lw("A", Square, true);
    EXPECT_EQ(DxfAreas(ReadDxfVenue(thousand.Bytes()), "A").Items.size(), 1000u);
}

TEST(DxfVenueImport, FilesThatAreNoDrawing)
{
    // The length of 22 is given because the signature ends in a zero byte, which a plain C string
    // would lose.
    for (const QByteArray &bytes :
         {QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22), QByteArray("hello\nworld\n"), QByteArray()}) {
        const DxfVenueContent c = ReadDxfVenue(bytes);
        EXPECT_FALSE(c.Error.isEmpty()) << bytes.left(10).toStdString();
        EXPECT_TRUE(c.Closed.empty() && c.Inserts.empty() && c.Points.empty());
    }
    EXPECT_TRUE(ReadDxfVenue(QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22)).Error.contains(QStringLiteral("binary")));
    // A path that cannot be opened is reported through Error, like bad content.
    EXPECT_FALSE(ReadDxfVenueFile(QStringLiteral("/nonexistent/hall.dxf")).Error.isEmpty());
}

} // namespace
