#pragma once
// The window side of the delay-switch settings: the lengths of the cable
// grids in use go to the switch rule (cabling/SwitchRule.h) in grid and row
// order, and its settings come back to the grids' rows.

#include <array>
#include <cstdint>
#include <optional>

#include "cabling/SwitchRule.h"

constexpr int CableGridCount = 8; // StringGrid1 .. StringGrid8
constexpr int CableRowCount = 10;

using CableLengths = std::array<long double, CableRowCount>;
// One setting per row; nullopt is the empty cell of a row without a radiator.
using SwitchSettings = std::array<std::optional<std::int64_t>, CableRowCount>;

enum TransmitterMode { NoTransmitterMode = -1, OneTransmitter = 0, TwoTransmitters = 1 };

struct DelaySwitchInput {
    int mode = OneTransmitter;                          // the radio group's item index
    long double delayPerMetre = 0;                      // d, ns per metre
    long double masterToSlave = 0;                      // D, metres; two transmitters only
    std::array<CableLengths, CableGridCount> lengths{}; // column 1 of each grid, metres
};

enum class DelaySwitchStatus {
    Computed,
    NoMode,      // no transmitter mode selected: nothing to do
    DelayIsZero, // two transmitters need 25 / d, which a delay of 0 leaves undefined
};

struct DelaySwitchResult {
    DelaySwitchStatus status = DelaySwitchStatus::NoMode;
    double reference = 0; // M, the longest effective cable, metres
    // Settings of the grids in use; nullopt for a grid that is not in use.
    std::array<std::optional<SwitchSettings>, CableGridCount> settings{};
};

// Which grids hold master and which slave radiators in a mode.
bool IsMasterGrid(int mode, int grid);
bool IsSlaveGrid(int mode, int grid);

DelaySwitchResult ComputeDelaySwitches(const DelaySwitchInput &input);
