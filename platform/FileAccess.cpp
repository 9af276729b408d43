#include "platform/FileAccess.h"

#include "platform/FileName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

int FileSystemCalls::Open(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t FileSystemCalls::Write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int FileSystemCalls::Sync(int fd)
{
    return ::fsync(fd);
}

int FileSystemCalls::Close(int fd)
{
    return ::close(fd);
}

int FileSystemCalls::Rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

int FileSystemCalls::Unlink(const char *path)
{
    return ::unlink(path);
}

int FileSystemCalls::Truncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

namespace {

FileSystemCalls &SystemCalls()
{
    static FileSystemCalls calls;
    return calls;
}

std::atomic<FileSystemCalls *> currentCalls{nullptr};

bool Fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileSystemCalls &CurrentFileSystem()
{
    FileSystemCalls *calls = currentCalls.load();
    return calls ? *calls : SystemCalls();
}

ScopedFileSystem::ScopedFileSystem(FileSystemCalls &calls) : previous_(currentCalls.exchange(&calls)) {}

ScopedFileSystem::~ScopedFileSystem()
{
    currentCalls.store(previous_);
}

namespace {

// The file mode a new file gets: 0666 less the umask. Read from /proc, since
// umask() can only be read by setting it, which races with other threads.
mode_t NewFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("\nUmask:");
        if (at >= 0) {
            bool ok = false;
            const mode_t mask = mode_t(text.mid(at + 7, text.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8));
            if (ok)
                return 0666 & ~mask;
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The temporary files of saves whose program no longer runs (killed mid-save).
void RemoveAbandonedTemporaries(const QByteArray &folder, FileSystemCalls &fs)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix(TemporaryFilePrefix);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || !name.endsWith(".tmp"))
            continue;
        const qsizetype dash = name.indexOf('-', prefix.size());
        bool ok = false;
        const long pid = name.mid(prefix.size(), dash - prefix.size()).toLong(&ok);
        if (!ok || pid <= 0 || pid == long(::getpid()))
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            fs.Unlink((folder + '/' + name).constData());
    }
    ::closedir(dir);
}

bool WriteAll(FileSystemCalls &fs, int fd, const QByteArray &bytes, int *reason)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = fs.Write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *reason = errno;
            return false;
        }
        if (written == 0) {
            *reason = ENOSPC; // no progress: the disk takes nothing more
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

// Mode bits, not access(): root may write anything, yet a file nobody may
// write is one its owner wants kept.
bool IsReadOnly(const QByteArray &path, const struct stat &st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

QByteArray NewTemporaryName(const QByteArray &folder)
{
    // Short, so that a target whose name is as long as names go still gets one.
    return folder + '/' + TemporaryFilePrefix + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

// A folder's entries reach the disk: a renamed file is there after a crash.
void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray AbsolutePath(const QByteArray &path)
{
    return EncodeFileName(QDir::cleanPath(QFileInfo(DecodeFileName(path)).absoluteFilePath()));
}

// The user's own folder for copies that cannot lie beside their file.
QByteArray PrivateBackupFolder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = qgetenv("HOME") + "/.local/state";
    return state + "/irplan-backups";
}

// Where the copy of a file's old content may lie during an in-place write:
// beside it, named after it, or, where no file can be made there, in the
// user's own folder under a name made from the file's whole path.
QByteArray BesideBackup(const QByteArray &path)
{
    return path + BackupSuffix;
}

QByteArray PrivateBackup(const QByteArray &path)
{
    return PrivateBackupFolder() + '/' +
           QCryptographicHash::hash(AbsolutePath(path), QCryptographicHash::Sha1).toHex() + BackupSuffix;
}

// The copy an interrupted in-place write left, if any: a regular file, never
// what a link points to.
QByteArray ExistingBackup(const QByteArray &path)
{
    for (const QByteArray &backup : {BesideBackup(path), PrivateBackup(path)}) {
        struct stat st {
        };
        if (::lstat(backup.constData(), &st) == 0 && S_ISREG(st.st_mode))
            return backup;
    }
    return {};
}

FileReadStatus ReadOpenFile(int fd, qint64 maxBytes, QByteArray *bytes, QString *error);

FileReadStatus ReadWholeFile(const QByteArray &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int reason = errno;
        if (error)
            *error = SystemErrorText(reason);
        return reason == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    }
    const FileReadStatus status = ReadOpenFile(fd, maxBytes, bytes, error);
    ::close(fd);
    return status;
}

// Keeps the old content in a complete copy, which only then takes the
// backup's name: a backup by that name is always whole. Tries beside the
// file first, then the user's own folder.
bool MakeBackup(const QByteArray &path, const QByteArray &old, QByteArray *backup, QString *error)
{
    FileSystemCalls &fs = CurrentFileSystem();
    int reason = 0;
    for (const bool beside : {true, false}) {
        const QByteArray folder = beside ? FolderOf(path) : PrivateBackupFolder();
        if (!beside) {
            QDir().mkpath(DecodeFileName(FolderOf(folder)));
            ::mkdir(folder.constData(), 0700); // the copies are the user's alone
        }
        RemoveAbandonedTemporaries(folder, fs);
        const QByteArray temporary = NewTemporaryName(folder);
        const int fd = fs.Open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            reason = errno;
            continue;
        }
        reason = 0;
        const bool written = WriteAll(fs, fd, old, &reason) && (fs.Sync(fd) == 0 || (reason = errno, false));
        if (fs.Close(fd) != 0 && written)
            reason = errno;
        *backup = beside ? BesideBackup(path) : PrivateBackup(path);
        if (written && reason == 0 && fs.Rename(temporary.constData(), backup->constData()) == 0) {
            SyncFolder(folder);
            return true;
        }
        reason = reason ? reason : errno;
        fs.Unlink(temporary.constData());
        // A full disk is full in the other folder too, most likely; a folder
        // that takes no file, or a name one too long, is not.
        if (reason != EACCES && reason != EPERM && reason != EROFS && reason != ENAMETOOLONG)
            break;
    }
    return Fail(error, SystemErrorText(reason));
}

