/*
 * Hands out milliseconds from the replaceable source, or from the steady clock, which wall clock
 * changes do not move, while none is set.
 */
#include "controls/TickCount.h"

#include <chrono>

namespace {
TickSource CurrentSource = nullptr;
}

std::uint32_t SystemTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t GetTickCount()
{
    return CurrentSource ? CurrentSource() : SystemTickCount();
}

void SetTickSource(TickSource source)
{
    CurrentSource = source;
}
