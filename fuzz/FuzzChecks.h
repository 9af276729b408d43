#pragma once
// What the fuzz targets assert: a failed check aborts, which libFuzzer
// reports with the input that caused it.

#include <cstdlib>

#include "platform/NumberText.h"

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Two reals are the same when the project file would write them alike.
inline bool SameReal(double a, double b)
{
    return FormatProjectReal(a, u'.') == FormatProjectReal(b, u'.');
}
