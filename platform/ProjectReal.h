#pragma once
// Reals of the room project file. Written in the general number format with 15
// significant digits and the regional decimal separator where that is "." or
// "," ("." for any other) (40, 12.5, -45, 1E-5, 1.5E15); read with ".", ","
// or the running region's own separator, so that a file moves between regions
// intact. The file never holds a thousands separator.

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// No trailing zeros, no separator for whole numbers, an exponent ("E", sign
// only when negative) below 0.0001 and from 10^15 on; "NAN", "INF", "-INF".
QString FormatProjectReal(double value, QChar decimalSeparator);
// With the separator of the default QLocale when it is "," and "." otherwise.
QString FormatProjectReal(double value);

// Decimal text with an optional sign, ".", "," or the regional separator
// before the fraction and an optional exponent; also "NAN", "INF" and
// "INFINITY" in any case. Blanks around the number are ignored. Anything
// else, and magnitudes outside the range of double, have no value.
std::optional<double> ParseProjectReal(QStringView text, QStringView regionalSeparator);
// With the separator of the default QLocale as the regional one.
std::optional<double> ParseProjectReal(QStringView text);
