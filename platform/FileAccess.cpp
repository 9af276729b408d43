#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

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

namespace
{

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

ScopedFileSystem::ScopedFileSystem(FileSystemCalls &calls)
    : previous_(currentCalls.exchange(&calls))
{
}

ScopedFileSystem::~ScopedFileSystem()
{
    currentCalls.store(previous_);
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    if (fileName.isEmpty())
        return Fail(error, QStringLiteral("No file name was given."));

    // Through a link, the file it names is replaced and the link stays.
    QString target = fileName;
    const QFileInfo info(fileName);
    if (info.isSymLink())
        target = info.symLinkTarget();
    const QByteArray targetPath = QFile::encodeName(target);

    mode_t mode = 0666; // less the umask, as for any new file
    struct stat existing {};
    if (::stat(targetPath.constData(), &existing) == 0) {
        // Renaming over a folder, FIFO or device would not write into it.
        if (!S_ISREG(existing.st_mode))
            return Fail(error, QStringLiteral("Not a regular file"));
        mode = existing.st_mode & 07777;
    }

    FileSystemCalls &fs = CurrentFileSystem();
    QByteArray tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = targetPath + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = fs.Open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(error, SystemErrorText(errno));

    const auto abandon = [&](int reason, bool open) {
        if (open)
            fs.Close(fd);
        fs.Unlink(tempPath.constData());
        return Fail(error, SystemErrorText(reason));
    };
    // The umask may have taken bits the old file had.
    if (::fchmod(fd, mode) != 0 && errno != EPERM)
        return abandon(errno, true);

    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = fs.Write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno, true);
        }
        if (written == 0)
            return abandon(ENOSPC, true); // no progress: the disk takes nothing more
        data += written;
        left -= size_t(written);
    }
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
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

    struct stat st {};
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
