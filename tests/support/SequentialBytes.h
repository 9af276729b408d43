#pragma once
// A read-only stream over bytes that reports itself as sequential, like a
// pipe, and records its largest single read: readers must not trust a length
// they were told, only what the stream gives.

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>

class SequentialBytes : public QIODevice
{
public:
    explicit SequentialBytes(QByteArray bytes) : FBytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 LargestRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        LargestRead = std::max(LargestRead, maxSize);
        const qint64 n = std::min<qint64>(maxSize, FBytes.size() - FPos);
        std::memcpy(data, FBytes.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
    qint64 FPos = 0;
};
