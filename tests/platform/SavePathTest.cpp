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

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <signal.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link is reported as itself and not as the file it names; the link
// checks below depend on that. If the call fails, the test is marked failed and a zeroed structure
// comes back.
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
    // umask sets the new mask and returns the old one, which the destructor puts back. The mask
    // belongs to the whole process, so it also shapes files made by other code while this object
    // lives.
    explicit ScopedUmask(mode_t mask) : FOld(::umask(mask)) {}
    ~ScopedUmask() { ::umask(FOld); }

private:
    mode_t FOld;
};

class SavePath : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(state.isValid());
        // Backups that cannot lie beside their file go to the user's folder: here, the test's own.
        if (qEnvironmentVariableIsSet("XDG_STATE_HOME"))
            oldState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    }
    void TearDown() override
    {
        // Null stands for a variable that was not set, which has to be removed again; an empty
        // value would leave it defined.
        if (oldState.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", oldState);
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList Entries() const
    {
        // Hidden brings in names that start with a dot and System brings in pipes and dangling
        // links, so such leftovers show up in a comparison. Folders are left out.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir dir;
    QTemporaryDir state;
    QByteArray oldState;
};

TEST_F(SavePath, NewFilesTakeTheUmaskReplacedOnesKeepTheirMode)
{
    struct Case {
        mode_t umask, expected;
    };
    // A new file gets 0666 without the bits of the umask: 022 leaves 0644, 077 leaves 0600, 002
    // leaves 0664 and 0 leaves all of 0666.
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}, Case{0, 0666}}) {
        SCOPED_TRACE(c.umask);
        const ScopedUmask mask(c.umask);
        const QString path = Path("new.ini");
        // Without this the second round would find the first round's file with mode 0640 and test
        // a replacement instead of a new file.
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
    // chown takes bare numbers, so neither id needs an account on the machine. A file created by
    // root would belong to user 0, so finding 4321 again shows that the save carried the owner
    // over.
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
    // A relative link is resolved from the folder that holds it, so a.ini leads to b.ini and that
    // to sub/c.ini. Renaming a new file over a.ini would turn the link into a plain file and leave
    // sub/c.ini old.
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
    // The length matters: writing three bytes in place without cutting the file would leave "new
    // content, longer than the new".
    WriteTestBytes(Path("one.ini"), "old content, longer than the new");
    ASSERT_EQ(::link(QFile::encodeName(Path("one.ini")).constData(), QFile::encodeName(Path("two.ini")).constData()),
              0);
    const ino_t inode = StatOf(Path("one.ini")).st_ino;
    QString error;
    ASSERT_TRUE(WriteFileAtomically(Path("one.ini"), "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(Path("two.ini")), "new");
    // Renaming a new file into place would give one.ini another inode and leave two.ini with the
    // old content. The same inode and a link count of 2 show that the shared file itself was
    // written.
    EXPECT_EQ(StatOf(Path("one.ini")).st_ino, inode);
    EXPECT_EQ(StatOf(Path("two.ini")).st_nlink, nlink_t(2));
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("one.ini"), QStringLiteral("two.ini")}));
}

