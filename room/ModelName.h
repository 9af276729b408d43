#pragma once
// How the windows, the report and the schedules name a radiator's model.

#include <QString>

#include <cstdint>

// The offered model by name, the others by index.
QString ModelName(std::int32_t rType);
