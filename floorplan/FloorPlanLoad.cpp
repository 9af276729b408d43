#include "floorplan/FloorPlanLoad.h"

#include "floorplan/SafeSvg.h"
#include "platform/FileAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgRenderer>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SVG text larger than this is no floor plan worth its parse.
constexpr std::int64_t MaxSvgBytes = std::int64_t(64) << 20;
// A picture decoded whole before it is reduced must fit this (MB). Qt
// counts four bytes a pixel whatever the picture's depth: 300 MB lets a
// 10,000 x 7,000 grey scan through and keeps a load within 512 MB.
constexpr int DecodeMegabytes = 300;

QString Named(const QString &fileName)
{
    return QFileInfo(fileName).fileName();
}

QString CannotOpen(const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 cannot be opened as a floor plan: %2.").arg(Named(fileName), reason);
}

FloorPlanLoadResult Failure(QString error)
{
    FloorPlanLoadResult result;
    result.Error = std::move(error);
    return result;
}

FloorPlanLoadResult CancelledLoad(const QString &fileName)
{
    FloorPlanLoadResult result;
    result.Cancelled = true;
    result.Error = QStringLiteral("Opening %1 was cancelled.").arg(Named(fileName));
    return result;
}

void Report(LoadControl &control, double share)
{
    if (control.Progress)
        control.Progress(std::clamp(int(share * 100), 0, 100));
}

