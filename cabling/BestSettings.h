#pragma once
// Switch settings 00..99 that make the room's worst delay difference as small
// as any assignment can. For two overlapping radiators i, j with settings
// s_i, s_j, the latest arrival of i against j over their overlap is
//   25 (s_i - s_j) + d (L_i - L_j) + (max path difference) / c,
// so a worst difference of at most T is a system of difference constraints
// s_i - s_j <= floor((T - ...) / 25) with 0 <= s <= 99; Bellman-Ford decides
// whether it has a solution, and T is bisected down to the smallest that has.
// Each group of radiators linked by overlaps is solved on its own.

#include <vector>

#include "cabling/DelayGeometry.h"
#include "cabling/SwitchRule.h"

inline constexpr int HighestSwitchSetting = 99;

// cables: metres per radiator (NaN: none, and then no setting); rule: the
// rule's settings, which the result never does worse than where they lie in
// 00..99. Within each group the smallest settings that reach its optimum are
// chosen; a radiator that shares no floor with another keeps the rule's
// setting, limited to 00..99.
RuleSettings BestSettings(const DelayGeometry &geometry, double delayPerMetre, const std::vector<double> &cables,
                          const RuleSettings &rule);
