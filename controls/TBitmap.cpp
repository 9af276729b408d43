/*
 * Brings an incoming image into one fixed pixel format per colour depth, then serves index
 * lookups, a full 32-bit conversion and nearest-pixel scaling from it. The constructor does the
 * normalising, and the readers depend on its result: FBitsPerPixel tells them how FImage is laid
 * out, so the two must change together.
 */
#include "controls/TBitmap.h"

#include <cstring>

namespace {

// qRgb sets alpha to 255, so whatever alpha the source table carried is dropped.
QList<QRgb> Opaque(QList<QRgb> table)
{
    for (QRgb &c : table)
        c = qRgb(qRed(c), qGreen(c), qBlue(c));
    return table;
}

// Formats not listed count as 32 bits, even those that use fewer.
int DepthOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    default:
        return 32;
    }
}

} // namespace

TBitmap::TBitmap(const QImage &image, int bitsPerPixel)
{
    // An unusable image leaves the object as default-constructed: null pixels and depth 0, for
    // which Indexed() is false.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    FBitsPerPixel = bitsPerPixel != 0 ? bitsPerPixel : DepthOf(image);
    switch (FBitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        // A packed image is kept without a detour through 8 bits. Format_MonoLSB does not qualify,
        // because IndexAt expects the leftmost pixel in the highest bit.
        if (image.format() == QImage::Format_Mono && image.colorCount() <= 2 && FBitsPerPixel == 1) {
            QList<QRgb> table = image.colorTable();
            table.resize(2, qRgb(0, 0, 0));
            table = Opaque(table);
            FImage = image;
            if (FImage.colorTable() != table)
                FImage.setColorTable(table); // copies the pixels of a shared image
            break;
        }
        QImage indexed = image.format() == QImage::Format_Indexed8
                             ? image
                             : image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        QList<QRgb> table = indexed.colorTable();
        // The table's size counts, not the colours in use: depth 4 with a table of 200 entries
        // becomes depth 8, and the table is then padded with black to 256.
        if (table.size() > (1 << FBitsPerPixel))
            FBitsPerPixel = 8; // more colours than the asked depth holds
        table.resize(1 << FBitsPerPixel, qRgb(0, 0, 0));
        table = Opaque(table);
        if (FBitsPerPixel == 1) {
            FImage = QImage(indexed.size(), QImage::Format_Mono);
            FImage.setColorTable(table);
            for (int y = 0; y < indexed.height(); ++y) {
                const uchar *src = indexed.constScanLine(y);
                uchar *dst = FImage.scanLine(y);
                // The new image's rows are undefined and the loop below just sets bits, so they
                // must be cleared first.
                std::memset(dst, 0, std::size_t(FImage.bytesPerLine()));
                for (int x = 0; x < indexed.width(); ++x) {
                    // Pixel 10 goes to byte 1 as 0x80 >> 2 = 0x20; IndexAt reads it back with a
                    // shift of 5.
                    if (src[x] & 1)
                        dst[x >> 3] |= uchar(0x80 >> (x & 7));
                }
            }
            break;
        }
        indexed.setColorTable(table);
        FImage = indexed;
        break;
    }
    case 16:
        FImage = image.convertToFormat(QImage::Format_RGB16);
        break;
    case 24:
        FImage = image.convertToFormat(QImage::Format_RGB888);
        break;
    default:
        FBitsPerPixel = 32;
        FImage = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
}

QImage TBitmap::ToRGB32() const
{
    return Empty() ? QImage() : FImage.convertToFormat(QImage::Format_RGB32);
}

// Needs an indexed picture and a position inside it; neither is checked here.
int TBitmap::IndexAt(int x, int y) const
{
    if (FBitsPerPixel == 1)
        return (FImage.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
    return FImage.constScanLine(y)[x];
}

QImage TBitmap::ScaledRGB32(int w, int h) const
{
    if (Empty() || w <= 0 || h <= 0)
        return {};
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const long long sw = FImage.width();
    const long long sh = FImage.height();
    const QList<QRgb> table = FImage.colorTable();
    // Other depths convert only the sampled rows, one at a time.
    const bool convertRows = !Indexed() && FImage.format() != QImage::Format_RGB32;
    QImage row;
    int rowAt = -1;
    for (int y = 0; y < h; ++y) {
        // With 100 source rows and 40 target rows, row 39 reads source row 97. As y stays below h,
        // the result stays below sh. The 64-bit product cannot overflow.
        const int sy = int(y * sh / h);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (Indexed()) {
            // value() yields 0 for an index beyond the table, which comes out as opaque black.
            for (int x = 0; x < w; ++x)
                dst[x] = 0xFF000000u | table.value(IndexAt(int(x * sw / w), sy));
            continue;
        }
        // When enlarging, neighbouring target rows share a source row, so the converted one is
        // reused until sy changes.
        if (convertRows && rowAt != sy) {
            row = FImage.copy(0, sy, int(sw), 1).convertToFormat(QImage::Format_RGB32);
            rowAt = sy;
        }
        const auto *src = reinterpret_cast<const QRgb *>(convertRows ? row.constScanLine(0) : FImage.constScanLine(sy));
        for (int x = 0; x < w; ++x)
            dst[x] = 0xFF000000u | src[x * sw / w];
    }
    return out;
}
