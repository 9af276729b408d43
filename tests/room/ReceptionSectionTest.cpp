/*
 * Checks how the reception section of a project file is read, kept and saved. The first test reads
 * the section on its own; the others go through a whole project, from bytes to a RoomState and
 * back with WriteProject. WriteProject works on an ini object that already holds the file's text,
 * so comparing bytes afterwards shows what a save leaves alone.
 */
#include <gtest/gtest.h>

#include "room/ProjectFile.h"
#include "room/ReceptionSection.h"

namespace {

// Every key a save writes, as it writes it.
const QByteArray Room = "[Room]\r\nRoomLength=30\r\nRoomWidth=20\r\nRoomHeight=10\r\nChannels=8\r\nRadiatorCnt=1\r\n"
                        "[Radiators]\r\nRType1=1\r\nRHeight1=6\r\nPosX1=0\r\nPosY1=10\r\nAlpha1=0\r\nBeta1=30\r\n";

TEST(ReceptionSection, ReadsValuesThatAreFiniteAndAboveZero)
{
    // The value 1e400 is too large for a double and must count as unset, just like inf; blanks
    // around a number do no harm.
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"4.5", 4.5}, {"8", 8}, {" 2.25 ", 2.25}, {"1e1", 10}, {"0", {}},     {"-3", {}},
        {"abc", {}},  {"", {}}, {"nan", {}},      {"inf", {}}, {"1e400", {}},
    };
    for (const auto &c : cases) {
        // The same text goes to a carrier and to the ambient factor, so both must follow one rule.
        // Carrier 1 is left out and must stay unset.
        const QByteArray file = Room + "[Reception]\r\nCarrier2=" + c.text + "\r\nAmbient=" + c.text + "\r\n";
        const auto read = ReadReceptionSettings(TIniFile::FromBytes(file));
        // A section whose values are all unusable still gives settings, with nothing set in them;
        // a file without the section gives none at all.
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->CarrierMHz[1], c.value) << c.text;
        EXPECT_EQ(read->Ambient, c.value) << c.text;
        EXPECT_FALSE(read->CarrierMHz[0]) << c.text;
    }
    EXPECT_FALSE(ReadReceptionSettings(TIniFile::FromBytes(Room)));
}

TEST(ReceptionSection, ProjectsWithoutItSaveByteForByte)
{
    // The second file has a cabling section with empty keys, which must also come back unchanged.
    for (const QByteArray &file :
         {Room, Room + "[Cabling]\r\nDelayPerMeter=5\r\nTransmitterX=0\r\nTransmitterY=0\r\nMaxDelayDifference=50\r\n"
                       "Cable1=\r\nSwitch1=\r\n"}) {
        RoomState room;
        ASSERT_EQ(ReadProjectBytes(file, room), ProjectReadResult::Ok);
        EXPECT_FALSE(room.Reception);
        TIniFile ini = TIniFile::FromBytes(file);
        ASSERT_TRUE(WriteProject(ini, room));
        EXPECT_EQ(ini.ToBytes(), file);
    }
}

TEST(ReceptionSection, UnchangedValuesKeepTheirText)
{
    // The texts 4.0 and 1.50 carry a zero that the number does not need, so writing the values
    // afresh could shorten them.
    const QByteArray file = Room + "[Reception]\r\nCarrier1=4.0\r\nAmbient=1.50\r\n";
    RoomState room;
    ASSERT_EQ(ReadProjectBytes(file, room), ProjectReadResult::Ok);
    ASSERT_TRUE(room.Reception);
    EXPECT_EQ(room.Reception->CarrierMHz[0], 4.0);
    EXPECT_EQ(room.Reception->Ambient, 1.5);
    // Keys the file lacks are written empty: the file deletes none, and an
    // empty one reads as unset.
    TIniFile ini = TIniFile::FromBytes(file);
    ASSERT_TRUE(WriteProject(ini, room));
    const QByteArray saved = ini.ToBytes();
    // The missing keys come after those already there, so Carrier2 follows Ambient.
    EXPECT_TRUE(saved.startsWith(Room + "[Reception]\r\nCarrier1=4.0\r\nAmbient=1.50\r\nCarrier2=\r\n"))
        << saved.toStdString();
    RoomState again;
    ASSERT_EQ(ReadProjectBytes(saved, again), ProjectReadResult::Ok);
    EXPECT_EQ(again.Reception, room.Reception);
    // Saving the saved file once more must change nothing, now that every key is present.
    TIniFile twice = TIniFile::FromBytes(saved);
    ASSERT_TRUE(WriteProject(twice, again));
    EXPECT_EQ(twice.ToBytes(), saved);
}

TEST(ReceptionSection, ChangedValuesRoundTrip)
{
    RoomState room;
    ASSERT_EQ(ReadProjectBytes(Room + "[Reception]\r\nCarrier1=4.0\r\nCarrier3=9\r\n", room), ProjectReadResult::Ok);
    ReceptionSettings set;
    // Against the file, this changes carrier 1, clears carrier 3 (9 before) and adds carriers 2, 4
    // and 8.
    set.CarrierMHz = {2.5, 5.125, std::nullopt, 3, std::nullopt, std::nullopt, std::nullopt, 7.75};
    set.Ambient = 2.2;
    room.Reception = set;
    TIniFile ini = TIniFile::FromBytes(Room + "[Reception]\r\nCarrier1=4.0\r\nCarrier3=9\r\n");
    ASSERT_TRUE(WriteProject(ini, room));
    const QString text = ini.ToText();
    EXPECT_TRUE(text.contains(QStringLiteral("Carrier1=2.5\r\n"))) << text.toStdString();
    // A cleared value leaves its key with no text; were the old 9 to stay, it would return at the
    // next reading.
    EXPECT_TRUE(text.contains(QStringLiteral("Carrier3=\r\n"))) << text.toStdString();
    RoomState again;
    ASSERT_EQ(ReadProjectBytes(ini.ToBytes(), again), ProjectReadResult::Ok);
    EXPECT_EQ(again.Reception, set);
}

} // namespace