// Rewrites an existing file in its place: the way to keep its hard links, its
// owner where a new file could not have them, or to save where no new file
// can be made beside it. The old content is first kept in a backup (see
// MakeBackup), which goes only once the file holds the whole new content; a
// failed write puts the old content back. A backup an interrupted write left
// stays the backup: the file may be that write's half.
bool WriteInPlace(const QByteArray &path, const struct stat &st, const QByteArray &bytes, QString *error)
{
    FileSystemCalls &fs = CurrentFileSystem();
    QByteArray old;
    QString readError;
    if (ReadWholeFile(path, std::numeric_limits<qint64>::max() / 2, &old, &readError) != FileReadStatus::Read)
        return Fail(error, readError);

    const QByteArray earlier = ExistingBackup(path);
    QByteArray backup = earlier;
    if (backup.isEmpty() && !MakeBackup(path, old, &backup, error))
        return false;
    const auto dropBackup = [&] {
        if (earlier.isEmpty())
            fs.Unlink(backup.constData());
    };

    int reason = 0;
    const int fd = fs.Open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
    struct stat now {
    };
    if (fd < 0 || ::fstat(fd, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev ||
        !S_ISREG(now.st_mode)) {
        reason = fd < 0 ? errno : EAGAIN; // it changed under us: leave it alone
        if (fd >= 0)
            fs.Close(fd);
        dropBackup();
        return Fail(error, SystemErrorText(reason));
    }
    const bool written = WriteAll(fs, fd, bytes, &reason) &&
                         (fs.Truncate(fd, off_t(bytes.size())) == 0 || (reason = errno, false)) &&
                         (fs.Sync(fd) == 0 || (reason = errno, false));
    if (!written) {
        // Back as it was: the old content fits where it stood.
        int restoreReason = 0;
        const bool restored = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fs, fd, old, &restoreReason) &&
                              fs.Truncate(fd, off_t(old.size())) == 0 && fs.Sync(fd) == 0;
        fs.Close(fd);
        if (restored)
            dropBackup();
        return Fail(
            error,
            restored
                ? SystemErrorText(reason)
                : QStringLiteral("%1; the old content is in %2").arg(SystemErrorText(reason), DecodeFileName(backup)));
    }
    if (fs.Close(fd) != 0)
        return Fail(error,
                    QStringLiteral("%1; the old content is in %2").arg(SystemErrorText(errno), DecodeFileName(backup)));
    // The whole new content is on the disk: no copy is needed any more.
    fs.Unlink(backup.constData());
    return true;
}

