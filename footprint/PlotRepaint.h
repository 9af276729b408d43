#pragma once
// A paint that starts from what the window kept of the last one. The list is
// compared with the one the kept picture shows: radiators added at the end
// are drawn over it; one deleted or edited frees its pixels, and only the
// earlier outlines near them are drawn again; anything else draws the whole
// plot, by two threads in two bands of rows for a large room. The picture is
// then composed from the owner map where it changed. Private to footprint/.

#include <QRect>
#include <cstddef>
#include <optional>

#include "footprint/OutlineStore.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotPicture.h"

class QFont;
class QImage;

struct OutlineCache::Store {
    // A store that keeps no picture is one paint's own (PaintPlot without a
    // cache).
    Store(const OutlineLimits &limits, bool keepsPicture)
        : Outlines(limits.Points, !keepsPicture), PictureLimit(limits.PicturePixels), KeepsPicture(keepsPicture)
    {
    }
    OutlineStore Outlines;
    PlotPicture Picture;
    std::size_t PictureLimit;
    bool KeepsPicture;
};

// The whole plot, as PaintPlot draws it; the image is one PlotRaster supports.
void RepaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                 const TRadiatorList &radiators, int channels, OutlineCache::Store &store, const PaintRegion &region);

// OutlineCache::ChangedArea.
std::optional<QRect> KeptChangedArea(const OutlineCache::Store &store, QSize box, const PlotFrame &frame,
                                     const GridOutline &outline, const QFont &font, const TRadiatorList &radiators,
                                     int channels);
