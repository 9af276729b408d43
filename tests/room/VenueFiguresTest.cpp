// --coverage and --delays of a hall with a venue: the outline's floor and a
// pillar's shadow count as a planner sees them; a venue with neither outline
// nor obstacles changes no figure.

#include <gtest/gtest.h>

#include "tests/support/PillarShadow.h"
#include "tests/support/SpheroidCoverage.h"
#include "tests/support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <QImage>
#include <cmath>

#include "footprint/PlotFrame.h"
#include "room/CommandModes.h"
#include "room/DelayFigureCache.h"
#include "room/DelayHatch.h"
#include "room/DelaysMode.h"
#include "room/ProjectFile.h"

namespace {

// Checks the coverage and delay figures printed for a hall with a venue, and the hatch drawn over
// its floor, against sums done here point by point. A test builds a project as text; the fixture
// writes it to a temporary directory, runs one mode on it and returns what was printed, and Number
// picks one figure out of that. Box turns a PillarBox into obstacle keys, so the same box feeds
// both the project file and the reference's shadow test.
class VenueFigures : public ::testing::Test
{
protected:
    QString Write(const QByteArray &content) { return WriteTestFile(dir, QStringLiteral("room.Ini"), content); }

    QString Coverage(const QByteArray &content)
    {
        QString text, errText;
        QTextStream out(&text), err(&errText);
        EXPECT_EQ(RunCoverageMode(Write(content), out, err), 0) << errText.toStdString();
        return text;
    }

    QString Delays(const QByteArray &content, bool best)
    {
        QString text, errText;
        QTextStream out(&text), err(&errText);
        EXPECT_EQ(RunDelaysMode(Write(content), best, out, err), 0) << errText.toStdString();
        return text;
    }

