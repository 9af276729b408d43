#pragma once
// The delay-switch rule: every radiator's switch adds as many 25 ns steps as
// its cable path is shorter than the longest one, so that all radiators emit
// in step. With a slave transmitter, a slave radiator's path is the
// master-to-slave cable plus its own, and it counts one step more than its
// cables. Every length is taken at extended precision; only the reference M
// is held as a double between steps, as the calculator always did.

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr long double SwitchStepNs = 25.0L;

// round(x) of the settings: the nearest integer, halves to the even
// neighbour; beyond the 64-bit range the nearest limit; nullopt for a value
// that is no number.
std::optional<std::int64_t> RoundSetting(long double x);

using RuleSettings = std::vector<std::optional<std::int64_t>>;

struct SwitchRuleInput {
    long double DelayPerMetre = 0; // d, ns per metre
    // Cables from the (master) transmitter, metres; one of 0 or less holds no
    // radiator and gets no setting.
    std::vector<long double> MasterCables;
    // Two transmitters: every slave entry counts towards M, an empty one
    // (length 0) included, so M is at least MasterToSlave + 25 / d.
    bool TwoTransmitters = false;
    long double MasterToSlave = 0; // D, metres
    std::vector<long double> SlaveCables;
};

enum class SwitchRuleStatus {
    Computed,
    DelayIsZero, // two transmitters need 25 / d, which a delay of 0 leaves undefined
};

struct SwitchRuleResult {
    SwitchRuleStatus Status = SwitchRuleStatus::Computed;
    double Reference = 0; // M, the longest effective cable, metres
    RuleSettings Master;  // one per entry of MasterCables
    RuleSettings Slave;   // one per entry of SlaveCables
};

SwitchRuleResult ComputeSwitchRule(const SwitchRuleInput &input);

// One transmitter, the room tool's case: settings for cables in metres.
RuleSettings OneTransmitterSettings(long double delayPerMetre, const std::vector<double> &cables);
