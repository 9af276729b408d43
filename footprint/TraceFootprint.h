#pragma once
// The outline of a radiator's footprint on the receiver plane, sampled once
// per two pixel columns of the plot. Plain C++: no drawing here.

#include <vector>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

struct OutlinePoint {
    double X;
    double Y;
};

// One run of columns that cut the footprint: the lower and the upper edge as
// polylines of equal length that start together at the column before the run
// and end together at the column after it.
struct FootprintRun {
    std::vector<OutlinePoint> Lower;
    std::vector<OutlinePoint> Upper;
};

struct FootprintTrace {
    std::vector<FootprintRun> Runs;
};

// The sweep covers only the paint box and the spheroid's extent along X, with
// a few columns to spare. A record holding NaN or infinities, or a type
// without a model, has no outline.
FootprintTrace TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth);

// The same into `trace`, whose memory is reused: a paint traces thousands.
void TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth,
                        FootprintTrace &trace);

// Whether any of a radiator's outline can fall within a paint box of that
// height; false only where none can (the sweep keeps to the box's width).
bool FootprintCanReach(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int height);
