/*
 * Follows the four report fields through ini text, a project file on disk, the dialog and the text
 * shown in a report. The text and file tests start from the same Project bytes, so a change
 * outside the [Report] section shows up. The rules differ by stage: writing and typing trim outer
 * blanks, a dialog field left alone keeps its exact value, and display drops control characters
 * and direction marks.
 */
#include "room/ReportFields.h"
#include "room/ReportFieldsDialog.h"

#include "platform/IniFile.h"
#include "room/ProjectFile.h"
#include "testing/FailingDisk.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A project as Save writes it, with a comment and a section of someone else's.
const QByteArray Project =
    "; hall for the spring fair\r\n"
    "[Room]\r\nRoomLength=50\r\nRoomWidth=35\r\nRoomHeight=8\r\nChannels=32\r\nRadiatorCnt=1\r\n"
    "\r\n[Radiators]\r\nRType1=1\r\nRHeight1=6\r\nPosX1=4\r\nPosY1=0\r\nAlpha1=90\r\nBeta1=45\r\n"
    "\r\n[Notes]\r\nWho=facility manager\r\n";

// Filled by position: Project, Site, Planner, Revision. The commas inside two values check that
// nothing splits a value there.
const ReportFields Hall{QStringLiteral("Conference hall refit"), QStringLiteral("Messe Nord, Hall 3"),
                        QStringLiteral("A. Installer, IR Systems Ltd"), QStringLiteral("B")};

} // namespace

TEST(ReportFields, ReadFromTheReportSectionMissingKeysEmpty)
{
    // Section and key names match in any case, and blanks and one pair of quotes around a value
    // are dropped: REVISION="3" reads as 3.
    const TIniFile ini = TIniFile::FromText(QStringLiteral("[Room]\nRoomLength=5\n[report]\n project = Hall A \n"
                                                           "REVISION=\"3\"\n"));
    const ReportFields fields = ReadReportFields(ini);
    EXPECT_EQ(fields.Project, "Hall A");
    EXPECT_EQ(fields.Site, "");
    EXPECT_EQ(fields.Planner, "");
    EXPECT_EQ(fields.Revision, "3");
    EXPECT_TRUE(ReadReportFields(TIniFile::FromText(QStringLiteral("[Room]\nRoomLength=5\n"))).IsEmpty());
}