// Fails the write of an in-place save after the old content is safe.
class FullDiskInPlace : public FileSystemCalls
{
public:
    // FScope is declared last, so it receives this object only after the other members have their
    // values, and it is destroyed before them.
    explicit FullDiskInPlace(QByteArray target) : FTarget(std::move(target)), FScope(*this) {}
    int Open(const char *path, int flags, mode_t mode) override
    {
        const int fd = FileSystemCalls::Open(path, flags, mode);
        // Remembers the descriptor of the latest open of the target, so that Write can tell it
        // from other files the save writes, such as the copy of the old content.
        if (FTarget == path)
            FTargetFd = fd;
        return fd;
    }
    ssize_t Write(int fd, const void *data, size_t size) override
    {
        // The descriptor is compared first, so FWrites counts writes to the target alone. Just the
        // first one fails; later ones go through, which lets the save put the old content back.
        if (fd == FTargetFd && ++FWrites == 1) {
            // Half of it lands, then the disk is full.
            const ssize_t half = FileSystemCalls::Write(fd, data, size / 2);
            (void)half;
            // Set after the real write, since that call may change errno itself.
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
        // The new content is far longer than the 21 old bytes: if all 5000 come in one call, 2500
        // land before the failure. Putting the old content back therefore has to shorten the file
        // as well as rewrite its start.
        FullDiskInPlace disk(QFile::encodeName(Path("one.ini")));
        EXPECT_FALSE(WriteFileAtomically(Path("one.ini"), QByteArray(5000, 'n'), &error));
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(ReadTestFile(Path("one.ini")), old);
    EXPECT_EQ(ReadTestFile(Path("two.ini")), old);
    // Other processes may use the same temporary folder, so the names are narrowed to the prefix
    // and then to this process's id.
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
        // Refuses by flag and path, so an existing file can still be opened by a call without
        // O_CREAT. This works for root too, whom folder permissions would not stop.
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
        // The slash closes the prefix: without it, a path whose folder name merely begins like
        // this one would be refused as well.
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
    // The refusal is expected for root too, whom the kernel would let write a file of mode 0444,
    // so a failing open alone is not enough to detect it.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly.ini")).constData(), 0444), 0);
    // Opening a pipe for writing normally blocks until something reads from it, so a save that
    // simply opened its target would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.pdf")).constData(), 0644), 0);
    // The link is followed before the type is judged. Replacing its target by a rename could
    // destroy /dev/null when the test runs as root; the S_ISCHR check below would show that.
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
        // The check and the save must give the same answer and the same text, so a caller can ask
        // first and report the reason without writing.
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
    // 251 letters and the four characters of ".ini" make 255 bytes, the usual limit for one name.
    // A temporary name built by adding to the target's name would go over it.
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
    // Until it is waited for, the ended child stays as a zombie and its id still counts as
    // existing.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString prefix = QString::fromLatin1(TemporaryFilePrefix);
    const QString dead = prefix + QString::number(child) + QStringLiteral("-abc.tmp");
    // Takes the id of the test program's parent, a running process other than this one, as the
    // owner of a save in progress.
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
    // SetFolder is called without an object, so its effect outlasts the test; the last line resets
    // it for the tests that follow.
    UserSettings::SetFolder(dir.path());
    const QString file = UserSettings::FilePath();
    struct Case {
        const char *name;
        // An ASSERT leaves only the function it stands in, so a failed make ends the lambda and
        // not the test.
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
        // 7 is the fallback, so getting it back means that nothing was read. It must still come
        // back after SetValue: a write that was refused may not look like a stored value.
        EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 7).toInt(), 7);
        UserSettings::SetValue(QStringLiteral("Room/Coverage"), true);
        EXPECT_TRUE(c.untouched());
        EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 7).toInt(), 7);
        // isDir follows links, so the second condition makes sure that a link is removed itself
        // and not the folder it might lead to.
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

// A process killed at the n-th call a write makes; a write is killed half
// way through. Calls into other folders than the ones named are not counted.
class KillAtCall : public FileSystemCalls
{
public:
    // n counts from 1, and an empty folder name turns the refusal of new files off. The overridden
    // calls share one counter, so n walks through them in the order the save makes them.
    KillAtCall(int n, QByteArray refuseNewFilesIn) : FN(n), FRefuse(std::move(refuseNewFilesIn)), FScope(*this) {}
    int Open(const char *path, int flags, mode_t mode) override
    {
        Step();
        if (!FRefuse.isEmpty() && (flags & O_CREAT) && QByteArray(path).startsWith(FRefuse)) {
            errno = EACCES;
            return -1;
        }
        return FileSystemCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void *data, size_t size) override
    {
        // Counts for itself instead of calling Step, because half the data has to land before the
        // signal. SIGKILL cannot be caught, so no destructor or clean-up of the save runs
        // afterwards.
        if (++FCalls == FN) {
            (void)FileSystemCalls::Write(fd, data, size / 2);
            ::raise(SIGKILL);
        }
        return FileSystemCalls::Write(fd, data, size);
    }
    // The comma runs Step first, so the process dies before the call takes effect.
    int Sync(int fd) override { return Step(), FileSystemCalls::Sync(fd); }
    int Close(int fd) override { return Step(), FileSystemCalls::Close(fd); }
    int Rename(const char *from, const char *to) override { return Step(), FileSystemCalls::Rename(from, to); }
    int Unlink(const char *path) override { return Step(), FileSystemCalls::Unlink(path); }
    int Truncate(int fd, off_t size) override { return Step(), FileSystemCalls::Truncate(fd, size); }

private:
    void Step()
    {
        if (++FCalls == FN)
            ::raise(SIGKILL);
    }
    int FN;
    int FCalls = 0;
    QByteArray FRefuse;
    ScopedFileSystem FScope;
};

