#pragma once
// The suite's number readers, one per rule, each named for its rule. Readers
// that follow a rule of their own stay with their control: the spin edit's
// (what may be typed into it) and the version text's (dotted version parts).

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// ---- Point decimals: the calculator's fields. "." is the point whatever the
// locale; blanks around the number, a sign and an exponent are allowed.

// The number at extended precision; nullopt when the text is no number or
// beyond the extended range.
std::optional<long double> ParsePointDecimal(QStringView text);

// ParsePointDecimal, with 0 for text that is no number: text can reach a
// field without passing the typing filter.
long double ReadNumberText(const QString &text);

// ---- Project reals: the room project file. Written in the general number
// format with 15 significant digits and the regional decimal separator where
// that is "." or "," ("." for any other) (40, 12.5, -45, 1E-5, 1.5E15); read
// with ".", "," or the running region's own separator, so that a file moves
// between regions intact. The file never holds a thousands separator.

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

// ---- Profile integers: INI files. Decimal, or hexadecimal after "$", "0x"
// or "0X", each with an optional sign; blanks around the number are ignored.
// Hexadecimal takes up to 32 bits as two's complement ("$FFFFFFFF" is -1);
// anything else, decimal outside the int range included, has no value.
std::optional<std::int32_t> ParseIniInteger(QStringView text);
