// Outside files that must neither crash, hang nor take more than 512 MB.
#include <gtest/gtest.h>

#include <chrono>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlanLoader.h"
#include "tests/floorplan/PlanFiles.h"
#include "tests/support/CaseName.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature. That test sits
// in an #if of its own because a compiler without __has_feature could not parse the call.
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// The process's peak resident memory so far; the sanitizers' shadow
// memory and quarantine make it meaningless there.
void ExpectPeakBelow512MB()
{
    // A sanitizer build measures nothing here, so a test that ends with this check still has its
    // other expectations to pass.
    if (Sanitized)
        return;
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    // Linux gives ru_maxrss in kilobytes, so 512 * 1024 is 512 MB. The peak belongs to the whole
    // process and does not fall again: a test that went over the limit also fails the later tests
    // run in the same process.
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "peak resident kB";
}

// Makes a named pipe that has no writer. A plain blocking open for reading would wait on it
// without end, so a load that returns at all shows that it did not wait for the pipe.
QString Fifo(const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QLatin1String(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a QString.
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

TEST(FloorPlanBadInput, HugePngDimensionsAreRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    // The header claims 40000 × 40000, which is 1.6 billion pixels, or 6.4 GB at four bytes each.
    // Even one full-size buffer would break the memory check at the end.
    const QString path = WriteBytes(dir.filePath(QStringLiteral("huge.png")), ZeroPng(40000, 40000, 2));
    const auto result = Load(path);
    EXPECT_FALSE(result.Plan);
    EXPECT_TRUE(result.Error.startsWith(QLatin1String("huge.png "))) << result.Error.toStdString();
    // The multiplication sign takes two bytes in UTF-8. QLatin1String would read them as two
    // characters and the search would fail, hence fromUtf8.
    EXPECT_TRUE(result.Error.contains(QString::fromUtf8("40000 × 40000"))) << result.Error.toStdString();
    ExpectPeakBelow512MB();
}

// 81 million zero pixels (243 MB of colour) in a file of 300 kB: read row
// by row into the bounded picture, never whole.
TEST(FloorPlanBadInput, ZipBombPngIsReducedWithinMemory)
{
    QTemporaryDir dir;
    const QByteArray bomb = ZeroPng(9000, 9000, 9000, 3);
    // Checks the premise of the test: under 1 MB of file stands for 81 million pixels, so the size
    // on disk gives no warning of the size in memory.
    ASSERT_LT(bomb.size(), 1 << 20);
    const QString path = WriteBytes(dir.filePath(QStringLiteral("bomb.png")), bomb);
    const auto result = Load(path);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const QImage &picture = result.Plan->Levels().front();
    // Multiplied as qint64, because the product of two int sides can pass the int range when a
    // picture comes back larger than it should.
    EXPECT_LE(qint64(picture.width()) * picture.height(), FloorPlanLimits{}.MaxPlanPixels);
    // The picture kept is smaller than the file, but Bounds still reports 9000 × 9000. Positions
    // on a plan therefore do not depend on how far it was reduced.
    EXPECT_EQ(result.Plan->Bounds(), QRectF(0, 0, 9000, 9000)) << "plan coordinates stay the file's pixels";
    EXPECT_FALSE(result.Plan->Note.isEmpty());
    ExpectPeakBelow512MB();
}

// 144 million grey pixels: Qt reads a grey PNG whole before reducing it,
// which would take more than a load may; refused before decoding.
TEST(FloorPlanBadInput, ZipBombGreyPngIsRefused)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("grey.png")), ZeroPng(12000, 12000, 12000));
    const auto result = Load(path);
    EXPECT_FALSE(result.Plan);
    EXPECT_EQ(result.Error, QString::fromUtf8("grey.png cannot be opened as a floor plan: the image is 12000 × "
                                              "12000 pixels, more than fits in 300 MB to be reduced."));
    ExpectPeakBelow512MB();
}

// A grey scan that fits is read whole and reduced band by band.
TEST(FloorPlanBadInput, LargeGreyPngIsReducedWithinMemory)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("scan.png")), ZeroPng(8000, 8000, 8000));
    const auto result = Load(path);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const QImage &picture = result.Plan->Levels().front();
    EXPECT_LE(qint64(picture.width()) * picture.height(), FloorPlanLimits{}.MaxPlanPixels);
    // Zero samples in a grey PNG are black. A band that was skipped, or left at a white
    // background, would show here as another colour.
    EXPECT_EQ(picture.pixel(10, 10), qRgb(0, 0, 0));
    ExpectPeakBelow512MB();
}

// Each entity stands for ten of the one before, so a9 unfolds to 10^9 copies of a0 from a document
// of well under 2 kB. The load has to refuse it without first building the text.
TEST(FloorPlanBadInput, SvgEntityExpansionIsRefused)
{
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a0 \"lollollollollol\">\n";
    // The first arg fills the single %1, and the second replaces all ten occurrences of %2. For i
    // = 1 this defines a1 as ten references to a0.
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">\n")
                      .arg(i)
                      .arg(i - 1)
                      .toLatin1();
    laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><text>&a9;</text></svg>\n";
    QTemporaryDir dir;
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("laughs.svg")), laughs));
    EXPECT_FALSE(result.Plan);
    EXPECT_TRUE(result.Error.startsWith(QLatin1String("laughs.svg "))) << result.Error.toStdString();
    ExpectPeakBelow512MB();
}

