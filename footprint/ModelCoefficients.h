#pragma once
// The coverage model of the radiator types: each model covers a prolate
// spheroid whose semi-axes shrink with the number of channel groups sent.

#include <array>
#include <cstdint>
#include <optional>

struct ModelCoefficient {
    double A0; // transverse coefficient, metres
    double B0; // axial coefficient, metres
};

inline constexpr std::array<ModelCoefficient, 3> ModelCoefficients = {{
    {19.4, 48},
    {10, 25},
    {6, 15},
}};

// The only model the model lists offer, at list position 0.
inline constexpr const char *OfferedModelName = "Orvane QB25";

struct CoverageAxes {
    double a; // semi-axis across the beam
    double b; // semi-axis along the beam
};

// Axes of a model at a channel count; no value for a type without a model
// row (a project file can hold any number). Channels outside 1..32 count as
// the nearest limit.
std::optional<CoverageAxes> ComputeCoverageAxes(std::int32_t rType, int channels);
