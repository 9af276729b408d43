/*
 * Checks how a room is written to an INI project file and read back, on real files in a temporary
 * directory. Small helpers build rooms with angles in degrees and compare them after a read; where
 * a read must be refused, a room unlike the defaults goes in and has to come out unchanged. Tables
 * of file texts cover defaults, spellings, encodings and limits, while many save tests compare the
 * resulting file byte for byte. Others make the save fail and look at what is left on the disk.
 * The later tests cover the optional sections, such as cabling and title block, and files that
 * belonged to another project. Some tests switch the process-wide default locale, which the
 * fixture puts back.
 */
#include "room/ProjectFile.h"

#include "platform/FileAccess.h"
#include "testing/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <numbers>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Multiplies first and divides second. The save and open test compares some angles with this
// result exactly, and another order of the two could differ in the last bit.
double Deg(double degrees)
{
    return degrees * Pi / 180;
}

// A radiator as the file spells it, with angles in degrees. The members stand in the order of
// TRadiatorInfo, so one row of a table fills both.
struct Radiator {
    std::int32_t RType;
    double RHeight, PosX, PosY, AlphaDegrees, BetaDegrees;
};

// Converts the two angles to radians and hands over ownership, ready to be pushed into a
// RadiatorList.
std::unique_ptr<TRadiatorInfo> MakeRadiator(const Radiator &r)
{
    auto info = std::make_unique<TRadiatorInfo>();
    *info = {r.RType, r.RHeight, r.PosX, r.PosY, Deg(r.AlphaDegrees), Deg(r.BetaDegrees)};
    return info;
}

// Compares what can be NaN by its text, so that NaN equals NaN.
void ExpectRadiators(const RoomState &room, const std::vector<Radiator> &expected)
{
    // Guards the indexing below. Being fatal in a helper, it ends this function and not the test
    // that called it.
    ASSERT_EQ(room.RadiatorList.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Counts from 1, like the numbers in the file's keys.
        SCOPED_TRACE("radiator " + std::to_string(i + 1));
        const TRadiatorInfo &got = *room.RadiatorList[i];
        EXPECT_EQ(got.RType, expected[i].RType);
        EXPECT_DOUBLE_EQ(got.RHeight, expected[i].RHeight);
        EXPECT_DOUBLE_EQ(got.PosX, expected[i].PosX);
        EXPECT_DOUBLE_EQ(got.PosY, expected[i].PosY);
        // Converted in the same way as the expected side of the file, then compared within a few
        // units in the last place.
        EXPECT_DOUBLE_EQ(got.Alpha, Deg(expected[i].AlphaDegrees));
        EXPECT_DOUBLE_EQ(got.Beta, Deg(expected[i].BetaDegrees));
    }
}

// A room that differs from every default, so that a read that fell back to
// defaults, or changed the room halfway, shows.
RoomState MakeEditedRoom()
{
    RoomState room;
    room.RoomLength = 12.5;
    room.RoomWidth = 7;
    room.RoomHeight = 3.5;
    room.Channels = 9;
    // A read that succeeds sets this to true, so false is part of the proof that a refused read
    // left the room alone.
    room.ParamsSaved = false;
    room.RadiatorList.push_back(MakeRadiator({2, 3, 4, 5, 45, 60}));
    return room;
}

// The counterpart of MakeEditedRoom: its values are repeated here, so a change to one needs the
// same change in the other.
void ExpectEditedRoom(const RoomState &room)
{
    EXPECT_EQ(room.RoomLength, 12.5);
    EXPECT_EQ(room.RoomWidth, 7);
    EXPECT_EQ(room.RoomHeight, 3.5);
    EXPECT_EQ(room.Channels, 9);
    EXPECT_FALSE(room.ParamsSaved);
    ExpectRadiators(room, {{2, 3, 4, 5, 45, 60}});
}

