#pragma once
// The operating-system check of the library. This platform has no such query,
// so the library reports osUnknown, as on every system after the ones named;
// a host or a test may set the reported code to reach the other paint paths.

#include <cstdint>

enum TOSVersion : std::uint8_t {
    osUnknown = 0,
    osWin95 = 1,
    osWin98 = 2,
    osWin98se = 3,
    osWinme = 4,
    osWinnt4 = 5,
    osWin2k = 6,
    osWinxp = 7,
};

TOSVersion GetOSVersion();
void SetReportedOSVersion(TOSVersion version);
