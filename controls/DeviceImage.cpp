/*
 * Encodes pictures and text for a display device that only copies rows. EncodePicture brings the
 * picture to the target size and depth, writes a small header and then takes the packed rows out
 * of an encoded BMP. EncodeTextMask paints the text on a white canvas and turns the painted pixels
 * into bits. Both write through ControlStream, so a failed write raises EStreamError and leaves a
 * partial record behind.
 */
#include "controls/DeviceImage.h"

#include <algorithm>

#include <QPainter>

#include "controls/BmpFile.h"
#include "controls/ButtonFace.h"
#include "controls/ControlStream.h"
#include "controls/ShapeRaster.h"

TBitmap StretchForDevice(const TBitmap &picture, int w, int h)
{
    if (picture.Empty() || w <= 0 || h <= 0)
        return {};
    const QImage &source = picture.Image();
    const int sw = source.width();
    const int sh = source.height();
    if (picture.Indexed()) {
        QImage out(w, h, QImage::Format_Indexed8);
        out.setColorTable(source.colorTable());
        for (int y = 0; y < h; ++y) {
            // Source rows are picked by rounding down: 4 rows stretched to 6 give 0, 0, 1, 2, 2,
            // 3. As y stays below h, the index stays below sh, and the 64-bit product cannot
            // overflow.
            const int sy = int((long long)y * sh / h);
            uchar *dst = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = uchar(picture.IndexAt(int((long long)x * sw / w), sy));
        }
        return TBitmap(out, picture.BitsPerPixel());
    }
    // One conversion up front lets the loop read 32-bit pixels whatever format the source has.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_RGB16);
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(int((long long)y * sh / h)));
        auto *dst = reinterpret_cast<quint16 *>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = ToRgb565(src[(long long)x * sw / w]);
    }
    return TBitmap(out, 16);
}

void EncodePicture(QIODevice &stream, const TBitmap &picture, int w, int h, bool asIs)
{
    const int bpp = picture.Indexed() ? picture.BitsPerPixel() : 16;
    TBitmap image = asIs ? picture : StretchForDevice(picture, w, h);
    // The header announces 16 bits for pictures that are not indexed, so one passed as is must be
    // brought to that depth as well.
    if (!image.Empty() && !image.Indexed() && image.BitsPerPixel() != 16)
        image = TBitmap(image.Image(), 16);
    const qint64 rowBytes = BmpRowBytes(image.Width(), bpp);
    WriteSmallint(stream, int(rowBytes));
    WriteByte(stream, std::uint8_t(bpp));
    if (bpp != 16) {
        // The table comes from picture, because image is empty when the target size is 0.
        const QList<QRgb> table = picture.Image().colorTable();
        // The full 2, 16 or 256 entries are written, with black for missing ones, so the table's
        // length follows from the depth alone.
        for (int i = 0; i < (1 << bpp); ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            const char entry[4] = {char(qBlue(c)), char(qGreen(c)), char(qRed(c)), 0};
            WriteExact(stream, entry, 4);
        }
    }
    if (image.Empty() || h <= 0)
        return;
    // The BMP encoder already packs rows; take them back top first.
    const QByteArray file = EncodeBmp(image);
    // The rows are the last part of the file, so counting back from its end skips headers and
    // colour table. In an image 3 rows high, the top row is stored row 2.
    const qint64 offset = qint64(file.size()) - rowBytes * image.Height();
    for (int y = 0; y < std::min(h, image.Height()); ++y)
        WriteExact(stream, file.constData() + offset + rowBytes * (image.Height() - 1 - y), rowBytes);
    // A taller target than the picture gets blank rows, so the count stays h.
    const QByteArray blank(qsizetype(rowBytes), '\0');
    for (int y = image.Height(); y < h; ++y)
        WriteExact(stream, blank);
}

void EncodeTextMask(QIODevice &stream, const QString &text, const QFont &font, int flags, int h, int w,
                    const TRect &rect)
{
    const qint64 rowBytes = BmpRowBytes(std::max(w, 0), 1);
    WriteSmallint(stream, int(rowBytes));
    if (h <= 0)
        return;
    QByteArray rows(qsizetype(rowBytes * h), '\0');
    if (w > 0) {
        QImage canvas(w, h, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            painter.setFont(FaceFont(font));
            painter.setPen(Qt::black);
            painter.drawText(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), flags, NormalizeLineBreaks(text));
        }
        for (int y = 0; y < h; ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
            // The test below ignores the unused top byte and takes grey edge pixels as text. Pixel
            // x = 10 sets bit 0x20 of byte 1.
            for (int x = 0; x < w; ++x) {
                if ((src[x] & 0x00FFFFFFu) != 0x00FFFFFFu)
                    rows[qsizetype(y * rowBytes + x / 8)] |= char(0x80 >> (x % 8));
            }
        }
    }
    WriteExact(stream, rows);
}
