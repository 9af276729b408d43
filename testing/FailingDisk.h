#pragma once
// A disk that fails one step of a file write with a chosen errno, put in
// place for its lifetime. Tests run as root, so permissions cannot make a
// write fail; this can, at any step.

#include "platform/FileAccess.h"

#include <cerrno>
#include <string>

class FailingDisk : public FileSystemCalls
{
public:
    enum class Step {
        Open, // the new file cannot be made
        FirstWrite,
        ShortWrite, // the first write takes half, the next fails
        Sync,
        Close,
        Rename
    };

    explicit FailingDisk(Step step, int error = ENOSPC) : step_(step), error_(error), scope_(*this) {}

    int Open(const char *path, int flags, mode_t mode) override
    {
        return step_ == Step::Open ? Fail() : FileSystemCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void *data, size_t size) override
    {
        ++writes_;
        if (step_ == Step::FirstWrite || (step_ == Step::ShortWrite && writes_ > 1))
            return Fail();
        if (step_ == Step::ShortWrite && size > 1)
            return FileSystemCalls::Write(fd, data, size / 2);
        return FileSystemCalls::Write(fd, data, size);
    }
    int Sync(int fd) override { return step_ == Step::Sync ? Fail() : FileSystemCalls::Sync(fd); }
    int Close(int fd) override
    {
        // The descriptor is gone even when close reports an error.
        const int result = FileSystemCalls::Close(fd);
        return step_ == Step::Close ? Fail() : result;
    }
    int Rename(const char *from, const char *to) override
    {
        return step_ == Step::Rename ? Fail() : FileSystemCalls::Rename(from, to);
    }

    static const char *Name(Step step)
    {
        switch (step) {
        case Step::Open:
            return "Open";
        case Step::FirstWrite:
            return "FirstWrite";
        case Step::ShortWrite:
            return "ShortWrite";
        case Step::Sync:
            return "Sync";
        case Step::Close:
            return "Close";
        case Step::Rename:
            return "Rename";
        }
        return "?";
    }

private:
    int Fail()
    {
        errno = error_;
        return -1;
    }

    Step step_;
    int error_;
    int writes_ = 0;
    ScopedFileSystem scope_;
};

inline constexpr FailingDisk::Step AllFailingSteps[] = {
    FailingDisk::Step::Open, FailingDisk::Step::FirstWrite, FailingDisk::Step::ShortWrite,
    FailingDisk::Step::Sync, FailingDisk::Step::Close,      FailingDisk::Step::Rename,
};
