/*
 * Tests the reading and writing of BMP files and the bitmap they yield. Sample() makes a
 * predictable picture at a given depth for round trips, while Bmp() puts a file together from
 * given header fields, so that a test can state an exact layout or a false one. Damaged input is
 * expected to raise EStreamError from ReadBmp(), and the last tests look at how a TBitmap stores
 * and stretches its pixels.
 */
#include <gtest/gtest.h>

#include "tests/support/SequentialBytes.h"

#include <QBuffer>

#include "controls/BmpFile.h"
#include "controls/ControlStream.h"

namespace {

// Up to 8 bits the pixels are indexes into a table of 2^bpp colours: at (4, 2) the value 22 gives
// index 6 with 4 bits and 0 with 1 bit. Above that they are colours, and qRgb() keeps the low
// eight bits of each channel, so row 4 has green 320 - 256 = 64.
TBitmap Sample(int bpp, int w = 5, int h = 3)
{
    if (bpp <= 8) {
        QImage image(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < (1 << bpp); ++i)
            table.append(qRgb(i * 7 % 256, 255 - i, i * 3 % 256));
        image.setColorTable(table);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                image.scanLine(y)[x] = uchar((x * 3 + y * 5) % (1 << bpp));
        }
        return TBitmap(image, bpp);
    }
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 80, 200 - x * 10));
    }
    return TBitmap(image, bpp);
}

QByteArray Le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray Le16(std::uint32_t v)
{
    return Le32(v).left(2);
}

// A BMP written field by field: file header, 40-byte info header, then the rest.
QByteArray Bmp(std::uint32_t fileSize, std::uint32_t offset, std::int32_t w, std::int32_t h, int bpp,
               std::uint32_t compression, std::uint32_t colorsUsed, const QByteArray &rest)
{
    // No field is checked or derived here, and the image size at byte 34 is written as 0. A
    // negative height goes out in two's complement, -2 as 0xFFFFFFFE, which marks rows stored from
    // the top.
    return "BM" + Le32(fileSize) + Le32(0) + Le32(offset) + Le32(40) + Le32(std::uint32_t(w)) + Le32(std::uint32_t(h)) +
           Le16(1) + Le16(std::uint32_t(bpp)) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(colorsUsed) +
           Le32(0) + rest;
}

} // namespace

TEST(BmpFile, EveryDepthRoundTripsByteForByte)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        const TBitmap original = Sample(bpp);
        const QByteArray file = EncodeBmp(original);
        // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15, stored as 16, for 54 + 3 * 16 =
        // 102 bytes in all. At 8 bits the table adds 1024, and at 16 bits three channel masks add
        // 12.
        const qint64 rowBytes = BmpRowBytes(5, bpp);
        const int table = bpp <= 8 ? (1 << bpp) * 4 : 0;
        const int masks = bpp == 16 ? 12 : 0;
        EXPECT_EQ(file.size(), 14 + 40 + masks + table + rowBytes * 3) << bpp;
        const TBitmap back = DecodeBmp(file);
        EXPECT_EQ(back.BitsPerPixel(), bpp);
        EXPECT_TRUE(back == original) << bpp;
        EXPECT_EQ(EncodeBmp(back), file) << bpp;
    }
}

TEST(BmpFile, LayoutOfASmallFile)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(0, 1, qRgb(7, 8, 9));
    image.setPixel(1, 1, qRgb(10, 11, 12));
    // Rows run from the bottom up with blue first, and each 6-byte row is padded to 8.
    const QByteArray rows = QByteArray::fromHex("090807"
                                                "0c0b0a"
                                                "0000"
                                                "030201"
                                                "060504"
                                                "0000");
    // Bmp() leaves the image size at 0, so 2 * 8 = 16 is put in at byte 34.
    EXPECT_EQ(EncodeBmp(TBitmap(image, 24)), Bmp(70, 54, 2, 2, 24, 0, 0, rows).replace(34, 4, Le32(16)));
}

TEST(BmpFile, ReadingTakesExactlyTheAnnouncedBytes)
{
    const QByteArray file = EncodeBmp(Sample(8));
    QBuffer buffer;
    buffer.setData(file + "tail");
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(ReadBmp(buffer) == Sample(8));
    EXPECT_EQ(buffer.pos(), file.size());
    EXPECT_EQ(buffer.readAll(), QByteArray("tail"));
}

TEST(BmpFile, ReadsFilesOfOtherWriters)
{
    // Top-down rows, 5-5-5 pixels, a short colour table.
    const QByteArray topDown = Bmp(14 + 40 + 8, 54, 1, -2, 24, 0, 0,
                                   QByteArray::fromHex("0000ff00"
                                                       "00ff0000"));
    const TBitmap a = DecodeBmp(topDown);
    EXPECT_EQ(a.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(a.Image().pixel(0, 1), qRgb(0, 255, 0));

    // Uncompressed 16-bit pixels are 5-5-5, so 0x7C00 is full red; read as 5-6-5 it would be red
    // 15 and green 32. The second Le16 is row padding.
    const QByteArray rgb555 = Bmp(14 + 40 + 4, 54, 1, 1, 16, 0, 0, Le16(0x7C00) + Le16(0));
    const TBitmap b = DecodeBmp(rgb555);
    EXPECT_EQ(b.BitsPerPixel(), 16);
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(255, 0, 0));

    // Two table entries of 4 bytes, blue then green, put the rows at 54 + 8 = 62. The pixel bytes
    // 01 00 pick green, then blue, and the table comes back filled up to 256 entries.
    const QByteArray shortTable = Bmp(14 + 40 + 8 + 4, 62, 2, 1, 8, 0, 2,
                                      QByteArray::fromHex("ff000000"
                                                          "00ff0000"
                                                          "01000000"));
    const TBitmap c = DecodeBmp(shortTable);
    EXPECT_EQ(c.Image().colorTable().size(), 256);
    EXPECT_EQ(c.Image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(c.Image().pixel(1, 0), qRgb(0, 0, 255));

    // And what Qt itself writes.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(9, 99, 199));
    QByteArray qtFile;
    QBuffer out(&qtFile);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&out, "BMP"));
    EXPECT_EQ(DecodeBmp(qtFile).Image().pixel(2, 1), qRgb(9, 99, 199));
}