// A small progressive colour JPEG whose frame claims width x height: the
// decoder sizes its buffers by the frame, whatever data follows.
QByteArray ProgressiveJpeg(int width, int height, bool claim)
{
    QImage image(claim ? 16 : width, claim ? 16 : height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Has to be set before write, which encodes the whole picture in one go.
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    // FF C2 is the marker of a progressive frame. Finding it also shows that the encoder did as
    // asked, since a baseline JPEG carries another frame marker.
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    EXPECT_GT(frame, 0);
    if (claim) {
        // After the two marker bytes come two of length and one of sample precision, so the height
        // starts at offset 5 and the width at 7, high byte first. For 20000 the bytes are 78 and
        // 32, as 78 * 256 + 32 = 20000.
        bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height);
        bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width);
    }
    return bytes;
}

// A baseline colour JPEG of width x height whose components come in scans
// of their own (as some scanners write them): the decoder then keeps every
// coefficient, as for a progressive one. The scans hold no data.
QByteArray MultiScanJpeg(int width, int height)
{
    // The literals here are passed with their lengths because several hold zero bytes, at which a
    // plain C string would end.
    QByteArray bytes("\xFF\xD8", 2);
    bytes += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    bytes += QByteArray("\xFF\xC0\x00\x11\x08", 5);
    // The frame header wants height before width, each as two bytes with the high one first.
    // Swapping them would go unnoticed with the square size used below.
    bytes += char(height >> 8), bytes += char(height), bytes += char(width >> 8), bytes += char(width);
    bytes += QByteArray("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
    // Each pass writes the header of one scan that names a single component, by its number 1, 2 or
    // 3 from the frame header. One scan naming all three would be an ordinary baseline JPEG, which
    // can be decoded row by row.
    for (char component = 1; component <= 3; ++component) {
        bytes += QByteArray("\xFF\xDA\x00\x08\x01", 5) + component + QByteArray("\x00\x00\x3F\x00", 4);
        bytes += QByteArray(16, '\0');
    }
    return bytes + QByteArray("\xFF\xD9", 2);
}

struct DecoderCase {
    const char *Name;
    // A function rather than the bytes themselves, so a picture is built when its case runs and
    // not held in memory for the whole suite.
    std::function<QByteArray()> Bytes;
    const char *Error; // null: it opens
};

class DecoderMemory : public ::testing::TestWithParam<DecoderCase>
{
};

// What a decoder takes beside the picture counts against the cap before
// decoding: the coefficients of a progressive or multi-scan JPEG (2.47 GB
// for these),
// the strip of a one-strip TIFF (555 MB), the whole of an interlaced PNG.
TEST_P(DecoderMemory, StaysWithinTheCapOrSaysTheImageIsTooLarge)
{
    const DecoderCase &c = GetParam();
    QTemporaryDir dir;
    // The file is called plan, with no extension, so its format can be told only from its content.
    // The name also opens the expected message.
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("plan")), c.Bytes()));
    if (c.Error) {
        EXPECT_FALSE(result.Plan);
        // Compared as UTF-8 std::string, which keeps the multiplication signs in the expected
        // texts intact and prints readably on failure.
        EXPECT_EQ(result.Error.toStdString(), std::string("plan cannot be opened as a floor plan: ") + c.Error);
    } else {
        ASSERT_TRUE(result.Plan) << result.Error.toStdString();
        const QImage &picture = result.Plan->Levels().front();
        EXPECT_LE(qint64(picture.width()) * picture.height(), FloorPlanLimits{}.MaxPlanPixels);
    }
    ExpectPeakBelow512MB();
}

// Most refusals have a counterpart that opens, so that the limit is tested from both sides. The
// 8800 × 8800 TIFF is refused as one strip but opens in strips of 16 rows, 550 of them: the layout
// decides, not the picture's size. Likewise 9000 × 9000 is refused here as an interlaced PNG,
// though the plain PNG of that size above opens.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DecoderMemory,
    ::testing::Values(
        DecoderCase{"progressive_jpeg_20000", [] { return ProgressiveJpeg(20000, 20000, true); },
                    "the image is a progressive JPEG of 20000 × 20000 pixels, which takes more than 300 MB to "
                    "decode."},
        DecoderCase{"progressive_jpeg_that_fits", [] { return ProgressiveJpeg(4000, 3000, false); }, nullptr},
        DecoderCase{"jpeg_in_a_scan_per_component", [] { return MultiScanJpeg(20000, 20000); },
                    "the image is a JPEG of 20000 × 20000 pixels stored in several scans, which takes more than 300 "
                    "MB to decode."},
        DecoderCase{"one_strip_tiff", [] { return ZeroTiff(8800, 8800, 8800); },
                    "the image is a TIFF of 8800 × 8800 pixels stored in strips too large to decode within 300 MB."},
        DecoderCase{"tiff_in_many_strips", [] { return ZeroTiff(8800, 8800, 16); }, nullptr},
        DecoderCase{"small_one_strip_tiff", [] { return ZeroTiff(3000, 2000, 2000); }, nullptr},
        // Qt reads an interlaced PNG whole: over the cap it is too large, not damaged.
        DecoderCase{"interlaced_png_9000", [] { return InterlacedZeroPng(9000, 9000); },
                    "the image is 9000 × 9000 pixels, more than fits in 300 MB to be reduced."},
        DecoderCase{"interlaced_png_that_is_reduced", [] { return InterlacedZeroPng(5000, 4000); }, nullptr}),
    [](const auto &info) { return CaseName(info.index, info.param.Name); });

