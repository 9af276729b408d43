#pragma once
// A control font as the library stores it: the Qt font plus the colour and the
// character set that the stream's font record carries beside it, and what a
// record held for the name and size, so that an untouched font is written
// back exactly as it was read.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QFont>

#include "platform/TColor.h"

// Sizes are drawn within these limits, whatever a record stores.
constexpr int MaxDrawnFontPoints = 1000;
constexpr int MaxDrawnFontPixels = MaxDrawnFontPoints * 96 / 72;

struct TFont {
    // A stored size and the Qt sizes it was drawn with.
    struct TStoredSize {
        std::int32_t Value = 0;
        qreal PointSize = -1;
        int PixelSize = -1;
    };

    QFont Font;
    TColor Color = clWindowText;
    std::uint8_t Charset = 1; // the "default" character set
    QByteArray NameAsRead;    // null unless the name came from a record
    std::optional<TStoredSize> StoredSize;

    // The stored size while the Qt font still has the size it gave; otherwise
    // the size in points, fonts given in pixels counting at 96 dots per inch.
    std::int32_t Size() const;
    // A size as the font record holds it: points when positive, a pixel
    // height when negative, the default size when 0. Any value is kept;
    // drawing limits it.
    void SetSize(std::int32_t size);
    // The name's bytes in the library's code page, as read while unchanged.
    QByteArray NameBytes() const;
};
