#pragma once
// The radiator markers of a whole paint: the dot and the number's box written
// straight into the pixels and the digits copied from stamps, so that
// thousands of markers do not cost the painter's per-call work and the
// shaping of each number. Private to footprint/.

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

class QImage;
class QPainter;

// A dot is the pixels whose centres lie within its inscribed circle; sizes
// are odd, so it is exactly symmetric about its centre pixel. Row `row` spans
// the centre column plus this many pixels either side.
int DotHalfWidth(int size, int row);

// Every radiator's marker in list order, each exactly as DrawRadiatorMarker
// draws it; `painter` paints on `image`.
void DrawMarkers(QPainter &painter, QImage &image, const TRadiatorList &radiators, const PlotFrame &frame);
