// roomspan --seats and the area lines of --reception, against the model
// evaluated by hand for a hall where it is plain which radiators each seat
// sees.

#include <gtest/gtest.h>

#include "tests/reception/ReceptionReference.h"
#include "tests/support/TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include "reception/LineOfSight.h"
#include "reception/VenueShares.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionMode.h"
#include "room/SeatsMode.h"

namespace {

// Two radiators on the wall x = 0, at y 7 and 13, 6 m high, tilted 30
// degrees; a pillar [6, 7] x [6.5, 7.5] stands between radiator 1 and the
// seat at (12, 7).
const QByteArray Hall = "[Room]\nRoomLength=30\nRoomWidth=20\nChannels=16\nRadiatorCnt=2\n[Radiators]\n"
                        "RType1=1\nRHeight1=6\nPosX1=0\nPosY1=7\nAlpha1=0\nBeta1=30\n"
                        "RType2=1\nRHeight2=6\nPosX2=0\nPosY2=13\nAlpha2=0\nBeta2=30\n";
// These keys carry no section header, so they must follow "[Venue]" in the text. The pillar
// reaches from 0 to 12 m, above both radiators at 6 m, so no ray to the floor can pass over it.
const QByteArray Pillar = "ObstacleCnt=1\nObstacle1Cnt=4\nObstacle1X1=6\nObstacle1Y1=6.5\nObstacle1X2=7\n"
                          "Obstacle1Y2=6.5\nObstacle1X3=7\nObstacle1Y3=7.5\nObstacle1X4=6\nObstacle1Y4=7.5\n"
                          "Obstacle1Bottom=0\nObstacle1Top=12\n";

// A seat with the answer worked out by hand. The list of radiators that reach it is written down,
// not computed, so an error in the line-of-sight code cannot slip into the expected figures as
// well.
struct HandSeat {
    double x, y;
    const char *label; // as the file names it; empty: none (its number)
    // Degrees; 0 looks along +x, away from the radiators' wall, and 180 looks at it. Without a
    // value the Facing key is left out of the file.
    std::optional<double> facing;
    std::vector<int> sees; // radiators, by number, that reach it
};

// The ray from radiator 1 to (12, 7) runs along y = 7 through the middle of the pillar. The one
// from radiator 2 is at y = 10 when x = 6 and at 9.5 when x = 7, well clear of 7.5. For the last
// seat radiator 1's ray passes on the other side, at y 5.9 to 5.7, below 6.5.
const std::vector<HandSeat> Seats = {
    {5, 10, "Q1", std::nullopt, {1, 2}}, // in front of both
    {12, 7, "P 2", std::nullopt, {2}},   // behind the pillar from radiator 1
    {12, 10, "", 0.0, {}},               // looking away from the wall
    {20.5, 3.25, "S4", 180.0, {1, 2}},   // looking at it, far off
};

// Writes the seats as keys numbered from 1, to be appended to a [Venue] section.
// QByteArray::number ignores the locale, so 20.5 keeps its point whatever region a test sets.
QByteArray SeatKeys()
{
    QByteArray keys = "SeatCnt=" + QByteArray::number(qsizetype(Seats.size())) + "\n";
    for (std::size_t i = 0; i < Seats.size(); ++i) {
        const QByteArray n = QByteArray::number(qsizetype(i + 1));
        keys += "Seat" + n + "X=" + QByteArray::number(Seats[i].x) + "\nSeat" + n +
                "Y=" + QByteArray::number(Seats[i].y) + "\n";
        // A seat without a label gets no key at all, which makes the mode fall back on the seat's
        // number, as HandLine does.
        if (*Seats[i].label)
            keys += "Seat" + n + "Label=" + Seats[i].label + "\n";
        if (Seats[i].facing)
            keys += "Seat" + n + "Facing=" + QByteArray::number(*Seats[i].facing) + "\n";
    }
    return keys;
}

// The line the seat's own evaluation gives.
QString HandLine(const HandSeat &seat, std::size_t number)
{
    // These must match the hall: Channels=16 in its text, and the four carriers that the printed
    // carrier number counts from 1.
    const int channels = 16, carriers = 4;
    // The same two radiators as in Hall, but with the tilt in radians, since the file gives
    // degrees and the record does not.
    const TRadiatorInfo radiators[2] = {{1, 6, 0, 7, 0, 30 * std::numbers::pi / 180},
                                        {1, 6, 0, 13, 0, 30 * std::numbers::pi / 180}};
    std::vector<std::complex<double>> sum(carriers);
    int strongest = 0;
    // Starting from 0 with a strict comparison means that a radiator contributing nothing is not
    // named, and that on equal contributions the lower number stays. The seat at (5, 10) is such a
    // case: it lies 3 m from either radiator's Y.
    double best = 0;
    for (const int n : seat.sees) {
        const TRadiatorInfo &r = radiators[n - 1];
        const double s = ReferenceIrradiance(r, channels, seat.x, seat.y);
        if (s > best)
            best = s, strongest = n;
        // Delay in nanoseconds, as light covers 0.299792458 m in one. Seat (5, 10) and radiator 1:
        // the root of 25 + 9 + 36 is 8.37 m, so 27.9 ns. The receiver counts as being at height 0.
        const double t = std::hypot(seat.x - r.PosX, seat.y - r.PosY, r.RHeight) / 0.299792458;
        for (int k = 0; k < carriers; ++k) {
            // The middles of four equal parts of the band from 2 to 6 MHz: 2.5, 3.5, 4.5 and 5.5.
            // MHz times ns divided by 1000 gives cycles, so 2.5 MHz over 27.9 ns turns the phase
            // by 0.07 of a cycle.
            const double f = 2 + 4 * (k + 0.5) / carriers;
            sum[std::size_t(k)] += s * std::exp(std::complex<double>(0, -2 * std::numbers::pi * f * t / 1000));
        }
    }
    QString line = QStringLiteral("Seat %1: X %2 m, Y %3 m, margin ")
                       .arg(*seat.label ? QString::fromLatin1(seat.label) : QString::number(number))
                       .arg(seat.x, 0, 'f', 2)
                       .arg(seat.y, 0, 'f', 2);
    // Without a contributing radiator the sums are all zero and the logarithm below would have no
    // finite value.
    if (!strongest)
        return line + QStringLiteral("none");
    double low = INFINITY;
    for (const auto &z : sum)
        low = std::min(low, std::abs(z));
    // Takes the first carrier that equals the lowest sum to within rounding, so of tied carriers
    // the lower number is named. The loop ends at the latest on the carrier that set the minimum.
    int weakest = 1;
    while (std::abs(sum[std::size_t(weakest - 1)]) > low * (1 + 1e-9))
        ++weakest;
    // The margin is in decibels relative to a sum of 1: 2 gives 3.0 dB, 0.5 gives -3.0 dB, so a
    // minus sign means not received.
    return line + QStringLiteral("%1 dB, weakest carrier %2, radiator %3")
                      .arg(10 * std::log10(low), 0, 'f', 1)
                      .arg(weakest)
                      .arg(strongest);
}

// Runs the modes in-process on files in a temporary directory and keeps what they wrote to the two
// streams for the test to read.
class SeatsMode : public ::testing::Test
{
protected:
    // Counts the files up, so that several written by one test do not overwrite each other.
    QString Write(const QByteArray &content)
    {
        return WriteTestFile(dir, QStringLiteral("hall%1.ini").arg(++files), content);
    }
    // Clears both texts first, so after the call they hold the output of this run alone. The
    // result is the mode's exit status.
    int Run(const QString &file, bool reception = false)
    {
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return reception ? RunReceptionMode(file, out, err) : RunSeatsMode(file, out, err);
    }
    QTemporaryDir dir;
    int files = 0;
    QString outText, errText;
};

TEST_F(SeatsMode, PrintsEverySeatInFileOrderThenTheCount)
{
    const QString file = Write(Hall + "[Venue]\n" + Pillar + SeatKeys());
    // German and French write a decimal comma. Comparing with the same expected lines in each
    // region proves that the output does not follow the user's locale.
    for (const char *region : {"en_US", "de_DE", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(region)));
        ASSERT_EQ(Run(file), 0) << errText.toStdString();
        EXPECT_TRUE(errText.isEmpty());
        const QStringList lines = outText.split('\n');
        // Four seats, the count line and the empty piece after the final line break make six.
        ASSERT_EQ(lines.size(), qsizetype(Seats.size()) + 2) << outText.toStdString();
        int received = 0;
        for (std::size_t i = 0; i < Seats.size(); ++i) {
            EXPECT_EQ(lines[qsizetype(i)], HandLine(Seats[i], i + 1)) << region;
            const QStringList parts = lines[qsizetype(i)].split(QStringLiteral("margin "));
            // Counts from the printed margins, which were just compared with the hand evaluation:
            // a seat is received unless its margin is "none" or negative.
            received +=
                parts.size() == 2 && !parts[1].startsWith('-') && !parts[1].startsWith(QStringLiteral("none")) ? 1 : 0;
        }
        EXPECT_EQ(lines[qsizetype(Seats.size())], QStringLiteral("Seats received on all carriers: %1 of %2 (%3 %)")
                                                      .arg(received)
                                                      .arg(Seats.size())
                                                      .arg(100.0 * received / double(Seats.size()), 0, 'f', 2))
            << region;
        EXPECT_EQ(lines.back(), QString());
    }
    // The default locale belongs to the whole process, so it is set to C for the tests that run
    // afterwards.
    QLocale::setDefault(QLocale::c());
    // The hall has a received seat, a shadowed one and one that sees nothing.
    EXPECT_TRUE(outText.contains(QStringLiteral("margin none")));
}

