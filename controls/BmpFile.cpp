/*
 * Converts between TBitmap and uncompressed BMP bytes. EncodeBmp writes headers, masks or colour
 * table, then the rows bottom-up. ReadBmp takes one file out of a stream by its size field and
 * hands it to DecodeBmp, which checks the header fields and ranges before it copies pixels. Bad
 * input leaves through Damaged as an EStreamError, so callers never get a half-read bitmap.
 */
#include "controls/BmpFile.h"

#include <cstdint>
#include <cstring>

#include "controls/ControlStream.h"

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiBitfields = 3;
// Larger sides are refused as damaged; they could not come from a button.
constexpr std::int32_t MaxSide = 1 << 16;

// Low byte first whatever the machine's own byte order: 0x1234 goes out as 34 12.
void Put16(QByteArray &out, std::uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended into the upper
// bits. There is no range check here; callers make sure the bytes exist.
std::uint32_t Get16(const QByteArray &in, qsizetype at)
{
    return std::uint32_t(std::uint8_t(in[at])) | (std::uint32_t(std::uint8_t(in[at + 1])) << 8);
}

std::uint32_t Get32(const QByteArray &in, qsizetype at)
{
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

[[noreturn]] void Damaged(const char *why)
{
    throw EStreamError(std::string("damaged BMP: ") + why);
}

// Channel of a bit-field pixel scaled to 8 bits.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // Besides giving an absent channel 0, this keeps the loop below from searching forever for a
    // set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        ++bits;
    std::uint32_t value = (pixel & mask) >> shift;
    // A full 32-bit mask skips this, since shifting by 32 is undefined.
    if (bits < 32)
        value &= (std::uint32_t(1) << bits) - 1; // a mask with gaps counts its lowest run
    if (bits >= 8)
        return int((value >> (bits - 8)) & 0xFF);
    // Replicate the top bits, as the 5-6-5 conversion of the library does.
    std::uint32_t wide = value;
    int have = bits;
    // Repeating the bits makes full scale reach 255. The 5-bit value 16 (10000) becomes 1000010000
    // with have at 10, and its top 8 bits are 10000100, or 132.
    while (have < 8) {
        wide = (wide << bits) | value;
        have += bits;
    }
    return int((wide >> (have - 8)) & 0xFF);
}

} // namespace

