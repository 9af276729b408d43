#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "footprint/ColumnLanes.h"
#include "footprint/ModelCoefficients.h"
#include "footprint/TraceFootprint.h"
#include "tests/support/PainterPlot.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

TRadiatorInfo Radiator(double height, double betaDeg, double alphaDeg = 0, double x = 0, double y = 0)
{
    TRadiatorInfo r;
    r.RType = 1;
    r.RHeight = height;
    r.PosX = x;
    r.PosY = y;
    r.Alpha = alphaDeg * Deg;
    r.Beta = betaDeg * Deg;
    return r;
}

struct Extents {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    double xAtMaxY = NAN;
    bool empty = true;
};

Extents Measure(const FootprintTrace &trace)
{
    Extents e;
    for (const auto &run : trace.Runs) {
        for (const auto *edge : {&run.Lower, &run.Upper}) {
            for (const auto &p : *edge) {
                e.empty = false;
                e.minX = std::min(e.minX, p.X);
                e.maxX = std::max(e.maxX, p.X);
                e.minY = std::min(e.minY, p.Y);
                if (p.Y > e.maxY) {
                    e.maxY = p.Y;
                    e.xAtMaxY = p.X;
                }
            }
        }
    }
    return e;
}

// A fine frame: 1000 px per metre, origin 50 m right of the paint box's left
// edge, so samples are 2 mm apart over -50..+50 m.
const PlotFrame Fine{50000, 0, 1000};
constexpr int FineWidth = 100000;
constexpr double Sample = 0.002;

} // namespace

TEST(CoverageAxes, ShrinkWithEveryStartedGroupOfFourChannels)
{
    struct Case {
        int rType, channels;
        double a, b;
    };
    for (auto c : {Case{1, 1, 8, 20}, Case{1, 4, 8, 20}, Case{1, 5, 8 / std::sqrt(2.0), 20 / std::sqrt(2.0)},
                   Case{1, 29, 2.8284, 7.0711}, Case{1, 32, 2.8284, 7.0711}, Case{0, 1, 15.52, 38.4},
                   Case{2, 1, 4.8, 12}, Case{1, 40, 2.8284, 7.0711}, Case{1, -3, 8, 20}}) {
        const auto axes = ComputeCoverageAxes(c.rType, c.channels);
        ASSERT_TRUE(axes.has_value());
        EXPECT_NEAR(axes->a, c.a, 1e-4) << c.rType << "/" << c.channels;
        EXPECT_NEAR(axes->b, c.b, 1e-4) << c.rType << "/" << c.channels;
    }
    EXPECT_FALSE(ComputeCoverageAxes(3, 1).has_value());
    EXPECT_FALSE(ComputeCoverageAxes(-1, 1).has_value());
}

