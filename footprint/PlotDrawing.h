#pragma once
// Drawing of the footprint plot: grid with labels, origin and axes or room
// outline, footprint outlines and radiator markers. Lines are written straight
// into the image's pixels (PlotRaster); text and dots go through the painter.
// Both footprint tools call PaintPlot with their own frame and outline. What
// a window keeps between paints, and the repaint that starts from it, live in
// OutlineStore, PlotPicture and PlotRepaint; a whole paint's markers in
// PlotMarkers.

#include <QRect>
#include <QRgb>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"
#include "footprint/TraceFootprint.h"
#include "platform/TColor.h"

class QFont;
class QImage;
class QPainter;
class PlotRaster;

// What is drawn through the origin: the two axes, or the room's rectangle.
struct GridOutline {
    enum Kind { Axes, Room } kind = Axes;
    double RoomLength = 0;
    double RoomWidth = 0;
};

// Text on an opaque box of the brush colour, top-left at (x, y).
void DrawBoxedText(QPainter &painter, int x, int y, const QString &text);

// A filled disc of size x size pixels with its top-left at (left, top).
void FillDot(QPainter &painter, int left, int top, int size, TColor color);

// Grid lines with labels, origin dot, axes or room outline. The lines go into
// the raster's image, which the painter paints on too.
void DrawGrid(QPainter &painter, PlotRaster &raster, int width, int height, const PlotFrame &frame,
              const GridOutline &outline);

void DrawRadiatorMarker(QPainter &painter, const TRadiatorInfo &radiator, int number, const PlotFrame &frame);

// The whole plot on an image the size of the paint box, which holds the
// panel's white: grid, then every footprint, then every marker on top.
void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels);

// What a window's OutlineCache keeps at most.
struct OutlineLimits {
    // Outline points (8 bytes each): a room of 10,000 radiators spread over
    // a hall needs well under a million; past the limit outlines are traced
    // afresh each paint instead.
    std::size_t Points = std::size_t(1) << 23;
    // The paint box's pixels: its picture takes two images of its size,
    // 66 MB for a plot filling a 3840 x 2160 screen (a third where the
    // background is not of one colour). A larger box is drawn whole on every
    // paint.
    std::size_t PicturePixels = std::size_t(3840) * 2160;
};

// Outlines traced by earlier paints, in pixels, for a window to keep between
// its paints: a repaint then traces only the radiators whose record changed.
// An outline is found by its record's fields, and the whole store is dropped
// when the frame, the paint box or the channels change, so what is painted
// is always what a fresh paint draws. It also keeps the last picture before
// its markers (two images of the paint box's size): a repaint of the same
// room on the same background, or of one with a radiator edited, deleted or
// inserted, or radiators added at the end, draws only the markers and what
// changed.
class OutlineCache
{
public:
    OutlineCache();
    // Smaller limits let tests reach what a paint does past them.
    explicit OutlineCache(const OutlineLimits &limits);
    ~OutlineCache();
    OutlineCache(const OutlineCache &) = delete;
    OutlineCache &operator=(const OutlineCache &) = delete;

    // Outlines held now, their points, and the kept picture's pixels (0
    // where none is kept): for tests and benchmarks.
    std::size_t Outlines() const;
    std::size_t Points() const;
    std::size_t PicturePixels() const;

    // The pixels a paint of `radiators` on a box of `box` changes on the
    // picture kept from the last paint, where the lists differ in one
    // radiator's record alone: its outline and marker as they were and as
    // they are (empty where the lists are the same). Null where the cache
    // cannot tell: no picture kept, another frame, box, font, outline or
    // channel count, or more than one record changed.
    std::optional<QRect> ChangedArea(QSize box, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                                     const TRadiatorList &radiators, int channels) const;

    struct Store;

private:
    friend struct PlotPaint;
    std::unique_ptr<Store> FStore;
};

// What a window's paint asks of PaintPlot beyond its image.
struct PaintRegion {
    // Only the pixels within it must be right: the rest of the image is not
    // shown, may hold anything and may be drawn over. Null: the whole image.
    QRect Area;
    // Where set, the image within Area is taken as all this colour, whatever
    // it holds: the window did not fill it, and the plot fills what it needs.
    std::optional<QRgb> Plain;
};

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels, OutlineCache &cache,
               const PaintRegion &region = PaintRegion{});
