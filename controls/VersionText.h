#pragma once
// Version texts of the form "a.b.c.d", as stream headers carry them.

#include <cstdint>

#include <QString>

// Decimal text with an optional sign to a 32-bit integer; false (and value 0)
// for anything else, including empty text and overflow.
bool TryParseInt(const QString &text, std::int32_t &value);

// Packs the four parts into one integer, part k weighted 2^(8 * (3 - k)).
// Parts are added, not masked, so a part above 255 carries into the next.
bool ParseVersion(const QString &text, std::int32_t &value);

enum : std::uint8_t { VersionUnparsable = 0, VersionOlder = 1, VersionEqual = 2, VersionNewer = 3 };
// 0 when either text does not parse, else 1, 2 or 3 for a older than, equal
// to or newer than b.
std::uint8_t CompareVersions(const QString &a, const QString &b);