TEST(TraceFootprint, ExtentsOfTheDesignFigures)
{
    struct Case {
        const char *name;
        TRadiatorInfo radiator;
        int channels;
        double minX, maxX, minY, maxY, xAtMaxY;
    };
    const Case cases[] = {
        {"tilted 30 degrees", Radiator(6, 30), 1, 0.968, 25.809, -7.555, 7.555, 13.388},
        {"straight down", Radiator(6, 90), 1, -5.713, 5.713, -5.713, 5.713, 0},
        {"straight down, 5 channels", Radiator(6, 90), 5, -4.625, 4.625, -4.625, 4.625, 0},
        {"level at height 0", Radiator(0, 0), 4, 0, 40, -8, 8, 20},
        {"turned to +Y", Radiator(6, 30, 90), 1, -7.555, 7.555, 0.968, 25.809, 25.809},
        {"turned to -Y", Radiator(6, 30, -90), 1, -7.555, 7.555, -25.809, -0.968, -0.968},
        // Oblique turns: the tilted-30 ellipse (centre 13.388 m ahead, half
        // axes 12.421 m and 7.555 m) turned about the radiator, whose extents
        // are centre * cos, sin(Alpha) -/+ the turned half axes.
        {"turned 30 degrees", Radiator(6, 30, 30), 1, 0.194, 22.995, -2.327, 15.715, 0},
        {"turned 45 degrees", Radiator(6, 30, 45), 1, -0.813, 19.747, -0.813, 19.747, 0},
        {"turned 135 degrees", Radiator(6, 30, 135), 1, -19.747, 0.813, -0.813, 19.747, 0},
        {"turned -60 degrees", Radiator(6, 30, -60), 1, -2.327, 15.715, -22.995, -0.194, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Extents e = Measure(TraceFootprintRuns(c.radiator, c.channels, Fine, FineWidth));
        ASSERT_FALSE(e.empty);
        // The outline closes at the sample just outside the footprint.
        EXPECT_NEAR(e.minX, c.minX, Sample + 1e-3);
        EXPECT_NEAR(e.maxX, c.maxX, Sample + 1e-3);
        EXPECT_NEAR(e.minY, c.minY, Sample + 1e-3);
        EXPECT_NEAR(e.maxY, c.maxY, Sample + 1e-3);
        if (c.radiator.Alpha == 0) {
            EXPECT_NEAR(e.xAtMaxY, c.xAtMaxY, 0.05);
        }
    }
}

TEST(TraceFootprint, TiltedFootprintIsSymmetricAboutTheBeam)
{
    for (const auto &run : TraceFootprintRuns(Radiator(6, 30), 1, Fine, FineWidth).Runs) {
        ASSERT_EQ(run.Lower.size(), run.Upper.size());
        for (std::size_t k = 0; k < run.Lower.size(); ++k) {
            EXPECT_DOUBLE_EQ(run.Lower[k].X, run.Upper[k].X);
            EXPECT_NEAR(run.Lower[k].Y, -run.Upper[k].Y, 1e-9);
        }
    }
}

TEST(TraceFootprint, TouchingHeightGivesAStrokeAndAboveItNothing)
{
    // At the design size: 18 px per metre, origin at column 200.
    const PlotFrame frame{200, 384, 18};
    const FootprintTrace touching = TraceFootprintRuns(Radiator(40, 90), 1, frame, 1001);
    ASSERT_EQ(touching.Runs.size(), 1u);
    const Extents e = Measure(touching);
    EXPECT_LE(e.maxX - e.minX, 4.0 / 18 + 1e-9); // a few pixels wide
    EXPECT_NEAR(e.minX, -e.maxX, 1e-9);
    EXPECT_NEAR(e.maxY - e.minY, 0, 1e-6);

    for (double h : {40.5, 41.0, 1000.0})
        EXPECT_TRUE(TraceFootprintRuns(Radiator(h, 90), 1, frame, 1001).Runs.empty()) << h;
}

TEST(TraceFootprint, ChannelCountsOfOneGroupGiveTheSameOutline)
{
    const PlotFrame frame{200, 384, 18};
    auto segments = [&](int channels) {
        return OutlineSegments(TraceFootprintRuns(Radiator(6, 30), channels, frame, 1001));
    };
    auto same = [](const auto &a, const auto &b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const OutlineSegment &s, const OutlineSegment &t) {
                   return s.P1.X == t.P1.X && s.P1.Y == t.P1.Y && s.P2.X == t.P2.X && s.P2.Y == t.P2.Y;
               });
    };
    EXPECT_TRUE(same(segments(1), segments(4)));
    EXPECT_FALSE(same(segments(4), segments(5)));
    EXPECT_TRUE(same(segments(5), segments(8)));
}

