/*
 * Builds DXF, PNG and TIFF files in memory, stores them on disk and runs them through the floor
 * plan loader. DXF text grows in the order of the chained calls, so the caller opens and closes
 * sections and blocks itself and ends with the EOF group. The PNG and TIFF builders feed zero rows
 * to zlib one at a time, so a header can claim a huge picture while little memory is used here;
 * chunks or strip tables then go around the compressed bytes. WriteBytes returns the path it
 * wrote, which lets it stand inside a call of Load.
 */
#pragma once
// Floor plan files the tests make themselves: DXF text group by group, PNG
// files chunk by chunk (so that a header can claim what the data is not),
// and loading with a plan's result checked for the one-line error.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "floorplan/FloorPlanLoad.h"

// DXF text, one group after the other.
class DxfText
{
public:
    DxfText &Group(int code, const QByteArray &value)
    {
        // Code and value take one line each, so a value with a line break in it would put every
        // later pair out of step.
        FText += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    DxfText &Group(int code, double value) { return Group(code, QByteArray::number(value, 'g', 17)); }
    DxfText &Section(const char *name) { return Group(0, "SECTION").Group(2, name); }
    DxfText &EndSection() { return Group(0, "ENDSEC"); }
    DxfText &Units(int insunits)
    {
        return Section("HEADER").Group(9, "$INSUNITS").Group(70, QByteArray::number(insunits)).EndSection();
    }
    DxfText &Layer(const char *name, int colour, int flags = 0)
    {
        return Group(0, "LAYER")
            .Group(2, name)
            .Group(70, QByteArray::number(flags))
            .Group(62, QByteArray::number(colour));
    }
    DxfText &Line(const char *layer, double x1, double y1, double x2, double y2)
    {
        return Group(0, "LINE").Group(8, layer).Group(10, x1).Group(20, y1).Group(11, x2).Group(21, y2);
    }
    DxfText &Circle(const char *layer, double x, double y, double r)
    {
        return Group(0, "CIRCLE").Group(8, layer).Group(10, x).Group(20, y).Group(40, r);
    }
    DxfText &Arc(const char *layer, double x, double y, double r, double from, double to)
    {
        return Group(0, "ARC").Group(8, layer).Group(10, x).Group(20, y).Group(40, r).Group(50, from).Group(51, to);
    }
    // Vertices as (x, y, bulge).
    DxfText &LightPolyline(const char *layer, std::initializer_list<std::tuple<double, double, double>> vertices,
                           bool closed = false)
    {
        Group(0, "LWPOLYLINE").Group(8, layer).Group(90, QByteArray::number(qsizetype(vertices.size())));
        Group(70, closed ? "1" : "0");
        for (const auto &[x, y, bulge] : vertices) {
            Group(10, x).Group(20, y);
            // The bulge belongs to the vertex just written, so it must follow that vertex's 10 and
            // 20 groups. Zero means a straight edge and is left out; 1 is a half circle, since a
            // bulge is the tangent of a quarter of the arc's angle.
            if (bulge != 0)
                Group(42, bulge);
        }
        return *this;
    }
    DxfText &Text(const char *layer, double x, double y, double height, const QByteArray &text)
    {
        return Group(0, "TEXT").Group(8, layer).Group(10, x).Group(20, y).Group(40, height).Group(1, text);
    }
    DxfText &Block(const char *name)
    {
        return Group(0, "BLOCK").Group(2, name).Group(8, "0").Group(10, 0.0).Group(20, 0.0).Group(70, "0");
    }
    DxfText &EndBlock() { return Group(0, "ENDBLK").Group(8, "0"); }
    DxfText &Insert(const char *layer, const char *block, double x, double y, double scale = 1, double degrees = 0)
    {
        return Group(0, "INSERT")
            .Group(8, layer)
            .Group(2, block)
            .Group(10, x)
            .Group(20, y)
            .Group(41, scale)
            .Group(42, scale)
            .Group(50, degrees);
    }
    DxfText &End() { return Group(0, "EOF"); }
    // The reference points into the builder: when that is a temporary, copy the bytes before the
    // full expression ends.
    const QByteArray &Bytes() const { return FText; }

private:
    QByteArray FText;
};

inline QByteArray PngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    const auto be32 = [](std::uint32_t v) {
        QByteArray b(4, '\0');
        b[0] = char(v >> 24), b[1] = char(v >> 16), b[2] = char(v >> 8), b[3] = char(v);
        return b;
    };
    // The length counts the data alone, while the checksum at the end covers type and data. An
    // empty chunk such as IEND therefore takes 12 bytes.
    chunk += be32(std::uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    chunk += be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

// An 8-bit grey (channels 1) or colour (channels 3) PNG of width x height
// whose rows are all zero, compressed as it is made: a small file that
// inflates to width x height x channels bytes. With rows < height only that
// many rows are stored (a truncated image).
inline QByteArray ZeroPng(std::uint32_t width, std::uint32_t height, std::uint32_t rows, int channels = 1)
{
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian: the shift runs 24, 16, 8, 0, so a width of 300 becomes 0, 0,
        // 1, 44.
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8;                     // bit depth
    header[9] = channels == 3 ? 2 : 0; // colour or grey
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const QByteArray row(qsizetype(width) * channels + 1, '\0'); // filter byte, then pixels
    QByteArray idat;
    QByteArray buffer(1 << 16, '\0');
    for (std::uint32_t r = 0; r < rows; ++r) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = uInt(row.size());
        // Only the last stored row finishes the stream, which brings out what zlib still holds and
        // the closing checksum. With rows of 0 the loop never runs and IDAT is empty.
        const int flush = r + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer means zlib may still have output waiting or input unread, so the same row
        // goes on until space is left over. Moving on early would overwrite next_in and lose the
        // rest of the row.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            idat.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", idat) +
           PngChunk("IEND", QByteArray());
}

// Bytes compressed with zlib as they are made: count pieces of `piece`.
inline QByteArray Deflated(const QByteArray &piece, std::int64_t count)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    // Works like the row loop in ZeroPng. A count of 0 gives an empty array, not an empty zlib
    // stream.
    for (std::int64_t r = 0; r < count; ++r) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        z.avail_in = uInt(piece.size());
        const int flush = r + 1 == count ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return out;
}

// A colour PNG of zero pixels stored interlaced (Adam7: seven passes, each
// a smaller picture of its own rows).
inline QByteArray InterlacedZeroPng(std::uint32_t width, std::uint32_t height)
{
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = 2;
    header[12] = 1; // Adam7
    struct Pass {
        std::uint32_t X, Y, DX, DY;
    };
    constexpr Pass Passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // One deflate stream over the passes one after the other.
    QByteArray raw;
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    QByteArray idat, buffer(1 << 16, '\0');
    for (std::size_t p = 0; p < std::size(Passes); ++p) {
        const Pass &pass = Passes[p];
        // Rounds up, so a last partial step still counts: for X 4 and DX 8 a width of 5 gives (5 -
        // 4 + 7) / 8 = 1. The comparison comes first because the unsigned subtraction would wrap
        // for a narrower picture.
        const std::uint32_t columns = width > pass.X ? (width - pass.X + pass.DX - 1) / pass.DX : 0;
        const std::uint32_t rows = height > pass.Y ? (height - pass.Y + pass.DY - 1) / pass.DY : 0;
        // A pass without columns has no rows in the file, not even their filter bytes. A 1 x 8
        // picture would otherwise gain two stray bytes in the fourth pass.
        if (columns == 0)
            continue;
        const QByteArray row(qsizetype(columns) * 3 + 1, '\0');
        for (std::uint32_t r = 0; r < rows; ++r) {
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
            z.avail_in = uInt(row.size());
            do {
                z.next_out = reinterpret_cast<Bytef *>(buffer.data());
                z.avail_out = uInt(buffer.size());
                deflate(&z, Z_NO_FLUSH);
                idat.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
    }
    int state = Z_OK;
    // The last pass can be empty, as it is at height 1, so no row can be relied on to finish the
    // stream. It is finished here, with no input left, until zlib reports the end.
    while (state != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(buffer.data());
        z.avail_out = uInt(buffer.size());
        state = deflate(&z, Z_FINISH);
        idat.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", idat) +
           PngChunk("IEND", QByteArray());
}

// A colour TIFF of zero pixels in strips of rowsPerStrip rows, each
// compressed with deflate: one strip of the whole picture is a small file.
inline QByteArray ZeroTiff(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip)
{
    const QByteArray row(qsizetype(width) * 3, '\0');
    QList<QByteArray> strips;
    // The last strip takes what is left: 100 rows in strips of 30 give 30, 30, 30 and 10.
    // rowsPerStrip must be at least 1, or top never advances.
    for (std::uint32_t top = 0; top < height; top += rowsPerStrip)
        strips << Deflated(row, std::min(rowsPerStrip, height - top));
    const auto le16 = [](QByteArray &b, std::uint32_t v) { b.append(char(v & 255)).append(char(v >> 8 & 255)); };
    const auto le32 = [&le16](QByteArray &b, std::uint32_t v) {
        le16(b, v & 0xFFFF);
        le16(b, v >> 16);
    };
    constexpr std::uint32_t Entries = 10, IfdAt = 8;
    // Positions are worked out before anything is written: a 2-byte count, ten entries of 12 bytes
    // and a 4-byte link follow offset 8, so the tables start at 134. Each strip adds a 4-byte
    // offset and a 4-byte size: with three strips the sizes start at 146 and the data at 158.
    // Entries must equal the number of entry calls below, or these positions are wrong.
    const std::uint32_t tablesAt = IfdAt + 2 + 12 * Entries + 4;
    const std::uint32_t count = std::uint32_t(strips.size());
    const std::uint32_t dataAt = tablesAt + 8 * count;
    // The length is given because the mark ends in a zero byte, which a plain string would lose.
    QByteArray tiff("II*\0", 4);
    le32(tiff, IfdAt);
    le16(tiff, Entries);
    const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t n, std::uint32_t value) {
        le16(tiff, tag);
        le16(tiff, type);
        le32(tiff, n);
        if (type == 3 && n == 1) {
            le16(tiff, value);
            le16(tiff, 0);
        } else {
            le32(tiff, value);
        }
    };
    // TIFF wants the entries in ascending tag order, so a new one goes in by its number.
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 8); // deflate
    entry(262, 3, 1, 2); // RGB
    // A single offset fits in the entry itself, so it is the strip's own position; several stand
    // in a table and the entry points there. The sizes in tag 279 follow the same rule.
    entry(273, 4, count, count == 1 ? dataAt : tablesAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, count, count == 1 ? std::uint32_t(strips.front().size()) : tablesAt + 4 * count);
    entry(284, 3, 1, 1);
    le32(tiff, 0);
    if (count > 1) {
        std::uint32_t at = dataAt;
        for (const QByteArray &strip : strips) {
            le32(tiff, at);
            at += std::uint32_t(strip.size());
        }
        for (const QByteArray &strip : strips)
            le32(tiff, std::uint32_t(strip.size()));
    } else {
        tiff.append(QByteArray(8, '\0')); // the unused tables keep the data where the entries say
    }
    for (const QByteArray &strip : strips)
        tiff += strip;
    return tiff;
}

// Replaces an existing file. The file is closed as the function returns, so a loader given the
// returned path finds all the bytes.
inline QString WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// Both outcomes pass here, so the caller still has to test Plan. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value.
inline FloorPlanLoadResult Load(const QString &path, const FloorPlanLimits &limits = {}, int page = 1)
{
    LoadControl control;
    FloorPlanRequest request;
    request.FileName = path;
    request.Page = page;
    FloorPlanLoadResult result = LoadFloorPlan(request, control, limits);
    // Success or one line naming the file, never both.
    if (result.Plan) {
        EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    } else {
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_FALSE(result.Error.contains(u'\n')) << result.Error.toStdString();
    }
    return result;
}
