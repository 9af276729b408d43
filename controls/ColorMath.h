#pragma once
// Colour arithmetic of the library. Pure white is the see-through key of its
// off-screen images, so colours painted into them are capped at 251.

#include <cstdint>

#include "platform/TColor.h"

struct TColorParts {
    std::int32_t R = 0;
    std::int32_t G = 0;
    std::int32_t B = 0;
    constexpr bool operator==(const TColorParts &) const = default;
};

constexpr int KeyCap = 251;

// The colour's RGB (system colours resolved) with every channel above 251 lowered to 251.
TColor AvoidKeyColor(TColor color);

// Subtracts amount from each channel, clamped at 0 (amount > 0) or 255
// (amount <= 0); then caps at 251 when avoid is set.
TColor ShiftColor(TColor color, int amount, bool avoid);

// The three bytes of the value as held, without resolving system colours.
TColorParts SplitRGB(TColor color);
TColor JoinRGB(const TColorParts &parts);

// Eased blend from a (at step 0) toward b (at step == steps); b when steps <= 0.
TColorParts BlendColor(const TColorParts &a, const TColorParts &b, int step, int steps);

// The light (lighten) or dark bevel edge made from base at contrast 0..100.
TColorParts EdgeColor(const TColorParts &base, bool lighten, int contrast);