// What the dialog can hand over comes back as it was meant, each on its own line.
TEST(ReportFields, EveryValueReadsBackAsWritten)
{
    struct Case {
        const char *label;
        QString written, read;
    };
    // Because reading strips quotes, a value with quotes of its own must be written so that they
    // survive. Of the line breaks, the inner one becomes a single blank and the trailing one
    // leaves nothing.
    const Case cases[] = {
        {"plain", QStringLiteral("Hall 3"), QStringLiteral("Hall 3")},
        {"blanks around", QStringLiteral("  Hall 3  "), QStringLiteral("Hall 3")},
        {"line breaks", QStringLiteral("Hall 3\nfirst floor\r\n"), QStringLiteral("Hall 3 first floor")},
        {"quoted on purpose", QStringLiteral("\"Hall 3\""), QStringLiteral("\"Hall 3\"")},
        {"a section's look", QStringLiteral("[Room]"), QStringLiteral("[Room]")},
        {"equals and semicolon", QStringLiteral("a=b; c"), QStringLiteral("a=b; c")},
        {"non-Latin", QStringLiteral("\u4f1a\u8bae\u5385 \u00e9"), QStringLiteral("\u4f1a\u8bae\u5385 \u00e9")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TIniFile ini = TIniFile::FromBytes(Project);
        ASSERT_TRUE(WriteReportFields(ini, {c.written, c.written, c.written, c.written}));
        // Goes through bytes and a second parse, so encoding and quoting are tested and not just
        // the values held in memory.
        const ReportFields back = ReadReportFields(TIniFile::FromBytes(ini.ToBytes()));
        EXPECT_EQ(back, (ReportFields{c.read, c.read, c.read, c.read}));
        // The room is untouched.
        RoomState room;
        // A value like [Room], or one with a raw line break, could start a section or key of its
        // own and change what the room reader sees.
        EXPECT_EQ(ReadProjectBytes(ini.ToBytes(), room), ProjectReadResult::Ok);
        EXPECT_EQ(room.RoomLength, 50);
        EXPECT_EQ(room.RadiatorList.size(), 1u);
    }
}

TEST(ReportFields, FileIsUpdatedInPlaceKeepingEverythingElse)
{
    QTemporaryDir dir;
    const QString file = WriteTestFile(dir, "hall.Ini", Project);
    QString error;
    ASSERT_TRUE(WriteReportFieldsFile(file, Hall, &error)) << error.toStdString();
    const QByteArray written = ReadTestFile(file);
    // The old bytes must stand unchanged at the front, comment and [Notes] included; the new
    // section is appended after them with the same CRLF line ends.
    EXPECT_TRUE(written.startsWith(Project)) << written.toStdString();
    EXPECT_TRUE(written.endsWith("\r\n[Report]\r\nProject=Conference hall refit\r\nSite=Messe Nord, Hall 3\r\n"
                                 "Planner=A. Installer, IR Systems Ltd\r\nRevision=B\r\n"))
        << written.toStdString();
    EXPECT_EQ(ReadReportFieldsFile(file), Hall);

    // A second write changes the values where they stand.
    ReportFields next = Hall;
    // Only Revision differs, so comparing with the whole of next also proves that the other three
    // fields survive the second write.
    next.Revision = QStringLiteral("C");
    ASSERT_TRUE(WriteReportFieldsFile(file, next, &error));
    EXPECT_EQ(ReadReportFieldsFile(file), next);
    EXPECT_EQ(ReadTestFile(file).count("[Report]"), 1);

    // Saving the room keeps the fields.
    RoomState room;
    // This save goes through RoomState instead of WriteReportFieldsFile, and must carry along the
    // fields of the second write.
    ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
    room.RoomLength = 60;
    ASSERT_TRUE(WriteProjectFile(file, room, &error));
    EXPECT_EQ(ReadReportFieldsFile(file), next);
}

TEST(ReportFields, AFailedWriteLeavesTheProjectAsItWas)
{
    QTemporaryDir dir;
    const QString file = WriteTestFile(dir, "hall.Ini", Project);
    {
        // The rename step fails for this block only, so the file is read back below with the disk
        // working again.
        FailingDisk disk(FailingDisk::Step::Rename);
        QString error;
        EXPECT_FALSE(WriteReportFieldsFile(file, Hall, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(ReadTestFile(file), Project);

    // No project there: nothing is made.
    QString error;
    EXPECT_FALSE(WriteReportFieldsFile(dir.filePath("missing.Ini"), Hall, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.Ini")));
    // Reading is more lenient than writing: a missing file and an empty path both give empty
    // fields.
    EXPECT_TRUE(ReadReportFieldsFile(dir.filePath("missing.Ini")).IsEmpty());
    EXPECT_TRUE(ReadReportFieldsFile(QString()).IsEmpty());
}

TEST(ReportFieldsDialog, ShowsTheFieldsAndHandsBackWhatWasTyped)
{
    ReportFieldsDialog dialog(Hall);
    EXPECT_EQ(dialog.Fields(), Hall);
    EXPECT_EQ(dialog.Edit_Planner->text(), Hall.Planner);

    dialog.Edit_Site->selectAll();
    // Typed text is trimmed, so the blanks typed at both ends do not reach Fields().
    QTest::keyClicks(dialog.Edit_Site, "  Messe Sued  ");
    dialog.Edit_Revision->clear();
    QTest::keyClicks(dialog.Edit_Revision, "C");
    const ReportFields typed = dialog.Fields();
    EXPECT_EQ(typed.Project, Hall.Project);
    EXPECT_EQ(typed.Site, "Messe Sued");
    EXPECT_EQ(typed.Revision, "C");
}

// OK without an edit hands back every field exactly as the project holds it;
// an edit changes only the field edited.
TEST(ReportFieldsDialog, UntouchedFieldsKeepTheirExactValue)
{
    struct Case {
        const char *label;
        QString value;
    };
    // Typing could not produce these values or would alter them, so a dialog that rebuilt its
    // result from the box text could lose part of them.
    const Case cases[] = {
        {"557 characters, over the typing limit", QString(557, u's')},
        {"a megabyte", QString(1 << 20, u'p')},
        {"blanks around", QStringLiteral("  Hall 3  ")},
        {"control characters", QStringLiteral("Hall\u0001\u0007 3")},
        {"direction override", QStringLiteral("Hall \u202E3 llaH")},
        {"quoted", QStringLiteral("\"Hall 3\"")},
        {"empty", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ReportFields fields{c.value, c.value, c.value, c.value};
        ReportFieldsDialog untouched(fields);
        EXPECT_EQ(untouched.Fields(), fields);

        ReportFieldsDialog edited(fields);
        edited.Edit_Revision->selectAll();
        // The edited field is trimmed to "C", while its three neighbours, which held the same
        // value, must come back with their blanks and control characters.
        QTest::keyClicks(edited.Edit_Revision, "C ");
        const ReportFields after = edited.Fields();
        EXPECT_EQ(after.Revision, "C");
        EXPECT_EQ(after.Project, c.value);
        EXPECT_EQ(after.Site, c.value);
        EXPECT_EQ(after.Planner, c.value);
    }
    // A long value shows whole, not cut to the typing limit.
    ReportFieldsDialog dialog({QString(), QString(557, u's'), QString(), QString()});
    EXPECT_EQ(dialog.Edit_Site->text().size(), 557);
}

// What the report shows of a field: no control characters, nothing that
// turns the direction of the text after it.
TEST(ReportFields, ShownFieldDropsControlsAndDirectionMarks)
{
    struct Case {
        const char *label;
        QString value, shown;
    };
    // Bell, escape and delete vanish without a gap, whereas a tab, a line feed and U+2028 each
    // become a blank. The astral letter is two UTF-16 units in a QString, so a filter that judged
    // single units could break it.
    const Case cases[] = {
        {"plain", QStringLiteral("Hall 3"), QStringLiteral("Hall 3")},
        {"bell and escape", QStringLiteral("Ha\u0007ll\u001b 3\u007f"), QStringLiteral("Hall 3")},
        {"C1 controls", QStringLiteral("Hall\u0085\u009b3"), QStringLiteral("Hall 3")},
        {"tab and line breaks part words", QStringLiteral("Hall\t3\nfirst\u2028floor"),
         QStringLiteral("Hall 3 first floor")},
        {"override", QStringLiteral("Hall \u202Efdp.exe"), QStringLiteral("Hall fdp.exe")},
        {"embeddings and isolates", QStringLiteral("\u202A\u202B\u202C\u202DA\u2066\u2067\u2068\u2069B"),
         QStringLiteral("AB")},
        {"right-to-left letters stay", QStringLiteral("\u05E9\u05DC\u05D5\u05DD Hall"),
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD Hall")},
        {"marks that join stay", QStringLiteral("a\u200Db\u200Ec"), QStringLiteral("a\u200Db\u200Ec")},
        {"astral letters stay", QStringLiteral("\U0001F3DB Hall"), QStringLiteral("\U0001F3DB Hall")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ShownField(c.value), c.shown);
    }
    // U+2068 and U+2069 open and close an isolate, which keeps a right-to-left value from
    // reordering the text around it. An empty value gets no marks. ShownField drops both
    // characters, so a value cleaned by it first cannot close the isolate early.
    EXPECT_EQ(IsolatedField(QStringLiteral("Hall")), QStringLiteral("\u2068Hall\u2069"));
    EXPECT_EQ(IsolatedField(QString()), QString());
}