// An in-place write killed at any step: the next run never takes a half
// written file for whole. It reads the old or the new content, or is told
// where the complete old content is; the next save leaves no backup.
TEST_F(SavePath, AnInPlaceWriteKilledAtAnyStepIsFoundByTheNextRun)
{
    // Without truncation the file would keep 20007 bytes, the 12007 new ones followed by 8000 old
    // ones, and match neither content.
    const QByteArray old = QByteArray(20000, 'o') + "old end";
    const QByteArray fresh = QByteArray(12000, 'n') + "new end"; // shorter: a missing truncation shows
    struct Case {
        const char *name;
        bool hardLinked;
        bool folderTakesNoNewFile; // the backup goes to the user's folder
    };
    const Case cases[] = {
        {"HardLinked", true, false},
        {"FolderTakesNoNewFile", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> outcomes;
        // n grows by one per round until the save finishes before its n-th call. The old content
        // is laid out afresh each time, so the kills all start from the same state.
        for (int n = 1;; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            const QString target = Path("room.ini");
            WriteTestBytes(target, old);
            QFile::remove(Path("link.ini"));
            if (c.hardLinked) {
                ASSERT_EQ(
                    ::link(QFile::encodeName(target).constData(), QFile::encodeName(Path("link.ini")).constData()), 0);
            }
            const pid_t child = ::fork();
            if (child == 0) {
                // Made in the child alone, so the signal spares the test itself. _exit then keeps
                // the child from running the fixture's destructors, which would delete the folders
                // the parent still needs.
                KillAtCall kill(n, c.folderTakesNoNewFile ? QFile::encodeName(dir.path()) + '/' : QByteArray());
                ::_exit(WriteFileAtomically(target, fresh) ? 0 : 1);
            }
            ASSERT_GT(child, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status);
            if (!killed) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
            }

            QByteArray read;
            QString error;
            const FileReadStatus got = ReadRegularFile(target, 1 << 20, &read, &error);
            ASSERT_NE(got, FileReadStatus::Missing);
            if (got == FileReadStatus::Read) {
                EXPECT_TRUE(read == old || read == fresh) << "a file read is whole, " << read.size() << " bytes";
                outcomes.insert(read == old ? "old" : "new");
            } else {
                // A refused read is acceptable only when the complete old content can be found and
                // the message names its place.
                const QString backup = InterruptedWriteBackup(target);
                ASSERT_FALSE(backup.isEmpty()) << error.toStdString();
                EXPECT_TRUE(error.contains(backup)) << error.toStdString();
                EXPECT_TRUE(ReadTestFile(backup) == old) << "the backup is the whole old content";
                // Compares two truths: the hard-linked case needs its backup beside the file, and
                // the case whose folder takes no new file needs it elsewhere.
                EXPECT_EQ(QFileInfo(backup).absolutePath() == dir.path(), !c.folderTakesNoNewFile);
                outcomes.insert("told");
            }

            // The next save clears it all up.
            ASSERT_TRUE(WriteFileAtomically(target, "final", &error)) << error.toStdString();
            ASSERT_EQ(ReadRegularFile(target, 1 << 20, &read, &error), FileReadStatus::Read) << error.toStdString();
            EXPECT_EQ(read, "final");
            EXPECT_TRUE(InterruptedWriteBackup(target).isEmpty());
            EXPECT_EQ(Entries(), c.hardLinked ? QStringList({QStringLiteral("link.ini"), QStringLiteral("room.ini")})
                                              : QStringList({QStringLiteral("room.ini")}));
            EXPECT_TRUE(
                QDir(state.path() + QStringLiteral("/irplan-backups")).entryList(QDir::Files | QDir::Hidden).isEmpty());
            // The loop ends only here, so the save that ran to its end passes the same checks for
            // leftovers.
            if (!killed)
                break;
            ASSERT_LT(n, 100) << "the write never ended";
        }
        // All three results must occur: old from early kills, told from those in the middle of the
        // overwrite, new from late ones or the finished save. A missing one would mean that the
        // kills did not reach that stage.
        EXPECT_EQ(outcomes, (std::set<std::string>{"new", "old", "told"}));
    }
}

// Runs job in a child process as another user (nobody), and returns its exit code.
int RunAsNobody(const std::function<int()> &job)
{
    // The change of user cannot be taken back, so a child makes it. The job must not return 99,
    // which reports that the change failed; -1 means that there was no exit code at all.
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups go first, since after setresuid the process no longer has the right to change
        // them. Supplementary groups kept from root could also open files that nobody has no
        // access to.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(99);
        ::_exit(job());
    }
    int status = 0;
    // A failed fork is tested first, because waitpid with -1 would wait for any child.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A save over a file whose owner or group the saver cannot give a new file