QByteArray EncodeBmp(const TBitmap &bitmap)
{
    if (bitmap.Empty())
        return {};
    const QImage &image = bitmap.Image();
    const int bpp = bitmap.BitsPerPixel();
    const int w = image.width();
    const int h = image.height();
    const qint64 rowBytes = BmpRowBytes(w, bpp);
    const int tableEntries = bitmap.Indexed() ? (1 << bpp) : 0;
    const int masks = bpp == 16 ? 12 : 0;
    // Pixel data starts right after the table or masks: 54 for 24 bits, 54 + 12 = 66 for 16 bits,
    // 54 + 256 * 4 = 1078 for 8 bits.
    const qint64 offset = FileHeaderSize + InfoHeaderSize + masks + tableEntries * 4;
    const qint64 size = offset + rowBytes * h;

    QByteArray out;
    out.reserve(qsizetype(size));
    out.append("BM", 2);
    Put32(out, std::uint32_t(size));
    Put32(out, 0);
    Put32(out, std::uint32_t(offset));
    Put32(out, InfoHeaderSize);
    Put32(out, std::uint32_t(w));
    // A positive height declares bottom-up rows, which is why both row loops below run from h - 1
    // down to 0.
    Put32(out, std::uint32_t(h));
    Put16(out, 1);
    Put16(out, std::uint32_t(bpp));
    Put32(out, bpp == 16 ? BiBitfields : BiRgb);
    Put32(out, std::uint32_t(rowBytes * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    if (bpp == 16) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < tableEntries; ++i) {
        // An image with a short table is filled up with black, so the table always has the size
        // that offset was computed from.
        const QRgb c = i < table.size() ? table[i] : 0;
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    if (bpp == 1) {
        // Packed 1-bit rows are already laid out as a BMP stores them; only
        // the padding after the last pixel is cleared.
        const qsizetype used = (w + 7) / 8;
        // For w = 10 the shift is 6 and the mask 0xC0, keeping the two used bits; for w = 16 the
        // outer % 8 makes the shift 0 and the whole byte stays.
        const auto lastMask = char(0xFF << ((8 - w % 8) % 8));
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(reinterpret_cast<const char *>(image.constScanLine(y)), used);
            row[used - 1] = char(row[used - 1] & lastMask);
            row.resize(qsizetype(rowBytes), '\0');
            out.append(row);
        }
        return out;
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(qsizetype(rowBytes), '\0');
        const uchar *src = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 4:
                // The image holds one byte per 4-bit pixel; the file packs two, the left one in
                // the high half.
                row[x / 2] = char(row[x / 2] | ((src[x] & 0xF) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                row[x] = char(src[x]);
                break;
            case 16: {
                const quint16 p = reinterpret_cast<const quint16 *>(src)[x];
                row[2 * x] = char(p & 0xFF);
                row[2 * x + 1] = char(p >> 8);
                break;
            }
            case 24:
                row[3 * x] = char(src[3 * x + 2]); // RGB888 holds red first, BMP blue
                row[3 * x + 1] = char(src[3 * x + 1]);
                row[3 * x + 2] = char(src[3 * x]);
                break;
            default: {
                const QRgb p = reinterpret_cast<const QRgb *>(src)[x];
                row[4 * x] = char(qBlue(p));
                row[4 * x + 1] = char(qGreen(p));
                row[4 * x + 2] = char(qRed(p));
                row[4 * x + 3] = 0;
                break;
            }
            }
        }
        out.append(row);
    }
    return out;
}

// Requests only as many bytes as the size field names, so a bitmap can be embedded among other
// data in the stream.
TBitmap ReadBmp(QIODevice &stream)
{
    const QByteArray header = ReadExact(stream, FileHeaderSize);
    if (header[0] != 'B' || header[1] != 'M')
        Damaged("no BM signature");
    const std::uint32_t size = Get32(header, 2);
    // Also keeps the remaining length computed below from going negative.
    if (size < FileHeaderSize + InfoHeaderSize)
        Damaged("file size below its headers");
    QByteArray file = header;
    AppendExact(stream, qint64(size) - FileHeaderSize, file);
    return DecodeBmp(file);
}

TBitmap DecodeBmp(const QByteArray &file)
{
    const qint64 size = file.size();
    if (size < FileHeaderSize + InfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        Damaged("too short");
    // Offsets and sizes are widened to 64 bits, so sums with large header values cannot wrap past
    // the checks.
    const qint64 offset = Get32(file, 10);
    const qint64 infoSize = Get32(file, 14);
    if (infoSize < InfoHeaderSize || FileHeaderSize + infoSize > size)
        Damaged("unsupported info header");
    const std::int32_t width = std::int32_t(Get32(file, 18));
    const std::int32_t rawHeight = std::int32_t(Get32(file, 22));
    const int bpp = int(Get16(file, 28));
    const std::uint32_t compression = Get32(file, 30);
    const std::uint32_t colorsUsed = Get32(file, 46);
    // The lower bound on the height must be tested before the negation below, which would overflow
    // for the smallest 32-bit value.
    if (width <= 0 || width > MaxSide || rawHeight == 0 || rawHeight < -MaxSide || rawHeight > MaxSide)
        Damaged("size out of range");
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    // Defaults for files without bit fields: 5-5-5 for 16 bits and, just below, 8-8-8 for 32 bits.
    // Other depths do not use the masks.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    qint64 tableAt = FileHeaderSize + infoSize;
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == BiBitfields && (bpp == 16 || bpp == 32)) {
        // Longer info headers contain the masks at this same position, so only the plain header
        // pushes the table further back.
        qint64 maskAt = FileHeaderSize + InfoHeaderSize;
        if (infoSize == InfoHeaderSize)
            tableAt += 12; // the masks follow a plain info header
        if (maskAt + 12 > size)
            Damaged("bit fields cut off");
        for (int i = 0; i < 3; ++i)
            masks[i] = Get32(file, maskAt + 4 * i);
    } else if (compression != BiRgb || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
        // Bit fields at a depth other than 16 or 32 end here too; past this point bpp is one of
        // the six listed depths.
        Damaged("unsupported compression or depth");
    }

    const bool indexed = bpp <= 8;
    QList<QRgb> table;
    if (indexed) {
        // A count of 0 means a full table, and a larger count than the depth can address is
        // capped.
        const qint64 entries = colorsUsed == 0 ? (1 << bpp) : std::min<qint64>(colorsUsed, 1 << bpp);
        if (tableAt + entries * 4 > size)
            Damaged("colour table cut off");
        for (qint64 i = 0; i < entries; ++i) {
            const qsizetype at = qsizetype(tableAt + 4 * i);
            table.append(qRgb(std::uint8_t(file[at + 2]), std::uint8_t(file[at + 1]), std::uint8_t(file[at])));
        }
        // Padding with black gives every possible pixel index an entry, even when the file lists
        // fewer colours.
        table.resize(1 << bpp, qRgb(0, 0, 0));
    }

    const qint64 rowBytes = BmpRowBytes(width, bpp);
    // The pixel loop below does no range checks of its own and relies on this one. MaxSide keeps
    // the product well within 64 bits.
    if (offset < tableAt || offset > size || rowBytes * height > size - offset)
        Damaged("pixel rows cut off");

    // This also serves 4-bit files, which are unpacked to a byte per pixel; their real depth
    // survives only through the bpp passed to TBitmap at the end.
    QImage::Format format = QImage::Format_Indexed8;
    if (bpp == 1)
        format = QImage::Format_Mono;
    else if (bpp == 16)
        format = QImage::Format_RGB16;
    else if (bpp == 24)
        format = QImage::Format_RGB888;
    else if (bpp == 32)
        format = QImage::Format_RGB32;
    QImage image(width, height, format);
    if (image.isNull())
        Damaged("image too large");
    if (indexed)
        image.setColorTable(table);
    const bool plain565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const auto *src = reinterpret_cast<const std::uint8_t *>(file.constData() + offset + rowBytes * row);
        uchar *dst = image.scanLine(y);
        if (bpp == 1) {
            std::memcpy(dst, src, std::size_t(rowBytes)); // the same packing, row for row
            continue;
        }
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 4:
                dst[x] = (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                break;
            case 8:
                dst[x] = src[x];
                break;
            case 16: {
                const std::uint32_t p = src[2 * x] | (std::uint32_t(src[2 * x + 1]) << 8);
                // The image is always 5-6-5, so other layouts go through 8 bits per channel: a
                // 5-5-5 green of 16 scales to 132 and is stored as 33 of 63.
                reinterpret_cast<quint16 *>(dst)[x] =
                    plain565 ? quint16(p)
                             : quint16(((Channel(p, masks[0]) >> 3) << 11) | ((Channel(p, masks[1]) >> 2) << 5) |
                                       (Channel(p, masks[2]) >> 3));
                break;
            }
            case 24:
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
                break;
            default: {
                const std::uint32_t p = src[4 * x] | (std::uint32_t(src[4 * x + 1]) << 8) |
                                        (std::uint32_t(src[4 * x + 2]) << 16) | (std::uint32_t(src[4 * x + 3]) << 24);
                reinterpret_cast<QRgb *>(dst)[x] =
                    qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]));
                break;
            }
            }
        }
    }
    return TBitmap(image, bpp);
}
