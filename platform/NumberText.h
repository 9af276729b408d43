#pragma once
// The calculator's number reader. Its fields hold decimal numbers with "." as
// the point whatever the locale; text that is empty or no number reads as 0,
// because text can reach a field without passing the typing filter.

#include <QString>

#include <optional>

// The number the text holds, at extended precision; nullopt when the text is
// no number or beyond the extended range (blanks around it are allowed, as are
// a sign and an exponent).
std::optional<long double> ParseNumberText(const QString &text);

// ParseNumberText, with 0 for text that is no number.
long double ReadNumberText(const QString &text);