TEST(TraceFootprint, JoiningRule)
{
    // Radiator at the far left edge pointing down: the footprint is cut by the
    // first sampled column. Nothing may join it from the left.
    const PlotFrame frame{0, 300, 10};
    TRadiatorInfo r = Radiator(6, 90);
    r.PosX = -1; // first column i0 = 10: dx = 2 m, X = 1 m, inside the circle
    const FootprintTrace trace = TraceFootprintRuns(r, 1, frame, 400);
    ASSERT_EQ(trace.Runs.size(), 1u);
    const auto &run = trace.Runs.front();
    // The run starts at the first column itself, open (two points apart) ...
    EXPECT_DOUBLE_EQ(run.Lower.front().X, r.PosX + (2.0 * 10 - 0) / 10);
    EXPECT_LT(run.Lower.front().Y, run.Upper.front().Y);
    // ... and is closed at its right end: both edges meet in one point.
    EXPECT_DOUBLE_EQ(run.Lower.back().Y, run.Upper.back().Y);

    // Segments come per column as lower then upper, each continuing the last.
    const auto segments = OutlineSegments(trace);
    ASSERT_EQ(segments.size(), 2 * (run.Lower.size() - 1));
    for (std::size_t k = 2; k < segments.size(); ++k) {
        EXPECT_DOUBLE_EQ(segments[k].P1.X, segments[k - 2].P2.X);
        EXPECT_DOUBLE_EQ(segments[k].P1.Y, segments[k - 2].P2.Y);
    }
}

TEST(TraceFootprint, ARunOfOnlyTheFirstColumnEmitsNothing)
{
    // Circle of 5.713 m around X = -2.8: the first column (i0 = 28, 5.6 m
    // right of the radiator) still cuts it, the next (5.8 m) no longer does.
    const PlotFrame frame{0, 300, 10};
    TRadiatorInfo r = Radiator(6, 90);
    r.PosX = -2.8;
    const FootprintTrace trace = TraceFootprintRuns(r, 1, frame, 400);
    EXPECT_TRUE(trace.Runs.empty());
    // One column further left and the run is two columns long: drawn.
    r.PosX = -2.7;
    EXPECT_FALSE(TraceFootprintRuns(r, 1, frame, 400).Runs.empty());
}

TEST(TraceFootprint, ARunInsideThePlotIsClosedAtBothEnds)
{
    const PlotFrame frame{200, 384, 18};
    const FootprintTrace trace = TraceFootprintRuns(Radiator(6, 90), 1, frame, 1001);
    ASSERT_EQ(trace.Runs.size(), 1u);
    const auto &run = trace.Runs.front();
    EXPECT_DOUBLE_EQ(run.Lower.front().Y, run.Upper.front().Y);
    EXPECT_DOUBLE_EQ(run.Lower.back().Y, run.Upper.back().Y);
}

TEST(TraceFootprint, EmptySweeps)
{
    const PlotFrame frame{200, 384, 18};
    // nearest(-PosX * s) beyond W div 2.
    EXPECT_TRUE(TraceFootprintRuns(Radiator(6, 30, 0, -40), 1, frame, 1001).Runs.empty());
    // A type without a model row draws nothing.
    TRadiatorInfo unknown = Radiator(6, 30);
    unknown.RType = 7;
    EXPECT_TRUE(TraceFootprintRuns(unknown, 1, frame, 1001).Runs.empty());
}

TEST(TraceFootprint, HostileRecordsNeitherCrashNorSweepLong)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PlotFrame frames[] = {{200, 384, 18}, {40, 637, 1}, {40, 637, 1000000}};
    for (const PlotFrame &frame : frames) {
        for (double v : {nan, inf, -inf, 1e308, -1e308, 1e-308}) {
            for (int field = 0; field < 5; ++field) {
                TRadiatorInfo r = Radiator(6, 30);
                double *fields[] = {&r.RHeight, &r.PosX, &r.PosY, &r.Alpha, &r.Beta};
                *fields[field] = v;
                const FootprintTrace trace = TraceFootprintRuns(r, 1, frame, 1888);
                std::size_t columns = 0;
                for (const auto &run : trace.Runs) {
                    columns += run.Lower.size();
                    for (const auto &p : run.Lower)
                        EXPECT_FALSE(std::isnan(p.X)) << field << " " << v;
                }
                EXPECT_LE(columns, 1888u / 2 + 10) << field << " " << v;
            }
        }
    }
}

