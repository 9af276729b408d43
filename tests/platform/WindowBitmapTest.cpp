/*
 * Checks how a window's client area is grabbed as an image and written to a file, and what happens
 * when writing fails. A fixture shows a window with two flat colours, so single pixels at known
 * places tell whether size, row order and channel order are right. SaveClientAreaAsBmp reports
 * failures through the scripted prompts, which record them for the tests, while WriteBmpFile gives
 * the reason back in a string. Further tests cover the choice between BMP and PNG by file name and
 * the matching dialog filter.
 */
#include "platform/WindowBitmap.h"
#include "testing/ScriptedPrompts.h"

#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The three channels differ, so a red and blue mix-up in a written file changes the colour read
// back.
const QColor Face(212, 208, 200);
const QColor Plot(0, 0, 255);

// A 300 x 200 window in the button-face colour with a blue child at (20, 30, 100 x 50).
class WindowBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Fill(&window, Face);
        window.resize(300, 200);
        auto *child = new QWidget(&window);
        Fill(child, Plot);
        child->setGeometry(20, 30, 100, 50);
        window.show();
    }

    static void Fill(QWidget *widget, const QColor &colour)
    {
        // A child widget does not paint its own background by default; without this the parent's
        // colour would show through and there would be no blue area.
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        widget->setPalette(palette);
    }

    static QByteArray Read(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Returns nothing because ASSERT_TRUE can only be used in a void function. The file is closed,
    // and its content flushed, when the helper returns.
    static void WriteText(const QString &fileName, const QByteArray &content)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    QWidget window;
    ScriptedPrompts prompts;
};

TEST_F(WindowBitmapTest, GrabsTheClientAreaAtTheWindowSize)
{
    const QImage image = GrabClientArea(&window);
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(5, 5), Face);
    EXPECT_EQ(image.pixelColor(20, 30), Plot);
    // The child covers x 20 to 119 and y 30 to 79, so this is its last pixel and (120, 80) below
    // is the first one diagonally outside it.
    EXPECT_EQ(image.pixelColor(119, 79), Plot);
    EXPECT_EQ(image.pixelColor(120, 80), Face);
}

TEST_F(WindowBitmapTest, SavesAWindowsBitmapOfTheClientArea)
{
    const QString fileName = dir.filePath("plot.bmp");
    ASSERT_TRUE(SaveClientAreaAsBmp(&window, fileName, prompts));
    // A successful save must not show any prompt.
    EXPECT_TRUE(prompts.asked.empty());

    const QByteArray bytes = Read(fileName);
    // 54 bytes are the 14-byte file header and the 40-byte info header; the fields read below all
    // lie within them.
    ASSERT_GE(bytes.size(), 54);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<quint32>(data + 2), quint32(bytes.size())) << "file size field";
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 18), 300);
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 22), 200) << "a positive height: rows stored bottom-up";
    EXPECT_EQ(qFromLittleEndian<quint16>(data + 28), 24) << "bits per pixel";

    // Bottom-up, blue-green-red: the first row stored is the window's last one.
    const quint32 offset = qFromLittleEndian<quint32>(data + 10);
    // Keeps the three bytes of the first stored pixel inside the buffer before they are read.
    ASSERT_LE(offset + 3u, quint32(bytes.size()));
    EXPECT_EQ(QColor(data[offset + 2], data[offset + 1], data[offset]), Face);
    const int stride = 300 * 3; // already a multiple of 4
    // Row 40, column 50 of the window lies inside the child. Stored bottom-up it is row 159, so
    // its bytes start 159 * 900 + 150 = 143250 after the offset.
    const quint32 childPixel = offset + (199 - 40) * stride + 50 * 3;
    EXPECT_EQ(QColor(data[childPixel + 2], data[childPixel + 1], data[childPixel]), Plot);

    // The raw bytes are checked above; here Qt's own reader must also find the picture the right
    // way up.
    const QImage loaded(fileName, "bmp");
    ASSERT_EQ(loaded.size(), QSize(300, 200));
    EXPECT_EQ(loaded.pixelColor(20, 30), Plot);
    EXPECT_EQ(loaded.pixelColor(299, 199), Face);
}

TEST_F(WindowBitmapTest, ReplacesAnExistingWritableFile)
{
    const QString fileName = dir.filePath("plot.bmp");
    WriteText(fileName, "old content");
    ASSERT_TRUE(SaveClientAreaAsBmp(&window, fileName, prompts));
    EXPECT_TRUE(Read(fileName).startsWith("BM"));
}

