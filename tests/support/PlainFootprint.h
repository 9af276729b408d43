#pragma once
// A radiator's outline drawn the plain way, point by point through MapX and
// MapY: the reference the plot's in-line mapping and kept outlines must
// match pixel for pixel.

#include <QPoint>
#include <vector>

#include "footprint/PlotFrame.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TRadiatorInfo.h"
#include "footprint/TraceFootprint.h"
#include "platform/TColor.h"

inline void DrawFootprint(PlotRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
                          const PlotFrame &frame)
{
    raster.SetColor(ToQColor(RadiatorColor(number)).rgb());
    std::vector<QPoint> points;
    for (const FootprintRun &run : TraceFootprintRuns(radiator, channels, frame, width).Runs) {
        for (const auto *edge : {&run.Lower, &run.Upper}) {
            points.clear();
            for (const OutlinePoint &p : *edge)
                points.push_back(QPoint(MapX(frame, p.X), MapY(frame, p.Y)));
            raster.Polyline(points.data(), int(points.size()));
        }
    }
}
