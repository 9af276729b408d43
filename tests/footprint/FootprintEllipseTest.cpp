/*
 * Compares the ellipse that describes one radiator's footprint with two other accounts of the same
 * shape. Random points must fall inside it exactly when SpheroidMeasure is negative there, and its
 * vertical columns must equal, to the bit, those CoverageSweep finds in a room large enough to
 * clip nothing. One table of radiators feeds both tests. Records that draw no outline must give no
 * ellipse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "footprint/Coverage.h"
#include "footprint/FootprintEllipse.h"
#include "tests/support/SpheroidCoverage.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

// The record holds type, height, x, y, alpha, beta, while the parameters take beta before alpha,
// as the helpers of the coverage tests do.
TRadiatorInfo Radiator(double x, double y, double height, double betaDeg, double alphaDeg)
{
    return {1, height, x, y, alphaDeg * Deg, betaDeg * Deg};
}

const struct {
    const char *name;
    TRadiatorInfo radiator;
    int channels;
} Footprints[] = {
    {"Oblique", Radiator(3, 4, 6, 30, 20), 4},       {"ObliqueBackwards", Radiator(-2, 7, 5, 45, -135), 8},
    {"StraightDown", Radiator(10, 10, 6, 90, 0), 4}, {"ThirtyTwoChannels", Radiator(5, -1, 4, 60, 75), 32},
    {"AtPlaneLevel", Radiator(0, 0, 0, 0, 10), 1},
};

TEST(FootprintEllipse, CoversWhatTheSpheroidCovers)
{
    std::mt19937 random(7);
    for (const auto &c : Footprints) {
        const auto ellipse = FootprintEllipse(c.radiator, c.channels);
        ASSERT_TRUE(ellipse) << c.name;
        // Reaching 2 m past both ends makes sure that points outside the ellipse are tried as
        // well.
        std::uniform_real_distribution<double> x(ellipse->XStart - 2, ellipse->XEnd + 2);
        std::uniform_real_distribution<double> y(c.radiator.PosY - 25, c.radiator.PosY + 25);
        int inside = 0;
        for (int k = 0; k < 20000; ++k) {
            const double px = x(random), py = y(random);
            const double measure = SpheroidMeasure(c.radiator, c.channels, px, py);
            // Right at the rim rounding alone decides the side, so such points say nothing.
            if (std::abs(measure) < 1e-9)
                continue;
            EXPECT_EQ(Covers(*ellipse, px, py), measure < 0) << c.name << " at " << px << ", " << py;
            inside += measure < 0;
        }
        EXPECT_GT(inside, 500) << c.name; // the points did probe the footprint
    }
}

TEST(FootprintEllipse, ColumnsAreThoseOfTheRoomCoverage)
{
    for (const auto &c : Footprints) {
        // Well inside a large room, so that nothing of the footprint is clipped.
        TRadiatorInfo shifted = c.radiator;
        // The shift moves footprints that lie partly at negative coordinates well inside the 1000
        // x 1000 m room.
        shifted.PosX += 500;
        shifted.PosY += 500;
        TRadiatorList list;
        list.push_back(std::make_unique<TRadiatorInfo>(shifted));
        CoverageSweep inRoom(list, c.channels, 1000, 1000);
        const auto ellipse = FootprintEllipse(shifted, c.channels);
        ASSERT_TRUE(ellipse) << c.name;
        // Leaves out k = 0 and k = 50, the two ends, where the column shrinks to a point.
        for (int k = 1; k < 50; ++k) {
            const double x = ellipse->XStart + (ellipse->XEnd - ellipse->XStart) * k / 50;
            const auto &spans = inRoom.CoveredAt(x);
            const auto column = ColumnSpan(*ellipse, x);
            ASSERT_TRUE(column) << c.name;
            ASSERT_EQ(spans.size(), 1u) << c.name;
            // Exact equality: a column of the ellipse and one of the room's figure must not differ
            // even by rounding.
            EXPECT_EQ(spans[0].Lo, column->Lo) << c.name;
            EXPECT_EQ(spans[0].Hi, column->Hi) << c.name;
        }
        EXPECT_FALSE(ColumnSpan(*ellipse, ellipse->XStart - 0.01)) << c.name;
        EXPECT_FALSE(ColumnSpan(*ellipse, ellipse->XEnd + 0.01)) << c.name;
    }
}

TEST(FootprintEllipse, NoneWhereNoOutlineIsDrawn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fields are type, height, x, y, alpha and beta, with beta in radians. Each line spoils
    // one condition: the type, the height's value, or its reach.
    EXPECT_FALSE(FootprintEllipse({5, 6, 0, 0, 0, 1}, 4));                     // a type without a model
    EXPECT_FALSE(FootprintEllipse({1, nan, 0, 0, 0, 1}, 4));                   // a height that is no number
    EXPECT_FALSE(FootprintEllipse({1, 41, 0, 0, 0, std::numbers::pi / 2}, 4)); // above the spheroid's reach
}

} // namespace