namespace {

// The column equation as written out, one column at a time: the outline's
// points must be exactly these, however the sweep computes them.
struct PlainEdges {
    double dy1, dy2;
    bool cuts;
};

PlainEdges PlainColumn(const TRadiatorInfo &r, int channels, double dx)
{
    const CoverageAxes axes = *ComputeCoverageAxes(r.RType, channels);
    const double a = axes.a, b = axes.b, h = r.RHeight;
    const double ca = std::cos(r.Alpha), sa = std::sin(r.Alpha), cb = std::cos(r.Beta), sb = std::sin(r.Beta);
    const double QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    const double P1 = dx * ca * cb + h * sb - b;
    const double P2 = dx * sa;
    const double P3 = dx * ca * sb - h * cb;
    const double QB = a * a * sa * cb * P1 - b * b * ca * P2 + b * b * sa * sb * P3;
    const double QC = (a * P1) * (a * P1) + (b * P2) * (b * P2) + (b * P3) * (b * P3) - (a * b) * (a * b);
    const double D = QB * QB - QA * QC;
    if (!std::isfinite(D) || !std::isfinite(QB) || !(QA > 0) || D < 0) {
        const double mid = std::isfinite(-QB / QA) ? -QB / QA : 0;
        return {mid, mid, false};
    }
    return {(-QB - std::sqrt(D)) / QA, (-QB + std::sqrt(D)) / QA, true};
}

struct PlainCase {
    const char *label;
    TRadiatorInfo radiator;
    int channels;
    PlotFrame frame;
    int width;
};

} // namespace

TEST(TraceFootprint, EveryPointIsThePlainColumnEquation)
{
    const PlainCase cases[] = {
        {"straight down", Radiator(6, 90, 0, 10, 8), 4, {40, 900, 33}, 1888},
        {"tilted, oblique", Radiator(7.3, 27, 131, 12.37, 5.11), 4, {40, 900, 33}, 1888},
        {"facing back", Radiator(4, 15, -180, 30.05, 20.5), 9, {40, 900, 33}, 1888},
        {"odd scale", Radiator(5.5, 61, 73, 3.3, 2.2), 32, {17, 300, 7}, 401},
        {"large scale", Radiator(9, 33, -47, 1.234, 0.5), 1, {40, 900, 200}, 2001},
        {"near the edge", Radiator(3, 45, 90, -1.7, 4), 4, {40, 900, 33}, 1888},
        {"other model", TRadiatorInfo{0, 8, 14.2, 9.9, 1.1, 0.7}, 4, {40, 900, 33}, 1888},
    };
    // Whatever vector lanes the processor offers, and none.
    const int widest = ColumnLaneWidth();
    for (const int lanes : {4, 2, 0})
        for (const PlainCase &c : cases) {
            SCOPED_TRACE(testing::Message() << c.label << ", lanes " << lanes);
            LimitColumnLanes(lanes);
            const FootprintTrace trace = TraceFootprintRuns(c.radiator, c.channels, c.frame, c.width);
            LimitColumnLanes(widest);
            ASSERT_FALSE(trace.Runs.empty());
            const double s = c.frame.PixelsPerMetre;
            std::size_t points = 0;
            for (const FootprintRun &run : trace.Runs) {
                ASSERT_EQ(run.Lower.size(), run.Upper.size());
                // The run's first column, found from its X; then one column
                // (two pixels) per point.
                const long i0 = std::lround(((run.Lower[0].X - c.radiator.PosX) * s + c.frame.OriginX) / 2);
                for (std::size_t k = 0; k < run.Lower.size(); ++k) {
                    const double dx = (2.0 * double(i0 + long(k)) - c.frame.OriginX) / s;
                    const PlainEdges e = PlainColumn(c.radiator, c.channels, dx);
                    ASSERT_EQ(run.Lower[k].X, c.radiator.PosX + dx) << k;
                    ASSERT_EQ(run.Upper[k].X, c.radiator.PosX + dx) << k;
                    ASSERT_EQ(run.Lower[k].Y, c.radiator.PosY + e.dy1) << k;
                    ASSERT_EQ(run.Upper[k].Y, c.radiator.PosY + e.dy2) << k;
                    // Inside a run every column cuts; the two closing ones may not.
                    if (k > 0 && k + 1 < run.Lower.size()) {
                        EXPECT_TRUE(e.cuts) << k;
                    }
                }
                points += run.Lower.size();
            }
            EXPECT_GT(points, 10u);
        }
}
