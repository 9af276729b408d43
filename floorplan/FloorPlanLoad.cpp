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
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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
    // depth when not asked to reduce, at four bytes a pixel and more when asked).
    const QImage::Format native = reader.imageFormat();
    const int depth = native == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(native).bitsPerPixel();
    const bool rowByRow =
        reader.supportsOption(QImageIOHandler::ScaledSize) && (format == "jpeg" || (format == "png" && depth >= 24));
    const bool fitsWhole = pixels * 4 <= (std::int64_t(DecodeMegabytes) << 20);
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

// What the rendering thread hands back; shared, since the loader may leave first.
struct PdfJob {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    QImage Image;
    QSizeF PagePoints;
    int PageCount = 0;
    QString Error;
};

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

FloorPlanLoadResult LoadPdf(const FloorPlanRequest &request, const OpenFile &file, LoadControl &control,
                            const FloorPlanLimits &limits)
{
    const QString &name = request.FileName;
    QByteArray bytes;
    QString reason;
    if (!ReadAll(file, limits.MaxFileBytes, control, 0.3, &bytes, &reason))
        return control.Cancelled.load() ? CancelledLoad(name) : Failure(CannotOpen(name, reason));

    auto job = std::make_shared<PdfJob>();
    const int page = request.Page;
    const double dpi =
        std::isfinite(request.PdfDotsPerInch) && request.PdfDotsPerInch > 0 ? request.PdfDotsPerInch : 200;
    const std::int64_t maxPixels = limits.MaxPlanPixels;
    auto render = control.RenderPdfPage;
    // A page of a hostile PDF may render for ever and QtPdf cannot stop it:
    // it renders on a thread of its own that a cancel or the time limit
    // leaves behind, to finish unseen.
    std::thread([job, bytes = std::move(bytes), page, dpi, maxPixels, render]() mutable {
        QImage image;
        QSizeF points;
        int pageCount = 0;
        QString error;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&buffer);
            if (document.status() != QPdfDocument::Status::Ready) {
                error = PdfErrorText(document.error());
            } else {
                pageCount = document.pageCount();
                if (page < 1 || page > pageCount) {
                    error = QStringLiteral("the PDF has no page %1 (it has %2)").arg(page).arg(pageCount);
                } else {
                    points = document.pagePointSize(page - 1);
                    double w = points.width() * dpi / 72, h = points.height() * dpi / 72;
                    if (!(w >= 1 && h >= 1) || !std::isfinite(w * h)) {
                        error = QStringLiteral("page %1 has no size").arg(page);
                    } else {
                        if (w * h > double(maxPixels)) {
                            const double f = std::sqrt(double(maxPixels) / (w * h));
                            w *= f;
                            h *= f;
                        }
                        const QSize size(std::max(1, int(w)), std::max(1, int(h)));
                        image = render ? render(document, page - 1, size) : document.render(page - 1, size);
                        if (image.isNull())
                            error = QStringLiteral("page %1 cannot be rendered").arg(page);
                    }
                }
            }
        }
        std::lock_guard lock(job->Mutex);
        job->Image = std::move(image);
        job->PagePoints = points;
        job->PageCount = pageCount;
        job->Error = std::move(error);
        job->Finished = true;
        job->Done.notify_all();
    }).detach();

    Report(control, 0.3);
    const auto deadline = std::chrono::steady_clock::now() + limits.PdfRenderTimeout;
    std::unique_lock lock(job->Mutex);
    while (!job->Finished) {
        if (control.Cancelled.load())
            return CancelledLoad(name);
        if (std::chrono::steady_clock::now() >= deadline)
            return Failure(CannotOpen(name, QStringLiteral("page %1 did not finish rendering within %2 s")
                                                .arg(page)
                                                .arg(double(limits.PdfRenderTimeout.count()) / 1000)));
        job->Done.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (!job->Error.isEmpty())
        return Failure(CannotOpen(name, job->Error));
    QImage image = job->Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    lock.unlock();
    auto plan = FloorPlan::FromImage(FloorPlan::Kind::Pdf, std::move(image), job->PagePoints);
    plan->PageCount = job->PageCount;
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