// Links out of the document (a FIFO that never answers, a file elsewhere,
// an external entity) are never followed: the drawing opens without them.
TEST(FloorPlanBadInput, SvgExternalReferencesAreNotFollowed)
{
    QTemporaryDir dir;
    const QString fifo = Fifo(dir, "pipe.png");
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The outside file is a valid red picture, so if a link to it were followed the result would
    // show in the pixel checked below. With a missing file the check would prove nothing.
    ASSERT_TRUE(red.save(outside));
    // Three image elements point outside: the pipe by xlink:href, the red picture by href with a
    // file URL, and the same picture by a bare path. The entity names the pipe as well, so reading
    // that would block the load.
    const QByteArray svg = "<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"" +
                           fifo.toUtf8() +
                           "\">]>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "viewBox=\"0 0 40 20\">"
                           "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
                           fifo.toUtf8() +
                           "\"/>"
                           "<image x=\"20\" y=\"0\" width=\"20\" height=\"20\" href=\"file://" +
                           outside.toUtf8() +
                           "\"/>"
                           "<image x=\"20\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
                           outside.toUtf8() +
                           "\"/>"
                           "<text x=\"1\" y=\"10\">&secret;</text>"
                           "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"blue\"/>"
                           "</svg>\n";
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("linked.svg")), svg));
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    // The note counts the three image elements; the entity in the text is not among them.
    EXPECT_TRUE(result.Plan->Note.contains(QLatin1String("3 picture"))) << result.Plan->Note.toStdString();
    // The image has the size of the viewBox, 40 × 20, and is drawn without a transform, so one
    // document unit is one pixel.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has a scope of its own so that painting has ended before the pixel is read.
        QPainter painter(&image);
        result.Plan->Draw(painter, FloorPlanView{QTransform(), 1.0, {}});
    }
    // (30, 10) is the middle of the square from x = 20 to 40 where both links to the red picture
    // would draw. White is the fill put there before drawing.
    EXPECT_EQ(image.pixel(30, 10), qRgb(255, 255, 255)) << "the outside picture was not read";

    // A picture embedded in the document is drawn.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Puts the same red square in the same place, this time as data within the document. Red at
    // the pixel that stayed white above shows that the earlier check looks at the right spot and
    // that pictures are drawn at all.
    const QByteArray embedded =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 40 20\"><image x=\"20\" y=\"0\" width=\"20\" height=\"20\" "
        "xlink:href=\"data:image/png;base64," +
        png.toBase64() + "\"/></svg>";
    const auto inside = Load(WriteBytes(dir.filePath(QStringLiteral("embedded.svg")), embedded));
    ASSERT_TRUE(inside.Plan) << inside.Error.toStdString();
    EXPECT_TRUE(inside.Plan->Note.isEmpty());
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        inside.Plan->Draw(painter, FloorPlanView{QTransform(), 1.0, {}});
    }
    EXPECT_EQ(image.pixel(30, 10), qRgb(255, 0, 0));
}

// None of these gets as far as a decoder that could explain the failure, so the messages must come
// from the loader's own checks. Each names the file without its folder.
TEST(FloorPlanBadInput, PlanFileThatIsNoRegularFile)
{
    QTemporaryDir dir;
    // The name ends in .png, so the kind of file has to be found out before a blocking open, which
    // would wait for a writer.
    const QString fifo = Fifo(dir, "plan.png");
    QElapsedTimer timer;
    timer.start();
    const auto fromFifo = Load(fifo);
    EXPECT_FALSE(fromFifo.Plan);
    EXPECT_EQ(fromFifo.Error, QStringLiteral("plan.png is not a regular file."));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plans.pdf")));
    const auto fromFolder = Load(dir.filePath(QStringLiteral("plans.pdf")));
    // For a folder, as for the missing file below, the text after the colon is the C library's
    // message for the error (EISDIR and ENOENT), in its English wording.
    EXPECT_EQ(fromFolder.Error, QStringLiteral("plans.pdf: Is a directory"));
    const auto missing = Load(dir.filePath(QStringLiteral("gone.dxf")));
    EXPECT_EQ(missing.Error, QStringLiteral("gone.dxf: No such file or directory"));
    const auto text = Load(WriteBytes(dir.filePath(QStringLiteral("notes.txt")), "just some words\n"));
    EXPECT_EQ(text.Error, QStringLiteral("notes.txt is not a floor plan (PNG, JPEG, BMP, TIFF, SVG, PDF or DXF)."));
    const auto empty = Load(WriteBytes(dir.filePath(QStringLiteral("empty.png")), QByteArray()));
    // An empty file has no content to recognise, so only the absence of a plan is required and the
    // wording is left open.
    EXPECT_FALSE(empty.Plan);
}