class ProjectFileTest : public testing::Test
{
protected:
    // The default locale belongs to the process and would otherwise pass from a region test into
    // the next one.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the bytes as given, with no line-end translation, and replaces a file of that name.
    // The file is closed on return, so a caller can read it at once.
    QString WriteFile(const char *name, const QByteArray &bytes) const
    {
        const QString path = Path(name);
        QFile file(path);
        // Not an ASSERT, since that can only be used in a function returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Gives a text of its own for a file that cannot be opened, so that a missing file is not
    // taken for an empty one.
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

TEST_F(ProjectFileTest, StartupRoom)
{
    const RoomState room = MakeStartupRoomState();
    EXPECT_EQ(room.RoomLength, 40);
    EXPECT_EQ(room.RoomWidth, 30);
    EXPECT_EQ(room.RoomHeight, 10);
    EXPECT_EQ(room.Channels, 4);
    EXPECT_TRUE(room.ParamsSaved);
    // Five radiators along the wall at x = 0, 2 m apart. Their height of 6 and angles 0 and 30
    // differ from what the reader fills in for missing keys, which is 5, 30 and 0.
    ExpectRadiators(
        room,
        {{1, 6, 0, 10, 0, 30}, {1, 6, 0, 12, 0, 30}, {1, 6, 0, 14, 0, 30}, {1, 6, 0, 16, 0, 30}, {1, 6, 0, 18, 0, 30}});
    EXPECT_EQ(MakeDefaultRadiator()->PosY, 10);
}

// ---------------------------------------------------------------- Open

struct OpenCase {
    // Becomes the last part of the test's name, so it has to be unique and may hold just letters,
    // digits and underscores.
    const char *name;
    const char *text;
    double length, width, height;
    std::int32_t channels;
    std::vector<Radiator> radiators;
};

// GoogleTest finds this by its name and prints the case's name with it, instead of a dump of the
// struct's bytes.
void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProjectOpen : public ProjectFileTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(ProjectOpen, ReadsWithDefaults)
{
    const OpenCase &c = GetParam();
    // Starts from a room unlike the defaults: a key missing from the text must reset its value,
    // for example the length from 12.5 to 40, and not leave the old one.
    RoomState room = MakeEditedRoom();
    QString error;
    ASSERT_EQ(ReadProjectFile(WriteFile("room.ini", QByteArray(c.text)), room, &error), ProjectReadResult::Ok);
    EXPECT_TRUE(error.isEmpty());
    // Compared as text because NaN is unequal to itself as a number, while both sides print alike.
    EXPECT_EQ(QString::number(room.RoomLength), QString::number(c.length));
    EXPECT_EQ(QString::number(room.RoomWidth), QString::number(c.width));
    EXPECT_EQ(QString::number(room.RoomHeight), QString::number(c.height));
    EXPECT_EQ(room.Channels, c.channels);
    EXPECT_TRUE(room.ParamsSaved);
    ExpectRadiators(room, c.radiators);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Missing or unreadable values become 40, 30, 10 and 4 channels, and a radiator's 1, 5, 0, 10, 30,
// 0. Channels outside 1 to 32 fall back to 4, but room sizes such as 0, -3 or 500 are taken as
// they are. Hexadecimal works for whole numbers, not for PosY1=0x10, which becomes 10. RadiatorCnt
// alone decides how many radiators there are: with 3 and keys for two, the third is made of
// defaults. Of repeated keys or sections the first counts, so the width in the second [Room] is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectOpen,
    testing::Values(
        OpenCase{"Channels0", "[Room]\nChannels=0\n", 40, 30, 10, 4, {}},
        OpenCase{"Channels33", "[Room]\nChannels=33\n", 40, 30, 10, 4, {}},
        OpenCase{"ChannelsNegative", "[Room]\nChannels=-1\n", 40, 30, 10, 4, {}},
        OpenCase{"ChannelsHex", "[Room]\nChannels=0x10\n", 40, 30, 10, 16, {}},
        OpenCase{"ChannelsDollarHex", "[Room]\nChannels=$20\n", 40, 30, 10, 32, {}},
        OpenCase{"ChannelsOne", "[Room]\nChannels=1\n", 40, 30, 10, 1, {}},
        OpenCase{"ChannelsNotANumber", "[Room]\nChannels=8.5\n", 40, 30, 10, 4, {}},
        OpenCase{"CountBelowKeys",
                 "[Room]\nRadiatorCnt=2\n[Radiators]\n"
                 "RType1=0\nRHeight1=2\nPosX1=1\nPosY1=2\nAlpha1=90\nBeta1=45\n"
                 "RType2=2\nRHeight2=3\nPosX2=4\nPosY2=5\nAlpha2=-45\nBeta2=10\n"
                 "RType3=1\nRHeight3=4\nPosX3=6\nPosY3=7\nAlpha3=0\nBeta3=0\n",
                 40,
                 30,
                 10,
                 4,
                 {{0, 2, 1, 2, 90, 45}, {2, 3, 4, 5, -45, 10}}},
        OpenCase{"CountAboveKeys",
                 "[Room]\nRadiatorCnt=3\n[Radiators]\n"
                 "RType1=0\nRHeight1=2\nPosX1=1\nPosY1=2\nAlpha1=90\nBeta1=45\n"
                 "RType2=2\nRHeight2=3\nPosX2=4\nPosY2=5\nAlpha2=-45\nBeta2=10\n",
                 40,
                 30,
                 10,
                 4,
                 {{0, 2, 1, 2, 90, 45}, {2, 3, 4, 5, -45, 10}, {1, 5, 0, 10, 30, 0}}},
        OpenCase{"CountZero", "[Room]\nRadiatorCnt=0\n[Radiators]\nRType1=1\n", 40, 30, 10, 4, {}},
        OpenCase{"CountNegative", "[Room]\nRadiatorCnt=-3\n", 40, 30, 10, 4, {}},
        OpenCase{"CountHex", "[Room]\nRadiatorCnt=$1\n", 40, 30, 10, 4, {{1, 5, 0, 10, 30, 0}}},
        OpenCase{"EmptyAndBadKeysTakeDefaults",
                 "[Room]\nRoomLength=\nRoomWidth=wide\nRoomHeight=3 m\nRadiatorCnt=1\n[Radiators]\n"
                 "RType1=one\nRHeight1=\nPosX1=1.2.3\nPosY1=0x10\nAlpha1=\nBeta1=ten\n",
                 40,
                 30,
                 10,
                 4,
                 {{1, 5, 0, 10, 30, 0}}},
        OpenCase{"NamesIgnoreCaseAndBlanks",
                 "[ ROOM ]\n roomlength = 25.5 \nROOMWIDTH=12,25\nradiatorcnt=1\n[radiators]\nposx1 = 3\n",
                 25.5,
                 12.25,
                 10,
                 4,
                 {{1, 5, 3, 10, 30, 0}}},
        OpenCase{
            "OddRoomSizesAsTheyAre", "[Room]\nRoomLength=0\nRoomWidth=-3\nRoomHeight=1E308\n", 0, -3, 1e308, 4, {}},
        OpenCase{"NaNAndInfinities", "[Room]\nRoomLength=NAN\nRoomWidth=INF\nRoomHeight=-INF\n", NaN, Inf, -Inf, 4, {}},
        OpenCase{"LengthAboveBoxRange", "[Room]\nRoomLength=500\n", 500, 30, 10, 4, {}},
        OpenCase{"CrLfAndBom",
                 "\xEF\xBB\xBF[Room]\r\nRoomLength=41\r\nRadiatorCnt=1\r\n[Radiators]\r\nRHeight1=7\r\n",
                 41,
                 30,
                 10,
                 4,
                 {{1, 7, 0, 10, 30, 0}}},
        OpenCase{
            "LaterDuplicateIgnored", "[Room]\nRoomLength=41\nRoomLength=42\n[Room]\nRoomWidth=1\n", 41, 30, 10, 4, {}}),
    [](const testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.name); });

TEST_F(ProjectFileTest, TooManyRadiatorsOpenNothing)
{
    for (const char *count : {"10001", "2000000000", "$7FFFFFFF"}) {
        SCOPED_TRACE(count);
        RoomState room = MakeEditedRoom();
        // The length stands before the count, so a reader that stored values as it went would
        // leave 99 in the room.
        const QString path = WriteFile("many.ini", QByteArray("[Room]\nRoomLength=99\nRadiatorCnt=") + count + "\n");
        EXPECT_EQ(ReadProjectFile(path, room), ProjectReadResult::TooManyRadiators);
        ExpectEditedRoom(room);
    }

    RoomState room = MakeEditedRoom();
    // The limit itself is still accepted. The text has no radiator keys, so the 10,000 are built
    // from defaults.
    ASSERT_EQ(ReadProjectBytes("[Room]\nRadiatorCnt=10000\n", room), ProjectReadResult::Ok);
    ASSERT_EQ(room.RadiatorList.size(), 10000u);
    EXPECT_EQ(room.RadiatorList.back()->RHeight, 5);
}

// A count above 10,000 is refused however it is spelt, also where it is no
// 32-bit integer at all, which once read as 0 and opened an empty room.
TEST_F(ProjectFileTest, RadiatorCountIsReadInAnySpelling)
{
    // The refused spellings are values that a narrower reading would let through: 4294967296 is 2
    // to the 32nd and wraps to 0, and 0xFFFFFFFF is -1 as a signed 32-bit number. 0x2711 is 10001,
    // the first count above the limit. Text that is no number, and counts below zero, give no
    // radiators.
    const struct {
        const char *count;
        // Empty stands for a refusal, which keeps it apart from 0, an accepted project without
        // radiators.
        std::optional<std::size_t> radiators; // none: refused as too many
    } cases[] = {
        {"2147483648", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e5", std::nullopt},
        {"1E5", std::nullopt},
        {"1.5e4", std::nullopt},
        {"INF", std::nullopt},
        {"+10001", std::nullopt},
        {"0010001", std::nullopt},
        {"0x2711", std::nullopt},
        {"$2711", std::nullopt},
        {"0x80000000", std::nullopt},
        {"0xFFFFFFFF", std::nullopt},
        {"0x100000000", std::nullopt},
        {" \"10001\" ", std::nullopt},
        {"3", 3},
        {"+3", 3},
        {"003", 3},
        {"0x3", 3},
        {" 3 ", 3},
        {"", 0},
        {"none", 0},
        {"-5", 0},
        {"-2147483649", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        RoomState room = MakeEditedRoom();
        const ProjectReadResult result =
            ReadProjectBytes(QByteArray("[Room]\nRoomLength=99\nRadiatorCnt=") + c.count + "\n", room);
        // A refusal must also leave the room whole; an accepted count is checked by the length of
        // the list.
        if (!c.radiators) {
            EXPECT_EQ(result, ProjectReadResult::TooManyRadiators);
            ExpectEditedRoom(room);
        } else {
            ASSERT_EQ(result, ProjectReadResult::Ok);
            EXPECT_EQ(room.RadiatorList.size(), *c.radiators);
        }
    }
}

TEST_F(ProjectFileTest, TextThatIsNoProjectLeavesRoom)
{
    // The binary case gives its length, 16, because the zero bytes inside would end a C string
    // early.
    const std::vector<std::pair<const char *, QByteArray>> texts = {
        {"empty", ""},
        {"other sections", "; nothing here\n[Other]\nRoomLength=5\n"},
        {"keys without a section", "RoomLength=5\nRadiatorCnt=1\n"},
        {"prose", "Dear planner,\nthe hall is 40 m long.\n"},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"section name inside a value", "[Notes]\nText=[Room]\n"},
        // A project has a "Room" section with a key of its own.
        {"only a radiators section", "[Radiators]\nPosX1=3\n"},
        {"an empty room section", "[Room]\n"},
        {"a README that shows one", "# Project files\n\n    [Room]\n\nThe section holds the size.\n"},
        {"a room section of other keys", "[Room]\nColour=blue\n"},
    };
    for (const auto &[name, text] : texts) {
        SCOPED_TRACE(name);
        RoomState room = MakeEditedRoom();
        // The same text goes in once as a file and once as bytes, and both ways have to agree and
        // leave the room as it was.
        EXPECT_EQ(ReadProjectFile(WriteFile("text.ini", text), room), ProjectReadResult::NotAProject);
        ExpectEditedRoom(room);
        EXPECT_EQ(ReadProjectBytes(text, room), ProjectReadResult::NotAProject);
        ExpectEditedRoom(room);
    }
}

TEST_F(ProjectFileTest, OnlyRegularFilesUpTo64MBOpen)
{
    // Opening a FIFO for reading waits until somebody writes to it, so the test would hang if the
    // reader did not look at the kind of file first.
    const QString fifo = Path("x.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = Path("zero.ini");
    // A link to a device that never ends: the kind of file has to be judged behind the link, and
    // reading to the end is no option.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // The closing semicolon starts a comment, which swallows the zero bytes that the resizing
    // adds. The file therefore stays a readable project at any size.
    const QString large = WriteFile("large.ini", "[Room]\nRoomLength=12\n;");
    // One byte above the limit, 67,108,865 in all.
    ASSERT_TRUE(QFile::resize(large, (qint64(64) << 20) + 1)); // sparse: takes no disk space
    for (const QString &path : {fifo, zero, large}) {
        SCOPED_TRACE(path.toStdString());
        RoomState room = MakeEditedRoom();
        QString error;
        EXPECT_EQ(ReadProjectFile(path, room, &error), ProjectReadResult::CannotRead);
        EXPECT_FALSE(error.isEmpty());
        ExpectEditedRoom(room);
        // Saving over it is refused too: it was never read.
        EXPECT_FALSE(WriteProjectFile(path, room));
    }
    // The refused save has not put a regular file in the FIFO's place.
    EXPECT_FALSE(QFileInfo(fifo).isFile());

    // Cut by one byte to exactly 64 MB, the same file opens, so the limit is inclusive.
    ASSERT_TRUE(QFile::resize(large, qint64(64) << 20));
    RoomState room = MakeEditedRoom();
    ASSERT_EQ(ReadProjectFile(large, room), ProjectReadResult::Ok);
    EXPECT_EQ(room.RoomLength, 12);
}

// One byte order: its encoding and the byte order mark that a file in it starts with.
struct Utf16Project {
    const char *name;
    QStringConverter::Encoding encoding;
    QByteArray mark;
};

class ProjectUtf16 : public ProjectFileTest, public testing::WithParamInterface<Utf16Project>
{
};

TEST_P(ProjectUtf16, OpensAndSavesInItsOwnEncoding)
{
    // QStringEncoder writes no byte order mark unless told to, so the mark is put in front by
    // hand.
    const auto encode = [&](const char *text) {
        QStringEncoder encoder(GetParam().encoding);
        return GetParam().mark + QByteArray(encoder.encode(QString::fromUtf8(text)));
    };
    const QString path = WriteFile("wide.ini", encode("; Saal\r\n[Room]\r\nRoomLength=12,5\r\nRadiatorCnt=1\r\n"
                                                      "[Radiators]\r\nRType1=2\r\nPosX1=3\r\n"));
    RoomState room;
    ASSERT_EQ(ReadProjectFile(path, room), ProjectReadResult::Ok);
    EXPECT_EQ(room.RoomLength, 12.5);
    // The file gives just type and x; the other four values are the reader's defaults.
    ExpectRadiators(room, {{2, 5, 3, 10, 30, 0}});

    room.RoomLength = 20;
    ASSERT_TRUE(WriteProjectFile(path, room));
    // Keys that were there keep their places, with RoomLength changed where it stood. Missing ones
    // follow at the end of their section, and the mark, the byte order, the comment and the CRLF
    // line ends stay.
    EXPECT_EQ(ReadFile(path), encode("; Saal\r\n[Room]\r\nRoomLength=20\r\nRadiatorCnt=1\r\n"
                                     "RoomWidth=30\r\nRoomHeight=10\r\nChannels=4\r\n"
                                     "[Radiators]\r\nRType1=2\r\nPosX1=3\r\n"
                                     "RHeight1=5\r\nPosY1=10\r\nAlpha1=30\r\nBeta1=0\r\n"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ProjectUtf16,
                         testing::Values(Utf16Project{"LittleEndian", QStringConverter::Utf16LE, "\xFF\xFE"},
                                         Utf16Project{"BigEndian", QStringConverter::Utf16BE, "\xFE\xFF"}),
                         [](const testing::TestParamInfo<Utf16Project> &info) { return std::string(info.param.name); });

TEST_F(ProjectFileTest, UnreadableFileLeavesRoom)
{
    RoomState room = MakeEditedRoom();
    QString error;
    EXPECT_EQ(ReadProjectFile(Path("missing.ini"), room, &error), ProjectReadResult::CannotRead);
    EXPECT_FALSE(error.isEmpty());
    ExpectEditedRoom(room);

    ASSERT_TRUE(QDir().mkdir(Path("folder.ini")));
    // Emptied, so that the message about the missing file cannot satisfy the check for the folder.
    error.clear();
    EXPECT_EQ(ReadProjectFile(Path("folder.ini"), room, &error), ProjectReadResult::CannotRead);
    EXPECT_FALSE(error.isEmpty());
    ExpectEditedRoom(room);
}

// ---------------------------------------------------------------- Save

const char *const StartupFile = "[Room]\n"
                                "RoomLength=40\nRoomWidth=30\nRoomHeight=10\nChannels=4\nRadiatorCnt=5\n"
                                "[Radiators]\n"
                                "RType1=1\nRHeight1=6\nPosX1=0\nPosY1=10\nAlpha1=0\nBeta1=30\n"
                                "RType2=1\nRHeight2=6\nPosX2=0\nPosY2=12\nAlpha2=0\nBeta2=30\n"
                                "RType3=1\nRHeight3=6\nPosX3=0\nPosY3=14\nAlpha3=0\nBeta3=30\n"
                                "RType4=1\nRHeight4=6\nPosX4=0\nPosY4=16\nAlpha4=0\nBeta4=30\n"
                                "RType5=1\nRHeight5=6\nPosX5=0\nPosY5=18\nAlpha5=0\nBeta5=30\n";

TEST_F(ProjectFileTest, StartupRoomWritesTheExample)
{
    // No file exists yet, so the order of sections and keys and the plain line feeds are the
    // writer's own choice.
    const QString path = Path("new.ini");
    QString error;
    ASSERT_TRUE(WriteProjectFile(path, MakeStartupRoomState(), &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(path).toStdString(), std::string(StartupFile));
}

TEST_F(ProjectFileTest, FewerRadiatorsOverMoreKeepTheirKeys)
{
    const QString path = WriteFile("room.ini", StartupFile);
    RoomState room;
    room.RadiatorList.push_back(MakeRadiator({1, 6, 1, 2, 0, 30}));
    room.RadiatorList.push_back(MakeRadiator({1, 6, 3, 4, 0, 30}));
    room.RadiatorList.push_back(MakeRadiator({1, 6, 5, 6, 0, 30}));
    ASSERT_TRUE(WriteProjectFile(path, room));

    // Read as an INI file and not as a project, since a project read would hide the keys beyond
    // RadiatorCnt.
    const TIniFile written(path);
    EXPECT_EQ(written.ReadString("Room", "RadiatorCnt", {}), QStringLiteral("3"));
    EXPECT_EQ(written.ReadString("Radiators", "PosX3", {}), QStringLiteral("5"));
    EXPECT_EQ(written.ReadString("Radiators", "PosY4", {}), QStringLiteral("16"));
    EXPECT_EQ(written.ReadString("Radiators", "PosY5", {}), QStringLiteral("18"));
    // Five radiators with six keys each: numbers 1 to 3 were overwritten and 4 and 5 left in
    // place.
    EXPECT_EQ(written.ReadSection("Radiators").size(), 30);

    RoomState opened;
    ASSERT_EQ(ReadProjectFile(path, opened), ProjectReadResult::Ok);
    // The leftover keys have no effect, as the count of 3 ends the list before them.
    ExpectRadiators(opened, {{1, 6, 1, 2, 0, 30}, {1, 6, 3, 4, 0, 30}, {1, 6, 5, 6, 0, 30}});
}

TEST_F(ProjectFileTest, OtherContentOfTheFileSurvives)
{
    // Has what a careless rewrite would lose: a byte order mark, CRLF line ends, blanks around the
    // equals sign, a blank line, comments, and a key and a section that the room knows nothing of.
    const QString path = WriteFile("room.ini", "\xEF\xBB\xBF; planned by hand\r\n"
                                               "[Room]\r\n"
                                               "Name = Hall A\r\n"
                                               "RoomLength = 1\r\n"
                                               "\r\n"
                                               "[Notes]\r\n"
                                               "; keep me\r\n"
                                               "Text=window side\r\n");
    RoomState room;
    room.RoomLength = 22.5;
    room.RadiatorList.push_back(MakeRadiator({1, 4, 2, 3, -45, 15}));
    ASSERT_TRUE(WriteProjectFile(path, room));
    // RoomLength keeps its blanks and gets a new value. The missing room keys go in after the
    // section's last key, before the blank line, and the new section goes to the end of the file.
    EXPECT_EQ(ReadFile(path).toStdString(), std::string("\xEF\xBB\xBF; planned by hand\r\n"
                                                        "[Room]\r\n"
                                                        "Name = Hall A\r\n"
                                                        "RoomLength = 22.5\r\n"
                                                        "RoomWidth=30\r\n"
                                                        "RoomHeight=10\r\n"
                                                        "Channels=4\r\n"
                                                        "RadiatorCnt=1\r\n"
                                                        "\r\n"
                                                        "[Notes]\r\n"
                                                        "; keep me\r\n"
                                                        "Text=window side\r\n"
                                                        "[Radiators]\r\n"
                                                        "RType1=1\r\nRHeight1=4\r\nPosX1=2\r\nPosY1=3\r\n"
                                                        "Alpha1=-45\r\nBeta1=15\r\n"));
}

TEST_F(ProjectFileTest, SaveThenOpenGivesTheRoomBack)
{
    // The values are chosen for their digits and not as a real hall: endless fractions, very large
    // and very small numbers, a negative place and a type outside the usual ones.
    RoomState room;
    room.RoomLength = 1.0 / 3;
    room.RoomWidth = Pi * 1e6;
    room.RoomHeight = 2.5e-7;
    room.Channels = 32;
    room.RadiatorList.push_back(MakeRadiator({0, 6, 0, 10, 0, 30}));
    room.RadiatorList.push_back(MakeRadiator({2, 2.0 / 3, 123456.789012345678, -0.001, -45, 90}));
    room.RadiatorList.push_back(MakeRadiator({1, 1e16, 1e-300, 7, 359, 1}));
    auto odd = MakeRadiator({-5, 5, 5, 5, 0, 0});
    odd->Alpha = 0.123456789012345678; // not a whole degree
    odd->Beta = -1.5;
    room.RadiatorList.push_back(std::move(odd));

    const QString path = Path("trip.ini");
    ASSERT_TRUE(WriteProjectFile(path, room));
    RoomState back;
    // Set to the opposite of what is expected, so the check below shows that the read itself
    // changed it.
    back.ParamsSaved = false;
    ASSERT_EQ(ReadProjectFile(path, back), ProjectReadResult::Ok);
    EXPECT_TRUE(back.ParamsSaved);

    // The tolerance is relative: 5e-15 of the value is the most that rounding to 15 significant
    // digits can lose. For an expected 0 it is 0, so zeros must come back exactly.
    const auto expectClose = [](double got, double expected) {
        EXPECT_NEAR(got, expected, std::fabs(expected) * 5e-15) << "expected " << expected;
    };
    expectClose(back.RoomLength, room.RoomLength);
    expectClose(back.RoomWidth, room.RoomWidth);
    expectClose(back.RoomHeight, room.RoomHeight);
    EXPECT_EQ(back.Channels, 32);
    ASSERT_EQ(back.RadiatorList.size(), room.RadiatorList.size());
    for (std::size_t i = 0; i < room.RadiatorList.size(); ++i) {
        SCOPED_TRACE("radiator " + std::to_string(i + 1));
        const TRadiatorInfo &a = *room.RadiatorList[i];
        const TRadiatorInfo &b = *back.RadiatorList[i];
        EXPECT_EQ(b.RType, a.RType);
        expectClose(b.RHeight, a.RHeight);
        expectClose(b.PosX, a.PosX);
        expectClose(b.PosY, a.PosY);
        expectClose(b.Alpha, a.Alpha);
        expectClose(b.Beta, a.Beta);
    }
    // Whole degrees are written whole and come back exactly as degrees * pi / 180.
    const TIniFile file(path);
    // Covers the angles given in whole degrees. The fourth radiator is left out, as its angles
    // were set in radians to values that are no whole degrees.
    const std::vector<std::pair<const char *, double>> whole = {
        {"Beta1", 30}, {"Alpha2", -45}, {"Beta2", 90}, {"Alpha3", 359}, {"Beta3", 1}};
    for (const auto &[key, degrees] : whole)
        EXPECT_EQ(file.ReadString("Radiators", key, {}), QString::number(degrees)) << key;
    // Exact this time, without the tolerance: a whole number of degrees loses nothing as text.
    EXPECT_EQ(back.RadiatorList[1]->Alpha, Deg(-45));
    EXPECT_EQ(back.RadiatorList[1]->Beta, Pi / 2);
    EXPECT_EQ(back.RadiatorList[0]->Beta, Deg(30));

    // Saving what was opened changes nothing.
    const QByteArray once = ReadFile(path);
    ASSERT_TRUE(WriteProjectFile(path, back));
    EXPECT_EQ(ReadFile(path), once);
}

TEST_F(ProjectFileTest, SeparatorOfEitherRegionReads)
{
    RoomState room;
    room.RoomLength = 12.5;
    room.RadiatorList.push_back(MakeRadiator({1, 2.75, 0.5, 1.25, 22.5, 7.5}));

    // One region saves and the other opens, in both directions.
    struct Direction {
        QLocale writer, reader;
        const char *expectedLength;
    };
    const std::vector<Direction> directions = {
        {QLocale(QLocale::German, QLocale::Germany), QLocale::c(), "12,5"},
        {QLocale::c(), QLocale(QLocale::German, QLocale::Germany), "12.5"},
    };
    for (const Direction &d : directions) {
        SCOPED_TRACE(d.expectedLength);
        const QString path = Path("region.ini");
        // Removed so that each direction writes a new file and does not update the one from the
        // round before.
        QFile::remove(path);
        QLocale::setDefault(d.writer);
        ASSERT_TRUE(WriteProjectFile(path, room));
        // Looks at the raw text, to be sure that the file really holds the writer's separator
        // before the other region reads it.
        EXPECT_EQ(TIniFile(path).ReadString("Room", "RoomLength", {}), QString::fromLatin1(d.expectedLength));

        QLocale::setDefault(d.reader);
        RoomState back;
        ASSERT_EQ(ReadProjectFile(path, back), ProjectReadResult::Ok);
        EXPECT_EQ(back.RoomLength, 12.5);
        ExpectRadiators(back, {{1, 2.75, 0.5, 1.25, 22.5, 7.5}});
    }
}

TEST_F(ProjectFileTest, FileOfAnyRegionOpensInAnyOther)
{
    RoomState room;
    room.RoomLength = 40.5;
    room.RoomWidth = 1.0 / 3;
    room.RoomHeight = 2.5e-7;
    room.RadiatorList.push_back(MakeRadiator({1, 2.75, -0.5, 1.25, 22.5, 7.5}));

    // The separator written: the region's where it is "." or ",", else ".".
    const std::vector<std::pair<const char *, const char *>> regions = {
        {"de_DE", "40,5"}, {"en_US", "40.5"}, {"ar_EG", "40.5"}, {"fa_IR", "40.5"}};
    // All 16 pairs of writer and reader are run, including a region reading its own file.
    for (const auto &[writer, written] : regions) {
        for (const auto &[reader, unused] : regions) {
            SCOPED_TRACE(std::string(writer) + " -> " + reader);
            const QString path = Path("region.ini");
            // Without this the second and later rounds would save over a file that another region
            // wrote.
            QFile::remove(path);
            QLocale::setDefault(QLocale(QString::fromLatin1(writer)));
            ASSERT_TRUE(WriteProjectFile(path, room));
            EXPECT_EQ(TIniFile(path).ReadString("Room", "RoomLength", {}), QString::fromLatin1(written));

            QLocale::setDefault(QLocale(QString::fromLatin1(reader)));
            RoomState back;
            ASSERT_EQ(ReadProjectFile(path, back), ProjectReadResult::Ok);
            EXPECT_EQ(back.RoomLength, 40.5);
            // One third has no exact decimal form and may lose its last digits, whereas 40.5 and
            // 2.5e-7 are short enough to be compared exactly.
            EXPECT_NEAR(back.RoomWidth, 1.0 / 3, 1e-15);
            EXPECT_EQ(back.RoomHeight, 2.5e-7);
            ExpectRadiators(back, {{1, 2.75, -0.5, 1.25, 22.5, 7.5}});
        }
    }

    // The region's own separator reads there too, as files written before
    // the rule above hold it.
    const QByteArray arabic = QString::fromUtf8("[Room]\nRoomLength=40٫5\n").toUtf8();
    // The length is written with the Arabic decimal separator, which both of these regions use as
    // their own.
    for (const char *region : {"ar_EG", "fa_IR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(region)));
        RoomState back;
        ASSERT_EQ(ReadProjectBytes(arabic, back), ProjectReadResult::Ok);
        EXPECT_EQ(back.RoomLength, 40.5) << region;
    }
}

class ProjectFailedSave : public ProjectFileTest, public testing::WithParamInterface<FailingDisk::Step>
{
};

TEST_P(ProjectFailedSave, LeavesTheOldFileByteForByte)
{
    // The byte order mark, the comment and the CRLF line ends would show even a rewrite that kept
    // the values.
    const QByteArray old("\xEF\xBB\xBF; mine\r\n[Room]\r\nRoomLength=12\r\n");
    const QString path = WriteFile("room.ini", old);
    // Set up after the old file is written, so that the failure hits the save under test and not
    // its preparation.
    FailingDisk disk(GetParam());
    QString error;
    EXPECT_FALSE(WriteProjectFile(path, MakeStartupRoomState(), &error));
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    EXPECT_EQ(ReadFile(path), old);
    // Hidden files are listed too, so a temporary file or a backup left behind by the failed save
    // would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"room.ini"});
}

// Runs the test once for each step in AllFailingSteps, so a step added to that list is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(EveryStep, ProjectFailedSave, testing::ValuesIn(AllFailingSteps),
                         [](const testing::TestParamInfo<FailingDisk::Step> &info) {
                             return std::string(FailingDisk::Name(info.param));
                         });

// Makes a file unwritable for the duration of a test, for root too (whom
// permission bits do not stop) through the immutable attribute.
class ReadOnlyFile
{
public:
    // Ordinary users are stopped by the missing write bits. For root the lock counts only if the
    // immutable attribute could be set, which not every file system supports.
    explicit ReadOnlyFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::geteuid() != 0)
            ok_ = true;
        else
            ok_ = immutable_ = SetImmutable(true);
    }
    // The attribute has to go first: while it is set, the permissions cannot be changed, and the
    // temporary directory could not delete the file either.
    ~ReadOnlyFile()
    {
        if (immutable_)
            SetImmutable(false);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // To be asked before relying on the lock; false means that the file can still be written.
    bool ok() const { return ok_; }

private:
    // Returns whether the attribute was really changed, and false if the file cannot be opened or
    // the file system refuses.
    bool SetImmutable(bool on) const
    {
        // Opening for reading is enough for these calls, and it has to be, since the write bits
        // are already gone.
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The present flags are read first so that writing them back changes the one bit and keeps
        // the others.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path_;
    bool ok_ = false;
    // Kept apart from ok_, which is also true for ordinary users, where there is no attribute to
    // clear.
    bool immutable_ = false;
};

TEST_F(ProjectFileTest, FailedSaveLeavesOldFileAndSaysWhy)
{
    const QByteArray old("[Room]\nRoomLength=40\n; old\n");
    const QString path = WriteFile("locked.ini", old);
    {
        // Lives in a block of its own, so the file is unlocked before the directory is listed and
        // later removed. A skip leaves the test from here, and the destructor still runs.
        ReadOnlyFile lock(path);
        if (!lock.ok())
            GTEST_SKIP() << "cannot make a file read-only for this user on this file system";
        QString error;
        EXPECT_FALSE(WriteProjectFile(path, MakeStartupRoomState(), &error));
        EXPECT_FALSE(error.isEmpty());
        // The directory itself is writable, so a save that just renamed a new file over the old
        // one would get through; the save has to respect the file's own protection.
        EXPECT_EQ(ReadFile(path), old);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"locked.ini"}); // no temporary left behind

    QString error;
    // A missing folder is an error with a message; the save does not create the path.
    EXPECT_FALSE(WriteProjectFile(Path("no/such/folder/room.ini"), MakeStartupRoomState(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// The user agreed to replace a file that is no project: it is replaced, not
// appended to. A project keeps its other content.
TEST_F(ProjectFileTest, SavingOverAFileThatIsNoProjectReplacesIt)
{
    const RoomState room = MakeStartupRoomState();
    QString expected;
    {
        // An empty INI file with no path behind it, so its text is what the room gives when there
        // is nothing to merge with.
        TIniFile fresh;
        ASSERT_TRUE(WriteProject(fresh, room));
        expected = fresh.ToText();
    }
    // The notes hold a line [Room], but no room key follows it, so they count as no project. The
    // picture gives its length because of the zero bytes in it.
    const std::pair<const char *, QByteArray> others[] = {
        {"picture.ini", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\1", 20)},
        {"notes.ini", "Dear planner,\n[Room]\nis where it goes.\n"},
        {"other.ini", "[Other]\nKey=1\n"},
    };
    for (const auto &[name, content] : others) {
        SCOPED_TRACE(name);
        const QString path = WriteFile(name, content);
        QString error;
        ASSERT_TRUE(WriteProjectFile(path, room, &error)) << error.toStdString();
        // The whole text is compared, so a remnant of the old content anywhere in the file would
        // fail.
        EXPECT_EQ(QString::fromUtf8(ReadFile(path)), expected);
    }
}

// The cabling section goes with the room through a save and an open; a room
// never cabled writes none.
TEST_F(ProjectFileTest, CablingSurvivesSaveAndOpen)
{
    RoomState room = MakeStartupRoomState();
    const QString plain = Path("plain.ini");
    ASSERT_TRUE(WriteProjectFile(plain, room));
    EXPECT_FALSE(ReadFile(plain).contains("Cabling"));

    CablingPlan plan;
    plan.DelayPerMeter = 6.5;
    plan.TransmitterX = 3;
    plan.TransmitterY = 4.5;
    // The middle entry is empty and still has to keep its place, or the third radiator's cable
    // would move to the second.
    plan.Radiators = {{25.5, 3}, {std::nullopt, std::nullopt}, {40, std::nullopt}};
    room.Cabling = plan;
    const QString cabled = Path("cabled.ini");
    ASSERT_TRUE(WriteProjectFile(cabled, room));
    RoomState back;
    ASSERT_EQ(ReadProjectFile(cabled, back), ProjectReadResult::Ok);
    // Fatal, because the lines below dereference the plan.
    ASSERT_TRUE(back.Cabling.has_value());
    EXPECT_EQ(back.Cabling->DelayPerMeter, 6.5);
    EXPECT_EQ(back.Cabling->TransmitterY, 4.5);
    // At least three and not exactly three: the room has five radiators, so the list read back may
    // be longer than the one saved.
    ASSERT_GE(back.Cabling->Radiators.size(), 3u);
    EXPECT_EQ(back.Cabling->Radiators[0], (CablingEntry{25.5, 3}));
    EXPECT_EQ(back.Cabling->Radiators[1], CablingEntry{});
    EXPECT_EQ(back.Cabling->Radiators[2], (CablingEntry{40, std::nullopt}));
}

// The title block belongs to the project: it goes with the room to a file of
// another name (save as), and a project that never had one writes none.
TEST_F(ProjectFileTest, TitleBlockGoesWithTheRoomToAnyFile)
{
    const QString plain = WriteFile("plain.ini", "[Room]\r\nRoomLength=20\r\nRadiatorCnt=0\r\n");
    RoomState room;
    ASSERT_EQ(ReadProjectFile(plain, room), ProjectReadResult::Ok);
    EXPECT_FALSE(room.Report.has_value());
    // The room came from a file without a title block, and saving it elsewhere must not invent an
    // empty one.
    ASSERT_TRUE(WriteProjectFile(Path("plain-copy.ini"), room));
    EXPECT_FALSE(ReadFile(Path("plain-copy.ini")).contains("Report"));

    const QString titled = WriteFile("titled.ini", "[Room]\r\nRoomLength=20\r\nRadiatorCnt=0\r\n"
                                                   "[Report]\r\nProject=Hall 3\r\nPlanner=A. Installer\r\n");
    // Read into the same room as before, which now takes on the title block.
    ASSERT_EQ(ReadProjectFile(titled, room), ProjectReadResult::Ok);
    ASSERT_TRUE(room.Report.has_value());
    EXPECT_EQ(room.Report->Project, "Hall 3");
    const QString copy = Path("elsewhere.ini");
    ASSERT_TRUE(WriteProjectFile(copy, room));
    RoomState back;
    ASSERT_EQ(ReadProjectFile(copy, back), ProjectReadResult::Ok);
    ASSERT_TRUE(back.Report.has_value());
    // The two fields that the file did not give come back empty.
    EXPECT_EQ(*back.Report, (ReportFields{QStringLiteral("Hall 3"), {}, QStringLiteral("A. Installer"), {}}));
}

// Another customer's project: five radiators, cabled, with a title block, a
// calibrated plan, a section of notes and a comment.
const QByteArray OtherProject = "; customer B\n"
                                "[Room]\nRoomLength=30\nRoomWidth=20\nRoomHeight=4\nChannels=8\nRadiatorCnt=5\n"
                                "[Radiators]\n"
                                "RType1=1\nPosX1=1\nRType2=1\nPosX2=2\nRType3=1\nPosX3=3\n"
                                "RType4=1\nPosX4=4\nRType5=1\nPosX5=5\n"
                                "[Cabling]\nDelayPerMeter=5\nTransmitterX=1\nTransmitterY=2\nMaxDelayDifference=100\n"
                                "Cable1=10\nSwitch1=1\nCable2=20\nSwitch2=2\nCable3=30\nSwitch3=3\n"
                                "Cable4=40\nSwitch4=4\nCable5=50\nSwitch5=5\nInstaller=B's electrician\n"
                                "[Report]\nProject=Other customer\nSite=Far away\nPlanner=B\nRevision=7\n"
                                "[FloorPlan]\nFile=b.pdf\nPage=2\nOpacity=50\nVisible=1\nLayers=Walls\n"
                                "ImageX1=0\nImageY1=0\nRoomX1=0\nRoomY1=0\nImageX2=1\nImageY2=1\nRoomX2=30\nRoomY2=20\n"
                                "[Reception]\nCarrier1=7\nCarrier2=3\nAmbient=2\n"
                                "[Venue]\nSeatCnt=3\nSeat1X=1\nSeat1Y=1\nSeat1Label=B1\nSeat1Facing=90\n"
                                "Seat2X=2\nSeat2Y=2\nSeat3X=3\nSeat3Y=3\nReceiverTilt=30\nObstacleCnt=1\n"
                                "Obstacle1Cnt=3\nObstacle1X1=0\nObstacle1Y1=0\nObstacle1X2=1\nObstacle1Y2=0\n"
                                "Obstacle1X3=0\nObstacle1Y3=1\nObstacle1Bottom=0\nObstacle1Top=9\n"
                                "[Notes]\nText=kept\n";

// Saved over another project, the room's own sections are updated key by key
// (so B's radiators 3 to 5 keep their keys behind RadiatorCnt=2), while the
// sections the suite adds hold what the same room saved to a new file holds:
// nothing of B's cabling, title block or plan stays.
TEST_F(ProjectFileTest, SavingOverAnotherProjectLeavesNothingOfItsAddedSections)
{
    // Builds the room afresh for each case, so that what one case adds does not reach the next.
    const auto roomA = [&] {
        RoomState room;
        room.RoomLength = 12;
        room.RadiatorList.push_back(MakeRadiator({1, 5, 1, 2, 30, 0}));
        room.RadiatorList.push_back(MakeRadiator({2, 6, 3, 4, 45, 10}));
        return room;
    };
    CablingPlan cabling;
    cabling.DelayPerMeter = 6.5;
    // The second entry is empty, while the file saved over holds Cable2 and Switch2: these must
    // not show through as values of this room.
    cabling.Radiators = {{25.5, 3}, {std::nullopt, std::nullopt}};
    FloorPlanSettings plan;
    plan.File = dir.filePath(QStringLiteral("a.png"));
    plan.Opacity = 70;

    struct Case {
        const char *name;
        // Adds the case's optional parts to the plain room.
        std::function<void(RoomState &)> give;
    };
    const Case cases[] = {
        {"Bare", [](RoomState &) {}},
        {"Cabled", [&](RoomState &room) { room.Cabling = cabling; }},
        {"Titled",
         [](RoomState &room) {
             room.Report = ReportFields{QStringLiteral("Hall A"), {}, {}, {}};
         }},
        {"PlanWithoutCalibration", [&](RoomState &room) { room.Plan = plan; }},
        {"Received",
         [](RoomState &room) {
             room.Reception = ReceptionSettings{};
             room.Reception->CarrierMHz[0] = 4.5;
         }},
        {"OneSeat",
         [](RoomState &room) {
             room.Venue = Venue{};
             room.Venue->Seats.push_back(VenueSeat{2.5, 1.5, "1", std::nullopt});
         }},
        {"Everything",
         [&](RoomState &room) {
             room.Cabling = cabling;
             room.Report = ReportFields{QStringLiteral("Hall A"), QStringLiteral("Here"), {}, QStringLiteral("1")};
             room.Plan = plan;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RoomState room = roomA();
        c.give(room);
        const QString over = WriteFile("over.ini", OtherProject);
        const QString fresh = Path("fresh.ini");
        // Removed so that the save has nothing to merge with; its result is the measure for the
        // save over the other project.
        QFile::remove(fresh);
        QString error;
        ASSERT_TRUE(WriteProjectFile(over, room, &error)) << error.toStdString();
        ASSERT_TRUE(WriteProjectFile(fresh, room, &error)) << error.toStdString();

        const TIniFile saved(over);
        const TIniFile alone(fresh);
        for (const char *name : {"Cabling", "Report", "FloorPlan", "Reception", "Venue"}) {
            SCOPED_TRACE(name);
            const QString section = QString::fromLatin1(name);
            // A section that the room does not have must be gone altogether and not left behind
            // empty.
            EXPECT_EQ(saved.SectionExists(section), alone.SectionExists(section));
            QStringList savedKeys = saved.ReadSection(section), aloneKeys = alone.ReadSection(section);
            // The two fallbacks differ on purpose: a key missing from the saved file reads as "?"
            // and cannot pass as equal.
            for (const QString &key : aloneKeys)
                EXPECT_EQ(saved.ReadString(section, key, "?"), alone.ReadString(section, key, "!"));
            // A key kept where it stood may stand elsewhere in the section. The
            // venue also keeps a key the file had that reads as its absence
            // does (a label that is the seat's number): it must say nothing more.
            // Those are B's label of seat 1, its receiver tilt and its obstacle count.
            const QStringList readAlike = {QStringLiteral("Seat1Label"), QStringLiteral("ReceiverTilt"),
                                           QStringLiteral("ObstacleCnt")};
            // A copy made through the bytes, so the keys can be deleted from it while the saved
            // file stays as it is for the checks.
            TIniFile bare = TIniFile::FromBytes(saved.ToBytes());
            for (const QString &key : savedKeys)
                if (!aloneKeys.contains(key) && section == QLatin1String("Venue") && readAlike.contains(key))
                    bare.DeleteKey(section, key);
            RoomState full, without;
            ASSERT_EQ(ReadProject(saved, full), ProjectReadResult::Ok);
            ASSERT_EQ(ReadProject(bare, without), ProjectReadResult::Ok);
            // With and without the extra keys the same venue is read, which proves that they carry
            // no information.
            EXPECT_EQ(full.Venue, without.Venue);
            if (section == QLatin1String("Venue"))
                savedKeys = bare.ReadSection(section);
            // Sorted because just the set of keys matters; their places may differ between the two
            // files.
            savedKeys.sort();
            aloneKeys.sort();
            EXPECT_EQ(savedKeys, aloneKeys);
        }
        EXPECT_EQ(saved.ReadString("Room", "RadiatorCnt", {}), QStringLiteral("2"));
        EXPECT_EQ(saved.ReadString("Radiators", "PosX5", {}), QStringLiteral("5")) << "the design's sections keep keys";
        EXPECT_EQ(saved.ReadString("Notes", "Text", {}), QStringLiteral("kept"));
        EXPECT_TRUE(ReadFile(over).startsWith("; customer B\n"));

        RoomState back;
        ASSERT_EQ(ReadProjectFile(over, back), ProjectReadResult::Ok);
        // B's radiators 3 to 5 still have their keys in the file, but the count of 2 keeps them
        // out of the room.
        ExpectRadiators(back, {{1, 5, 1, 2, 30, 0}, {2, 6, 3, 4, 45, 10}});
        EXPECT_EQ(back.Cabling.has_value(), room.Cabling.has_value());
        if (room.Cabling && back.Cabling) {
            EXPECT_EQ(back.Cabling->Radiators, room.Cabling->Radiators);
            EXPECT_EQ(back.Cabling->DelayPerMeter, room.Cabling->DelayPerMeter);
            EXPECT_EQ(back.Cabling->TransmitterX, room.Cabling->TransmitterX);
        }
        // The optional parts are compared whole, so an empty one must come back empty and not
        // filled from B's section.
        EXPECT_EQ(back.Report, room.Report);
        EXPECT_EQ(back.Plan, room.Plan);
        EXPECT_EQ(back.Reception, room.Reception);
        EXPECT_EQ(back.Venue, room.Venue);
    }
}

// The room's own file saved again drops nothing the room holds, and a
// cabling, title block or plan taken away goes from the file.
TEST_F(ProjectFileTest, WhatTheRoomGaveUpGoesFromItsOwnFile)
{
    const QString path = WriteFile("b.ini", OtherProject);
    RoomState room;
    // From here on the room holds B's cabling, title block, plan and venue, and is saved to the
    // file it came from.
    ASSERT_EQ(ReadProjectFile(path, room), ProjectReadResult::Ok);
    ASSERT_TRUE(WriteProjectFile(path, room));
    RoomState again;
    ASSERT_EQ(ReadProjectFile(path, again), ProjectReadResult::Ok);
    EXPECT_EQ(again.Cabling, room.Cabling);
    EXPECT_EQ(again.Report, room.Report);
    EXPECT_EQ(again.Plan, room.Plan);
    EXPECT_FALSE(TIniFile(path).ValueExists("Cabling", "Installer")) << "a key the room does not hold";

    room.Cabling.reset();
    room.Report.reset();
    // Takes away the calibration alone, so the section has to stay while its calibration keys go.
    room.Plan->Calibration.reset();
    ASSERT_TRUE(WriteProjectFile(path, room));
    const TIniFile saved(path);
    EXPECT_FALSE(saved.SectionExists("Cabling"));
    EXPECT_FALSE(saved.SectionExists("Report"));
    EXPECT_TRUE(saved.SectionExists("FloorPlan"));
    EXPECT_FALSE(saved.ValueExists("FloorPlan", "ImageX1"));
    // again still holds a calibration from the read before, so this also shows that a read clears
    // what the file no longer has.
    ASSERT_EQ(ReadProjectFile(path, again), ProjectReadResult::Ok);
    EXPECT_FALSE(again.Plan->Calibration.has_value());
}

// A save that would make a project larger than an open takes is refused
// with one sentence, and the old file stays byte for byte.
TEST_F(ProjectFileTest, NoProjectIsSavedThatWouldNotOpenAgain)
{
    // Appends one long value to the last section, so that the file is exactly size bytes: the
    // filler leaves out one byte for the line end.
    const auto padded = [](qsizetype size, char fill) {
        QByteArray bytes = OtherProject + "Big=";
        bytes += QByteArray(size - bytes.size() - 1, fill);
        bytes += '\n';
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray before;
        QString title;
    };
    // The first file ends 20 bytes below the limit, so it opens, but has little room for more. The
    // second is 40 MB of bytes that are no valid UTF-8. The euro sign in the new title does not
    // exist in Latin-1, so the file would have to become UTF-8, where each \xE9 takes two bytes:
    // about 80 MB, above the 64 allowed.
    const Case cases[] = {
        {"TitleTypedNearTheLimit", padded(TIniFile::MaxFileBytes - 20, 'x'),
         QStringLiteral("A title typed by the planner, longer than the one before")},
        {"Latin1GrowsAsUtf8", padded(40 << 20, '\xE9'), QStringLiteral("Price in \u20AC")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile("big.ini", c.before);
        RoomState room;
        // The file must open first; the refusal below then comes from the growth and not from the
        // file as it was.
        ASSERT_EQ(ReadProjectFile(path, room), ProjectReadResult::Ok);
        room.Report = ReportFields{c.title, {}, {}, {}};
        QString error;
        EXPECT_FALSE(WriteProjectFile(path, room, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("64 MB"))) << error.toStdString();
        // A plain comparison, as EXPECT_EQ would print many megabytes on a failure.
        EXPECT_TRUE(ReadFile(path) == c.before) << "the old file is kept";
    }
}

// A save killed half way leaves a file that does not open, beside the
// content from before it; saving there again starts from that content, as
// if the killed save had never begun, and the backup goes.
TEST_F(ProjectFileTest, SavingOverAnInterruptedSaveStartsFromTheContentBeforeIt)
{
    RoomState room;
    room.RadiatorList.push_back(MakeRadiator({1, 5, 1, 2, 30, 0}));
    // What an undisturbed save over the old content gives; the repaired file is measured against
    // it.
    const QString expected = WriteFile("expected.ini", OtherProject);
    ASSERT_TRUE(WriteProjectFile(expected, room));

    // A new beginning joined to the old rest. The first 40 bytes end inside the key RoomWidth, so
    // the rest starts with "dth=20".
    const QString path = WriteFile("room.ini", QByteArray("[Room]\nRoomLength=12\n") + OtherProject.mid(40));
    const QString backup = path + QString::fromLatin1(BackupSuffix);
    // Spelt out here, while the path above uses BackupSuffix: the two have to name the same file,
    // or the reader would find no backup.
    WriteFile("room.ini.irplan-backup", OtherProject);
    RoomState opened;
    QString error;
    // The text alone would pass as a project, with a room section and a length in it. It is the
    // backup beside it that makes the read refuse, and the message names that backup.
    EXPECT_EQ(ReadProjectFile(path, opened, &error), ProjectReadResult::CannotRead);
    EXPECT_TRUE(error.contains(backup)) << error.toStdString();

    ASSERT_TRUE(WriteProjectFile(path, room, &error)) << error.toStdString();
    // Equal to the undisturbed save, so nothing of the half-written file was merged in.
    EXPECT_EQ(ReadFile(path), ReadFile(expected));
    EXPECT_FALSE(QFile::exists(backup));
    // Opens again because the backup is gone, which is why the save has to remove it once it has
    // succeeded.
    EXPECT_EQ(ReadProjectFile(path, opened), ProjectReadResult::Ok);
}