// Every extended attribute of the file (ACLs among them) onto the new one.
bool CopyExtendedAttributes(const QByteArray &from, int to, int *reason)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::listxattr(from.constData(), nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return true; // the file system has none
            *reason = errno;
            return false;
        }
        names.resize(qsizetype(size));
        const ssize_t got = size == 0 ? 0 : ::listxattr(from.constData(), names.data(), size_t(names.size()));
        if (got >= 0) {
            names.truncate(qsizetype(got));
            break;
        }
        if (errno != ERANGE) {
            *reason = errno;
            return false;
        }
    }
    for (qsizetype at = 0; at < names.size();) {
        const qsizetype nul = names.indexOf('\0', at);
        const QByteArray name = names.mid(at, (nul < 0 ? names.size() : nul) - at);
        at = nul < 0 ? names.size() : nul + 1;
        if (name.isEmpty())
            continue;
        QByteArray value;
        for (;;) {
            const ssize_t size = ::getxattr(from.constData(), name.constData(), nullptr, 0);
            if (size < 0) {
                *reason = errno;
                return false;
            }
            value.resize(qsizetype(size));
            const ssize_t got =
                size == 0 ? 0 : ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
            if (got >= 0) {
                value.truncate(qsizetype(got));
                break;
            }
            if (errno != ERANGE) {
                *reason = errno;
                return false;
            }
        }
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0) {
            *reason = errno;
            return false;
        }
    }
    return true;
}

} // namespace

bool ResolveLinkChain(const QString &fileName, QString *resolved, QString *error)
{
    QByteArray current = EncodeFileName(fileName);
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {
        };
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *resolved = DecodeFileName(current);
            return true;
        }
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return Fail(error, SystemErrorText(errno));
        target.truncate(qsizetype(length));
        if (!target.startsWith('/'))
            target = FolderOf(current) + '/' + target;
        current = target;
    }
    return Fail(error, SystemErrorText(ELOOP));
}

bool IsSameFile(const QString &a, const QString &b)
{
    struct stat first {
    }, second{};
    return ::stat(EncodeFileName(a).constData(), &first) == 0 && ::stat(EncodeFileName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

struct WriteTarget {
    QByteArray path; // the end of the link chain
    bool exists = false;
    struct stat st {
    };
};

bool InspectTarget(const QString &fileName, WriteTarget *target, QString *error)
{
    if (fileName.isEmpty())
        return Fail(error, QStringLiteral("No file name was given."));
    // Through links, the file at the end of the chain is replaced and every link stays.
    QString resolved;
    if (!ResolveLinkChain(fileName, &resolved, error))
        return false;
    target->path = EncodeFileName(resolved);
    target->exists = ::stat(target->path.constData(), &target->st) == 0;
    if (!target->exists)
        return true;
    // Renaming over a folder, FIFO or device would not write into it.
    if (S_ISDIR(target->st.st_mode))
        return Fail(error, SystemErrorText(EISDIR));
    if (!S_ISREG(target->st.st_mode))
        return Fail(error, QStringLiteral("Not a regular file"));
    if (IsReadOnly(target->path, target->st))
        return Fail(error, SystemErrorText(EACCES));
    return true;
}

} // namespace

bool CheckWriteTarget(const QString &fileName, QString *error)
{
    WriteTarget target;
    return InspectTarget(fileName, &target, error);
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    WriteTarget target;
    if (!InspectTarget(fileName, &target, error))
        return false;
    const QByteArray &targetPath = target.path;
    const bool exists = target.exists;
    const struct stat &existing = target.st;
    FileSystemCalls &fs = CurrentFileSystem();
    // A new file in its place would part it from its other names.
    if (exists && existing.st_nlink > 1)
        return WriteInPlace(targetPath, existing, bytes, error);
    const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();

    const QByteArray folder = FolderOf(targetPath);
    RemoveAbandonedTemporaries(folder, fs);
    QByteArray tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = NewTemporaryName(folder);
        fd = fs.Open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int reason = errno;
        // A folder nobody may write still lets a writable file in it be saved.
        if (exists && (reason == EACCES || reason == EPERM))
            return WriteInPlace(targetPath, existing, bytes, error);
        return Fail(error, SystemErrorText(reason));
    }

    const auto abandon = [&](int reason, bool open) {
        if (open)
            fs.Close(fd);
        fs.Unlink(tempPath.constData());
        return Fail(error, SystemErrorText(reason));
    };
    const auto inPlace = [&] {
        fs.Close(fd);
        fs.Unlink(tempPath.constData());
        return WriteInPlace(targetPath, existing, bytes, error);
    };
    if (exists) {
        // Owner and group first: a change of owner clears the set-id bits.
        // Where they cannot be given to a new file (another user's file, a
        // group not ours), the file is rewritten in place, which keeps them.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            if (errno != EPERM)
                return abandon(errno, true);
            return inPlace();
        }
        // The umask may have taken bits the old file had.
        if (::fchmod(fd, mode) != 0 && errno != EPERM)
            return abandon(errno, true);
        // After the mode: an access list sets the group bits as it had them.
        int reason = 0;
        if (!CopyExtendedAttributes(targetPath, fd, &reason))
            return inPlace();
    }

    int reason = 0;
    if (!WriteAll(fs, fd, bytes, &reason))
        return abandon(reason, true);
    // Some file systems report a full disk only here or at close.
    if (fs.Sync(fd) != 0)
        return abandon(errno, true);
    if (fs.Close(fd) != 0)
        return abandon(errno, false);
    if (fs.Rename(tempPath.constData(), targetPath.constData()) != 0)
        return abandon(errno, false);
    // What an earlier interrupted write kept is older than what the file now holds whole.
    if (exists) {
        const QByteArray backup = ExistingBackup(targetPath);
        if (!backup.isEmpty())
            fs.Unlink(backup.constData());
    }
    RemoveAbandonedTemporaries(PrivateBackupFolder(), fs);
    return true;
}

