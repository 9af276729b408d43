#include "footprint/PlotPicture.h"

#include <bit>
#include <cstring>

namespace {

bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const std::size_t row = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
            return false;
    return true;
}

bool AllOf(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [colour](QRgb p) { return p != colour; }))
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

void KeptBackground::Keep(const QImage &image)
{
    FSize = image.size();
    FFormat = image.format();
    FColour = image.isNull() ? 0 : reinterpret_cast<const QRgb *>(image.constScanLine(0))[0];
    if (AllOf(image, FColour))
        FPixels = QImage();
    else
        CopyPixels(FPixels, image);
}

bool KeptBackground::Same(const QImage &image) const
{
    if (image.size() != FSize || image.format() != FFormat)
        return false;
    return FPixels.isNull() ? AllOf(image, FColour) : SamePixels(FPixels, image);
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
    if (Drawn.size() != image.size() || Drawn.format() != image.format())
        Drawn = QImage(image.size(), image.format());
    // Not fill(): it sets an RGB32 image's alpha byte.
    for (int y = 0; y < image.height(); ++y)
        std::memset(Owner.scanLine(y), 0, std::size_t(image.width()) * sizeof(std::uint32_t));
}

void PlotPicture::Compose(const std::vector<QRgb> &colourOf, int top, int bottom)
{
    const QRgb *table = colourOf.data();
    const int width = Drawn.width();
    for (int y = top; y < bottom; ++y) {
        auto *out = reinterpret_cast<QRgb *>(Drawn.scanLine(y));
        const auto *g = reinterpret_cast<const QRgb *>(Grid.constScanLine(y));
        const auto *o = reinterpret_cast<const std::uint32_t *>(Owner.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = o[x];
            const QRgb c = table[v];
            out[x] = v ? c : g[x];
        }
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