// An open descriptor of a regular file, closed on leaving.
struct OpenFile {
    int Fd = -1;
    std::int64_t Size = 0;
    ~OpenFile()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Opens without blocking (a FIFO would wait for a writer) and takes only
// regular files; on failure the one-line reason.
bool OpenRegular(const QString &fileName, OpenFile &file, QString *error)
{
    file.Fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.Fd < 0) {
        *error = QStringLiteral("%1: %2").arg(Named(fileName), SystemErrorText(errno));
        return false;
    }
    struct stat st {
    };
    if (::fstat(file.Fd, &st) != 0) {
        *error = QStringLiteral("%1: %2").arg(Named(fileName), SystemErrorText(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("%1: %2").arg(Named(fileName), SystemErrorText(EISDIR));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("%1 is not a regular file.").arg(Named(fileName));
        return false;
    }
    file.Size = st.st_size;
    return true;
}

// Reads the file from its start, in pieces so that a cancel is seen; at most
// maxBytes. share is the part of the progress the reading takes.
bool ReadAll(const OpenFile &file, std::int64_t maxBytes, LoadControl &control, double share, QByteArray *bytes,
             QString *reason)
{
    if (file.Size > maxBytes) {
        *reason = QStringLiteral("the file is larger than %1 MB").arg(maxBytes >> 20);
        return false;
    }
    QByteArray content;
    content.resize(qsizetype(file.Size));
    std::int64_t done = 0;
    constexpr std::int64_t Piece = 1 << 20;
    while (done < file.Size) {
        if (control.Cancelled.load())
            return false;
        const ssize_t got = ::pread(file.Fd, content.data() + done, size_t(std::min(Piece, file.Size - done)), done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *reason = SystemErrorText(errno);
            return false;
        }
        if (got == 0)
            break; // the file shrank while being read
        done += got;
        Report(control, share * double(done) / double(file.Size));
    }
    content.truncate(qsizetype(done));
    *bytes = std::move(content);
    return true;
}

// The file as QImageReader reads it: a read fails once the load is
// cancelled, so that a long decode stops at its next read.
class GuardedDevice : public QIODevice
{
public:
    GuardedDevice(int fd, std::int64_t size, LoadControl &control) : FFd(fd), FSize(size), FControl(control)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return FSize; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (FControl.Cancelled.load())
            return -1;
        for (;;) {
            const ssize_t got = ::pread(FFd, data, size_t(maxSize), pos());
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0 && FSize > 0)
                Report(FControl, 0.8 * double(pos() + got) / double(FSize));
            return got;
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int FFd;
    std::int64_t FSize;
    LoadControl &FControl;
};

// The file's bytes one at a time, read in pieces.
class FileBytes
{
public:
    FileBytes(int fd, std::int64_t size) : FFd(fd), FSize(size) {}
    std::int64_t Size() const { return FSize; }
    // The byte at pos, or -1 past the end or on a read error.
    int At(std::int64_t pos)
    {
        if (pos < 0 || pos >= FSize)
            return -1;
        if (pos < FStart || pos >= FStart + FHeld) {
            FStart = pos;
            FHeld = 0;
            for (;;) {
                const ssize_t got = ::pread(FFd, FBuffer, sizeof FBuffer, pos);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return -1;
                FHeld = got;
                break;
            }
        }
        return FBuffer[pos - FStart];
    }
    std::uint32_t Big16(std::int64_t pos)
    {
        return std::uint32_t(At(pos) & 0xFF) << 8 | std::uint32_t(At(pos + 1) & 0xFF);
    }

private:
    int FFd;
    std::int64_t FSize;
    std::int64_t FStart = 0, FHeld = 0;
    unsigned char FBuffer[64 * 1024];
};

// What libjpeg keeps for a JPEG stored in several scans (progressive, or
// baseline with one scan per component): every coefficient of the whole
// picture, two bytes each, whatever size it is asked to give. 0 for a JPEG
// read in one scan, or one whose header cannot be read (the decoder then
// says so itself).
std::int64_t JpegCoefficientBytes(FileBytes &file, std::int64_t budget, bool *progressive)
{
    *progressive = false;
    if (file.At(0) != 0xFF || file.At(1) != 0xD8)
        return 0;
    std::int64_t coefficients = 0;
    int scans = 0;
    std::int64_t pos = 2;
    while (pos < file.Size()) {
        if (file.At(pos) != 0xFF)
            return 0;
        while (file.At(pos) == 0xFF)
            ++pos;
        const int marker = file.At(pos++);
        if (marker < 0 || marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const std::int64_t length = file.Big16(pos);
        if (length < 2)
            return 0;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            *progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const std::int64_t height = file.Big16(pos + 3), width = file.Big16(pos + 5);
            const int components = file.At(pos + 7);
            int hMax = 1, vMax = 1;
            for (int c = 0; c < components; ++c) {
                const int factors = file.At(pos + 9 + 3 * c);
                hMax = std::max(hMax, (factors >> 4) & 15);
                vMax = std::max(vMax, factors & 15);
            }
            for (int c = 0; c < components; ++c) {
                const int factors = file.At(pos + 9 + 3 * c);
                const std::int64_t h = std::max(1, (factors >> 4) & 15), v = std::max(1, factors & 15);
                const std::int64_t columns = (width * h + hMax - 1) / hMax, rows = (height * v + vMax - 1) / vMax;
                // Blocks of 8 x 8, whole MCUs, 64 coefficients of two bytes.
                coefficients += ((columns + 8 * h - 1) / (8 * h) * h) * ((rows + 8 * v - 1) / (8 * v) * v) * 128;
            }
            if (*progressive || coefficients <= budget)
                return *progressive ? coefficients : 0;
        }
        pos += length;
        if (marker == 0xDA) {
            if (++scans > 1)
                return coefficients;
            // The entropy-coded data runs to the next marker that is no
            // stuffed zero or restart.
            for (;;) {
                const int byte = file.At(pos);
                if (byte < 0)
                    return 0;
                if (byte == 0xFF) {
                    const int next = file.At(pos + 1);
                    if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                        break;
                }
                ++pos;
            }
        }
    }
    return 0;
}

// The buffer libtiff decodes one strip or tile of a TIFF into, when Qt
// reads it through TIFFReadRGBAImage: a file of one compressed strip has
// the whole picture in it again. 0 when the header cannot be read.
std::int64_t TiffStripBytes(FileBytes &file)
{
    const int order = file.At(0);
    if ((order != 'I' && order != 'M') || file.At(1) != order)
        return 0;
    const bool little = order == 'I';
    const auto number = [&file, little](std::int64_t pos, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint64_t byte = std::uint64_t(file.At(pos + i) & 0xFF);
            value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    };
    const std::uint64_t version = number(2, 2);
    if (version != 42 && version != 43)
        return 0;
    const bool big = version == 43;
    const int offsetBytes = big ? 8 : 4, entryBytes = big ? 20 : 12, countBytes = big ? 8 : 2;
    const std::int64_t directory = std::int64_t(number(big ? 8 : 4, offsetBytes));
    const std::uint64_t entries = number(directory, countBytes);
    if (directory <= 0 || entries == 0 || entries > 4096)
        return 0;
    std::uint64_t width = 0, height = 0, rowsPerStrip = 0xFFFFFFFFu, tileWidth = 0, tileLength = 0;
    std::uint64_t samples = 1, bits = 1, planar = 1, compression = 1, strips = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::int64_t entry = directory + countBytes + std::int64_t(i) * entryBytes;
        const std::uint64_t tag = number(entry, 2), type = number(entry + 2, 2);
        const std::uint64_t count = number(entry + 4, big ? 8 : 4);
        const std::int64_t at = entry + 4 + (big ? 8 : 4);
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0; // SHORT, LONG, LONG8
        if (size == 0)
            continue;
        // The first value: in the entry when the values fit, else where it points.
        const std::int64_t first =
            count * std::uint64_t(size) <= std::uint64_t(offsetBytes) ? at : std::int64_t(number(at, offsetBytes));
        const std::uint64_t value = number(first, size);
        switch (tag) {
        case 256:
            width = value;
            break;
        case 257:
            height = value;
            break;
        case 258:
            bits = value;
            break;
        case 259:
            compression = value;
            break;
        case 273:
            strips = count;
            break;
        case 277:
            samples = value;
            break;
        case 278:
            rowsPerStrip = value;
            break;
        case 284:
            planar = value;
            break;
        case 322:
            tileWidth = value;
            break;
        case 323:
            tileLength = value;
            break;
        default:
            break;
        }
    }
    if (width == 0 || height == 0 || width > (1u << 30) || height > (1u << 30) || samples > 64 || bits > 128)
        return 0;
    const std::uint64_t perPixel = planar == 2 ? bits : bits * samples;
    if (tileWidth > 0 && tileLength > 0) {
        const std::uint64_t across = std::min<std::uint64_t>(tileWidth, 1 << 24);
        const std::uint64_t down = std::min<std::uint64_t>(tileLength, 1 << 24);
        return std::int64_t(std::min<std::uint64_t>((across * perPixel + 7) / 8 * down, std::uint64_t(1) << 50));
    }
    // libtiff cuts one uncompressed strip into small ones by itself.
    if (strips == 1 && compression == 1)
        return 0;
    return std::int64_t((width * perPixel + 7) / 8 * std::min(rowsPerStrip, height));
}

// The picture smoothly reduced to size, a band of rows at a time: Qt's
// smooth scaling first turns a grey or palette picture into one of four
// bytes a pixel, which for the whole would be several times its size.
QImage Reduced(const QImage &source, QSize size)
{
    const QImage::Format format = source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage reduced(size, format);
    if (reduced.isNull())
        return reduced;
    constexpr int BandRows = 64; // rows of the result per band
    QPainter painter(&reduced);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < size.height(); top += BandRows) {
        const int rows = std::min(BandRows, size.height() - top);
        const int from = int(std::int64_t(top) * source.height() / size.height());
        const int to = int(std::int64_t(top + rows) * source.height() / size.height());
        const QImage band = source.copy(0, from, source.width(), std::max(1, to - from))
                                .convertToFormat(format)
                                .scaled(size.width(), rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(0, top, band);
    }
    return reduced;
}

FloorPlanLoadResult LoadPicture(const FloorPlanRequest &request, const OpenFile &file, LoadControl &control,
                                const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    // Process-wide; Qt's default of 128 MB would refuse a large grey scan.
    QImageReader::setAllocationLimit(DecodeMegabytes);
    GuardedDevice device(file.Fd, file.Size, control);
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "bmp" && format != "tiff")
        return Failure(
            QStringLiteral("%1 is not a floor plan (PNG, JPEG, BMP, TIFF, SVG, PDF or DXF).").arg(Named(name)));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return Failure(CannotOpen(name, QStringLiteral("the image is damaged")));
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (pixels > limits.MaxSourcePixels)
        return Failure(
            CannotOpen(name, QStringLiteral("the image is %1 × %2 pixels; up to %3 million pixels can be read")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(limits.MaxSourcePixels / 1'000'000)));
    QSize target = size;
    if (pixels > limits.MaxPlanPixels) {
        const double f = std::sqrt(double(limits.MaxPlanPixels) / double(pixels));
        target = QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
    }
    // Qt reads a colour PNG or a JPEG row by row into the reduced size; any
    // other picture it decodes whole (a grey or palette PNG at its own
    // depth when not asked to reduce, at four bytes a pixel and more when
    // asked; an interlaced PNG at its full size).
    FileBytes bytes(file.Fd, file.Size);
    const bool interlaced = format == "png" && bytes.At(28) > 0;
    const QImage::Format native = reader.imageFormat();
    const int depth = native == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(native).bitsPerPixel();
    const bool rowByRow = reader.supportsOption(QImageIOHandler::ScaledSize) &&
                          (format == "jpeg" || (format == "png" && depth >= 24 && !interlaced));
    const std::int64_t budget = std::int64_t(DecodeMegabytes) << 20;
    const bool fitsWhole = pixels * 4 <= budget;
    if (target != size) {
        if (rowByRow)
            reader.setScaledSize(target);
        else if (!fitsWhole)
            return Failure(
                CannotOpen(name, QStringLiteral("the image is %1 × %2 pixels, more than fits in %3 MB to be reduced")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(DecodeMegabytes)));
    }
    // The decoder's own buffers count as well: what the picture is decoded
    // into (for a JPEG libjpeg's reduction, by eighths, to at least the size
    // asked for) and what the decoder keeps beside it.
    std::int64_t decoded = rowByRow ? std::int64_t(target.width()) * target.height() * 4 : pixels * 4;
    if (format == "jpeg" && target != size) {
        const double f = std::min(double(size.width()) / target.width(), double(size.height()) / target.height());
        const std::int64_t eighths = std::clamp(int(std::ceil(8 / f)), 1, 8);
        decoded = (size.width() * eighths + 7) / 8 * ((size.height() * eighths + 7) / 8) * 4;
    }
    QString refusal;
    std::int64_t buffers = 0;
    if (format == "jpeg") {
        bool progressive = false;
        buffers = JpegCoefficientBytes(bytes, budget - decoded, &progressive);
        refusal = progressive
                      ? QStringLiteral("the image is a progressive JPEG of %1 × %2 pixels, which takes more than %3 MB "
                                       "to decode")
                      : QStringLiteral("the image is a JPEG of %1 × %2 pixels stored in several scans, which takes "
                                       "more than %3 MB to decode");
    } else if (format == "tiff") {
        buffers = TiffStripBytes(bytes);
        refusal = QStringLiteral("the image is a TIFF of %1 × %2 pixels stored in strips too large to decode within "
                                 "%3 MB");
    }
    if (control.Cancelled.load())
        return CancelledLoad(name);
    if (buffers > 0 && buffers > budget - decoded)
        return Failure(CannotOpen(name, refusal.arg(size.width()).arg(size.height()).arg(DecodeMegabytes)));
    QImage image;
    if (!reader.read(&image)) {
        if (control.Cancelled.load())
            return CancelledLoad(name);
        if (target == size && !fitsWhole)
            return Failure(CannotOpen(name, QStringLiteral("the image is %1 × %2 pixels, more than fits in %3 MB")
                                                .arg(size.width())
                                                .arg(size.height())
                                                .arg(DecodeMegabytes)));
        return Failure(CannotOpen(name, QStringLiteral("the image is damaged (%1)").arg(reader.errorString())));
    }
    if (control.Cancelled.load())
        return CancelledLoad(name);
    if (image.size() != target)
        image = Reduced(image, target);
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return Failure(CannotOpen(name, QStringLiteral("there is not enough memory for the image")));
    auto plan = FloorPlan::FromImage(FloorPlan::Kind::Raster, std::move(image), QSizeF(size));
    if (target != size)
        plan->Note =
            QStringLiteral("the image is shown reduced to %1 × %2 pixels").arg(target.width()).arg(target.height());
    FloorPlanLoadResult result;
    result.Plan = std::move(plan);
    return result;
}

