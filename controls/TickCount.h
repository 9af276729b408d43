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
