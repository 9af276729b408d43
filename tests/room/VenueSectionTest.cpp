// The project file's "Venue" section: what it holds comes back exactly, a
// file without it is untouched, and sizes beyond the limits are refused.

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>

#include "room/ProjectFile.h"
#include "room/VenueSection.h"

namespace {

// Writes a venue into a project's ini text and reads it back, comparing both the parsed venue and
// the bytes. RoomText is a project without a venue, to which the tests append a [Venue] section.
// WriteProject takes the room together with an ini parsed from the earlier text, so a test can see
// which keys it adds, rewrites or leaves as typed. The test of the limits goes through a file on
// disk instead, and checks the error text and that a refused file leaves the room's length alone.
const QByteArray RoomText = "; a hall\r\n[Room]\r\nRoomLength=30\r\nRoomWidth=20\r\nRoomHeight=10\r\nChannels=16\r\n"
                            "RadiatorCnt=1\r\n[Radiators]\r\nRType1=1\r\nRHeight1=6\r\nPosX1=0\r\nPosY1=10\r\n"
                            "Alpha1=0\r\nBeta1=30\r\n";

// Holds what is easily lost in writing: a name beyond ASCII, coordinates from 1e-5 to 1.5e15, one
// with twelve decimals, negative numbers, and seats with and without a facing.
Venue FullVenue()
{
    Venue v;
    v.Outline = {{0, 0}, {24.125, 0}, {24.125, 20}, {0, 20}};
    v.Areas = {{"Stalls", {{2, 2}, {20, 2}, {20, 18}, {2, 18}}},
               {"Galerie ø Nord", {{1e-5, 3}, {1.5e15, 3}, {5, -45.125}}},
               // Kept as typed though it crosses itself.
               {"Bowtie", {{0, 0}, {4, 2}, {4, 0}, {0, 4}}}};
    v.Obstacles = {{{{8, 9.5}, {9, 9.5}, {9, 10.5}, {8, 10.5}}, 0, 12}, {{{0, 0}, {30, 0}, {30, 4}}, 2.5, 2.8}};
    v.Seats = {{5, 10, "A1", std::nullopt}, {12.345678901234, -0.5, "B 7", 180}, {1, 2, "3", -33.25}};
    v.ReceiverTiltDeg = 30;
    v.ReceiverHalfAngleDeg = 55.5;
    return v;
}

RoomState ReadBack(const QByteArray &bytes)
{
    RoomState room;
    // EXPECT, as an ASSERT cannot be used in a function that returns a value; after a failed read
    // the room comes back as the reader left it.
    EXPECT_EQ(ReadProjectBytes(bytes, room), ProjectReadResult::Ok);
    return room;
}

TEST(VenueSection, RoundTripKeepsEveryValue)
{
    for (const char *separator : {".", ","}) {
        // Under a region with decimal commas the project writes them; either reads back.
        QLocale::setDefault(QLocale(QString::fromLatin1(*separator == ',' ? "de_DE" : "en_US")));
        RoomState room = ReadBack(RoomText);
        room.Venue = FullVenue();
        TIniFile ini = TIniFile::FromBytes(RoomText);
        ASSERT_TRUE(WriteProject(ini, room, QString()));
        const QByteArray bytes = ini.ToBytes();
        EXPECT_TRUE(bytes.contains("[Venue]")) << separator;
        // No facing and a label that is the seat's number need no key.
        EXPECT_FALSE(bytes.contains("Seat1Facing")) << separator;
        EXPECT_FALSE(bytes.contains("Seat3Label")) << separator;
        // Stops before the decimal separator, so it matches -33.25 and -33,25 alike.
        EXPECT_TRUE(bytes.contains("Seat3Facing=-33")) << separator;
        const RoomState back = ReadBack(bytes);
        ASSERT_TRUE(back.Venue.has_value()) << separator;
        // No tolerance: 12.345678901234 has to be written with enough digits to come back as the
        // same double.
        EXPECT_EQ(*back.Venue, FullVenue()) << separator;
        // Saved again unchanged, the file keeps its bytes.
        TIniFile again = TIniFile::FromBytes(bytes);
        ASSERT_TRUE(WriteProject(again, back, QString()));
        EXPECT_EQ(again.ToBytes(), bytes) << separator;
    }
    // The default locale belongs to the whole process, and the last round would leave German
    // decimal commas to later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(VenueSection, FileWithoutItStaysByteForByte)
{
    const RoomState room = ReadBack(RoomText);
    EXPECT_FALSE(room.Venue.has_value());
    TIniFile ini = TIniFile::FromBytes(RoomText);
    ASSERT_TRUE(WriteProject(ini, room, QString()));
    // The bytes include the leading comment line and the CRLF line ends, which must survive the
    // save.
    EXPECT_EQ(ini.ToBytes(), RoomText);
}

TEST(VenueSection, ValuesAsTypedStay)
{
    // Spellings such as 4.50, +2 and 45.000 would not come out of plain number printing, so the
    // byte comparison holds only if the writer leaves a key alone whose value has not changed.
    const QByteArray text = RoomText + "[Venue]\r\nSeatCnt=1\r\nSeat1X=4.50\r\nSeat1Y=+2\r\nSeat1Label=1\r\n"
                                       "Seat1Facing=90.0\r\nReceiverTilt=45.000\r\nReceiverHalfAngle=60\r\n"
                                       "OutlineCnt=0\r\nAreaCnt=0\r\nObstacleCnt=0\r\n";
    const RoomState room = ReadBack(text);
    ASSERT_TRUE(room.Venue.has_value());
    EXPECT_EQ(room.Venue->Seats.at(0).X, 4.5);
    EXPECT_EQ(room.Venue->Seats.at(0).FacingDeg, 90.0);
    TIniFile ini = TIniFile::FromBytes(text);
    ASSERT_TRUE(WriteProject(ini, room, QString()));
    EXPECT_EQ(ini.ToBytes(), text);
}

TEST(VenueSection, KeysOnlyWhereTheyTellSomething)
{
    // A hand-written venue without labels, facings or cone keys saves unchanged.
    const QByteArray bare = RoomText + "[Venue]\r\nSeatCnt=2\r\nSeat1X=1\r\nSeat1Y=2\r\nSeat2X=3\r\nSeat2Y=4\r\n";
    RoomState room = ReadBack(bare);
    ASSERT_TRUE(room.Venue.has_value());
    TIniFile ini = TIniFile::FromBytes(bare);
    ASSERT_TRUE(WriteProject(ini, room, QString()));
    EXPECT_EQ(ini.ToBytes(), bare);
    // A facing taken away empties its key; a label changed and a cone set are written.
    const QByteArray typed = bare + "Seat2Facing=90\r\n";
    room = ReadBack(typed);
    // Seats count from 0 here and from 1 in the keys, so Seats[1] is Seat2.
    room.Venue->Seats[1].FacingDeg.reset();
    room.Venue->Seats[0].Label = "A1";
    room.Venue->ReceiverHalfAngleDeg = 50;
    TIniFile edited = TIniFile::FromBytes(typed);
    ASSERT_TRUE(WriteProject(edited, room, QString()));
    const QByteArray bytes = edited.ToBytes();
    // The key stays with an empty value rather than vanishing; the last check shows that it reads
    // back as no facing.
    EXPECT_TRUE(bytes.contains("Seat2Facing=\r\n"));
    EXPECT_TRUE(bytes.contains("Seat1Label=A1\r\n"));
    EXPECT_TRUE(bytes.contains("ReceiverHalfAngle=50\r\n"));
    EXPECT_FALSE(bytes.contains("ReceiverTilt"));
    EXPECT_EQ(*ReadBack(bytes).Venue, *room.Venue);
}

TEST(VenueSection, MissingKeysTakeTheirDefaults)
{
    // A decimal comma is read as well as a point, while an empty label and a facing that is no
    // number fall back to their defaults: the seat's number and no facing.
    const RoomState room = ReadBack(RoomText + "[Venue]\nSeatCnt=3\nSeat1X=1,5\nSeat2Label=\nSeat3Facing=abc\n"
                                               "ObstacleCnt=1\nObstacle1Cnt=2\n");
    ASSERT_TRUE(room.Venue.has_value());
    const Venue &v = *room.Venue;
    ASSERT_EQ(v.Seats.size(), 3u);
    EXPECT_EQ(v.Seats[0].X, 1.5);
    EXPECT_EQ(v.Seats[0].Label, "1");
    EXPECT_EQ(v.Seats[1].Label, "2");
    EXPECT_EQ(v.Seats[2].FacingDeg, std::nullopt);
    EXPECT_EQ(v.ReceiverTiltDeg, DefaultReceiverTiltDeg);
    EXPECT_EQ(v.ReceiverHalfAngleDeg, DefaultReceiverHalfAngleDeg);
    EXPECT_TRUE(v.Outline.empty());
    // An obstacle of two corners is kept as typed; it blocks nothing.
    ASSERT_EQ(v.Obstacles.size(), 1u);
    EXPECT_EQ(v.Obstacles[0].Corners.size(), 2u);
    // An empty section is a venue of nothing, not no venue.
    EXPECT_TRUE(ReadBack(RoomText + "[Venue]\n").Venue.has_value());
}

TEST(VenueSection, SizesBeyondTheLimitsAreRefused)
{
    // The largest seat count accepted, with a key for each seat; i % 30 keeps x within the 30 m
    // hall.
    QByteArray many = "SeatCnt=20000\n";
    for (int i = 1; i <= 20000; ++i)
        many += "Seat" + QByteArray::number(i) + "X=" + QByteArray::number(i % 30) + "\n";
    // Refused are counts past 20,000 seats, 1,000 areas or obstacles, or 1,000 corners of one
    // polygon. Those cases come without the seats or corners they announce, so the count alone
    // must be enough, however it is spelled: $FFFF is 65,535. A negative count is accepted and
    // still gives a venue.
    const struct {
        const char *name;
        QByteArray venue;
        bool refused;
    } cases[] = {
        {"20,000 seats", many, false},
        {"20,001 seats", "SeatCnt=20001\n", true},
        {"seats in hexadecimal", "SeatCnt=$FFFF\n", true},
        {"seats past 32 bits", "SeatCnt=99999999999\n", true},
        {"seats as a real", "SeatCnt=1e9\n", true},
        {"negative seats", "SeatCnt=-5\n", false},
        {"1,000 obstacles", "ObstacleCnt=1000\n", false},
        {"1,001 obstacles", "ObstacleCnt=1001\n", true},
        {"1,001 areas", "AreaCnt=1001\n", true},
        {"area of 1,000 corners", "AreaCnt=1\nArea1Cnt=1000\n", false},
        {"area of 1,001 corners", "AreaCnt=1\nArea1Cnt=1001\n", true},
        {"obstacle of 1,001 corners", "ObstacleCnt=2\nObstacle2Cnt=1001\n", true},
        {"outline of 1,001 corners", "OutlineCnt=1001\n", true},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        const QByteArray text = RoomText + "[Venue]\n" + c.venue;
        RoomState room;
        room.RoomLength = 77; // the room stays as it was when the file is refused
        const QString file = WriteTestFile(dir, QStringLiteral("v%1.ini").arg(++n), text);
        QString error;
        const ProjectReadResult result = ReadProjectFile(file, room, &error);
        if (c.refused) {
            EXPECT_EQ(result, ProjectReadResult::CannotRead) << c.name;
            EXPECT_TRUE(error.contains(QStringLiteral("at most"))) << c.name << ": " << error.toStdString();
            EXPECT_TRUE(error.endsWith('.')) << c.name;
            EXPECT_EQ(error.count('.'), 1) << c.name << ": one sentence";
            EXPECT_EQ(room.RoomLength, 77) << c.name;
        } else {
            ASSERT_EQ(result, ProjectReadResult::Ok) << c.name << ": " << error.toStdString();
            ASSERT_TRUE(room.Venue.has_value()) << c.name;
        }
    }
}

} // namespace
