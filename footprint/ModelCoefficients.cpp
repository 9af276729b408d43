/*
 * Scales a model's coefficients down by the square root of the channel group count to get its
 * semi-axes.
 */
#include "footprint/ModelCoefficients.h"

#include <algorithm>
#include <cmath>

std::optional<CoverageAxes> ComputeCoverageAxes(std::int32_t rType, int channels)
{
    if (rType < 0 || rType >= std::int32_t(ModelCoefficients.size()))
        return std::nullopt;
    const int c = std::clamp(channels, 1, 32);
    // A started group of four counts whole: 4 channels give 1 group, 5 give 2, 32 give 8.
    const int groups = (c - 1) / 4 + 1;
    const double root = std::sqrt(double(groups));
    const ModelCoefficient &m = ModelCoefficients[std::size_t(rType)];
    return CoverageAxes{0.8 * m.A0 / root, 0.8 * m.B0 / root};
}