// Builds a one-page PDF with a single line. The rendering tests below replace the renderer, so for
// them the page matters only as a document that opens and has a size.
QByteArray SmallPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawLine(0, 0, 1000, 1000);
    // Ending the painter writes the closing part of the PDF. Left to the destructors, that would
    // happen only after the return value is taken, and the bytes could be an incomplete document.
    painter.end();
    return bytes;
}

// Encodes a 300 × 200 picture whose colours vary from pixel to pixel, so that no format can shrink
// it to a few bytes and each cut falls within real picture data. qRgb keeps the low eight bits, so
// red starts again at 0 after x = 255.
QByteArray Encoded(const char *format)
{
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray SmallDxf()
{
    DxfText dxf;
    dxf.Section("ENTITIES");
    // Fifty rounds of a line, a polyline and a text give 150 objects. A cut in the middle of the
    // file therefore falls among the entities, with whole ones before it.
    for (int i = 0; i < 50; ++i)
        dxf.Line("0", i, 0, i, 100).LightPolyline("0", {{0, 0, 0.5}, {10, 10, 0}, {20, 0, 0}}).Text("0", i, i, 2, "x");
    dxf.EndSection().End();
    return dxf.Bytes();
}

struct TruncatedCase {
    const char *name;
    QByteArray (*make)();
};

class Truncated : public ::testing::TestWithParam<TruncatedCase>
{
};

// Cut anywhere, a plan opens with what it holds or says in one line why not.
TEST_P(Truncated, OpensPartlyOrSaysWhy)
{
    const QByteArray whole = GetParam().make();
    // A format the Qt build cannot write would give no bytes; the case then fails here instead of
    // passing on empty files.
    ASSERT_GT(whole.size(), 100);
    QTemporaryDir dir;
    // The shares run from a bare beginning to nearly the whole file. At 0.999 a file of under 1000
    // bytes loses exactly its last byte.
    for (const double share : {0.02, 0.3, 0.5, 0.9, 0.999}) {
        const qsizetype size = std::max<qsizetype>(1, qsizetype(whole.size() * share));
        const QString path = WriteBytes(dir.filePath(QStringLiteral("cut")), whole.left(size));
        const auto result = Load(path);
        // Where the cut falls decides whether anything can be opened, so both outcomes pass. A
        // plan that does open must have an extent, since an empty one would give a view nothing to
        // show.
        if (result.Plan) {
            EXPECT_FALSE(result.Plan->Bounds().isEmpty()) << share;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Truncated,
                         ::testing::Values(TruncatedCase{"png", [] { return Encoded("PNG"); }},
                                           TruncatedCase{"jpeg", [] { return Encoded("JPEG"); }},
                                           TruncatedCase{"bmp", [] { return Encoded("BMP"); }},
                                           TruncatedCase{"tiff", [] { return Encoded("TIFF"); }},
                                           TruncatedCase{"pdf", SmallPdf}, TruncatedCase{"dxf", SmallDxf},
                                           TruncatedCase{"svg",
                                                         [] {
                                                             return QByteArray(
                                                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                                 "viewBox=\"0 0 10 10\"><rect width=\"5\" "
                                                                 "height=\"5\"/><circle r=\"3\"/></svg>");
                                                         }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FloorPlanBadInput, TruncatedDxfNotesWhatIsMissing)
{
    const QByteArray whole = SmallDxf();
    QTemporaryDir dir;
    // Half the file ends within ENTITIES, before ENDSEC and EOF. The objects read so far are kept,
    // and the note has to tell the user that there were more.
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("cut.dxf")), whole.left(whole.size() / 2)));
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_TRUE(result.Plan->Note.contains(QLatin1String("ends early"))) << result.Plan->Note.toStdString();
}

// A million LINE entities: reading stops at the object limit, so the time
// and memory follow the limit, not the file. The limit is lowered here to
// keep the test quick; the full-size read is the benchmark's.
TEST(FloorPlanBadInput, DxfWithAMillionEntitiesStopsAtTheLimit)
{
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    // Each LINE below takes 31 bytes, 31 MB for the million. Reserving 40 MB up front avoids
    // regrowing, which would hold the old and the new buffer together and raise the peak measured
    // at the end.
    text.reserve(40 << 20);
    for (int i = 0; i < 1'000'000; ++i)
        text += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    text += "0\nENDSEC\n0\nEOF\n";
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("million.dxf")), text);
    // Gives the text back before the load, so that its 31 MB do not count on top of what the
    // reader takes.
    text.clear();
    text.squeeze();
    FloorPlanLimits limits;
    limits.Dxf.MaxEntities = 20'000;
    int lastProgress = -1;
    LoadControl control;
    // The lambda writes to a local variable by reference. This works because LoadFloorPlan returns
    // only with the result, while lastProgress still exists.
    control.Progress = [&](int percent) { lastProgress = percent; };
    const auto result = LoadFloorPlan(FloorPlanRequest{path}, control, limits);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_EQ(result.Plan->Dxf()->Entities(), 20'000u);
    EXPECT_TRUE(result.Plan->Note.contains(QLatin1String("first 20000 objects"))) << result.Plan->Note.toStdString();
    // Reading stops after 2% of the entities, yet progress must still reach 100, or a progress bar
    // would be left standing.
    EXPECT_EQ(lastProgress, 100);

    // The element limit holds as well.
    limits.Dxf.MaxEntities = 2'000'000;
    limits.Dxf.MaxElements = 10'000;
    const auto elements = Load(path, limits);
    ASSERT_TRUE(elements.Plan);
    // 10,000 elements for at most 5,000 objects: the bound expects each LINE to use up two
    // elements or more.
    EXPECT_LE(elements.Plan->Dxf()->Entities(), 5'000u);
    EXPECT_TRUE(elements.Plan->Note.contains(QLatin1String("only part"))) << elements.Plan->Note.toStdString();
    ExpectPeakBelow512MB();
}

struct BlockCase {
    const char *name;
    QByteArray dxf;
    const char *note;
};

// Writes the block definitions before the entities that insert them. The LINE put first in
// ENTITIES leaves the drawing with one object even when the insert under test adds nothing, so the
// plan can still open.
QByteArray Blocks(const std::function<void(DxfText &)> &blocks, const std::function<void(DxfText &)> &entities)
{
    DxfText dxf;
    dxf.Section("BLOCKS");
    blocks(dxf);
    dxf.EndSection().Section("ENTITIES").Line("0", 0, 0, 1, 1);
    entities(dxf);
    dxf.EndSection().End();
    return dxf.Bytes();
}

class BlockInsert : public ::testing::TestWithParam<BlockCase>
{
};

// An insert that cannot be expanded in full must not fail the load: the plan opens with what fits,
// and the note carries the given text.
TEST_P(BlockInsert, EndsAndSaysWhatWasLeftOut)
{
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("blocks.dxf")), GetParam().dxf));
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_TRUE(result.Plan->Note.contains(QLatin1String(GetParam().note))) << result.Plan->Note.toStdString();
    // The objects counted after expansion are held to the element limit, however many copies the
    // file asks for.
    EXPECT_LE(result.Plan->Dxf()->Entities(), FloorPlanLimits{}.Dxf.MaxElements);
    // Drawing what was kept ends too.
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    result.Plan->Draw(painter, FloorPlanView{QTransform(), 1, {}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockInsert,
    ::testing::Values(
        BlockCase{"inserts_itself",
                  Blocks([](DxfText &d) { d.Block("A").Line("0", 0, 0, 1, 0).Insert("0", "A", 1, 1).EndBlock(); },
                         [](DxfText &d) { d.Insert("0", "A", 5, 5); }),
                  "inserts itself"},
        BlockCase{"two_insert_each_other",
                  Blocks(
                      [](DxfText &d) {
                          // A inserts B and B inserts A, so the circle closes only on the second
                          // visit to A. Comparing a block with its direct parent would miss it;
                          // the whole chain of open blocks has to be looked at.
                          d.Block("A").Line("0", 0, 0, 1, 0).Insert("0", "B", 1, 1).EndBlock();
                          d.Block("B").Line("0", 0, 0, 0, 1).Insert("0", "A", 1, 1).EndBlock();
                      },
                      [](DxfText &d) { d.Insert("0", "A", 5, 5); }),
                  "inserts itself"},
        // Each level inserts the one below ten times: 10^20 lines if expanded.
        BlockCase{"exponential_nesting",
                  Blocks(
                      [](DxfText &d) {
                          d.Block("L0").Line("0", 0, 0, 1, 0).EndBlock();
                          // L20 inserts ten of L19, and so on down to L0, which lies 21 blocks
                          // deep. The depth limit of 16 alone would not bound the work, since ten
                          // inserts on each level still multiply to an enormous number; the
                          // element limit has to hold as well.
                          for (int level = 1; level <= 20; ++level) {
                              const QByteArray name = "L" + QByteArray::number(level);
                              const QByteArray below = "L" + QByteArray::number(level - 1);
                              d.Block(name.constData());
                              for (int i = 0; i < 10; ++i)
                                  d.Insert("0", below.constData(), i, 0);
                              d.EndBlock();
                          }
                      },
                      [](DxfText &d) { d.Insert("0", "L20", 0, 0); }),
                  "deeper than 16"},
        // An array of an empty block, 32767 x 32767 copies.
        BlockCase{
            "array_of_empty_block",
            Blocks([](DxfText &d) { d.Block("E").EndBlock(); },
                   [](DxfText &d) {
                       // Groups 70 and 71 are the columns and rows of the array, 44 and 45 its
                       // spacing. That makes 1,073,676,289 copies that draw nothing, so a limit
                       // that counted only what is drawn would not end the loop.
                       d.Insert("0", "E", 0, 0).Group(70, "32767").Group(71, "32767").Group(44, 1.0).Group(45, 1.0);
                   }),
            "only part"}),
    [](const auto &info) { return std::string(info.param.name); });

struct HostileDxfCase {
    const char *name;
    QByteArray dxf;
};

class HostileDxf : public ::testing::TestWithParam<HostileDxfCase>
{
};

// Input that makes dxflib itself misbehave when handed over as it is: the
// sanitizer builds catch any write out of bounds, the others a crash or hang.
TEST_P(HostileDxf, ReadsWithoutHarm)
{
    QTemporaryDir dir;
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("hostile.dxf")), GetParam().dxf));
    // Opening and refusing both pass here. A plan that opens is drawn too, because an odd value
    // that was read without trouble can still do harm when it reaches the painter.
    if (result.Plan) {
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        result.Plan->Draw(painter, FloorPlanView{QTransform(), 1, {}});
    }
    ExpectPeakBelow512MB();
}

