/*
 * Repacks the ellipse worked out by CoverageSweep::MakeEllipse as a FloorFootprint, leaving out
 * only its Area; an empty result there comes back empty here.
 */
#include "footprint/FootprintEllipse.h"

#include "footprint/Coverage.h"

std::optional<FloorFootprint> FootprintEllipse(const TRadiatorInfo &radiator, int channels)
{
    const auto e = CoverageSweep::MakeEllipse(radiator, channels);
    if (!e)
        return std::nullopt;
    FloorFootprint f;
    f.PosX = e->PosX;
    f.PosY = e->PosY;
    f.InvQA = e->InvQA;
    f.QB0 = e->QB0;
    f.QB1 = e->QB1;
    f.D0 = e->D0;
    f.D1 = e->D1;
    f.D2 = e->D2;
    f.XStart = e->XStart;
    f.XEnd = e->XEnd;
    return f;
}
