/*
 * Exercises file writing and reading in a real temporary folder. A write must either put the
 * complete new content in place or leave the old file as it was, with no temporary file beside it
 * and the system's reason in the error text. The failure tests repeat this for every step at which
 * FailingDisk can fail. Reads must accept only regular files within a size limit, and must return
 * instead of waiting on anything else.
 */
#include "platform/FileAccess.h"
#include "platform/WindowBitmap.h"

#include "testing/FailingDisk.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

class FileAccessTest : public testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Hidden is needed to see a leftover temporary file whose name starts with a dot, and System
    // to see entries such as FIFOs and broken links. Folders are left out.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------- writing

TEST_F(FileAccessTest, WritesNewAndReplacesOldKeepingMode)
{
    const QString path = dir.filePath(QStringLiteral("room.ini"));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(path), "first");

    // Mode 0640 differs from the 0644 a new file usually gets, so a replacement made with default
    // permissions would show.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray(200000, 'x'), &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(path), QByteArray(200000, 'x'));
    // Qt also reports what the current user may do, which depends on who runs the test. Only the
    // owner, group and other bits are compared.
    const QFile::Permissions modeBits = ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(QFile::permissions(path) & modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("room.ini")})) << "no temporary file left";

    // Empty content is a valid write and leaves a file of zero bytes.
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray(), &error));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(FileAccessTest, WritesThroughALinkAndKeepsIt)
{
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    WriteTestBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    // A rename onto the link's own path would turn it into a regular file and leave "old" in the
    // target; the two checks below catch both. The error argument may be left out.
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadTestFile(target), "new");
}

class FailedWrite : public FileAccessTest, public testing::WithParamInterface<FailingDisk::Step>
{
};

TEST_P(FailedWrite, LeavesTheOldFileAndGivesTheSystemsReason)
{
    const QString path = dir.filePath(QStringLiteral("room.ini"));
    const QByteArray old("[Room]\r\nRoomLength=40\r\n");
    WriteTestBytes(path, old);
    {
        // Lives only in this block, so it is gone before the old file is read back and before the
        // second FailingDisk is made.
        FailingDisk disk(GetParam());
        QString error;
        EXPECT_FALSE(WriteFileAtomically(path, QByteArray(100000, 'n'), &error));
        EXPECT_EQ(error, QStringLiteral("No space left on device"));
    }
    EXPECT_EQ(ReadTestFile(path), old);
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("room.ini")})) << "no temporary file left";

    // A file that did not exist is not made.
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    // A different error code from the first round shows that the message follows the actual
    // failure and is not a fixed text.
    FailingDisk disk(GetParam(), EIO);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(fresh, "xy", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_FALSE(QFile::exists(fresh));
}

// Instantiates the whole FailedWrite suite, so the bitmap test further down also runs once per
// failing step.
INSTANTIATE_TEST_SUITE_P(EveryStep, FailedWrite, testing::ValuesIn(AllFailingSteps),
                         [](const testing::TestParamInfo<FailingDisk::Step> &info) {
                             return std::string(FailingDisk::Name(info.param));
                         });

// Saving a picture has to give the same guarantee as WriteFileAtomically: old bytes kept, reason
// reported, nothing left behind.
TEST_P(FailedWrite, BitmapKeepsTheOldFile)
{
    const QString path = dir.filePath(QStringLiteral("plot.bmp"));
    WriteTestBytes(path, "old picture");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::blue);
    FailingDisk disk(GetParam());
    QString error;
    EXPECT_FALSE(WriteBmpFile(image, path, &error));
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    EXPECT_EQ(ReadTestFile(path), "old picture");
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("plot.bmp")}));
}

TEST_F(FileAccessTest, RefusesToReplaceWhatIsNoRegularFile)
{
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(folder, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
    // refusal has to come without such a wait.
    EXPECT_FALSE(WriteFileAtomically(fifo, "x", &error));
    // Fails if the FIFO was replaced by a regular file, as a rename over it would do.
    EXPECT_FALSE(QFileInfo(fifo).isFile());

    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("no/folder/x.ini")), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(WriteFileAtomically(QString(), "x", &error));
}

// ---------------------------------------------------------------- reading

TEST_F(FileAccessTest, ReadsRegularFilesWithinTheLimit)
{
    const QString path = dir.filePath(QStringLiteral("room.ini"));
    WriteTestBytes(path, QByteArray(1000, 'r'));
    QByteArray bytes;
    QString error;
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999.
    EXPECT_EQ(ReadRegularFile(path, 1000, &bytes, &error), FileReadStatus::Read);
    EXPECT_EQ(bytes, QByteArray(1000, 'r'));

    EXPECT_EQ(ReadRegularFile(path, 999, &bytes, &error), FileReadStatus::Failed);
    EXPECT_FALSE(error.isEmpty());

    // A missing file has its own status, so a caller can tell it from one that exists but cannot
    // be read.
    EXPECT_EQ(ReadRegularFile(dir.filePath(QStringLiteral("none.ini")), 1000, &bytes, &error), FileReadStatus::Missing);
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST_F(FileAccessTest, RefusesWhatWouldBlockOrNeverEnd)
{
    const QString fifo = dir.filePath(QStringLiteral("x.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    // Reached through a link, so the type check has to look at the link's target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // Reading a FIFO would wait for a writer; /dev/zero never ends.
    for (const QString &path : {fifo, zero, folder}) {
        QByteArray bytes;
        QString error;
        // The 64 MiB limit alone would not stop these: a FIFO and /dev/zero both report a size of
        // 0. The refusal has to come from the file type.
        EXPECT_EQ(ReadRegularFile(path, qint64(64) << 20, &bytes, &error), FileReadStatus::Failed)
            << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(bytes.isEmpty());
    }
}

} // namespace
