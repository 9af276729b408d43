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

struct OutlineSegment {
    OutlinePoint P1;
    OutlinePoint P2;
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
    long Columns = 0; // columns evaluated, for the benchmark
};

// The columns swept are those the design's sweep gives, limited to the ones
// that can land within a few pixels of the paint box, so that a radiator far
// outside (or a scale from a hostile file) never makes the sweep long. A
// record holding NaN or infinities, or a type without a model, has no outline.
FootprintTrace TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame,
                                  int paintWidth);

// The same outline as segments in drawing order: per column the lower edge's
// segment, then the upper edge's.
std::vector<OutlineSegment> TraceFootprint(const TRadiatorInfo &radiator, int channels,
                                           const PlotFrame &frame, int paintWidth);
