/*
 * Does the channel arithmetic behind shading, blending and bevel edges. ShiftColor and
 * AvoidKeyColor resolve system colours first, while BlendColor and EdgeColor work on parts already
 * split and leave the cap at KeyCap to their caller or formula.
 */
#include "controls/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace {

int ChannelEdge(std::int64_t c, bool lighten, std::int64_t a, std::int64_t m)
{
    if (lighten) {
        const auto t = std::int64_t(std::trunc(double(m * (c - 128)) / 256.0));
        // With c = 200 and contrast 50, t is 14 and the result is 200 + 51 * 64 / 100 = 232.
        return int(c + ((KeyCap - c) * (a + t)) / 100);
    }
    const auto t = std::int64_t(std::trunc(double(m * (128 - c)) / 256.0));
    return int(c - (c * (a + t)) / 100);
}

} // namespace

TColor AvoidKeyColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return RGBColor(std::min(GetRValue(rgb), KeyCap), std::min(GetGValue(rgb), KeyCap),
                    std::min(GetBValue(rgb), KeyCap));
}

TColor ShiftColor(TColor color, int amount, bool avoid)
{
    const TColor rgb = ColorToRGB(color);
    const auto shift = [amount](int c) {
        // The wider type keeps an extreme amount from overflowing. Only the limit on the side of
        // the shift needs a test.
        const long long v = (long long)c - amount;
        return int(amount > 0 ? std::max(v, 0LL) : std::min(v, 255LL));
    };
    const TColor shifted = RGBColor(shift(GetRValue(rgb)), shift(GetGValue(rgb)), shift(GetBValue(rgb)));
    return avoid ? AvoidKeyColor(shifted) : shifted;
}

TColorParts SplitRGB(TColor color)
{
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

TColor JoinRGB(const TColorParts &parts)
{
    return RGBColor(parts.R, parts.G, parts.B);
}

TColorParts BlendColor(const TColorParts &a, const TColorParts &b, int step, int steps)
{
    if (steps <= 0)
        return b;
    const long double x = (long double)step / steps;
    // f is the share of a that remains. At the last step it is about 0.004, so even a difference
    // of 255 truncates to 0 and b comes out exactly.
    const long double base = (0.85L - std::cos(1.57L - x)) / 0.85L;
    // Past the end of the curve the base turns negative and the power has no
    // real value; the blend has then reached b.
    const long double f = base > 0 ? std::pow(base, 1.2L) : 0.0L;
    const auto mix = [f](std::int32_t ca, std::int32_t cb) {
        return std::int32_t(cb - (long long)std::trunc(f * ((long double)cb - ca)));
    };
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

TColorParts EdgeColor(const TColorParts &base, bool lighten, int contrast)
{
    const std::int64_t a = contrast;
    // The correction vanishes at both ends: contrast 0 returns the base, and 100 gives KeyCap or
    // 0.
    const std::int64_t m = std::min<std::int64_t>(a, 100 - a);
    return {ChannelEdge(base.R, lighten, a, m), ChannelEdge(base.G, lighten, a, m), ChannelEdge(base.B, lighten, a, m)};
}
