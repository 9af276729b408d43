#pragma once
// The last paint before its markers, kept so that a repaint on the same
// image, font and outline can start from it and draw only what changed: the
// image handed in (Base), that with the grid over it (Grid), and for each
// pixel one more than the list place of the last outline over it, 0 where
// none is (Owner). The picture is Grid with each owned pixel in its owner's
// colour. Private to footprint/.

#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "footprint/OutlineStore.h"
#include "footprint/PlotDrawing.h"

// The pixels of `from` into `to`, whose memory is kept where it fits.
void CopyPixels(QImage &to, const QImage &from);
// The pixels within `area` only, between 32-bit images of one format.
void CopyPixels(QImage &to, const QImage &from, const QRect &area);
// A 32-bit image's pixels within `area` set to `colour`.
void FillPixels(QImage &image, const QRect &area, QRgb colour);

// The image a paint is handed, kept as one colour where it is all one (a
// window's background) and as a copy otherwise.
class KeptBackground
{
public:
    void Keep(const QImage &image);
    // An image of `image`'s size and format, all `colour`.
    void KeepPlain(const QImage &image, QRgb colour);
    // Whether `image` holds the kept pixels within `area`.
    bool Same(const QImage &image, const QRect &area) const;
    // Whether the kept image is one of `image`'s size and format, all `colour`.
    bool SamePlain(const QImage &image, QRgb colour) const;

private:
    QImage FPixels;
    QSize FSize;
    QImage::Format FFormat = QImage::Format_Invalid;
    QRgb FColour = 0;
};

struct PlotPicture {
    KeptBackground Base;
    QImage Grid, Owner;
    QString FontKey;
    GridOutline Outline;
    std::vector<RecordBits> Records; // the list the picture shows
    bool Valid = false;

    // Whether a paint with this font and outline draws the grid the picture has.
    bool SameGrid(const QString &fontKey, const GridOutline &outline) const;
    // Owner made of `image`'s size, before anything takes its bits.
    void Prepare(const QImage &image);
    // Grid is `image` with the grid just drawn; no pixel is owned yet.
    // Owner keeps its memory where Prepare made it of this size.
    void Start(const QImage &image);
    // The picture's pixels within `area` into `into`, an image of Grid's
    // size and format; colourOf holds each owner value's colour. Owner
    // values above `movedDownAbove` (0: none) are one too large after a
    // deletion: they are set right as they are read, so `area` must then be
    // the whole picture.
    void Compose(const std::vector<QRgb> &colourOf, const QRect &area, QImage &into, std::uint32_t movedDownAbove = 0);
};

// A picture of tiles of Tile x Tile pixels, some marked.
class TileMask
{
public:
    static constexpr int Tile = 32;
    TileMask(int width, int height)
        : FColumns((width + Tile - 1) / Tile), FRows((height + Tile - 1) / Tile),
          FMarks(std::size_t(FColumns) * std::size_t(FRows))
    {
    }
    void Mark(int x, int y)
    {
        FMarks[std::size_t((y / Tile) * FColumns + x / Tile)] = 1;
        FTop = std::min(FTop, y);
        FBottom = std::max(FBottom, y + 1);
        FLeft = std::min(FLeft, x);
        FRight = std::max(FRight, x + 1);
    }
    bool Any() const { return FTop < FBottom; }
    // The rows of the marked pixels: top..bottom-1.
    int Top() const { return FTop; }
    int Bottom() const { return FBottom; }
    // The tiles of the marked pixels, whole; empty where none is marked.
    QRect Area() const
    {
        if (!Any())
            return QRect();
        return QRect(QPoint(FLeft / Tile * Tile, FTop / Tile * Tile),
                     QPoint((FRight - 1) / Tile * Tile + Tile - 1, (FBottom - 1) / Tile * Tile + Tile - 1));
    }
    // Whether a mark lies in the pixels left..right, top..bottom.
    bool Touches(int left, int top, int right, int bottom) const
    {
        if (right < 0 || bottom < 0)
            return false;
        const int c0 = std::max(left, 0) / Tile, c1 = std::min(right / Tile, FColumns - 1);
        const int r0 = std::max(top, 0) / Tile, r1 = std::min(bottom / Tile, FRows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (FMarks[std::size_t(r * FColumns + c)])
                    return true;
        return false;
    }

private:
    int FColumns, FRows;
    std::vector<std::uint8_t> FMarks;
    int FTop = INT_MAX, FBottom = INT_MIN, FLeft = INT_MAX, FRight = INT_MIN;
};

// The owner map after radiator `at` is deleted or its record edited: its
// pixels lose it, and a deletion moves every later radiator down a place.
// The tiles of the pixels it owned are marked.
void Disown(QImage &owner, std::size_t at, bool deleted, TileMask &freed);
// Its pixels within `area` only lose it, and no radiator moves: where
// radiator `at` can own none outside it, that is all of them.
void DisownWithin(QImage &owner, std::size_t at, const QRect &area, TileMask &freed);
// The owner map after a radiator is inserted at list place `from` - 1:
// every later radiator moves up a place.
void MoveUp(QImage &owner, std::uint32_t from);
