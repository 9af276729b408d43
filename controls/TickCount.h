#pragma once
// The millisecond tick count that gates button presses. The source can be
// replaced, so that tests decide the time instead of sleeping.

#include <cstdint>

using TickSource = std::uint32_t (*)();

// Milliseconds of the monotonic clock (time since boot on Linux), wrapping at 2^32.
std::uint32_t SystemTickCount();

std::uint32_t GetTickCount();
// nullptr restores the system clock.
void SetTickSource(TickSource source);

// Refuses a press that comes within a gap of the last accepted one. The tick
// wraps at 2^32 (49.7 days), so only the unsigned distance is meaningful: a
// signed one turns negative after 24.9 days of uptime and would refuse every
// press from then on.
class TPressGate
{
public:
    explicit constexpr TPressGate(std::uint32_t gapMs) : FGapMs(gapMs) {}

    // True when the press at now is accepted; only an accepted press moves the gate.
    constexpr bool Accept(std::uint32_t now)
    {
        if (FHasAccepted && std::uint32_t(now - FLastAccepted) < FGapMs)
            return false;
        FHasAccepted = true;
        FLastAccepted = now;
        return true;
    }
    constexpr std::uint32_t LastAccepted() const { return FLastAccepted; }

private:
    std::uint32_t FGapMs;
    std::uint32_t FLastAccepted = 0;
    bool FHasAccepted = false; // the first press after start has nothing to wait for
};
