#pragma once
// The coverage test itself, point by point, as a reference for code that
// computes coverage from prepared geometry: is (x, y) of the receiver plane
// inside the radiator's spheroid?

#include <cmath>
#include <limits>

#include "footprint/ModelCoefficients.h"
#include "footprint/TRadiatorInfo.h"

// (u - b)² / b² + (v² + w²) / a² - 1: negative inside, positive outside, so
// that a test can tell a point on the outline from one well inside; NaN for
// a type without a model.
inline double SpheroidMeasure(const TRadiatorInfo &r, int channels, double x, double y)
{
    const auto axes = ComputeCoverageAxes(r.RType, channels);
    if (!axes)
        return std::numeric_limits<double>::quiet_NaN();
    const double a = axes->a, b = axes->b, h = r.RHeight;
    const double ca = std::cos(r.Alpha), sa = std::sin(r.Alpha);
    const double cb = std::cos(r.Beta), sb = std::sin(r.Beta);
    const double dx = x - r.PosX, dy = y - r.PosY;
    const double u = dx * ca * cb + dy * sa * cb + h * sb;
    const double v = dx * sa - dy * ca;
    const double w = dx * ca * sb + dy * sa * sb - h * cb;
    return (u - b) * (u - b) / (b * b) + (v * v + w * w) / (a * a) - 1;
}

inline bool SpheroidCovers(const TRadiatorInfo &r, int channels, double x, double y)
{
    return SpheroidMeasure(r, channels, x, y) <= 0;
}
