// Where a save lands and what it keeps: links, hard links, modes under each
// umask, owners, read-only and odd targets, long names, folders that take no
// new file, and temporary files a killed save left.
#include "platform/FileAccess.h"
#include "platform/UserSettings.h"
#include "testing/FailingDisk.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct stat StatOf(const QString &path)
{
    struct stat st {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Sets the umask for its lifetime.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : FOld(::umask(mask)) {}
    ~ScopedUmask() { ::umask(FOld); }

private:
    mode_t FOld;
};

class SavePath : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(SavePath, NewFilesTakeTheUmaskReplacedOnesKeepTheirMode)
{
    struct Case {
        mode_t umask, expected;
    };
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}, Case{0, 0666}}) {
        SCOPED_TRACE(c.umask);
        const ScopedUmask mask(c.umask);
        const QString path = Path("new.ini");
        QFile::remove(path);
        ASSERT_TRUE(WriteFileAtomically(path, "a"));
        EXPECT_EQ(StatOf(path).st_mode & 07777, c.expected);
        // A replaced file keeps what it had, whatever the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        ASSERT_TRUE(WriteFileAtomically(path, "b"));
        EXPECT_EQ(StatOf(path).st_mode & 07777, mode_t(0640));
        EXPECT_EQ(ReadTestFile(path), "b");
    }
}

TEST_F(SavePath, ReplacedFilesKeepOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const QString path = Path("theirs.ini");
    WriteTestBytes(path, "old");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(ReadTestFile(path), "new");
}

TEST_F(SavePath, AChainOfLinksLeadsToTheFileItNames)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    WriteTestBytes(Path("sub/c.ini"), "old");
    ASSERT_EQ(::symlink("sub/c.ini", QFile::encodeName(Path("b.ini")).constData()), 0);
    ASSERT_EQ(::symlink("b.ini", QFile::encodeName(Path("a.ini")).constData()), 0);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(Path("a.ini"), "new", &error)) << error.toStdString();
    EXPECT_TRUE(S_ISLNK(StatOf(Path("a.ini")).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(Path("b.ini")).st_mode));
    EXPECT_EQ(ReadTestFile(Path("sub/c.ini")), "new");

    // A link to itself is a loop, told as such; nothing is written.
    ASSERT_EQ(::symlink("loop.ini", QFile::encodeName(Path("loop.ini")).constData()), 0);
    EXPECT_FALSE(WriteFileAtomically(Path("loop.ini"), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ELOOP)));

    // A dangling link makes its target.
    ASSERT_EQ(::symlink("made.ini", QFile::encodeName(Path("dangling.ini")).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("dangling.ini"), "made"));
    EXPECT_TRUE(S_ISLNK(StatOf(Path("dangling.ini")).st_mode));
    EXPECT_EQ(ReadTestFile(Path("made.ini")), "made");
}

TEST_F(SavePath, HardLinksKeepSharingTheFile)
{
    WriteTestBytes(Path("one.ini"), "old content, longer than the new");
    ASSERT_EQ(::link(QFile::encodeName(Path("one.ini")).constData(), QFile::encodeName(Path("two.ini")).constData()),
              0);
    const ino_t inode = StatOf(Path("one.ini")).st_ino;
    QString error;
    ASSERT_TRUE(WriteFileAtomically(Path("one.ini"), "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(Path("two.ini")), "new");
    EXPECT_EQ(StatOf(Path("one.ini")).st_ino, inode);
    EXPECT_EQ(StatOf(Path("two.ini")).st_nlink, nlink_t(2));
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("one.ini"), QStringLiteral("two.ini")}));
}

// Fails the write of an in-place save after the old content is safe.
class FullDiskInPlace : public FileSystemCalls
{
public:
    explicit FullDiskInPlace(QByteArray target) : FTarget(std::move(target)), FScope(*this) {}
    int Open(const char *path, int flags, mode_t mode) override
    {
        const int fd = FileSystemCalls::Open(path, flags, mode);
        if (FTarget == path)
            FTargetFd = fd;
        return fd;
    }
    ssize_t Write(int fd, const void *data, size_t size) override
    {
        if (fd == FTargetFd && ++FWrites == 1) {
            // Half of it lands, then the disk is full.
            const ssize_t half = FileSystemCalls::Write(fd, data, size / 2);
            (void)half;
            errno = ENOSPC;
            return -1;
        }
        return FileSystemCalls::Write(fd, data, size);
    }

private:
    QByteArray FTarget;
    int FTargetFd = -1;
    int FWrites = 0;
    ScopedFileSystem FScope;
};