TEST_F(WindowBitmapTest, MissingFolderShowsTheErrorWithTheReason)
{
    // The error's caption is expected to be this name. It is global to the application, so it is
    // reset before the first ASSERT, which could leave the test early.
    QGuiApplication::setApplicationDisplayName("Coverplot (For One Room)");
    const QString fileName = dir.filePath("missing/plot.bmp");
    EXPECT_FALSE(SaveClientAreaAsBmp(&window, fileName, prompts));
    QGuiApplication::setApplicationDisplayName(QString());

    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::Error);
    EXPECT_EQ(prompts.asked[0].caption, "Coverplot (For One Room)");
    const QString start = "Cannot save \"" + QDir::toNativeSeparators(fileName) + "\": ";
    EXPECT_TRUE(prompts.asked[0].text.startsWith(start)) << prompts.asked[0].text.toStdString();
    // Text longer than the fixed start means something follows the colon; the wording of the
    // reason is left open.
    EXPECT_GT(prompts.asked[0].text.size(), start.size()) << "the reason is missing";
    EXPECT_FALSE(QFile::exists(fileName));
}

TEST_F(WindowBitmapTest, ReadOnlyFileIsLeftUntouched)
{
    const QString fileName = dir.filePath("plot.bmp");
    WriteText(fileName, "old content");
    // Read permission only, for everyone, so the existing file itself refuses the write although
    // its folder is writable.
    ASSERT_TRUE(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QString reason;
    // The direct call supplies the reason that the prompt of the second call must end with, so the
    // test does not depend on the system's wording.
    EXPECT_FALSE(WriteBmpFile(GrabClientArea(&window), fileName, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(SaveClientAreaAsBmp(&window, fileName, prompts));
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    EXPECT_TRUE(prompts.asked[0].text.endsWith(": " + reason)) << prompts.asked[0].text.toStdString();
    EXPECT_EQ(Read(fileName), "old content");
    // Gives the owner write permission back before the temporary folder is removed.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(WindowBitmapTest, FailuresLeaveAnExistingTargetAsItWas)
{
    // A folder where the file should go: the write fails and the folder stays.
    const QString folder = dir.filePath("plot.bmp");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A file inside makes it visible whether the folder was emptied or replaced.
    WriteText(folder + "/inside.txt", "kept");
    QString reason;
    EXPECT_FALSE(WriteBmpFile(GrabClientArea(&window), folder, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(Read(folder + "/inside.txt"), "kept");

    // An empty image cannot be written; the old file stays whole.
    const QString fileName = dir.filePath("old.bmp");
    WriteText(fileName, "old content");
    // A null image, and no string to receive the reason: the call must still just return false.
    EXPECT_FALSE(WriteBmpFile(QImage(), fileName, nullptr));
    EXPECT_EQ(Read(fileName), "old content");
    // QDir::Files leaves out the folder plot.bmp, so old.bmp is the only name expected and a
    // leftover temporary file would lengthen the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"old.bmp"})) << "no temporary file left";
}

struct FormatCase {
    const char *name;
    const char *fileName;
    const char *format; // what ImageFormatFor gives
    const char *magic;  // how the written file starts
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes; it
// has to stay in the namespace of FormatCase.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second testing::Test base.
class WindowImageFormat : public WindowBitmapTest, public ::testing::WithParamInterface<FormatCase>
{
};

// The file's type follows its name; every name but .png stays a BMP.
TEST_P(WindowImageFormat, FollowsTheSuffixAndKeepsEveryPixel)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(ImageFormatFor(c.fileName), QByteArray(c.format));

    const QString fileName = dir.filePath(c.fileName);
    ASSERT_TRUE(SaveClientAreaAsBmp(&window, fileName, prompts));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(Read(fileName).startsWith(c.magic));
    // Read back by content, not by name: the bytes must be of the format chosen.
    const QImage loaded = QImage::fromData(Read(fileName), c.format);
    ASSERT_FALSE(loaded.isNull());
    // QImage's comparison also requires equal pixel formats, so the loaded image is first brought
    // to RGB32, the format expected of the grab.
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), GrabClientArea(&window));
}

// In "\x89PNG" the hex escape ends at the P, which is no hex digit, so the string is the byte 0x89
// followed by PNG.
INSTANTIATE_TEST_SUITE_P(Table, WindowImageFormat,
                         ::testing::Values(FormatCase{"Bmp", "plot.bmp", "bmp", "BM"},
                                           FormatCase{"Png", "plot.png", "png", "\x89PNG"},
                                           FormatCase{"PngInCapitals", "PLOT.PNG", "png", "\x89PNG"},
                                           FormatCase{"OtherSuffixIsBmp", "plot.jpg", "bmp", "BM"},
                                           FormatCase{"NoSuffixIsBmp", "plot", "bmp", "BM"},
                                           FormatCase{"PngOnlyInTheMiddleIsBmp", "plot.png.bak", "bmp", "BM"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WindowBitmapFilter, OffersBmpFirstThenPng)
{
    EXPECT_EQ(ConvertDialogFilter(WindowBitmapFilter()), QStringList({"Bitmap (*.bmp)", "PNG image (*.png)"}));
    FileDialogOptions options;
    options.filter = WindowBitmapFilter();
    // The default suffix is bmp, so getting png for index 1 shows that the chosen filter wins over
    // the default.
    options.defaultSuffix = "bmp";
    EXPECT_EQ(SuffixForFilter(options, 0), "bmp");
    EXPECT_EQ(SuffixForFilter(options, 1), "png");
}

} // namespace