// Opens the ENTITIES section; each case puts its own groups straight after it.
const QByteArray Start = "0\nSECTION\n2\nENTITIES\n";
// Begins with a group 0, which in DXF ends the entity before it, so the damaged one is handed on
// as finished. A well-formed LINE follows, which has to be read with whatever state the damaged
// one left behind.
const QByteArray Finish = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";

// The counts are far larger than the data that follows, or smaller. 1073741825 is 2^30 + 1: times
// four in 32 bits it wraps to 4, so a buffer sized that way would be tiny while the count stays
// huge. Other cases put a bulge before its vertex, numbers outside the range of double, a line of
// 100,000 characters, and blanks with CRLF at each line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDxf,
    ::testing::Values(
        HostileDxfCase{"vertex_count_huge",
                       Start + "0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n10\n5\n20\n5\n" + Finish},
        HostileDxfCase{"vertex_count_overflows", Start + "0\nLWPOLYLINE\n90\n1073741825\n10\n0\n20\n0\n" + Finish},
        HostileDxfCase{"bulge_before_vertex",
                       Start + "0\nLWPOLYLINE\n90\n2\n42\n1\n42\n1\n10\n0\n20\n0\n10\n1\n20\n1\n" + Finish},
        HostileDxfCase{"bulge_without_count", Start + "0\nLWPOLYLINE\n90\n0\n42\n1\n" + Finish},
        HostileDxfCase{"spline_counts",
                       Start + "0\nSPLINE\n72\n2000000000\n73\n2000000000\n74\n2000000000\n40\n1\n" + Finish},
        HostileDxfCase{"leader_count", Start + "0\nLEADER\n76\n2000000000\n10\n1\n" + Finish},
        HostileDxfCase{"line_longer_than_dxflib_reads",
                       Start + "0\nTEXT\n1\n" + QByteArray(100000, 'x') + "\n10\n0\n20\n0\n40\n1\n" + Finish},
        HostileDxfCase{"group_code_not_a_number", Start + "0\nLINE\nten\n0\n" + Finish},
        HostileDxfCase{"group_code_huge", Start + "0\nLINE\n99999999\n1\n1071\n5\n" + Finish},
        HostileDxfCase{"numbers_not_numbers",
                       Start + "0\nCIRCLE\n10\nnan\n20\ninf\n40\n1e400\n0\nARC\n10\n0\n20\n0\n40\n-5\n50\nx\n" +
                           Finish},
        HostileDxfCase{"insert_unknown_block_and_zero_scale",
                       Start + "0\nINSERT\n2\nNOPE\n10\n0\n20\n0\n0\nINSERT\n2\n*Model_Space\n41\n0\n" + Finish},
        HostileDxfCase{"mtext_chunks", Start + "0\nMTEXT\n10\n0\n20\n0\n40\n1\n" +
                                           [] {
                                               // DXF splits a long MTEXT into pieces in group 3,
                                               // with the last in group 1. 5000 pieces of 250
                                               // characters make 1.25 MB for a single text,
                                               // followed by an ending full of formatting codes.
                                               QByteArray chunks;
                                               for (int i = 0; i < 5000; ++i)
                                                   chunks += "3\n" + QByteArray(250, 'a') + "\n";
                                               return chunks;
                                           }() +
                                           "1\n{\\fArial;\\P\\S1^2;\\U+00B0}\n" + Finish},
        HostileDxfCase{"polyline_without_seqend",
                       Start + "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n42\n1e308\n0\nVERTEX\n10\n1\n20\n1\n" +
                           Finish},
        HostileDxfCase{"only_header", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n99\n0\nENDSEC\n0\nEOF\n"},
        HostileDxfCase{"crlf_and_blanks", QByteArray(Start + Finish).replace("\n", "  \r\n")}),
    [](const auto &info) { return std::string(info.param.name); });

