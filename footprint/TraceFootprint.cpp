#include "footprint/TraceFootprint.h"

#include "footprint/TraceColumns.h"

FootprintTrace TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth)
{
    FootprintTrace trace;
    TraceFootprintRuns(radiator, channels, frame, paintWidth, trace);
    return trace;
}

void TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth,
                        FootprintTrace &trace)
{
    // Runs are reused in place, their points cleared; those left over go.
    struct Sink {
        const TRadiatorInfo &r;
        const trace_detail::SweptColumns &c;
        FootprintTrace &trace;
        std::size_t runs = 0;
        FootprintRun *run = nullptr;

        void Start(long k)
        {
            if (runs == trace.Runs.size())
                trace.Runs.emplace_back();
            run = &trace.Runs[runs++];
            run->Lower.clear();
            run->Upper.clear();
            run->Lower.reserve(std::size_t(c.Count - k));
            run->Upper.reserve(std::size_t(c.Count - k));
            Column(k);
        }
        void Column(long k)
        {
            run->Lower.push_back({r.PosX + c.Dx[k], r.PosY + c.Dy1[k]});
            run->Upper.push_back({r.PosX + c.Dx[k], r.PosY + c.Dy2[k]});
        }
        void End() {}
    };
    trace_detail::SweptColumns swept;
    trace_detail::SweepColumns(radiator, channels, frame, paintWidth, swept);
    Sink sink{radiator, swept, trace};
    trace_detail::ForEachRun(swept, sink);
    trace.Runs.resize(sink.runs);
}

bool FootprintCanReach(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int height)
{
    const auto axes = ComputeCoverageAxes(radiator.RType, channels);
    if (!axes)
        return false;
    // The outline lies within the spheroid's shadow: across Y no farther from
    // the radiator than the centre's offset plus the half extent, whatever
    // the signs of the angles. NaN fails every test below and is traced (to
    // nothing) as before.
    const double cy = std::sin(radiator.Alpha) * std::cos(radiator.Beta);
    const double reach =
        std::fabs(axes->b * cy) + std::sqrt(axes->b * axes->b * cy * cy + axes->a * axes->a * (1 - cy * cy));
    // Pixels, with the 2-pixel pen and rounding to spare.
    const double s = frame.PixelsPerMetre;
    const double top = frame.OriginY - (radiator.PosY + reach) * s - 3;
    const double bottom = frame.OriginY - (radiator.PosY - reach) * s + 3;
    return !(bottom < 0 || top > height);
}
