#include "controls/TFont.h"

#include <cmath>

int TFont::Size() const
{
    if (Font.pointSizeF() > 0)
        return int(std::lround(Font.pointSizeF()));
    if (Font.pixelSize() > 0)
        return int(std::lround(Font.pixelSize() * 72.0 / 96.0));
    return 0;
}

void TFont::SetSize(int points)
{
    if (points > 0)
        Font.setPointSize(points);
}