TEST_F(SavePath, AFailedInPlaceWritePutsTheOldContentBack)
{
    const QByteArray old("[Room]\nRoomLength=40\n");
    WriteTestBytes(Path("one.ini"), old);
    ASSERT_EQ(::link(QFile::encodeName(Path("one.ini")).constData(), QFile::encodeName(Path("two.ini")).constData()),
              0);
    QString error;
    {
        FullDiskInPlace disk(QFile::encodeName(Path("one.ini")));
        EXPECT_FALSE(WriteFileAtomically(Path("one.ini"), QByteArray(5000, 'n'), &error));
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(ReadTestFile(Path("one.ini")), old);
    EXPECT_EQ(ReadTestFile(Path("two.ini")), old);
    EXPECT_TRUE(QDir(QDir::tempPath())
                    .entryList({QString::fromLatin1(TemporaryFilePrefix) + '*'}, QDir::Hidden | QDir::Files)
                    .filter(QString::number(::getpid()))
                    .isEmpty())
        << "the copy of the old content is removed";
}

// A folder that takes no new file: making the temporary file is refused.
class NoNewFiles : public FileSystemCalls
{
public:
    explicit NoNewFiles(QByteArray folder) : FFolder(std::move(folder)), FScope(*this) {}
    int Open(const char *path, int flags, mode_t mode) override
    {
        if ((flags & O_CREAT) && QByteArray(path).startsWith(FFolder)) {
            errno = EACCES;
            return -1;
        }
        return FileSystemCalls::Open(path, flags, mode);
    }

private:
    QByteArray FFolder;
    ScopedFileSystem FScope;
};

TEST_F(SavePath, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    WriteTestBytes(Path("room.ini"), "old and long");
    const ino_t inode = StatOf(Path("room.ini")).st_ino;
    QString error;
    {
        NoNewFiles folder(QFile::encodeName(dir.path()) + '/');
        ASSERT_TRUE(WriteFileAtomically(Path("room.ini"), "new", &error)) << error.toStdString();
        // A new file cannot be made there at all.
        EXPECT_FALSE(WriteFileAtomically(Path("fresh.ini"), "x", &error));
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    EXPECT_EQ(ReadTestFile(Path("room.ini")), "new");
    EXPECT_EQ(StatOf(Path("room.ini")).st_ino, inode);
}

TEST_F(SavePath, RefusesReadOnlyAndOddTargetsAtOnce)
{
    WriteTestBytes(Path("readonly.ini"), "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly.ini")).constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.pdf")).constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(Path("device.ini")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));

    struct Case {
        const char *name;
        QString reason;
    };
    const Case cases[] = {
        {"readonly.ini", QString::fromLocal8Bit(std::strerror(EACCES))},
        {"pipe.pdf", QStringLiteral("Not a regular file")},
        {"device.ini", QStringLiteral("Not a regular file")},
        {"folder.ini", QString::fromLocal8Bit(std::strerror(EISDIR))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        QString error;
        EXPECT_FALSE(CheckWriteTarget(Path(c.name), &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(WriteFileAtomically(Path(c.name), "new", &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_LT(clock.elapsed(), 5000) << "never waits for a reader";
    }
    EXPECT_EQ(ReadTestFile(Path("readonly.ini")), "kept");
    EXPECT_TRUE(S_ISFIFO(StatOf(Path("pipe.pdf")).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(Path("device.ini")).st_mode));
    EXPECT_TRUE(S_ISCHR(StatOf(QStringLiteral("/dev/null")).st_mode));
    EXPECT_TRUE(CheckWriteTarget(Path("missing.ini")));
}

TEST_F(SavePath, ANameAsLongAsNamesGoCanBeSaved)
{
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".ini");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(dir.filePath(name), "saved", &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(dir.filePath(name)), "saved");
}

TEST_F(SavePath, TemporaryFilesOfAKilledSaveGoWithTheNextSave)
{
    // A process that has ended: its pid is free.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString prefix = QString::fromLatin1(TemporaryFilePrefix);
    const QString dead = prefix + QString::number(child) + QStringLiteral("-abc.tmp");
    const QString alive = prefix + QString::number(::getppid()) + QStringLiteral("-abc.tmp");
    const QString other = QStringLiteral(".someone-else-123-abc.tmp");
    for (const QString &name : {dead, alive, other})
        WriteTestBytes(dir.filePath(name), "left over");

    ASSERT_TRUE(WriteFileAtomically(Path("room.ini"), "saved"));
    const QStringList left = Entries();
    EXPECT_FALSE(left.contains(dead));
    EXPECT_TRUE(left.contains(alive)) << "a save still running keeps its file";
    EXPECT_TRUE(left.contains(other));
}

TEST_F(SavePath, SettingsThatCannotBeReadOrWrittenAreLeftAlone)
{
    UserSettings::SetFolder(dir.path());
    const QString file = UserSettings::FilePath();
    struct Case {
        const char *name;
        std::function<void()> make;
        std::function<bool()> untouched;
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0); },
         [&] { return S_ISFIFO(StatOf(file).st_mode); }},
        {"link to a device", [&] { ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(file).constData()), 0); },
         [&] { return S_ISLNK(StatOf(file).st_mode) && S_ISCHR(StatOf(QStringLiteral("/dev/null")).st_mode); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(file)); }, [&] { return QFileInfo(file).isDir(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 7).toInt(), 7);
        UserSettings::SetValue(QStringLiteral("Room/Coverage"), true);
        EXPECT_TRUE(c.untouched());
        EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 7).toInt(), 7);
        if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
            QDir(file).removeRecursively();
        else
            QFile::remove(file);
    }
    // A settings file made new is the user's alone under umask 077.
    {
        const ScopedUmask mask(077);
        UserSettings::SetValue(QStringLiteral("Room/Coverage"), true);
    }
    EXPECT_EQ(StatOf(file).st_mode & 07777, mode_t(0600));
    EXPECT_TRUE(UserSettings::Value(QStringLiteral("Room/Coverage"), false).toBool());
    UserSettings::SetFolder(QString());
}

} // namespace