TEST(BmpFile, DamagedFilesRaiseTheStreamError)
{
    const QByteArray good = EncodeBmp(Sample(8));
    struct Case {
        const char *name;
        QByteArray file;
    };
    QByteArray badSignature = good;
    badSignature[0] = 'X';
    // Many cases alter a 58-byte file: 54 bytes of headers and one padded row. The 60000 x 60000
    // case claims 10,800,000,000 bytes of rows. With colorsUsed 0 an 8-bit file needs 256 entries,
    // 1024 bytes, where only 4 follow.
    const Case cases[] = {
        {"signature", badSignature},
        {"file size below the headers", Bmp(20, 54, 1, 1, 24, 0, 0, QByteArray(4, 0))},
        {"no width", Bmp(58, 54, 0, 1, 24, 0, 0, QByteArray(4, 0))},
        {"huge width on few bytes", Bmp(58, 54, 60000, 60000, 24, 0, 0, QByteArray(4, 0))},
        {"run-length compression", Bmp(58, 54, 1, 1, 8, 1, 0, QByteArray(4, 0))},
        {"depth 7", Bmp(58, 54, 1, 1, 7, 0, 0, QByteArray(4, 0))},
        {"rows before the table", Bmp(14 + 40 + 1024 + 4, 40, 1, 1, 8, 0, 0, QByteArray(1028, 0))},
        {"rows beyond the file", Bmp(58, 58, 1, 1, 24, 0, 0, QByteArray(4, 0))},
        {"colour table cut off", Bmp(58, 54, 1, 1, 8, 0, 0, QByteArray(4, 0))},
        {"info header too large", Bmp(58, 54, 1, 1, 24, 0, 0, QByteArray(4, 0)).replace(14, 4, Le32(4000))},
    };
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(ReadBmp(buffer), EStreamError) << c.name;
    }
}

TEST(BmpFile, AHostileFileSizeCostsOnlyWhatTheStreamHolds)
{
    QByteArray file = EncodeBmp(Sample(24));
    file.replace(2, 4, Le32(0x7FFFFFFF));
    SequentialBytes pipe(file);
    EXPECT_THROW(ReadBmp(pipe), EStreamError);
    // Only 102 bytes are there although the header announces 2^31 - 1, so a reader that asked for
    // the announced size at once would go over this limit.
    EXPECT_LE(pipe.LargestRead, 64 * 1024);
}

TEST(TBitmapPixels, OneBitPicturesStayPacked)
{
    // An 8192 x 8192 monochrome picture must cost 8 MiB, not 64.
    const TBitmap mono = Sample(1, 1000, 3);
    EXPECT_EQ(mono.Image().format(), QImage::Format_Mono);
    // 1000 pixels fill 125 bytes, padded to 128, so three rows take 384 bytes instead of 3000 at a
    // byte per pixel.
    EXPECT_EQ(mono.Image().sizeInBytes(), BmpRowBytes(1000, 1) * 3);
    EXPECT_EQ(DecodeBmp(EncodeBmp(mono)).Image().format(), QImage::Format_Mono);
    for (int x : {0, 1, 7, 8, 999})
        EXPECT_EQ(mono.IndexAt(x, 2), (x * 3 + 2 * 5) % 2) << x;
}

TEST(TBitmapPixels, StretchingSamplesTheNearestPixelOfEveryDepth)
{
    // Source column x * width / w and row y * height / h, in the colours Qt
    // gives the whole picture.
    struct Size {
        int w, h;
    };
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        const TBitmap picture = Sample(bpp, 7, 5);
        const QImage reference = picture.ToRGB32();
        for (const Size target : {Size{7, 5}, Size{3, 2}, Size{16, 11}, Size{1, 1}}) {
            const QImage stretched = picture.ScaledRGB32(target.w, target.h);
            ASSERT_EQ(stretched.size(), QSize(target.w, target.h));
            for (int y = 0; y < target.h; ++y) {
                for (int x = 0; x < target.w; ++x) {
                    // Integer division picks the source: 7 columns shrunk to 3 use 0, 2 and 4, and
                    // enlarged to 16 the last column reads 15 * 7 / 16 = 6, so the index stays in
                    // range.
                    ASSERT_EQ(stretched.pixel(x, y), reference.pixel(x * 7 / target.w, y * 5 / target.h))
                        << bpp << " bits, " << target.w << "x" << target.h << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(TBitmap().ScaledRGB32(4, 4).isNull());
    EXPECT_TRUE(Sample(8).ScaledRGB32(0, 4).isNull());
}
