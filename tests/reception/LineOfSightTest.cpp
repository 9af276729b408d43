// Line of sight through obstacles: against an independent clipping of the
// segment by the prism's faces, on grazing cases, and one pillar's shadow
// against its closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "reception/LineOfSight.h"
#include "tests/support/CaseName.h"

namespace {

// The length of the segment's part inside an open convex prism (corners
// counter-clockwise), by clipping it against every face's half-space
// (Cyrus-Beck): a method that shares nothing with the library's crossings.
double ConvexChord(const Obstacle &o, const SightPoint &a, const SightPoint &b)
{
    double t0 = 0, t1 = 1;
    const double d[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
    const auto clip = [&](double num, double den) {
        // Keep t where num + den t > 0.
        if (den == 0)
            return num > 0;
        const double t = -num / den;
        if (den > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return true;
    };
    bool ok = clip(a.Z - o.Bottom, d[2]) && clip(o.Top - a.Z, -d[2]);
    const std::size_t n = o.Corners.size();
    for (std::size_t i = 0; ok && i < n; ++i) {
        const VenuePoint &p = o.Corners[i], &q = o.Corners[(i + 1) % n];
        // Inward normal of a counter-clockwise edge: (-ey, ex).
        const double nx = -(q.Y - p.Y), ny = q.X - p.X;
        ok = clip(nx * (a.X - p.X) + ny * (a.Y - p.Y), nx * d[0] + ny * d[1]);
    }
    if (!ok || !(t1 > t0))
        return 0;
    return (t1 - t0) * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

VenuePolygon RandomConvex(std::mt19937 &rng, double cx, double cy, double rx, double ry, int corners)
{
    std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi);
    std::vector<double> angles(static_cast<std::size_t>(corners));
    for (double &a : angles)
        a = turn(rng);
    std::sort(angles.begin(), angles.end());
    VenuePolygon p;
    for (const double a : angles)
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    return p; // corners of an ellipse in angle order: convex, counter-clockwise
}

struct PrismKind {
    const char *name;
    double rx, ry, bottom, top; // half sizes of the plan and the height range
};

class RandomPrisms : public testing::TestWithParam<PrismKind>
{
};

TEST_P(RandomPrisms, AgreeWithClippingByFaces)
{
    const PrismKind kind = GetParam();
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(0, 1);
    int blocked = 0, clear = 0;
    for (int prism = 0; prism < 60; ++prism) {
        Obstacle o{RandomConvex(rng, 10, 10, kind.rx * (0.5 + u(rng)), kind.ry * (0.5 + u(rng)), 3 + prism % 10),
                   kind.bottom, kind.top};
        for (int s = 0; s < 200; ++s) {
            // A receiver on the plane and a radiator up to 8 m high, both around the prism.
            const SightPoint a{u(rng) * 20, u(rng) * 20, 0};
            const SightPoint b{u(rng) * 20, u(rng) * 20, 1 + u(rng) * 7};
            const double chord = ConvexChord(o, a, b);
            // Chords within a hair of zero are grazing cases, tested on their own.
            if (chord > 0 && chord < 1e-6)
                continue;
            const bool expected = chord > 0;
            ASSERT_EQ(SegmentBlocked(o, a, b), expected)
                << kind.name << " prism " << prism << " segment " << s << " chord " << chord;
            // The set's own way for convex prisms, and a radiator's prepared view, agree.
            const ObstacleSight sight({o});
            ASSERT_EQ(sight.Blocked(a, b), expected) << kind.name << " prism " << prism << " segment " << s;
            ReceptionRadiator r;
            r.X = b.X, r.Y = b.Y, r.Height = b.Z;
            ASSERT_EQ(sight.Prepare(r)->Sees(a.X, a.Y), !expected)
                << kind.name << " prism " << prism << " segment " << s;
            (expected ? blocked : clear) += 1;
        }
    }
    // Both answers were asked for many times.
    EXPECT_GT(blocked, 200) << kind.name;
    EXPECT_GT(clear, 200) << kind.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RandomPrisms,
                         testing::Values(PrismKind{"pillar", 0.4, 0.4, 0, 12}, PrismKind{"slab", 6, 4, 2.5, 3},
                                         PrismKind{"wall", 6, 0.1, 0, 2.2}),
                         [](const auto &info) { return std::string(info.param.name); });

// Prisms that are not convex (stars, L-shaped walls): a radiator's prepared
// view, which bounds each shadow first, answers as the crossing test.
TEST(LineOfSight, PreparedViewsAgreeOnConcavePrisms)
{
    std::mt19937 rng(38);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Obstacle> prisms;
    for (int k = 0; k < 12; ++k) {
        VenuePolygon star;
        const double cx = 2 + 16 * u(rng), cy = 2 + 16 * u(rng);
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * std::numbers::pi * i / 10, r = (i % 2 ? 0.4 : 1.2) * (0.5 + u(rng));
            star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        prisms.push_back({star, k % 3 == 0 ? 2.5 : 0.0, k % 2 ? 12.0 : 3.0});
    }
    prisms.push_back({{{5, 5}, {9, 5}, {9, 5.2}, {5.2, 5.2}, {5.2, 9}, {5, 9}}, 0, 2.2}); // an L-shaped wall
    const ObstacleSight sight(prisms);
    int blocked = 0;
    for (int m = 0; m < 40; ++m) {
        ReceptionRadiator r;
        r.X = u(rng) * 20, r.Y = u(rng) * 20, r.Height = 1 + 7 * u(rng);
        const auto view = sight.Prepare(r);
        for (int s = 0; s < 500; ++s) {
            const double x = u(rng) * 20, y = u(rng) * 20;
            bool expected = false;
            for (const Obstacle &o : prisms)
                expected = expected || SegmentBlocked(o, {x, y, 0}, {r.X, r.Y, r.Height});
            ASSERT_EQ(view->Sees(x, y), !expected) << m << " " << s;
            ASSERT_EQ(sight.Sees(r, x, y), !expected) << m << " " << s;
            blocked += expected;
        }
    }
    EXPECT_GT(blocked, 1000);
}

// A box pillar [4, 6] x [4, 6] from 0 to 3 m.
const Obstacle Box{{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, 0, 3};

struct Graze {
    const char *name;
    SightPoint a, b;
    bool blocked;
};

class Grazing : public testing::TestWithParam<Graze>
{
};

TEST_P(Grazing, OpenInsideDecides)
{
    const Graze g = GetParam();
    EXPECT_EQ(SegmentBlocked(Box, g.a, g.b), g.blocked) << g.name;
    EXPECT_EQ(SegmentBlocked(Box, g.b, g.a), g.blocked) << g.name << " reversed";
    const ObstacleSight sight({Box});
    EXPECT_EQ(sight.Blocked(g.a, g.b), g.blocked) << g.name << " through the set";
    // The same box wound the other way.
    const ObstacleSight reversed({{{{4, 6}, {6, 6}, {6, 4}, {4, 4}}, 0, 3}});
    EXPECT_EQ(reversed.Blocked(g.a, g.b), g.blocked) << g.name << " clockwise";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grazing,
    testing::Values(
        // Through a corner (4, 4) exactly: the plan view touches the square there only.
        Graze{"corner", {2, 6, 0}, {6, 2, 1}, false}, Graze{"past the corner inward", {2, 6.01, 0}, {6.01, 2, 1}, true},
        Graze{"along a face", {4, 0, 1}, {4, 10, 1}, false},
        Graze{"just inside the face", {4.001, 0, 1}, {4.001, 10, 1}, true},
        Graze{"along the top", {0, 5, 3}, {10, 5, 3}, false},
        Graze{"just under the top", {0, 5, 2.999}, {10, 5, 2.999}, true},
        Graze{"over the top", {0, 5, 0}, {10, 5, 8}, false}, Graze{"ending on a face", {0, 5, 1}, {4, 5, 1}, false},
        Graze{"ending inside", {0, 5, 1}, {4.5, 5, 1}, true}, Graze{"starting inside", {5, 5, 0}, {20, 5, 8}, true},
        Graze{"vertical inside", {5, 5, 0}, {5, 5, 8}, true}, Graze{"vertical on a face", {4, 5, 0}, {4, 5, 8}, false},
        Graze{"vertical beside", {3, 5, 0}, {3, 5, 8}, false},
        Graze{"under a slab's bottom", {0, 5, -1}, {10, 5, -1}, false}),
    NameOfCase());

TEST(LineOfSight, FlawedPolygonsNeverCrash)
{
    const SightPoint a{0, 0, 0}, b{10, 10, 5};
    const Obstacle bowtie{{{2, 2}, {8, 8}, {8, 2}, {2, 8}}, 0, 10};
    const Obstacle line{{{1, 1}, {5, 5}, {9, 9}}, 0, 10};
    const Obstacle repeated{{{3, 3}, {3, 3}, {3, 3}}, 0, 10};
    const Obstacle two{{{3, 3}, {6, 6}}, 0, 10};
    const Obstacle nan{{{3, NAN}, {6, 6}, {3, 6}}, 0, 10};
    const Obstacle upsideDown{{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, 5, 1};
    // A line and repeated corners enclose nothing; a bowtie's inside is its two wings.
    EXPECT_FALSE(SegmentBlocked(line, a, b));
    EXPECT_FALSE(SegmentBlocked(repeated, a, b));
    EXPECT_FALSE(SegmentBlocked(two, a, b));
    EXPECT_FALSE(SegmentBlocked(upsideDown, a, b));
    EXPECT_TRUE(SegmentBlocked(bowtie, {3, 5, 0}, {3, 5, 8}));
    EXPECT_FALSE(SegmentBlocked(bowtie, {5, 3, 0}, {5, 3, 8})); // between its two wings
    const ObstacleSight sight({bowtie, line, repeated, two, nan, upsideDown});
    EXPECT_FALSE(sight.Blocked({0, 0, 0}, {1, 9, 5}));
}

// A square pillar of side w, taller than the radiator, whose near face lies
// D metres from the point below the radiator, centred on its line: its
// shadow on the plane is the wedge |y| < x w / (2 D) beyond x = D, so up to
// x = X it covers w (X² − D²) / (2 D).
TEST(LineOfSight, PillarShadowHasItsClosedForm)
{
    struct Case {
        double D, w, X, height;
    };
    for (const Case c : {Case{4, 1, 20, 6}, Case{2, 0.5, 12, 3}, Case{6, 2, 30, 9}}) {
        const Obstacle pillar{
            {{c.D, -c.w / 2}, {c.D + c.w, -c.w / 2}, {c.D + c.w, c.w / 2}, {c.D, c.w / 2}}, 0, c.height + 1};
        const ObstacleSight sight({pillar});
        ReceptionRadiator r;
        r.X = 0, r.Y = 0, r.Height = c.height;
        const double half = c.X * c.w / (2 * c.D) + 1;
        const double step = 0.01;
        double shadow = 0;
        for (double x = step / 2; x < c.X; x += step)
            for (double y = -half + step / 2; y < half; y += step)
                if (!sight.Sees(r, x, y))
                    shadow += step * step;
        const double expected = c.w * (c.X * c.X - c.D * c.D) / (2 * c.D);
        // The grid's error lies along the wedge's two rims.
        const double rim = 2 * std::hypot(c.X - c.D, half) * step;
        EXPECT_NEAR(shadow, expected, rim) << "D " << c.D << " w " << c.w;
    }
}

// A pillar lower than the radiator throws a shadow that ends where the line
// from the radiator over the pillar's top meets the floor.
TEST(LineOfSight, LowPillarShadowEnds)
{
    const Obstacle pillar{{{4, -0.5}, {5, -0.5}, {5, 0.5}, {4, 0.5}}, 0, 2};
    const ObstacleSight sight({pillar});
    ReceptionRadiator r;
    r.Height = 6;
    // Over the far top edge (x 5, z 2) the line lands at x = 5 * 6 / 4 = 7.5.
    EXPECT_FALSE(sight.Sees(r, 7.4, 0));
    EXPECT_TRUE(sight.Sees(r, 7.6, 0));
    EXPECT_TRUE(sight.Sees(r, 3.9, 0));
}

} // namespace