// A PDF page that never finishes rendering: the load ends at the time limit
// or at Cancel, whatever the renderer does.
class Latch
{
public:
    // Opening is remembered in FOpen, so a thread that comes to wait afterwards passes at once.
    // The latch cannot be closed again.
    void Open()
    {
        std::lock_guard lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(FMutex);
        // The predicate covers both a latch opened before the wait began and a wake-up without
        // cause.
        FChanged.wait(lock, [this] { return FOpen; });
    }
    bool WaitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(FMutex);
        // Returns whether the latch is open, so false means that the time ran out first.
        return FChanged.wait_for(lock, limit, [this] { return FOpen; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    // Read and written only with FMutex held.
    bool FOpen = false;
};

// Held by every copy of a render function: opens `gone` when the last copy
// goes, which for a render the loader left behind is when its thread has
// done. A test waits for that, so that no thread of its own still works
// while the program ends.
class RenderCopies
{
public:
    // Meant to be held through a shared_ptr. Copying the object itself would open the latch as
    // soon as the first copy went.
    explicit RenderCopies(std::shared_ptr<Latch> gone) : FGone(std::move(gone)) {}
    ~RenderCopies() { FGone->Open(); }

private:
    std::shared_ptr<Latch> FGone;
};

// The renderer runs in a process of its own: it tells the test its
// process id through a pipe, and the test checks that the process is gone
// once the load has stopped waiting for it.
class RendererProcess
{
public:
    // The pipe has to exist before the load starts, so that the renderer's process inherits both
    // ends.
    RendererProcess() { EXPECT_EQ(pipe(FEnds), 0); }
    ~RendererProcess()
    {
        close(FEnds[0]);
        close(FEnds[1]);
    }
    // In the renderer.
    void Started() const
    {
        const pid_t pid = getpid();
        // A process id is far below the size up to which a pipe write is atomic, so the reader
        // gets it whole or not at all.
        EXPECT_EQ(write(FEnds[1], &pid, sizeof pid), ssize_t(sizeof pid));
    }
    // In the test: the renderer's process id, or 0 when none started in time.
    pid_t WaitStarted(int msecs = 10'000) const
    {
        // Polls before reading because this object keeps the write end open too: with no renderer,
        // read would see no end of file and would block for good.
        pollfd ready{FEnds[0], POLLIN, 0};
        pid_t pid = 0;
        // On a timeout or an error poll does not return 1, and the id stays 0.
        if (poll(&ready, 1, msecs) == 1) {
            EXPECT_EQ(read(FEnds[0], &pid, sizeof pid), ssize_t(sizeof pid));
        }
        return pid;
    }

private:
    int FEnds[2] = {-1, -1};
};

bool ProcessGone(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. One that has ended but
    // was not waited for still counts as existing, so this also requires the loader to have reaped
    // it. The test for pid > 0 rules out the 0 of WaitStarted, which kill would take as the
    // caller's own process group.
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// The next PDF plan loads once a render was abandoned: its lock went with
// its process.
void ExpectNextPdfLoads(const QTemporaryDir &dir)
{
    const auto next = Load(WriteBytes(dir.filePath(QStringLiteral("next.pdf")), SmallPdf()));
    ASSERT_TRUE(next.Plan) << next.Error.toStdString();
    EXPECT_EQ(next.Plan->Type(), FloorPlan::Kind::Pdf);
}

TEST(FloorPlanBadInput, PdfThatNeverEndsRenderingTimesOut)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("slow.pdf")), SmallPdf());
    // latch holds the render back, and gone tells when the last copy of the render function has
    // been destroyed.
    auto latch = std::make_shared<Latch>(), gone = std::make_shared<Latch>();
    // Declared outside the inner scope because the render function refers to it, and copies of
    // that function may outlive the scope.
    RendererProcess renderer;
    {
        LoadControl control;
        // Copying the function copies the shared_ptr, not the RenderCopies behind it, so gone
        // opens once, with the last copy.
        control.RenderPdfPage = [latch, &renderer, copies = std::make_shared<RenderCopies>(gone)](QPdfDocument &, int,
                                                                                                  QSize size) {
            renderer.Started();
            // The latch is ordinary memory, so opening it in the test does not reach a renderer in
            // another process. There the wait ends only when the process is killed.
            latch->Wait();
            return QImage(size, QImage::Format_RGB32);
        };
        FloorPlanLimits limits;
        // 50 ms keeps the test short and appears in the message as 0.05 s.
        limits.PdfRenderTimeout = std::chrono::milliseconds(50);
        const auto result = LoadFloorPlan(FloorPlanRequest{path}, control, limits);
        EXPECT_FALSE(result.Plan);
        EXPECT_EQ(result.Error, QStringLiteral("slow.pdf cannot be opened as a floor plan: page 1 did not finish "
                                               "rendering within 0.05 s."));
        // The load has already returned, so the id must be in the pipe by now and no waiting is
        // needed. If no render had started, the id would be 0 and the next check would fail.
        const pid_t pid = renderer.WaitStarted(0);
        EXPECT_TRUE(ProcessGone(pid)) << "the render was stopped, not left running: " << pid;
    }
    // Lets go any render that waits in this process. It comes after the checks, so the load cannot
    // have ended because the latch was opened.
    latch->Open();
    EXPECT_TRUE(gone->WaitFor(std::chrono::seconds(10)));
    ExpectNextPdfLoads(dir);
}

TEST(FloorPlanBadInput, PdfThatNeverEndsRenderingIsCancelled)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("slow.pdf")), SmallPdf());
    auto latch = std::make_shared<Latch>(), gone = std::make_shared<Latch>();
    RendererProcess renderer;
    {
        FloorPlanLoader loader;
        loader.RenderPdfPage = [latch, &renderer, copies = std::make_shared<RenderCopies>(gone)](QPdfDocument &, int,
                                                                                                 QSize size) {
            renderer.Started();
            latch->Wait();
            return QImage(size, QImage::Format_RGB32);
        };
        // Connected before Start, so that a result delivered early is not missed.
        QSignalSpy finished(&loader, &FloorPlanLoader::Finished);
        loader.Start(FloorPlanRequest{path});
        // Waits until the renderer reports itself, so that Cancel meets a render in progress and
        // not a load that has yet to reach it.
        const pid_t pid = renderer.WaitStarted();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(loader.IsLoading());
        loader.Cancel();
        ASSERT_TRUE(loader.Wait(10'000));
        // Exactly one result, even for a cancelled load; the line below also relies on there being
        // one.
        ASSERT_EQ(finished.count(), 1);
        const auto result = finished.front().front().value<FloorPlanLoadResult>();
        EXPECT_TRUE(result.Cancelled);
        EXPECT_FALSE(result.Plan);
        EXPECT_EQ(result.Error, QStringLiteral("Opening slow.pdf was cancelled."));
        EXPECT_TRUE(ProcessGone(pid)) << "the render was stopped, not left running";
    }
    latch->Open();
    EXPECT_TRUE(gone->WaitFor(std::chrono::seconds(10)));
    ExpectNextPdfLoads(dir);
}

// A page whose rendering would take more memory than a plan may is
// refused, and the memory was never taken: the renderer's process may map
// only so much beyond what it started with.
TEST(FloorPlanBadInput, PdfRenderOverTheMemoryCapFails)
{
    if (Sanitized)
        GTEST_SKIP() << "the address sanitizer needs the room the limit takes away";
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("huge.pdf")), SmallPdf());
    LoadControl control;
    control.RenderPdfPage = [](QPdfDocument &, int, QSize size) {
        // Keeps each block until the function ends. Freed in every round, the memory would not add
        // up and the cap would not be reached.
        std::vector<std::unique_ptr<char[]>> taken;
        for (int i = 0; i < 64; ++i) { // 2 GB, touched
            // 64 blocks of 32 MB ask for 2 GB. With 512 MB to spend, no more than 16 of them can
            // be had before new fails.
            taken.emplace_back(new char[32 << 20]);
            // Writing to the block makes its pages resident. Memory that was only reserved would
            // not show in the peak measured below.
            std::memset(taken.back().get(), 1, 32 << 20);
        }
        return QImage(size, QImage::Format_RGB32);
    };
    const auto result = LoadFloorPlan(FloorPlanRequest{path}, control);
    EXPECT_FALSE(result.Plan);
    EXPECT_EQ(result.Error,
              QStringLiteral("huge.pdf cannot be opened as a floor plan: page 1 takes more than 512 MB to render."));
    // Gives the largest peak among the child processes already waited for, which includes the
    // renderers of earlier tests in the same run.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    // 1 GB leaves room for the 512 MB and for what the process started with, and is still well
    // below the 2 GB the render asks for.
    EXPECT_LT(children.ru_maxrss, 1024 * 1024) << "peak resident kB of a renderer";
    ExpectNextPdfLoads(dir);
}

// A renderer that dies (as a crash in the PDF library would end it) ends
// only its own process: the load says so and the program goes on.
TEST(FloorPlanBadInput, PdfRendererThatDiesFailsTheLoadOnly)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("crash.pdf")), SmallPdf());
    LoadControl control;
    control.RenderPdfPage = [](QPdfDocument &, int, QSize) -> QImage {
        // SIGKILL cannot be caught, so the process ends without unwinding or reporting anything.
        // The loader has to conclude from its end alone that there is no picture.
        kill(getpid(), SIGKILL);
        return {};
    };
    const auto result = LoadFloorPlan(FloorPlanRequest{path}, control);
    EXPECT_FALSE(result.Plan);
    EXPECT_EQ(result.Error, QStringLiteral("crash.pdf cannot be opened as a floor plan: page 1 cannot be rendered."));
    ExpectNextPdfLoads(dir);
}

} // namespace