    QTemporaryDir dir;
};

// Two radiators on the wall x = 0, 6 m high, tilted 30 degrees.
const QByteArray Hall = "[Room]\nRoomLength=30\nRoomWidth=20\nChannels=16\nRadiatorCnt=2\n[Radiators]\n"
                        "RType1=1\nRHeight1=6\nPosX1=0\nPosY1=7\nAlpha1=0\nBeta1=30\n"
                        "RType2=1\nRHeight2=6\nPosX2=0\nPosY2=13\nAlpha2=0\nBeta2=30\n";

// The caller has to write ObstacleCnt itself; this gives only the keys of obstacle n, which stands
// on the floor.
QByteArray Box(int n, const PillarBox &b, double top)
{
    const QByteArray j = QByteArray::number(n);
    QByteArray s;
    // The corners run round the box, since another order could make the polygon cross itself. For
    // {6, 7, 6.5, 7.5} they are (6, 6.5), (7, 6.5), (7, 7.5) and (6, 7.5).
    const double xs[4] = {b.XLo, b.XHi, b.XHi, b.XLo}, ys[4] = {b.YLo, b.YLo, b.YHi, b.YHi};
    s += "Obstacle" + j + "Cnt=4\n";
    for (int i = 0; i < 4; ++i)
        s += "Obstacle" + j + "X" + QByteArray::number(i + 1) + "=" + QByteArray::number(xs[i]) + "\nObstacle" + j +
             "Y" + QByteArray::number(i + 1) + "=" + QByteArray::number(ys[i]) + "\n";
    s += "Obstacle" + j + "Bottom=0\nObstacle" + j + "Top=" + QByteArray::number(top) + "\n";
    return s;
}

double Number(const QString &text, const char *pattern)
{
    // The figure has to be the pattern's first group. Without a match the expectation fails and
    // the conversion gives 0, so the caller still runs on.
    const auto m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return m.captured(1).toDouble();
}

TEST_F(VenueFigures, CoverageCountsTheOutlinesFloorAndThePillarsShadow)
{
    // Read without a venue: the reference takes only radiators and channels from here, and the
    // venue's effect from the case's floor and shadow.
    RoomState room;
    ASSERT_EQ(ReadProjectFile(Write(Hall), room), ProjectReadResult::Ok);
    // Stands straight in front of the first radiator at (0, 7); its top of 12 m is above both
    // radiators at 6 m.
    const PillarBox pillar{6, 7, 6.5, 7.5};
    // The outline leaves out the keys that are 0, so its corners are (0, 0), (20, 0), (20, 20) and
    // (0, 20), 400 square metres of the hall's 600. The floor the pillar stands on is not taken
    // off the area.
    const struct {
        const char *name;
        QByteArray venue;
        RectFloor floor;
        bool shadow;
        double area;
    } cases[] = {
        {"outline",
         "OutlineCnt=4\nOutlineX2=20\nOutlineX3=20\nOutlineY3=20\nOutlineY4=20\n",
         {{{0, 20, 0, 20}}},
         false,
         400},
        {"pillar", "ObstacleCnt=1\n" + Box(1, pillar, 12), {}, true, 600},
        {"both",
         "OutlineCnt=4\nOutlineX2=20\nOutlineX3=20\nOutlineY3=20\nOutlineY4=20\nObstacleCnt=1\n" + Box(1, pillar, 12),
         {{{0, 20, 0, 20}}},
         true,
         400},
    };
    for (const auto &c : cases) {
        const QString line = Coverage(Hall + "[Venue]\n" + c.venue);
        EXPECT_EQ(Number(line, "of ([0-9.]+) m"), c.area) << c.name;
        long onFloor = 0, covered = 0;
        constexpr double Step = 0.02;
        // Points sit at the middle of 2 cm cells, so none falls on a wall or on the outline's edge
        // at x = 20.
        for (double x = Step / 2; x < 30; x += Step)
            for (double y = Step / 2; y < 20; y += Step) {
                if (!c.floor.Holds(x, y))
                    continue;
                ++onFloor;
                // One radiator that sees the point is enough: the pillar darkens a point only if
                // no other radiator covers it past the pillar, and the break keeps an overlap from
                // counting twice.
                for (const auto &r : room.RadiatorList)
                    if (SpheroidCovers(*r, room.Channels, x, y) &&
                        !(c.shadow && pillar.Crosses(x, y, r->PosX, r->PosY))) {
                        ++covered;
                        break;
                    }
            }
        EXPECT_NEAR(Number(line, "Covered: ([0-9.]+) %"), 100.0 * double(covered) / double(onFloor), 0.05) << c.name;
    }
}

TEST_F(VenueFigures, AVenueWithNeitherOutlineNorObstaclesChangesNoFigure)
{
    // The cables differ by 30 m, which at 5 ns a metre is 150 ns, well over the limit of 10.
    const QByteArray cabling = "[Cabling]\nDelayPerMeter=5\nMaxDelayDifference=10\nCable1=50\nCable2=20\n";
    const QByteArray venues[] = {
        "[Venue]\nReceiverTilt=30\n",
        "[Venue]\nSeatCnt=2\nSeat1X=5\nSeat1Y=5\nSeat2X=12\nSeat2Y=9\nAreaCnt=1\nArea1Cnt=3\nArea1X2=10\n"
        "Area1X3=10\nArea1Y3=10\n",
        // Two corners are no outline: the rectangle still counts.
        "[Venue]\nOutlineCnt=2\nOutlineX2=5\nOutlineY2=5\n",
    };
    const QString coverage = Coverage(Hall), delays = Delays(Hall + cabling, false),
                  best = Delays(Hall + cabling, true);
    for (const QByteArray &venue : venues) {
        EXPECT_EQ(Coverage(Hall + venue), coverage) << venue.constData();
        EXPECT_EQ(Delays(Hall + cabling + venue, false), delays) << venue.constData();
        EXPECT_EQ(Delays(Hall + cabling + venue, true), best) << venue.constData();
    }
}

// Two circles 4 m apart, straight down from 6 m; a wall between the
// radiators hides each from the other's side of their lens, so nothing
// overlaps: no delay difference anywhere, whatever the settings.
TEST_F(VenueFigures, AWallBetweenTwoRadiatorsLeavesNoOverlap)
{
    // Equal cables leave only the paths to differ. On the floor under one radiator they are 6 m
    // and 7.21 m long, which is 4.0 ns apart and already over the limit of 2.5.
    const QByteArray two = "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=2\n[Radiators]\n"
                           "RHeight1=6\nPosX1=18\nPosY1=15\nBeta1=90\nRHeight2=6\nPosX2=22\nPosY2=15\nBeta2=90\n"
                           "[Cabling]\nDelayPerMeter=5\nMaxDelayDifference=2.5\nCable1=50\nCable2=50\n";
    const QString open = Delays(two, false);
    EXPECT_GT(Number(open, "Worst delay difference: ([0-9.]+) ns"), 6);
    EXPECT_GT(Number(open, "Above 2.5 ns: ([0-9.]+) %"), 0);
    // A wall lower than the radiators, seen over from both: the same figures.
    const QString low = Delays(two + "[Venue]\nObstacleCnt=1\n" + Box(1, {19.8, 20.2, 5, 25}, 0.5), false);
    EXPECT_NEAR(Number(low, "Worst delay difference: ([0-9.]+) ns"),
                Number(open, "Worst delay difference: ([0-9.]+) ns"), 0.15);
    for (const bool best : {false, true}) {
        const QString walled = Delays(two + "[Venue]\nObstacleCnt=1\n" + Box(1, {19.8, 20.2, 5, 25}, 12), best);
        EXPECT_TRUE(walled.contains("Worst delay difference: 0.0 ns\n")) << walled.toStdString();
        EXPECT_TRUE(walled.contains("Above 2.5 ns: 0.00 % of the room\n")) << walled.toStdString();
    }
}

// The window's hatch in a wall's shadow: every pixel on a hatch line against
// the spread, at its centre, of the radiators that cover it and that the wall
// does not hide; where the wall hides one of the two, the lens hatches nothing.
TEST_F(VenueFigures, TheHatchLeavesOutWhatTheWallHides)
{
    const QByteArray two = "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=2\n[Radiators]\n"
                           "RHeight1=6\nPosX1=18\nPosY1=15\nBeta1=90\nRHeight2=6\nPosX2=22\nPosY2=15\nBeta2=90\n"
                           "[Cabling]\nDelayPerMeter=5\nMaxDelayDifference=2.5\nCable1=50\nCable2=50\n";
    // Ends at y = 13, short of the radiators at y = 15, so part of the overlap keeps its hatch and
    // both outcomes can be checked.
    const PillarBox wall{19.8, 20.2, 5, 13};
    RoomState room;
    ASSERT_EQ(ReadProjectFile(Write(two + "[Venue]\nObstacleCnt=1\n" + Box(1, wall, 12)), room), ProjectReadResult::Ok);
    ASSERT_TRUE(room.Cabling);
    DelayFigureCache cache;
    const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
    ASSERT_NE(cache.Geometry(room), nullptr);
    QImage image(900, 620, QImage::Format_RGB32);
    image.fill(Qt::white);
    const PlotFrame frame =
        ComputePlotFrame(image.width(), image.height(), room.RoomLength, room.RoomWidth, RoomLayout);
    DrawDelayHatch(image, frame, *cache.Geometry(room), f.Offsets, f.Limit, cache.Floor());

    // The spread at (x, y), with or without the wall; NaN where fewer than two count.
    const auto spread = [&](double x, double y, bool walled) {
        double first = INFINITY, last = -INFINITY;
        int seen = 0;
        for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
            const TRadiatorInfo &r = *room.RadiatorList[n];
            if (!SpheroidCovers(r, room.Channels, x, y) || (walled && wall.Crosses(x, y, r.PosX, r.PosY)))
                continue;
            const double dx = x - r.PosX, dy = y - r.PosY;
            // Arrival in ns: the radiator's offset plus the slant path at 0.299792458 m per ns, so
            // 6 m take 20.0 ns.
            const double t = f.Offsets[n] + std::sqrt(dx * dx + dy * dy + r.RHeight * r.RHeight) / 0.299792458;
            first = std::min(first, t);
            last = std::max(last, t);
            ++seen;
        }
        return seen >= 2 ? last - first : NAN;
    };
    int hatched = 0, wrong = 0, hidden = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const bool is = image.pixel(px, py) == DelayHatchColor;
            // Hatch lines are diagonals two pixels wide, repeating every DelayHatchPitch pixels;
            // between them the hatch colour counts as an error.
            if ((px + py) % DelayHatchPitch >= 2) {
                wrong += is;
                continue;
            }
            const double x = double(px - frame.OriginX) / frame.PixelsPerMetre;
            const double y = double(frame.OriginY - py) / frame.PixelsPerMetre;
            const bool inside = x >= 0 && x <= room.RoomLength && y >= 0 && y <= room.RoomWidth;
            const double lit = inside ? spread(x, y, true) : NAN;
            hatched += is;
            // Counts pixels that would be hatched but for the wall. The negated test matters:
            // where the wall leaves fewer than two radiators, lit is NaN, and a plain "lit <=
            // limit" would be false there.
            hidden += inside && spread(x, y, false) > f.Limit + 0.05 && !(lit > f.Limit - 0.05);
            // Within 0.05 ns of the limit rounding may decide either way, so those pixels are not
            // judged. A NaN is not skipped here and must come out unhatched below.
            if (std::abs(lit - f.Limit) < 0.05)
                continue;
            wrong += is != (lit > f.Limit);
        }
    // Keeps the test from passing on a scene where neither the drawing nor the reference hatches
    // anything.
    EXPECT_GT(hatched, 200);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(hidden, 50); // the wall does take hatch away
}

} // namespace
