#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own folder and leaves the XDG location as it found it.
class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        UserSettings::SetFolder(QString());
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", savedXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QTemporaryDir dir;
    QByteArray savedXdg;
    bool hadXdg = false;
};

TEST_F(UserSettingsTest, LivesInTheSuiteFolderOfXdgConfigHome)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(UserSettings::Folder(), dir.filePath("ir-planning-suite"));
    EXPECT_EQ(QFileInfo(UserSettings::FilePath()).absolutePath(), dir.filePath("ir-planning-suite"));

    // The folder is made on the first write.
    UserSettings::SetValue("Dialogs/LastFolder", "/home/user/plans");
    EXPECT_TRUE(QFile::exists(UserSettings::FilePath()));
    EXPECT_EQ(UserSettings::Value("Dialogs/LastFolder"), QVariant("/home/user/plans"));
}

TEST_F(UserSettingsTest, WithoutXdgConfigHomeUsesDotConfig)
{
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserSettings::Folder(), QDir::home().filePath(".config/ir-planning-suite"));
}

TEST_F(UserSettingsTest, WritesAtOnceAndReadsWhatAnEarlierRunLeft)
{
    UserSettings::SetFolder(dir.path());
    UserSettings::SetValue("Dialogs/LastFolder", "/srv/plans");
    // On disk without waiting for the program to end.
    const QByteArray written = Read(dir.filePath("settings.ini"));
    EXPECT_TRUE(written.contains("[Dialogs]")) << written.constData();
    EXPECT_TRUE(written.contains("LastFolder=/srv/plans")) << written.constData();

    // A file left by an earlier run, in a fresh folder so nothing is cached.
    QTemporaryDir earlier;
    ASSERT_TRUE(earlier.isValid());
    QFile file(earlier.filePath("settings.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Dialogs]\nLastFolder=/home/user/rooms\n[Other]\nCount=3\n");
    file.close();
    UserSettings::SetFolder(earlier.path());
    EXPECT_EQ(UserSettings::Value("Dialogs/LastFolder").toString(), "/home/user/rooms");
    EXPECT_EQ(UserSettings::Value("Other/Count").toInt(), 3);

    // Another key leaves the rest of the file alone.
    UserSettings::SetValue("Dialogs/LastFolder", "/tmp");
    EXPECT_EQ(UserSettings::Value("Other/Count").toInt(), 3);
    EXPECT_TRUE(Read(earlier.filePath("settings.ini")).contains("LastFolder=/tmp"));
}

TEST_F(UserSettingsTest, MissingKeysGiveTheFallback)
{
    UserSettings::SetFolder(dir.path());
    EXPECT_FALSE(UserSettings::Value("Dialogs/LastFolder").isValid());
    EXPECT_EQ(UserSettings::Value("Dialogs/LastFolder", "/home"), QVariant("/home"));
    UserSettings::SetValue("Dialogs/LastFolder", "/srv");
    EXPECT_EQ(UserSettings::Value("Dialogs/LastFolder", "/home"), QVariant("/srv"));
}

TEST_F(UserSettingsTest, AnUnwritableFolderLeavesTheSettingsAlone)
{
    // A file where the folder should be: nothing can be written below it.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    UserSettings::SetFolder(dir.filePath("blocked"));
    UserSettings::SetValue("Dialogs/LastFolder", "/srv");
    EXPECT_EQ(Read(dir.filePath("blocked")), "not a folder");
    EXPECT_EQ(UserSettings::Value("Dialogs/LastFolder", "none"), QVariant("none"));
}

} // namespace
