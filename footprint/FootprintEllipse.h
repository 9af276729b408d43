#pragma once
// A radiator's footprint handed to the delay computations (cabling/), taken
// from the coverage geometry so that a point counts as covered there exactly
// when the room's coverage counts it.

#include <optional>

#include "cabling/FloorFootprint.h"
#include "footprint/TRadiatorInfo.h"

// None for a radiator that draws no outline (a type without a model, a value
// that is not finite, a plane that misses its spheroid).
std::optional<FloorFootprint> FootprintEllipse(const TRadiatorInfo &radiator, int channels);
