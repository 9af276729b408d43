/*
 * Remembers the pixels of a painted plot and rebuilds the picture from them. KeptBackground tells
 * whether an incoming image still equals the remembered one. PlotPicture::Start copies the image
 * with its grid and clears the owner map; Disown, DisownWithin and MoveUp clear or renumber
 * entries of that map when the radiator list changes, and Compose merges the grid and the owners'
 * colours into an output image. Compose and MoveUp spread their rows over threads through ByBands,
 * so both take their image pointers beforehand.
 */
#include "footprint/PlotPicture.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "footprint/PaintCrew.h"

namespace {

// Within `area` of both; the images are 32-bit.
bool SamePixels(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Only the area's own bytes are compared, alpha included, so row padding cannot make equal
    // images differ. An empty area compares as equal.
    const std::size_t row = std::size_t(area.width()) * sizeof(QRgb);
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (std::memcmp(reinterpret_cast<const QRgb *>(a.constScanLine(y)) + area.left(),
                        reinterpret_cast<const QRgb *>(b.constScanLine(y)) + area.left(), row) != 0)
            return false;
    return true;
}

bool AllOf(const QImage &image, QRgb colour, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + area.left();
        // Differences are gathered over a whole row and tested once, which keeps the inner loop
        // free of branches; the early exit comes between rows.
        std::uint32_t differs = 0;
        for (int x = 0; x < area.width(); ++x)
            differs |= row[x] ^ colour;
        if (differs)
            return false;
    }
    return true;
}

// job(top, bottom) over rows top..bottom-1 of an image `width` pixels wide,
// in bands. A whole box is more than one core's memory traffic: several
// threads take the bands in turn. The job must take the images' bits before
// any thread starts: detaching is not for several threads at once.
template <class Job>
void ByBands(int top, int bottom, int width, const Job &job)
{
    constexpr qsizetype PixelsPerThread = 256 * 1024;
    constexpr int BandRows = 32;
    const qsizetype pixels = qsizetype(width) * std::max(0, bottom - top);
    // One thread per full 262144 pixels, at least one and at most the crew's size: 1000 x 1000
    // pixels ask for 3. Below two, the job runs on the calling thread.
    const unsigned threads = unsigned(std::clamp<qsizetype>(pixels / PixelsPerThread, 1, qsizetype(PaintCrew::Size())));
    if (threads < 2) {
        job(top, bottom);
        return;
    }
    std::atomic<int> next{top};
    PaintCrew::Run(threads, [&](unsigned) {
        // fetch_add hands each band to exactly one thread. The counter may run past bottom, which
        // ends the loop, and the last band is cut short at bottom.
        for (int from; (from = next.fetch_add(BandRows)) < bottom;)
            job(from, std::min(from + BandRows, bottom));
    });
}

bool SameOutline(const GridOutline &a, const GridOutline &b)
{
    // Compared by bit pattern: a NaN equals the same NaN, so it does not force a new grid each
    // time, while 0.0 and -0.0 count as different.
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return a.kind == b.kind && bits(a.RoomLength) == bits(b.RoomLength) && bits(a.RoomWidth) == bits(b.RoomWidth);
}

} // namespace

void CopyPixels(QImage &to, const QImage &from)
{
    // Writing to a shared image would first detach it, copying pixels that are about to be
    // overwritten; a fresh deep copy does the work once.
    if (to.size() != from.size() || to.format() != from.format() || !to.isDetached()) {
        to = from.copy();
        return;
    }
    const std::size_t row = std::size_t(from.width()) * std::size_t(from.depth() / 8);
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), row);
}

void CopyPixels(QImage &to, const QImage &from, const QRect &area)
{
    // Clipping to both images keeps the raw row pointers in bounds. Images of different formats,
    // or not 32 bits deep, leave `to` untouched.
    const QRect inside = area & from.rect() & to.rect();
    if (inside.isEmpty() || to.format() != from.format() || from.depth() != 32)
        return;
    const std::size_t row = std::size_t(inside.width()) * sizeof(QRgb);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(to.scanLine(y)) + inside.left(),
                    reinterpret_cast<const QRgb *>(from.constScanLine(y)) + inside.left(), row);
}

void FillPixels(QImage &image, const QRect &area, QRgb colour)
{
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y)) + inside.left();
        std::fill(row, row + inside.width(), colour);
    }
}

void KeptBackground::Keep(const QImage &image)
{
    FSize = image.size();
    FFormat = image.format();
    // The first pixel is the candidate colour. If the rest match it, the copy is dropped, and a
    // null FPixels from then on means "all FColour".
    FColour = image.isNull() ? 0 : reinterpret_cast<const QRgb *>(image.constScanLine(0))[0];
    if (AllOf(image, FColour, image.rect()))
        FPixels = QImage();
    else
        CopyPixels(FPixels, image);
}

void KeptBackground::KeepPlain(const QImage &image, QRgb colour)
{
    FSize = image.size();
    FFormat = image.format();
    FColour = colour;
    FPixels = QImage();
}

bool KeptBackground::Same(const QImage &image, const QRect &area) const
{
    if (image.size() != FSize || image.format() != FFormat)
        return false;
    const QRect inside = area & image.rect();
    return FPixels.isNull() ? AllOf(image, FColour, inside) : SamePixels(FPixels, image, inside);
}

bool KeptBackground::SamePlain(const QImage &image, QRgb colour) const
{
    // Keep drops its copy for a one-coloured image, so holding any pixels already means the kept
    // image is not plain.
    return image.size() == FSize && image.format() == FFormat && FPixels.isNull() && FColour == colour;
}

