#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "room/TForm1.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

using Asked = ScriptedPrompts::Asked;

// A project named on the command line opens as through the Open button, but
// without its dialog.
class OpenProject : public ::testing::Test
{
protected:
    QString WriteFile(const QString &name, const QByteArray &content) { return WriteTestFile(dir, name, content); }

    QTemporaryDir dir;
    RoomState room;
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    TForm1 form{room, prompts, printer};
};

TEST_F(OpenProject, ShowsTheRoomAndProposesTheFileForSaving)
{
    const QString file =
        WriteFile("hall.ini", "[Room]\nRoomLength=25\nRoomWidth=18\nRoomHeight=6\nChannels=8\nRadiatorCnt=1\n"
                              "[Radiators]\nPosX1=4\nPosY1=7\n");
    EXPECT_TRUE(form.OpenProject(file));

    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(room.RoomLength, 25);
    EXPECT_EQ(room.Channels, 8);
    ASSERT_EQ(room.RadiatorList.size(), 1u);
    EXPECT_EQ(room.RadiatorList[0]->PosY, 7);
    EXPECT_EQ(form.RxSpinEdit_Width->text(), "18.0");
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_EQ(form.ProjectFileName(), file);

    // Save proposes the opened file, as after an Open through the dialog.
    prompts.fileNames.push_back(std::nullopt);
    form.Button_SaveClick();
    ASSERT_EQ(prompts.Count(Asked::SaveFile), 1);
    EXPECT_EQ(prompts.asked.back().options.fileName, file);
}

TEST_F(OpenProject, RefusedFileIsReportedAndNotAdopted)
{
    const QString huge = WriteFile("huge.ini", "[Room]\nRadiatorCnt=2000000000\n");
    // Counts beyond 32 bits are refused as the command line refuses them, not opened empty.
    const QString beyond = WriteFile("beyond.ini", "[Room]\nRadiatorCnt=2147483648\n");
    const QString exponent = WriteFile("exponent.ini", "[Room]\nRadiatorCnt=1e5\n");
    for (const QString &file : {dir.filePath("absent.ini"), huge, beyond, exponent}) {
        SCOPED_TRACE(file.toStdString());
        prompts.asked.clear();
        EXPECT_FALSE(form.OpenProject(file));
        EXPECT_EQ(prompts.Count(Asked::Error), 1);
        EXPECT_TRUE(prompts.asked.back().text.contains(QFileInfo(file).fileName()));
        EXPECT_TRUE(form.ProjectFileName().isEmpty());
    }
}

} // namespace
