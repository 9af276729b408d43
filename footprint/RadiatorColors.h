#pragma once
// Colours of the plot. Radiator n takes RadiatorColors[(n - 1) mod 10] for its
// outline, its marker and its row number in the setup dialog.

#include <array>

#include "platform/TColor.h"

inline constexpr std::array<TColor, 10> RadiatorColors = {
    TColor(0x0000FF), TColor(0x0088FF), TColor(0x8888FF), TColor(0xCC88CC), TColor(0xFF88CC),
    TColor(0xFFCC88), TColor(0xCCCC44), TColor(0xCC8888), TColor(0xCC4444), TColor(0x800080),
};

inline TColor RadiatorColor(int number)
{
    const int index = ((number - 1) % 10 + 10) % 10;
    return RadiatorColors[std::size_t(index)];
}

inline constexpr TColor GridColor = clSkyBlue; // F0CAA6
inline constexpr TColor OutlineColor = clBlue; // origin dot, axes, room
inline constexpr TColor NumberBackground = TColor(0xE0E0E0);