TEST_F(SeatsMode, WithoutSeatsOneSentenceAndStatus1)
{
    // The count decides, not the keys beside it: with SeatCnt=0 the stray Seat1X is no seat. 20001
    // is one above the limit named in the message.
    const struct {
        const char *name;
        QByteArray text;
        const char *says;
    } cases[] = {
        {"no venue", Hall, "has no seats"},
        {"a venue without seats", Hall + "[Venue]\n" + Pillar, "has no seats"},
        {"seat count 0", Hall + "[Venue]\nSeatCnt=0\nSeat1X=3\n", "has no seats"},
        {"not a project", "[Other]\nX=1\n", "is not a room project"},
        {"too many seats", Hall + "[Venue]\nSeatCnt=20001\n", "at most 20000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(Write(c.text)), 1) << c.name;
        EXPECT_TRUE(outText.isEmpty()) << c.name;
        EXPECT_TRUE(errText.contains(QString::fromLatin1(c.says))) << c.name << ": " << errText.toStdString();
        // One line break means one sentence, and the output stream stays empty so that a caller
        // cannot take an error for a result.
        EXPECT_EQ(errText.count('\n'), 1) << c.name;
    }
    EXPECT_EQ(Run(dir.filePath(QStringLiteral("missing.ini"))), 1);
}

TEST_F(SeatsMode, ReceptionAddsALinePerAreaAndTheAudience)
{
    // Stalls is a rectangle from (2, 2) to (20, 18), Back a triangle along the far end of the
    // hall. Two shapes with different corner counts.
    const QByteArray areas = "AreaCnt=2\nArea1Name=Stalls\nArea1Cnt=4\nArea1X1=2\nArea1Y1=2\nArea1X2=20\nArea1Y2=2\n"
                             "Area1X3=20\nArea1Y3=18\nArea1X4=2\nArea1Y4=18\n"
                             "Area2Name=Back\nArea2Cnt=3\nArea2X1=22\nArea2Y1=2\nArea2X2=29\nArea2Y2=2\n"
                             "Area2X3=29\nArea2Y3=18\n";
    // The run without areas is the yardstick for the lines that must not change when areas are
    // added.
    const QString plain = Write(Hall + "[Venue]\n" + Pillar);
    ASSERT_EQ(Run(plain, true), 0) << errText.toStdString();
    const QStringList withoutAreas = outText.split('\n');
    EXPECT_FALSE(outText.contains(QStringLiteral("Area ")));
    EXPECT_FALSE(outText.contains(QStringLiteral("Audience")));

    const QString file = Write(Hall + "[Venue]\n" + Pillar + areas);
    ASSERT_EQ(Run(file, true), 0) << errText.toStdString();
    const QStringList lines = outText.split('\n');
    // Three more lines: one for each of the two areas and one for the audience.
    ASSERT_EQ(lines.size(), withoutAreas.size() + 3) << outText.toStdString();
    // The room's lines are those without areas; then the areas in file order.
    for (qsizetype i = 0; i + 1 < withoutAreas.size(); ++i)
        EXPECT_EQ(lines[i], withoutAreas[i]);
    // Reads the same file a second time and computes the shares directly, so the figures are
    // checked apart from the mode's formatting.
    RoomState room;
    ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
    const ReceptionField field(MakeRoomReception(room));
    const auto percent = [&](const std::vector<VenuePolygon> &p) {
        return QString::number(ComputePolygonShares(field, p).AllPercent, 'f', 2);
    };
    const Venue &v = *room.Venue;
    // Index of the empty last piece in the run without areas, which is where the added lines
    // begin.
    const qsizetype at = withoutAreas.size() - 1;
    EXPECT_EQ(lines[at], "Area Stalls: " + percent({v.Areas[0].Corners}) + " % received on all carriers");
    EXPECT_EQ(lines[at + 1], "Area Back: " + percent({v.Areas[1].Corners}) + " % received on all carriers");
    // Both polygons go into one call, so this is a figure for the areas together and not built
    // from the two printed percentages.
    EXPECT_EQ(lines[at + 2],
              "Audience: " + percent({v.Areas[0].Corners, v.Areas[1].Corners}) + " % received on all carriers");
    // The stalls lie in front of the radiators, the back far from them.
    EXPECT_GT(ComputePolygonShares(field, {v.Areas[0].Corners}).AllPercent,
              ComputePolygonShares(field, {v.Areas[1].Corners}).AllPercent);
}

// Values no planner types, as a hostile file holds them: every mode still
// answers, with figures or with one sentence, and nothing crashes.
TEST_F(SeatsMode, HostileValuesAreAnsweredNotCrashedOn)
{
    const struct {
        const char *name;
        QByteArray venue;
    } cases[] = {
        {"seat not a number", "SeatCnt=2\nSeat1X=NAN\nSeat1Y=3\nSeat2X=INF\nSeat2Y=-INF\nSeat2Facing=NAN\n"},
        {"obstacle not a number", "SeatCnt=1\nSeat1X=5\nSeat1Y=10\nObstacleCnt=2\nObstacle1Cnt=3\nObstacle1X1=NAN\n"
                                  "Obstacle1Top=INF\nObstacle2Cnt=3\nObstacle2X2=1e308\nObstacle2Y3=-1e308\n"
                                  "Obstacle2Top=1e308\n"},
        {"outline not a number", "SeatCnt=1\nSeat1X=5\nSeat1Y=10\nOutlineCnt=3\nOutlineX1=NAN\nOutlineX2=1e308\n"
                                 "OutlineY3=1e308\n"},
        {"outline crossing itself", "SeatCnt=1\nSeat1X=5\nSeat1Y=10\nOutlineCnt=4\nOutlineX2=20\nOutlineY2=20\n"
                                    "OutlineX3=20\nOutlineY4=20\nAreaCnt=1\nArea1Cnt=2\nArea1X2=4\n"},
        {"cone of any angle", "SeatCnt=1\nSeat1X=5\nSeat1Y=10\nSeat1Facing=1e300\nReceiverTilt=-1e9\n"
                              "ReceiverHalfAngle=720\n"},
    };
    for (const auto &c : cases) {
        const QString file = Write(Hall + "[Venue]\n" + c.venue);
        // Both modes read the venue, so each case goes through both.
        for (const bool reception : {false, true}) {
            const int status = Run(file, reception);
            // Either outcome is accepted, but a refusal has to be exactly one line.
            EXPECT_TRUE(status == 0 || (status == 1 && errText.count('\n') == 1))
                << c.name << ": " << status << " " << errText.toStdString();
            if (status == 0 && !reception) {
                EXPECT_TRUE(outText.contains(QStringLiteral("Seats received on all carriers: "))) << c.name;
            }
        }
    }
}

TEST_F(SeatsMode, OutlineIsTheRoomsFloor)
{
    // An outline of the rectangle's left half: its figure is that of a room
    // of 15 x 20 m, counted on a plain fine grid.
    const QString half = Write(Hall + "[Venue]\nOutlineCnt=4\nOutlineX1=0\nOutlineY1=0\nOutlineX2=15\nOutlineY2=0\n"
                                      "OutlineX3=15\nOutlineY3=20\nOutlineX4=0\nOutlineY4=20\n");
    // This venue has no obstacles, which is why the reference room below needs none either.
    ASSERT_EQ(Run(half, true), 0);
    // The text ends with a line break, so section -2 is the last line that has content.
    const QString all = outText.section('\n', -2, -2);
    ASSERT_TRUE(all.startsWith(QStringLiteral("All carriers: "))) << all.toStdString();
    // Cuts out the number between the colon and the next space.
    const double outlined = all.section(QStringLiteral(": "), 1).section(' ', 0, 0).toDouble();
    ReferenceRoom ref;
    ref.length = 15;
    ref.width = 20;
    ref.channels = 16;
    ref.radiators = {{1, 6, 0, 7, 0, 30 * std::numbers::pi / 180}, {1, 6, 0, 13, 0, 30 * std::numbers::pi / 180}};
    ref.offsets = {0, 0};
    for (int k = 0; k < 4; ++k)
        ref.carriers.push_back(2 + 4 * (k + 0.5) / 4);
    // The two sides sample the floor differently, hence a tolerance instead of equality.
    EXPECT_NEAR(outlined, ReferenceGridShares(ref, 0.05).all, 0.15);
    // And not the whole rectangle's.
    ASSERT_EQ(Run(Write(Hall), true), 0);
    // Guards against an outline that is read but ignored: the figure would then equal that of the
    // full 30 x 20 m hall.
    EXPECT_NE(outText.section('\n', -2, -2), all);
}

} // namespace
