#include "calculator/JpegDecoder.h"
#include "calculator/TransmitterPicture.h"
#include "stdctrls/TImage.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

TEST(TransmitterPicture, DecodesTheBuiltInJpeg)
{
    const QImage picture = TransmitterPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1626, 337));
    // A dark front panel, not a blank or a single colour.
    const QColor corner = picture.pixelColor(800, 330);
    EXPECT_LT(corner.lightness(), 80);
    EXPECT_NE(picture.pixelColor(10, 160), corner);
}

TEST(TransmitterPicture, DamagedBytesGiveANullImage)
{
    const QByteArray good = TransmitterPictureBytes();
    ASSERT_GT(good.size(), 1000);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a jpeg at all"),
        good.left(2),                                                       // the start marker only
        good.left(good.size() / 3),                                         // cut off in the middle of the scan
        QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03", 12), // 65535 x 65535
    };
    for (const QByteArray &bytes : cases)
        EXPECT_TRUE(DecodeJpeg(bytes).isNull()) << bytes.size() << " bytes";
    // A damaged middle decodes to something or nothing, but returns.
    QByteArray scrambled = good;
    for (qsizetype i = 600; i < scrambled.size(); i += 97)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    (void)DecodeJpeg(scrambled);
}

TEST(TransmitterPicture, ProportionalPlacement)
{
    const struct {
        QSize picture;
        QSize client;
        QRect expected;
    } cases[] = {
        // The window's picture areas: 1626 x 337 into 273 x 57.
        {{1626, 337}, {273, 57}, {0, 0, 273, 56}}, {{100, 50}, {273, 57}, {0, 0, 114, 57}},
        {{50, 100}, {273, 57}, {0, 0, 28, 57}},    {{100, 100}, {40, 80}, {0, 0, 40, 40}},
        {{0, 0}, {273, 57}, {0, 0, 273, 57}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProportionalDestRect(c.picture, c.client), c.expected)
            << c.picture.width() << "x" << c.picture.height();
}

} // namespace
