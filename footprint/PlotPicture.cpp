#include "footprint/PlotPicture.h"

#include <bit>
#include <cstring>

namespace {

// Within `area` of both; the images are 32-bit.
bool SamePixels(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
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
        std::uint32_t differs = 0;
        for (int x = 0; x < area.width(); ++x)
            differs |= row[x] ^ colour;
        if (differs)
            return false;
    }
    return true;
}

bool SameOutline(const GridOutline &a, const GridOutline &b)
{
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return a.kind == b.kind && bits(a.RoomLength) == bits(b.RoomLength) && bits(a.RoomWidth) == bits(b.RoomWidth);
}

} // namespace

void CopyPixels(QImage &to, const QImage &from)
{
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
    return image.size() == FSize && image.format() == FFormat && FPixels.isNull() && FColour == colour;
}

bool PlotPicture::SameGrid(const QString &fontKey, const GridOutline &outline) const
{
    return FontKey == fontKey && SameOutline(Outline, outline);
}

void PlotPicture::Start(const QImage &image)
{
    CopyPixels(Grid, image);
    if (Owner.size() != image.size())
        Owner = QImage(image.size(), QImage::Format_RGB32);
    // Not fill(): it sets an RGB32 image's alpha byte.
    for (int y = 0; y < image.height(); ++y)
        std::memset(Owner.scanLine(y), 0, std::size_t(image.width()) * sizeof(std::uint32_t));
}

void PlotPicture::Compose(const std::vector<QRgb> &colourOf, const QRect &area, QImage &into,
                          std::uint32_t movedDownAbove)
{
    const QRect inside = area & Grid.rect() & into.rect();
    const QRgb *table = colourOf.data();
    const int left = inside.left(), right = inside.right() + 1;
    const std::uint32_t above = movedDownAbove ? movedDownAbove : UINT32_MAX;
    // Outlines are thin: most runs of pixels have no owner and are the grid's.
    constexpr int Run = 16;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(into.scanLine(y));
        const auto *g = reinterpret_cast<const QRgb *>(Grid.constScanLine(y));
        auto *o = reinterpret_cast<std::uint32_t *>(Owner.scanLine(y));
        auto pixels = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                std::uint32_t v = o[x];
                if (v > above)
                    o[x] = --v;
                out[x] = v ? table[v] : g[x];
            }
        };
        int x = left;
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
}

void MoveUp(QImage &owner, std::uint32_t from)
{
    for (int y = 0; y < owner.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(owner.scanLine(y));
        for (int x = 0; x < owner.width(); ++x)
            row[x] += row[x] >= from ? 1 : 0;
    }
}

void Disown(QImage &owner, std::size_t at, bool deleted, TileMask &freed)
{
    const std::uint32_t gone = std::uint32_t(at + 1);
    const std::uint32_t down = deleted ? 1 : 0;
    for (int y = 0; y < owner.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(owner.scanLine(y));
        for (int x0 = 0; x0 < owner.width(); x0 += TileMask::Tile) {
            const int x1 = std::min(owner.width(), x0 + TileMask::Tile);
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