bool PlotPicture::SameGrid(const QString &fontKey, const GridOutline &outline) const
{
    return FontKey == fontKey && SameOutline(Outline, outline);
}

void PlotPicture::Prepare(const QImage &image)
{
    // A new Owner holds undefined values until Start clears it. At an unchanged size the memory
    // stays.
    if (Owner.size() != image.size())
        Owner = QImage(image.size(), QImage::Format_RGB32);
}

void PlotPicture::Start(const QImage &image)
{
    CopyPixels(Grid, image);
    // Owner's pixels are plain numbers, not colours: a forced alpha byte would make every unowned
    // pixel read as 0xFF000000 instead of 0.
    Prepare(image);
    // Not fill(): it sets an RGB32 image's alpha byte.
    for (int y = 0; y < image.height(); ++y)
        std::memset(Owner.scanLine(y), 0, std::size_t(image.width()) * sizeof(std::uint32_t));
}

void PlotPicture::Compose(const std::vector<QRgb> &colourOf, const QRect &area, QImage &into,
                          std::uint32_t movedDownAbove)
{
    const QRect inside = area & Grid.rect() & into.rect();
    if (inside.isEmpty())
        return;
    const QRgb *table = colourOf.data();
    const int left = inside.left(), right = inside.right() + 1;
    // With nothing to correct, the limit is the largest value, which no owner exceeds, so the loop
    // needs no separate case.
    const std::uint32_t above = movedDownAbove ? movedDownAbove : UINT32_MAX;
    // bits() may detach, so it is called here, before the threads start; they then work through
    // bare pointers on separate rows.
    QRgb *const outBits = reinterpret_cast<QRgb *>(into.bits());
    const QRgb *const gridBits = reinterpret_cast<const QRgb *>(Grid.constBits());
    std::uint32_t *const ownerBits = reinterpret_cast<std::uint32_t *>(Owner.bits());
    const qsizetype outStride = into.bytesPerLine() / 4, gridStride = Grid.bytesPerLine() / 4,
                    ownerStride = Owner.bytesPerLine() / 4;
    auto rows = [&](int top, int bottom) {
        // Outlines are thin: most runs of pixels have no owner and are the grid's.
        constexpr int Run = 16;
        for (int y = top; y < bottom; ++y) {
            QRgb *out = outBits + y * outStride;
            const QRgb *g = gridBits + y * gridStride;
            std::uint32_t *o = ownerBits + y * ownerStride;
            auto pixels = [&](int from, int to) {
                for (int x = from; x < to; ++x) {
                    std::uint32_t v = o[x];
                    // With movedDownAbove 3, an owner of 5 is stored back as 4 and coloured from
                    // table[4], while 3 stays. The correction is written to Owner, so passing the
                    // same limit again would shift the values twice.
                    if (v > above)
                        o[x] = --v;
                    out[x] = v ? table[v] : g[x];
                }
            };
            int x = left;
            // A 40 pixel wide area takes two runs of 16, then the last 8 singly. A run without
            // owners needs no correction either, as 0 is never above the limit.
            for (; x + Run <= right; x += Run) {
                std::uint32_t any = 0;
                for (int k = 0; k < Run; ++k)
                    any |= o[x + k];
                if (any == 0)
                    std::memcpy(out + x, g + x, Run * sizeof(QRgb));
                else
                    pixels(x, x + Run);
            }
            pixels(x, right);
        }
    };
    ByBands(inside.top(), inside.bottom() + 1, inside.width(), rows);
}

// With `from` 3, owners 3 and 4 become 4 and 5, leaving 3 free for the inserted radiator. `from`
// must be at least 1, or unowned pixels would gain an owner.
void MoveUp(QImage &owner, std::uint32_t from)
{
    const int width = owner.width();
    auto *const bits = reinterpret_cast<std::uint32_t *>(owner.bits());
    const qsizetype stride = owner.bytesPerLine() / 4;
    ByBands(0, owner.height(), width, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            std::uint32_t *row = bits + y * stride;
            for (int x = 0; x < width; ++x)
                row[x] += row[x] >= from ? 1 : 0;
        }
    });
}

void Disown(QImage &owner, std::size_t at, bool deleted, TileMask &freed)
{
    // Owner values are list places plus one. Deleting place 2 turns 3 into 0 and 5 into 4 and
    // leaves 2 alone; after an edit, `down` is 0 and the other owners keep their values.
    const std::uint32_t gone = std::uint32_t(at + 1);
    const std::uint32_t down = deleted ? 1 : 0;
    const int width = owner.width(), height = owner.height();
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(owner.scanLine(y));
        // Columns are taken a tile at a time so that a strip is marked once per row, not once per
        // pixel. `freed` must cover the owner map's size.
        for (int x0 = 0; x0 < width; x0 += TileMask::Tile) {
            const int x1 = std::min(width, x0 + TileMask::Tile);
            bool hit = false;
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t v = row[x];
                hit |= v == gone;
                row[x] = v == gone ? 0 : v - (v > gone ? down : 0);
            }
            if (hit)
                freed.Mark(x0, y);
        }
    }
}

// Later owners keep their old values, so after a deletion they stay one too large until Compose is
// given at + 1 as movedDownAbove.
void DisownWithin(QImage &owner, std::size_t at, const QRect &area, TileMask &freed)
{
    const QRect inside = area.intersected(owner.rect());
    const std::uint32_t gone = std::uint32_t(at + 1);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(owner.scanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (row[x] == gone) {
                row[x] = 0;
                freed.Mark(x, y);
            }
    }
}
