#pragma once
// The radiator markers of a whole paint: the dot and the number's box written
// straight into the pixels and the digits copied from stamps, so that
// thousands of markers do not cost the painter's per-call work and the
// shaping of each number. Private to footprint/.

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

#include <QRect>
#include <climits>

class QFontMetrics;
class QImage;
class QPainter;

// A dot is the pixels whose centres lie within its inscribed circle; sizes
// are odd, so it is exactly symmetric about its centre pixel. Row `row` spans
// the centre column plus this many pixels either side.
int DotHalfWidth(int size, int row);

// Every radiator's marker in list order, each exactly as DrawRadiatorMarker
// draws it; `painter` paints on `image`. Only rows top..bottom-1 need be
// right: markers that cannot reach them may be left out.
void DrawMarkers(QPainter &painter, QImage &image, const TRadiatorList &radiators, const PlotFrame &frame, int top = 0,
                 int bottom = INT_MAX);

// The pixels radiator `number`'s marker can set in a font of these metrics:
// its dot, its number's box and what a glyph may reach beyond the box.
QRect MarkerArea(const QFontMetrics &metrics, const TRadiatorInfo &radiator, int number, const PlotFrame &frame);