QString PdfErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("the PDF is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("the PDF's protection is not supported");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("the PDF is damaged");
    default:
        return QStringLiteral("the PDF cannot be read");
    }
}

// What the rendering process sends back before the pixels.
struct PdfAnswer {
    std::int32_t PageCount = 0;
    std::int32_t Width = 0, Height = 0; // of the picture; 0 with an error
    std::int32_t ErrorBytes = 0;        // UTF-8 that follows
    double PagePointsWidth = 0, PagePointsHeight = 0;
};

bool WriteFully(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

// The page's size in pixels: as many as a plan may keep, or the
// resolution asked for when that is less, so that a small page stays sharp
// where the plot enlarges it.
QSize PdfPixels(QSizeF points, double dotsPerInch, std::int64_t maxPixels)
{
    const double area = points.width() * points.height();
    if (!(points.width() > 0 && points.height() > 0) || !std::isfinite(area))
        return {};
    double perPoint = std::sqrt(double(maxPixels) / area);
    if (dotsPerInch > 0)
        perPoint = std::min(perPoint, dotsPerInch / 72);
    const double w = points.width() * perPoint, h = points.height() * perPoint;
    if (!(w >= 1 && h >= 1) || !(w < 1e9 && h < 1e9))
        return {};
    return QSize(int(w), int(h));
}

#if defined(__SANITIZE_ADDRESS__)
#define FLOORPLAN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOORPLAN_ADDRESS_SANITIZER 1
#endif
#endif

// Lets the process map at most maxBytes beyond what it holds now: a page
// that would take more memory fails to render instead of taking the
// machine's. Not under the address sanitizer, whose allocator needs room
// of its own.
void LimitNewMemory(std::int64_t maxBytes)
{
#ifndef FLOORPLAN_ADDRESS_SANITIZER
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char text[64] = {};
    const ssize_t got = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        ::close(fd);
    if (got <= 0)
        return;
    const std::int64_t pages = std::strtoll(text, nullptr, 10);
    const rlimit limit{rlim_t(pages * ::sysconf(_SC_PAGESIZE) + maxBytes),
                       rlim_t(pages * ::sysconf(_SC_PAGESIZE) + maxBytes)};
    ::setrlimit(RLIMIT_AS, &limit);
#else
    (void)maxBytes;
#endif
}

// Runs in the child: renders the page and writes the answer, then the
// pixels row by row. Only this thread exists there: nothing may wait for
// another (Qt's thread pool) or for a lock another thread of the parent
// may have held.
[[noreturn]] void RenderPdfChild(int out, QByteArray bytes, int page, double dpi, std::int64_t maxPixels,
                                 std::int64_t maxBytes, const std::function<QImage(QPdfDocument &, int, QSize)> &render)
{
    // Written as it stands when memory runs out: nothing may be allocated then.
    static int answerTo = out;
    static QByteArray outOfMemory = [page, maxBytes] {
        const QByteArray text =
            QStringLiteral("page %1 takes more than %2 MB to render").arg(page).arg(maxBytes >> 20).toUtf8();
        PdfAnswer full;
        full.ErrorBytes = std::int32_t(text.size());
        return QByteArray(reinterpret_cast<const char *>(&full), sizeof full) + text;
    }();
    std::set_new_handler([] {
        WriteFully(answerTo, outOfMemory.constData(), std::size_t(outOfMemory.size()));
        ::_exit(1);
    });
    LimitNewMemory(maxBytes);
    PdfAnswer answer;
    QString error;
    QImage image;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Never destroyed: the process ends with _exit, which runs no
    // destructor that might wait for a lock another thread of the parent held.
    auto *document = new QPdfDocument;
    document->load(&buffer);
    if (document->status() != QPdfDocument::Status::Ready) {
        error = PdfErrorText(document->error());
    } else {
        answer.PageCount = document->pageCount();
        if (page < 1 || page > answer.PageCount) {
            error = QStringLiteral("the PDF has no page %1 (it has %2)").arg(page).arg(answer.PageCount);
        } else {
            const QSizeF points = document->pagePointSize(page - 1);
            answer.PagePointsWidth = points.width();
            answer.PagePointsHeight = points.height();
            const QSize size = PdfPixels(points, dpi, maxPixels);
            if (size.isEmpty()) {
                error = QStringLiteral("page %1 has no size").arg(page);
            } else {
                image = render ? render(*document, page - 1, size) : document->render(page - 1, size);
                if (image.isNull())
                    error = QStringLiteral("page %1 cannot be rendered").arg(page);
            }
        }
    }
    const QByteArray errorText = error.toUtf8();
    if (error.isEmpty()) {
        answer.Width = image.width();
        answer.Height = image.height();
    }
    answer.ErrorBytes = std::int32_t(errorText.size());
    bool ok = WriteFully(out, reinterpret_cast<const char *>(&answer), sizeof answer) &&
              WriteFully(out, errorText.constData(), std::size_t(errorText.size()));
    // Row by row: Qt converts a large picture on its thread pool, whose
    // threads the child does not have (only the forking thread is copied).
    for (int y = 0; ok && y < answer.Height; ++y) {
        const QImage row =
            image.format() == QImage::Format_ARGB32_Premultiplied
                ? image
                : image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ok = WriteFully(out, reinterpret_cast<const char *>(row.constScanLine(row.height() == 1 ? 0 : y)),
                        std::size_t(answer.Width) * 4);
    }
    ::_exit(ok ? 0 : 1);
}

// The rendering process, killed and reaped when the load leaves it.
struct PdfChild {
    pid_t Pid = -1;
    int In = -1;
    ~PdfChild()
    {
        if (In >= 0)
            ::close(In);
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

FloorPlanLoadResult LoadPdf(const FloorPlanRequest &request, const OpenFile &file, LoadControl &control,
                            const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    QByteArray bytes;
    QString reason;
    if (!ReadAll(file, limits.MaxFileBytes, control, 0.3, &bytes, &reason))
        return control.Cancelled.load() ? CancelledLoad(name) : Failure(CannotOpen(name, reason));

    const double dpi = std::isfinite(request.PdfDotsPerInch) ? request.PdfDotsPerInch : 0;
    // A page of a hostile PDF may render for ever and QtPdf cannot stop it;
    // nor can its renderer be called again while it renders (it holds one
    // lock for all documents). So the page renders in a process of its own,
    // which a cancel or the time limit ends; a crash of the renderer ends
    // only that process.
    int pipeEnds[2];
    PdfChild child;
    // One fork at a time: a renderer forked by another load must not hold
    // the writing end of this one's pipe, or its end would go unseen.
    static std::mutex forking;
    std::unique_lock forkLock(forking);
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return Failure(CannotOpen(name, SystemErrorText(errno)));
    child.Pid = ::fork();
    if (child.Pid == 0) {
        ::close(pipeEnds[0]);
        RenderPdfChild(pipeEnds[1], std::move(bytes), request.Page, dpi, limits.MaxPlanPixels, limits.MaxPdfRenderBytes,
                       control.RenderPdfPage);
    }
    const int forkError = errno;
    ::close(pipeEnds[1]);
    forkLock.unlock();
    child.In = pipeEnds[0];
    if (child.Pid < 0)
        return Failure(CannotOpen(name, SystemErrorText(forkError)));
    bytes.clear();
    Report(control, 0.3);

    const auto deadline = std::chrono::steady_clock::now() + limits.PdfRenderTimeout;
    // Reads exactly size bytes as they come; false when the child ended
    // first, and for a cancel or the time limit with *why set.
    enum class Stop { None, Cancelled, Late, Ended };
    Stop why = Stop::None;
    const auto receive = [&](char *into, std::size_t size) {
        while (size > 0) {
            if (control.Cancelled.load()) {
                why = Stop::Cancelled;
                return false;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                why = Stop::Late;
                return false;
            }
            pollfd ready{child.In, POLLIN, 0};
            const int wait = int(
                std::min<std::int64_t>(20, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
            if (::poll(&ready, 1, wait) <= 0)
                continue;
            const ssize_t got = ::read(child.In, into, size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                why = Stop::Ended;
                return false;
            }
            into += got;
            size -= std::size_t(got);
        }
        return true;
    };
    const auto stopped = [&]() {
        switch (why) {
        case Stop::Cancelled:
            return CancelledLoad(name);
        case Stop::Late:
            return Failure(CannotOpen(name, QStringLiteral("page %1 did not finish rendering within %2 s")
                                                .arg(request.Page)
                                                .arg(double(limits.PdfRenderTimeout.count()) / 1000)));
        default:
            return Failure(CannotOpen(name, QStringLiteral("page %1 cannot be rendered").arg(request.Page)));
        }
    };
    PdfAnswer answer;
    if (!receive(reinterpret_cast<char *>(&answer), sizeof answer))
        return stopped();
    if (answer.ErrorBytes < 0 || answer.ErrorBytes > 4096 || answer.Width < 0 || answer.Height < 0 ||
        std::int64_t(answer.Width) * answer.Height > limits.MaxPlanPixels)
        return Failure(CannotOpen(name, QStringLiteral("page %1 cannot be rendered").arg(request.Page)));
    QByteArray errorText(answer.ErrorBytes, Qt::Uninitialized);
    if (!receive(errorText.data(), std::size_t(errorText.size())))
        return stopped();
    if (!errorText.isEmpty())
        return Failure(CannotOpen(name, QString::fromUtf8(errorText)));
    QImage image(answer.Width, answer.Height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return Failure(CannotOpen(name, QStringLiteral("there is not enough memory for the page")));
    for (int y = 0; y < answer.Height; ++y) {
        if (!receive(reinterpret_cast<char *>(image.scanLine(y)), std::size_t(answer.Width) * 4))
            return stopped();
        Report(control, 0.3 + 0.6 * double(y + 1) / answer.Height);
    }
    auto plan = FloorPlan::FromImage(FloorPlan::Kind::Pdf, std::move(image),
                                     QSizeF(answer.PagePointsWidth, answer.PagePointsHeight));
    plan->PageCount = answer.PageCount;
    FloorPlanLoadResult result;
    result.Plan = std::move(plan);
    return result;
}

FloorPlanLoadResult LoadSvg(const FloorPlanRequest &request, const OpenFile &file, LoadControl &control,
                            const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    QByteArray bytes;
    QString reason;
    if (!ReadAll(file, std::min(limits.MaxFileBytes, MaxSvgBytes), control, 0.3, &bytes, &reason))
        return control.Cancelled.load() ? CancelledLoad(name) : Failure(CannotOpen(name, reason));
    const SafeSvgResult safe = MakeSafeSvg(bytes, SafeSvgLimits{limits.MaxPlanPixels, limits.MaxSvgDrawingWork});
    if (!safe.Error.isEmpty())
        return Failure(CannotOpen(name, safe.Error));
    bytes.clear();
    Report(control, 0.6);
    auto renderer = std::make_unique<QSvgRenderer>(safe.Svg);
    if (!renderer->isValid())
        return Failure(CannotOpen(name, QStringLiteral("the SVG drawing cannot be read")));
    if (control.Cancelled.load())
        return CancelledLoad(name);
    // Drawn by the window's thread from now on.
    if (QCoreApplication::instance() && renderer->thread() != QCoreApplication::instance()->thread())
        renderer->moveToThread(QCoreApplication::instance()->thread());
    auto plan = FloorPlan::FromSvg(std::move(renderer));
    if (plan->Bounds().isEmpty())
        return Failure(CannotOpen(name, QStringLiteral("the SVG drawing has no size")));
    if (safe.DroppedImages > 0)
        plan->Note = QStringLiteral("%1 picture(s) linked outside the drawing or too large were left out")
                         .arg(safe.DroppedImages);
    FloorPlanLoadResult result;
    result.Plan = std::move(plan);
    return result;
}

FloorPlanLoadResult LoadDxf(const FloorPlanRequest &request, const OpenFile &file, LoadControl &control,
                            const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    QByteArray bytes;
    QString reason;
    if (!ReadAll(file, limits.MaxDxfFileBytes, control, 0.2, &bytes, &reason))
        return control.Cancelled.load() ? CancelledLoad(name) : Failure(CannotOpen(name, reason));
    DxfReadResult read = ReadDxf(bytes, limits.Dxf, &control.Cancelled,
                                 [&control](double share) { Report(control, 0.2 + 0.7 * share); });
    if (read.Cancelled)
        return CancelledLoad(name);
    if (!read.Drawing)
        return Failure(CannotOpen(name, read.Error));
    auto plan = FloorPlan::FromDxf(std::move(read.Drawing));
    plan->Note = read.Note;
    FloorPlanLoadResult result;
    result.Plan = std::move(plan);
    return result;
}

} // namespace

FloorPlanLoadResult LoadFloorPlan(const FloorPlanRequest &request, LoadControl &control, const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    if (name.isEmpty())
        return Failure(QStringLiteral("No floor plan file was given."));
    OpenFile file;
    QString error;
    if (!OpenRegular(name, file, &error))
        return Failure(error);

    QByteArray head(4096, Qt::Uninitialized);
    const ssize_t got = ::pread(file.Fd, head.data(), size_t(head.size()), 0);
    if (got < 0)
        return Failure(QStringLiteral("%1: %2").arg(Named(name), SystemErrorText(errno)));
    head.truncate(qsizetype(got));
    if (head.isEmpty())
        return Failure(CannotOpen(name, QStringLiteral("the file is empty")));

    FloorPlanLoadResult result;
    if (head.left(1024).contains("%PDF-"))
        result = LoadPdf(request, file, control, limits);
    else if (LooksLikeBinaryDxf(head))
        return Failure(CannotOpen(name, QStringLiteral("it is a binary DXF, and only ASCII DXF can be read; save it "
                                                       "again from the CAD program as an ASCII DXF")));
    else if (LooksLikeDxf(head))
        result = LoadDxf(request, file, control, limits);
    else if (LooksLikeSvg(head))
        result = LoadSvg(request, file, control, limits);
    else
        result = LoadPicture(request, file, control, limits);
    if (result.Plan) {
        auto plan = std::const_pointer_cast<FloorPlan>(result.Plan);
        plan->FileName = name;
        Report(control, 1);
    }
    return result;
}
