/*
 * Turns a stored size number into a Qt font size and back, remembering which Qt sizes it produced
 * so that a later font change is noticed.
 */
#include "controls/TFont.h"

#include <algorithm>
#include <cmath>

#include "controls/CodePage.h"

namespace {

// The size a new control's font has; a stored 0 asks for it.
constexpr int DefaultPoints = 9;

} // namespace

std::int32_t TFont::Size() const
{
    if (StoredSize && Font.pointSizeF() == StoredSize->PointSize && Font.pixelSize() == StoredSize->PixelSize)
        return StoredSize->Value;
    if (Font.pointSizeF() > 0)
        return std::int32_t(std::lround(Font.pointSizeF()));
    // At 96 dots per inch 19 pixels make 14.25, reported as 14 points.
    if (Font.pixelSize() > 0)
        return std::int32_t(std::lround(Font.pixelSize() * 72.0 / 96.0));
    return 0;
}

void TFont::SetSize(std::int32_t size)
{
    if (size > 0)
        Font.setPointSize(std::min(size, MaxDrawnFontPoints));
    else if (size < 0)
        Font.setPixelSize(int(std::min<std::int64_t>(-std::int64_t(size), MaxDrawnFontPixels)));
    else
        Font.setPointSize(DefaultPoints);
    // Read back after clamping, so 5000 is kept although 1000 points are drawn.
    StoredSize = TStoredSize{size, Font.pointSizeF(), Font.pixelSize()};
}

QByteArray TFont::NameBytes() const
{
    return StoredText(Font.family(), NameAsRead);
}
