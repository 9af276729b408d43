#include "platform/FileAccess.h"

#include "platform/FileName.h"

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

// Rewrites an existing file in its place: the way to keep its hard links, or
// to save where no new file can be made beside it. The old content is kept in
// a copy in the temporary folder first and put back if the write fails.
bool WriteInPlace(const QByteArray &path, const struct stat &st, const QByteArray &bytes, QString *error)
{
    FileSystemCalls &fs = CurrentFileSystem();
    QByteArray old;
    QString readError;
    if (ReadRegularFile(DecodeFileName(path), std::numeric_limits<qint64>::max() / 2, &old, &readError) !=
        FileReadStatus::Read)
        return Fail(error, readError);

    const QByteArray backup = EncodeFileName(QDir::tempPath()) + '/' + TemporaryFilePrefix +
                              QByteArray::number(qint64(::getpid())) + '-' +
                              QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    const int backupFd = fs.Open(backup.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (backupFd < 0)
        return Fail(error, SystemErrorText(errno));
    int reason = 0;
    if (!WriteAll(fs, backupFd, old, &reason) || fs.Sync(backupFd) != 0) {
        reason = reason ? reason : errno;
        fs.Close(backupFd);
        fs.Unlink(backup.constData());
        return Fail(error, SystemErrorText(reason));
    }
    fs.Close(backupFd);

    const int fd = fs.Open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
    struct stat now {
    };
    if (fd < 0 || ::fstat(fd, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev ||
        !S_ISREG(now.st_mode)) {
        reason = fd < 0 ? errno : EAGAIN; // it changed under us: leave it alone
        if (fd >= 0)
            fs.Close(fd);
        fs.Unlink(backup.constData());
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
            fs.Unlink(backup.constData());
        return Fail(
            error,
            restored
                ? SystemErrorText(reason)
                : QStringLiteral("%1; the old content is in %2").arg(SystemErrorText(reason), DecodeFileName(backup)));
    }
    if (fs.Close(fd) != 0)
        return Fail(error, SystemErrorText(errno));
    fs.Unlink(backup.constData());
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
        // Short, so that a target whose name is as long as names go still gets one.
        tempPath = folder + '/' + TemporaryFilePrefix + QByteArray::number(qint64(::getpid())) + '-' +
                   QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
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
    if (exists) {
        // Owner and group first: a change of owner clears the set-id bits.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
            return abandon(errno, true);
        // The umask may have taken bits the old file had.
        if (::fchmod(fd, mode) != 0 && errno != EPERM)
            return abandon(errno, true);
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
    return true;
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
