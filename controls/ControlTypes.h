#pragma once
// The enumerations and the plain geometry record that the library's controls
// publish; ordinals are stored in button records, so their order is fixed.

#include <cstdint>

enum class TButtonShape : std::uint8_t { shRectangle, shOval, shRoundRect };
enum class TButtonBorderStyle : std::uint8_t { bs2D, bs3D, bsShaded };
enum class THAlign : std::uint8_t { haLeft, haCenter, haRight, haCustom };
enum class TVAlign : std::uint8_t { vaTop, vaCenter, vaBottom, vaCustom };

// A record may hold ordinals beyond the last name; they are kept as stored
// and drawn as fallback.
template <typename Enum>
constexpr Enum KnownOr(Enum value, Enum last, Enum fallback)
{
    return std::uint8_t(value) <= std::uint8_t(last) ? value : fallback;
}

// A rectangle by its edges; Right and Bottom lie just outside, as the drawing
// rules of the library count them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool operator==(const TRect &) const = default;
};