// keeps them (written in place), or is refused with the reason.
TEST_F(SavePath, AnotherUsersFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to lay out files of other users and to become one";
    // QTemporaryDir makes its folder for the owner alone. With 0777 nobody may enter it and create
    // files, so the target's ownership, not the folder, decides how the save goes.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    struct Case {
        const char *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool saved;
    };
    // nobody has user and group 65534 and no other groups. It can write the first file through the
    // bits for others, but a new file would not belong to 4242. The second is its own, but it
    // cannot give a new file to group 4242. The third grants others reading only.
    const Case cases[] = {
        {"GroupWritableOfAnotherUser", 4242, 4242, 0666, true},
        {"OwnFileInAGroupNotOurs", 65534, 4242, 0664, true},
        {"NotWritableForUs", 4242, 4242, 0644, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = Path("shared.ini");
        WriteTestBytes(target, "old content");
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        const int result = RunAsNobody([&] { return WriteFileAtomically(target, "new content") ? 0 : 1; });
        ASSERT_NE(result, 99) << "could not become nobody";
        EXPECT_EQ(result, c.saved ? 0 : 1);
        const struct stat st = StatOf(target);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadTestFile(target), c.saved ? "new content" : "old content");
        EXPECT_EQ(Entries(), QStringList({QStringLiteral("shared.ini")})) << "no backup or temporary file left";
        QFile::remove(target);
    }
}

// An access list of version 2 in the kernel's form: (tag, permissions, id) entries.
QByteArray AccessList(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    QByteArray acl;
    // Writes the lowest byte first. The entry {0x02, 6, 4242} becomes 02 00 06 00 92 10 00 00,
    // since 4242 is 0x1092; with the 4-byte version in front, five entries make 44 bytes.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto &e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return acl;
}

QByteArray Attribute(const QString &path, const char *name)
{
    char value[4096];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray("<none>") : QByteArray(value, size);
}

// A save that replaces the file keeps its extended attributes and access
// list, and with them the group bits the list sets.
TEST_F(SavePath, ExtendedAttributesAndAccessListsStay)
{
    // Owner rw-, user 4242 rw-, group r--, mask rw-, others r--.
    const QByteArray acl = AccessList(
        {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 4242}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF}});
    struct Case {
        const char *name;
        const char *attribute;
        QByteArray value;
    };
    const Case cases[] = {
        {"UserAttribute", "user.origin", "surveyed 2026"},
        {"AccessList", "system.posix_acl_access", acl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = Path("room.ini");
        WriteTestBytes(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        // The skip leaves the whole test, so cases after the refused one are not run either.
        if (::setxattr(QFile::encodeName(target).constData(), c.attribute, c.value.constData(), size_t(c.value.size()),
                       0) != 0)
            GTEST_SKIP() << "the file system takes no " << c.attribute << ": " << std::strerror(errno);
        // Read after the attribute is set, because an access list changes the mode: its mask rw-
        // shows as the group bits, so 0644 becomes 0664. The save has to keep that value.
        const mode_t mode = StatOf(target).st_mode & 07777;
        QString error;
        ASSERT_TRUE(WriteFileAtomically(target, "new", &error)) << error.toStdString();
        EXPECT_EQ(ReadTestFile(target), "new");
        EXPECT_EQ(Attribute(target, c.attribute), c.value);
        EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
        QFile::remove(target);
    }
}

// The suite's own settings tell nobody: a save of them killed half way is
// undone by the next read or write.
TEST_F(SavePath, SettingsComeBackFromAnInterruptedSave)
{
    UserSettings::SetFolder(dir.path());
    const QString file = UserSettings::FilePath();
    const QByteArray before("[Room]\nCoverage=9\n");
    struct Case {
        const char *name;
        std::function<void()> next;
    };
    const Case cases[] = {
        {"Read", [] { EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 0).toInt(), 9); }},
        {"Written",
         [] {
             // The old content must be back before the new key is added; otherwise the cut-off
             // file would be saved with 1234567 in it.
             UserSettings::SetValue(QStringLiteral("Room/Other"), 1);
             EXPECT_EQ(UserSettings::Value(QStringLiteral("Room/Coverage"), 0).toInt(), 9);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestBytes(file, "[Room]\nCoverage=1234567"); // a new content cut short
        WriteTestBytes(file + QString::fromLatin1(BackupSuffix), before);
        c.next();
        EXPECT_FALSE(QFileInfo::exists(file + QString::fromLatin1(BackupSuffix)));
        // A prefix fits both cases: after reading, the file holds the old content; after writing,
        // Other follows Coverage in the same section.
        EXPECT_TRUE(ReadTestFile(file).startsWith(before));
    }
    UserSettings::SetFolder(QString());
}
