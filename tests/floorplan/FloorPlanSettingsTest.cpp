/*
 * Checks how a plan's settings pass between FloorPlanSettings and the [FloorPlan] section of a
 * project's ini text. The usual path is to read or fill the settings, write them into a TIniFile
 * in memory, turn that into text and read it back. The project's path goes into both directions
 * because the plan's file is stored relative to the project's folder where possible. The tests
 * create none of the files they name. Several of them guard what a save must leave alone:
 * unreadable values, comments and odd line ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "floorplan/FloorPlanSettings.h"
#include "tests/support/CaseName.h"

namespace {

struct FileKeyCase {
    const char *name;
    const char *project; // relative to a root folder
    const char *plan;    // relative to the same root
    const char *key;     // expected "File"; "" means the absolute path
};

// The last row is the trap for a plain prefix test: /srv/planning/jobs2 begins with
// /srv/planning/jobs but is a different folder, so the comparison has to include the slash.
const FileKeyCase FileKeys[] = {
    {"same_folder", "jobs/hall.ini", "jobs/plan.pdf", "plan.pdf"},
    {"folder_below", "jobs/hall.ini", "jobs/plans/ground floor.dxf", "plans/ground floor.dxf"},
    {"two_below", "jobs/hall.ini", "jobs/a/b/plan.png", "a/b/plan.png"},
    {"folder_above", "jobs/hall.ini", "plan.png", ""},
    {"sibling_folder", "jobs/hall.ini", "other/plan.png", ""},
    {"name_starting_like_folder", "jobs/hall.ini", "jobs2/plan.png", ""},
};

class FileKey : public ::testing::TestWithParam<FileKeyCase>
{
};

TEST_P(FileKey, RelativeBelowTheProjectElseAbsoluteAndReadsBack)
{
    const FileKeyCase &c = GetParam();
    const QString root = QStringLiteral("/srv/planning");
    const QString project = root + u'/' + QLatin1String(c.project);
    const QString plan = root + u'/' + QLatin1String(c.plan);
    const QString key = FloorPlanFileKey(plan, project);
    // An empty expected key stands for the plan's absolute path. Whichever form is stored,
    // resolving it against the same project must give the path back.
    EXPECT_EQ(key, *c.key ? QLatin1String(c.key) : plan);
    EXPECT_EQ(ResolveFloorPlanFile(key, project), plan);

    // Through the file: a project saved elsewhere keeps pointing at the plan.
    FloorPlanSettings settings;
    settings.File = plan;
    TIniFile ini;
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, project));
    // The text stored in the section must be the key computed above, so writer and
    // FloorPlanFileKey cannot drift apart.
    EXPECT_EQ(ini.ReadString(QStringLiteral("FloorPlan"), QStringLiteral("File"), QString()), key);
    EXPECT_EQ(ReadFloorPlanSettings(TIniFile::FromText(ini.ToText()), project).File, plan);
}

INSTANTIATE_TEST_SUITE_P(Table, FileKey, ::testing::ValuesIn(FileKeys),
                         [](const auto &info) { return CaseName(info.index, info.param.name); });

TEST(FloorPlanSettings, EveryKeyRoundTrips)
{
    FloorPlanSettings settings;
    settings.File = QStringLiteral("/p/plans/hall.pdf");
    settings.Page = 3;
    // The order is image point 1, room point 1, image point 2, room point 2, as the expected lines
    // below show: the second pair, (0, 30), becomes RoomX1 and RoomY1.
    settings.Calibration = FloorPlanCalibration{{120.5, 80}, {0, 30}, {1800, 80.25}, {40, 30}};
    settings.Opacity = 60;
    settings.Visible = false;
    settings.Layers = {QStringLiteral("Walls"), QStringLiteral("Seats")};
    TIniFile ini;
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, QStringLiteral("/p/hall.ini")));
    const QString text = ini.ToText();
    // Pins the key names and number formats of the file itself; a renamed key would pass a mere
    // round trip but lose the values in projects already saved. Whole numbers have no decimals and
    // false is written as 0.
    for (const char *line :
         {"File=plans/hall.pdf", "Page=3", "ImageX1=120.5", "ImageY1=80", "RoomX1=0", "RoomY1=30", "ImageX2=1800",
          "ImageY2=80.25", "RoomX2=40", "RoomY2=30", "Opacity=60", "Visible=0", "Layers=Walls,Seats"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(ReadFloorPlanSettings(TIniFile::FromText(text), QStringLiteral("/p/hall.ini")), settings);
}

// A name that Qt would take for one of its resources is a file beside the project.
TEST(FloorPlanSettings, FileNameWithColonIsBesideTheProject)
{
    const QString project = QStringLiteral("/p/hall.ini");
    // Qt counts a path that begins with a colon as absolute, so asking Qt alone would leave out
    // the project's folder here.
    EXPECT_EQ(ResolveFloorPlanFile(QStringLiteral(":plans/a.png"), project), QStringLiteral("/p/:plans/a.png"));
    EXPECT_EQ(FloorPlanFileKey(QStringLiteral("/p/:plans/a.png"), project), QStringLiteral(":plans/a.png"));
}

TEST(FloorPlanSettings, DefaultsWhenKeysAreMissing)
{
    const TIniFile ini = TIniFile::FromText(QStringLiteral("[FloorPlan]\nFile=plan.png\n"));
    const FloorPlanSettings settings = ReadFloorPlanSettings(ini, QStringLiteral("/p/hall.ini"));
    // File is the one key present; the values that follow are what a reader gets for an absent
    // key. Calibration has no default and stays unset.
    EXPECT_EQ(settings.File, QStringLiteral("/p/plan.png"));
    EXPECT_EQ(settings.Page, 1);
    EXPECT_EQ(settings.Opacity, 35);
    EXPECT_TRUE(settings.Visible);
    EXPECT_TRUE(settings.Layers.isEmpty());
    EXPECT_FALSE(settings.Calibration);
}

TEST(FloorPlanSettings, OutOfRangeValuesAreLimited)
{
    // Page is raised to 1, opacity cut to 100, and 7 reads as visible. The layer list splits at
    // the commas into " A ", " ", "B" and ""; trimming and dropping the empty names leaves A and
    // B.
    const TIniFile ini = TIniFile::FromText(
        QStringLiteral("[FloorPlan]\nFile=/a/plan.png\nPage=-4\nOpacity=250\nVisible=7\nLayers= A , ,B,\n"));
    const FloorPlanSettings settings = ReadFloorPlanSettings(ini, QStringLiteral("/p/hall.ini"));
    EXPECT_EQ(settings.Page, 1);
    EXPECT_EQ(settings.Opacity, 100);
    EXPECT_TRUE(settings.Visible);
    EXPECT_EQ(settings.Layers, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

// A plan that cannot be read still has its keys saved as they stand; keys
// that hold no number, or only part of the calibration, are not rewritten.
TEST(FloorPlanSettings, SavingKeepsKeysItCannotRead)
{
    // Calibration needs all eight coordinates as numbers. Here ImageY1 is no number and five keys
    // are absent, so none is read, yet ImageX1, ImageY1 and RoomX1 must still be in the file after
    // saving.
    const QString original = QStringLiteral("[Room]\nRoomLength=40\n[FloorPlan]\nFile=missing/plan.dxf\nPage=1\n"
                                            "ImageX1=12.5\nImageY1=abc\nRoomX1=0\nOpacity=35\nVisible=1\n"
                                            "Layers=\n; note kept\n");
    TIniFile ini = TIniFile::FromText(original);
    const FloorPlanSettings settings = ReadFloorPlanSettings(ini, QStringLiteral("/p/hall.ini"));
    EXPECT_FALSE(settings.Calibration);
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, QStringLiteral("/p/hall.ini")));
    // The whole text is compared, so the comment, the empty Layers value, the order of keys and
    // the other section must survive as well.
    EXPECT_EQ(ini.ToText(), original);
}

// Points taken away on purpose stay away: the file no longer places the
// plan by the old ones, and a georeferenced set reads back exactly.
TEST(FloorPlanSettings, RemovedCalibrationIsSavedAsRemoved)
{
    const QString project = QStringLiteral("/p/hall.ini");
    // These coordinates exceed 32 bits, and 5800000000.25 needs 12 significant digits. Writing
    // with the usual six would shift the plan by kilometres. The fraction .25 is exact in binary,
    // so equality can be tested.
    const QString original = QStringLiteral("[FloorPlan]\nFile=plan.dxf\nImageX1=3500000000\nImageY1=5800000000.25\n"
                                            "RoomX1=0\nRoomY1=0\nImageX2=3500030000\nImageY2=5800000000.25\n"
                                            "RoomX2=30\nRoomY2=0\n");
    TIniFile ini = TIniFile::FromText(original);
    FloorPlanSettings settings = ReadFloorPlanSettings(ini, project);
    ASSERT_TRUE(settings.Calibration);
    EXPECT_EQ(settings.Calibration->Image1, QPointF(3.5e9, 5800000000.25));
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, project));
    EXPECT_EQ(ReadFloorPlanSettings(TIniFile::FromText(ini.ToText()), project), settings);

    // The writer again gets settings without calibration, as in the test before, but this section
    // holds a complete, readable set. That set must go, whereas a partial one has to stay.
    settings.Calibration.reset();
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, project));
    const FloorPlanSettings back = ReadFloorPlanSettings(TIniFile::FromText(ini.ToText()), project);
    EXPECT_FALSE(back.Calibration) << ini.ToText().toStdString();
    EXPECT_EQ(back, settings);
    EXPECT_FALSE(ini.ToText().contains(QStringLiteral("3500000000"))) << ini.ToText().toStdString();
}

// A stray carriage return ends the value's line, as in an old Mac file; the
// save goes on and keeps the text after it as it was.
TEST(FloorPlanSettings, ValueWithCarriageReturnDoesNotStopTheSave)
{
    const QByteArray original = "[FloorPlan]\nFile=plans/\rhall.pdf\nPage=2\nLayers=A\rB,C\n";
    TIniFile ini = TIniFile::FromBytes(original);
    FloorPlanSettings settings = ReadFloorPlanSettings(ini, QStringLiteral("/p/hall.ini"));
    // FileKey holds the value as read from the file. It ends at the carriage return, so "hall.pdf"
    // is not part of it.
    ASSERT_EQ(settings.FileKey, QStringLiteral("plans/"));
    // The section has no Opacity key, so this save has to add a line as well as keep the odd ones.
    settings.Opacity = 50;
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, QStringLiteral("/p/hall.ini")));
    const QByteArray saved = ini.ToBytes();
    // File and Layers were not changed, so the text behind their carriage returns must still be
    // there. The two parts of Layers are checked separately, which leaves open what stands between
    // them.
    EXPECT_TRUE(saved.contains("File=plans/\rhall.pdf\n"));
    EXPECT_TRUE(saved.contains("Layers=A\r"));
    EXPECT_TRUE(saved.contains("B,C\n"));
    EXPECT_TRUE(saved.contains("Opacity=50\n"));
}

// Names that begin and end with a quote keep it through a save.
TEST(FloorPlanSettings, QuotesAroundNamesSurviveASave)
{
    // Names are split at commas before any thought of quotes, giving "A and B" with one quote
    // each. The trailing comma keeps the value from both beginning and ending with a quote; joined
    // again without it, the list does both, and a reader that strips enclosing quotes would damage
    // the names.
    TIniFile ini = TIniFile::FromText(QStringLiteral("[FloorPlan]\nFile=a.png\nLayers=\"A,B\",\n"));
    FloorPlanSettings settings = ReadFloorPlanSettings(ini, QStringLiteral("/p/hall.ini"));
    EXPECT_EQ(settings.Layers, QStringList({QStringLiteral("\"A"), QStringLiteral("B\"")}));
    // The stored key becomes 'plan' with its quotes, the same risk for a single-quoted file name.
    settings.File = QStringLiteral("/p/'plan'");
    ASSERT_TRUE(WriteFloorPlanSettings(ini, settings, QStringLiteral("/p/hall.ini")));
    const FloorPlanSettings back =
        ReadFloorPlanSettings(TIniFile::FromText(ini.ToText()), QStringLiteral("/p/hall.ini"));
    EXPECT_EQ(back.Layers, settings.Layers);
    EXPECT_EQ(back.File, settings.File);
}

TEST(FloorPlanSettings, ProjectWithoutPlanGetsNoSection)
{
    TIniFile ini = TIniFile::FromText(QStringLiteral("[Room]\nRoomLength=40\n"));
    // Saving settings without a plan succeeds and writes nothing, so a project that never had a
    // plan keeps its text unchanged.
    ASSERT_TRUE(WriteFloorPlanSettings(ini, FloorPlanSettings{}, QStringLiteral("/p/hall.ini")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("FloorPlan")));
    EXPECT_EQ(ini.ToText(), QStringLiteral("[Room]\nRoomLength=40\n"));
}

TEST(FloorPlanSettings, CalibrationReadsWithTheRegionalSeparator)
{
    // ImageX1 uses a decimal comma and RoomY2 a decimal point; both forms must be read within one
    // section, as 1.5 and 8.25.
    const TIniFile ini = TIniFile::FromText(QStringLiteral(
        "[FloorPlan]\nFile=a.png\nImageX1=1,5\nImageY1=2\nRoomX1=3\nRoomY1=4\nImageX2=5\nImageY2=6\nRoomX2=7\n"
        "RoomY2=8.25\n"));
    const auto calibration = ReadFloorPlanSettings(ini, QStringLiteral("/p/x.ini")).Calibration;
    ASSERT_TRUE(calibration);
    EXPECT_EQ(calibration->Image1, QPointF(1.5, 2));
    EXPECT_EQ(calibration->Room2, QPointF(7, 8.25));
}

} // namespace
