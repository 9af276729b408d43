#pragma once
// Whole-file reading and writing for every file the suite opens or saves.
//
// Writing goes to a new file beside the target, is flushed to the disk and
// only then renamed over the target, checking every step: a full disk, a
// short write or a failed flush or close leaves the old file byte for byte
// and reports the system's reason. A chain of links is followed to the file
// it names; that file keeps its mode, owner, group and extended attributes
// (access lists too). A file with other hard links, one in a folder nobody
// may write, or one whose owner, group or attributes a new file could not
// have, is written in place after its old content is kept in a backup named
// after it (see BackupSuffix). New files get 0666 less the umask. Folders, FIFOs, devices and read-only files are
// refused. The system calls go through a seam so that tests can make any step fail without relying on permissions (they
// run as root, which permissions do not stop).
//
// Reading takes only regular files up to a size limit: a FIFO, a device or a
// link to one would block or never end. A file whose in-place write was
// interrupted (a backup of it is there) is refused with a sentence naming the
// backup, unless the write had not changed it yet.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The system calls a write goes through. Each returns what the call of the
// same name returns and sets errno on failure.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;
    virtual int Open(const char *path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void *data, size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char *from, const char *to);
    virtual int Unlink(const char *path);
    virtual int Truncate(int fd, off_t size);
};

// The calls in use: the system's, unless a ScopedFileSystem put others in.
FileSystemCalls &CurrentFileSystem();

// Puts other calls in place for its lifetime (tests: a failing disk).
class ScopedFileSystem
{
public:
    explicit ScopedFileSystem(FileSystemCalls &calls);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem &) = delete;
    ScopedFileSystem &operator=(const ScopedFileSystem &) = delete;

private:
    FileSystemCalls *previous_;
};

// Replaces the file with the bytes, or leaves it as it was and returns false
// with the system's reason in *error. Links stay and the file at the end of
// their chain is replaced.
bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

// Whether the file may be written, told at once without opening it: folders,
// FIFOs, devices, read-only files and link loops are refused with the reason.
// A file that does not exist yet may be written.
bool CheckWriteTarget(const QString &fileName, QString *error = nullptr);

// The file a chain of symbolic links ends in (the name itself when it is no
// link); the end need not exist. False with the reason for a loop.
bool ResolveLinkChain(const QString &fileName, QString *resolved, QString *error = nullptr);

// Whether two names are the same file (links followed, hard links too).
bool IsSameFile(const QString &a, const QString &b);

// Prefix of the temporary files a save makes beside its target; a file of a
// save whose program is gone is removed by the next save in that folder.
inline constexpr char TemporaryFilePrefix[] = ".irplan-save-";

// The backup of an in-place write is the target's name with this suffix,
// beside it; where no file can be made there, it is in the user's folder
// $XDG_STATE_HOME/irplan-backups (~/.local/state by default), named by a hash
// of the target's path. It is always complete, and goes once the target
// holds the whole new content; a kill in between leaves it for the next run.
inline constexpr char BackupSuffix[] = ".irplan-backup";

// The backup an interrupted in-place write of the file left, or empty. One
// that equals the file (the write had changed nothing yet) is removed.
QString InterruptedWriteBackup(const QString &fileName);

// Puts the content an interrupted in-place write kept back into the file and
// removes the backup; true when there was none. For files of the suite's own
// (settings), which nobody would be told about.
bool RestoreInterruptedWrite(const QString &fileName, QString *error = nullptr);

enum class FileReadStatus {
    Read,
    Missing, // no such file
    Failed   // not a regular file, too large, or a read error: see *error
};

// The whole content of a regular file of at most maxBytes; never blocks on a
// FIFO or device and never reads more than maxBytes + 1 bytes.
FileReadStatus ReadRegularFile(const QString &fileName, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);

// The first bytes of a regular file, at most maxBytes; empty for anything
// else. Never blocks.
QByteArray ReadRegularFileHead(const QString &fileName, qint64 maxBytes);

// The system's text for an errno value ("No space left on device").
QString SystemErrorText(int error);
