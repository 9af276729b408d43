/*
 * Gathers the lengths of the cable grids in use into the two lists of the switch rule, runs the
 * rule once and deals its settings back to the grids. IsMasterGrid and IsSlaveGrid decide which
 * list a grid belongs to. Both loops walk the grids in the same order, so the n-th setting of a
 * list returns to the row that gave the n-th length.
 */
#include "calculator/DelaySwitch.h"

bool IsMasterGrid(int mode, int grid)
{
    if (mode == OneTransmitter)
        return grid >= 0 && grid < 4;
    // Grid 0 drops out here: the window hides StringGrid1 with two transmitters.
    if (mode == TwoTransmitters)
        return grid >= 1 && grid < 4;
    return false;
}

bool IsSlaveGrid(int mode, int grid)
{
    return mode == TwoTransmitters && grid >= 4 && grid < CableGridCount;
}

DelaySwitchResult ComputeDelaySwitches(const DelaySwitchInput &input)
{
    DelaySwitchResult result;
    const int mode = input.mode;
    if (mode != OneTransmitter && mode != TwoTransmitters)
        return result;

    // Grids in order, rows in order: the order in which M has always been taken.
    SwitchRuleInput rule;
    rule.DelayPerMetre = input.delayPerMetre;
    rule.TwoTransmitters = mode == TwoTransmitters;
    rule.MasterToSlave = input.masterToSlave;
    for (int g = 0; g < CableGridCount; ++g) {
        auto &cables = IsMasterGrid(mode, g) ? rule.MasterCables : rule.SlaveCables;
        if (IsMasterGrid(mode, g) || IsSlaveGrid(mode, g))
            cables.insert(cables.end(), input.lengths[g].begin(), input.lengths[g].end());
    }
    const SwitchRuleResult computed = ComputeSwitchRule(rule);
    if (computed.Status == SwitchRuleStatus::DelayIsZero) {
        result.status = DelaySwitchStatus::DelayIsZero;
        return result;
    }

    // One cursor per list, moved on by whole grids: with two transmitters grid 2 reads master
    // entries 10 to 19, and grid 4 starts the slave list at 0.
    std::size_t master = 0, slave = 0;
    for (int g = 0; g < CableGridCount; ++g) {
        const bool isMaster = IsMasterGrid(mode, g);
        if (!isMaster && !IsSlaveGrid(mode, g))
            continue;
        const RuleSettings &from = isMaster ? computed.Master : computed.Slave;
        std::size_t &next = isMaster ? master : slave;
        SwitchSettings settings;
        for (int r = 0; r < CableRowCount; ++r)
            settings[r] = from[next++];
        result.settings[g] = settings;
    }
    result.reference = computed.Reference;
    result.status = DelaySwitchStatus::Computed;
    return result;
}