namespace {

FileReadStatus ReadOpenFile(int fd, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return FileReadStatus::Failed;
    };
    struct stat st {
    };
    if (::fstat(fd, &st) != 0)
        return fail(SystemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        return fail(SystemErrorText(EISDIR));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    const QString tooLarge = QStringLiteral("The file is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    if (st.st_size > maxBytes)
        return fail(tooLarge);

    // The size can change while reading; the limit holds whatever it becomes.
    QByteArray content;
    content.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(SystemErrorText(errno));
        }
        if (got == 0)
            break;
        if (content.size() + got > maxBytes)
            return fail(tooLarge);
        content.append(buffer, qsizetype(got));
    }
    if (bytes)
        *bytes = std::move(content);
    return FileReadStatus::Read;
}

} // namespace

QString InterruptedWriteBackup(const QString &fileName)
{
    QString resolved;
    if (fileName.isEmpty() || !ResolveLinkChain(fileName, &resolved))
        return {};
    const QByteArray path = EncodeFileName(resolved);
    const QByteArray backup = ExistingBackup(path);
    if (backup.isEmpty())
        return {};
    // Killed before the first byte of the file changed: nothing to tell.
    QByteArray now, kept;
    struct stat a {
    }, b{};
    if (::stat(path.constData(), &a) == 0 && ::lstat(backup.constData(), &b) == 0 && a.st_size == b.st_size &&
        ReadWholeFile(path, a.st_size, &now, nullptr) == FileReadStatus::Read &&
        ReadWholeFile(backup, b.st_size, &kept, nullptr) == FileReadStatus::Read && now == kept) {
        ::unlink(backup.constData());
        return {};
    }
    return DecodeFileName(backup);
}

bool RestoreInterruptedWrite(const QString &fileName, QString *error)
{
    const QString backup = InterruptedWriteBackup(fileName);
    if (backup.isEmpty())
        return true;
    QByteArray old;
    if (ReadWholeFile(EncodeFileName(backup), std::numeric_limits<qint64>::max() / 2, &old, error) !=
        FileReadStatus::Read)
        return false;
    // A complete write of the old content: the backup goes with its success.
    return WriteFileAtomically(fileName, old, error);
}

FileReadStatus ReadRegularFile(const QString &fileName, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return FileReadStatus::Failed;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        if (error)
            *error = SystemErrorText(reason);
        return reason == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {
    };
    // A file that an interrupted save may have left half written is not taken for whole.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const QString backup = InterruptedWriteBackup(fileName);
        if (!backup.isEmpty())
            return fail(QStringLiteral("A save into the file was interrupted, so it may be incomplete; its "
                                       "content from before that save is in \"%1\"")
                            .arg(backup));
    }
    return ReadOpenFile(fd, maxBytes, bytes, error);
}

QByteArray ReadRegularFileHead(const QString &fileName, qint64 maxBytes)
{
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head;
    struct stat st {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head.resize(qsizetype(std::min<qint64>(maxBytes, st.st_size)));
        const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
        head.truncate(got < 0 ? 0 : qsizetype(got));
    }
    ::close(fd);
    return head;
}
