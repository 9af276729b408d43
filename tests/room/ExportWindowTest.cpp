#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <numbers>

#include "reception/Venue.h"
#include "room/ExportMenu.h"
#include "room/ProjectFile.h"
#include "testing/ScriptedPrompts.h"
#include "tests/support/TestFiles.h"

namespace {

RoomState SmallRoom()
{
    RoomState room;
    room.RoomLength = 20;
    room.RoomWidth = 10;
    room.RadiatorList.push_back(
        std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 2, 5, 0, 30 * std::numbers::pi / 180}));
    CablingPlan plan;
    plan.Radiators.resize(1);
    room.Cabling = plan;
    return room;
}

// The window's exports: the dialog proposes the project's name with the
// export's suffix, the file written is the one the command line writes, and
// a refusal is told with the old file kept.
TEST(ExportWindow, WritesWhatTheDialogNamesOrTellsWhyNot)
{
    QTemporaryDir dir;
    const RoomState room = SmallRoom();
    const QString project = dir.filePath("hall.ini");
    ASSERT_TRUE(WriteProjectFile(project, room));
    const QByteArray projectBytes = ReadTestFile(project);
    QWidget parent;
    struct Case {
        ExportKind kind;
        const char *proposed;
        const char *starts;
    };
    const Case cases[] = {{ExportKind::Dxf, "hall.dxf", "999\n"},
                          {ExportKind::Schedule, "hall.csv", "Number,Model"},
                          {ExportKind::Bill, "hall.csv", "Item,Quantity,Unit"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposed);
        ScriptedPrompts prompts;
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(c.proposed));
        prompts.fileNames.push_back(out);
        ExportFromWindow(&parent, prompts, c.kind, room, project);
        ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
        EXPECT_EQ(prompts.asked.front().options.fileName, QString::fromLatin1(c.proposed));
        EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
        QString error;
        EXPECT_EQ(ReadTestFile(out), RenderExport(c.kind, room, ExportOptions{}, &error));
        EXPECT_TRUE(ReadTestFile(out).startsWith(c.starts));

        // Named the project itself: an error, the project as it was.
        ScriptedPrompts again;
        again.fileNames.push_back(project);
        ExportFromWindow(&parent, again, c.kind, room, project);
        EXPECT_EQ(again.Count(ScriptedPrompts::Asked::Error), 1);
        EXPECT_EQ(ReadTestFile(project), projectBytes);
    }

    // No seats: said before any file is asked for.
    ScriptedPrompts prompts;
    prompts.fileNames.push_back(dir.filePath("seats.csv"));
    ExportFromWindow(&parent, prompts, ExportKind::Seats, room, project);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 0);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("seats.csv")));
}

// The menu offers the four exports, each with a letter of its own.
TEST(ExportWindow, MenuEntriesHaveDistinctMnemonics)
{
    QWidget parent;
    ScriptedPrompts prompts;
    const RoomState room = SmallRoom();
    QMenu menu;
    menu.addAction(QStringLiteral("Title block..."));
    AddExportEntries(menu, &parent, prompts, room, [] { return QString(); });
    ASSERT_EQ(menu.actions().size(), 5);
    QString letters;
    for (QAction *action : menu.actions()) {
        const QString text = action->text();
        const qsizetype at = text.indexOf(u'&');
        if (at < 0)
            continue;
        const QChar letter = text.at(at + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
        letters += letter;
    }
    EXPECT_EQ(letters.size(), 4);
}

} // namespace
