#pragma once
// A control font as the library stores it: the Qt font plus the colour and the
// character set that the stream's font record carries beside it.

#include <cstdint>

#include <QFont>

#include "platform/TColor.h"

struct TFont
{
    QFont Font;
    TColor Color = clWindowText;
    std::uint8_t Charset = 1; // the "default" character set

    // Size in points; fonts given in pixels count at 96 dots per inch.
    int Size() const;
    void SetSize(int points);
};
