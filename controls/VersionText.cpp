/*
 * Orders dotted versions by packing each into one 32-bit integer, and gives text that does not
 * parse its own result instead of a place in the order.
 */
#include "controls/VersionText.h"

#include <limits>

bool TryParseInt(const QString &text, std::int32_t &value)
{
    value = 0;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    std::int64_t magnitude = 0;
    // A negative number may reach 2147483648, one more than a positive one. Testing after each
    // digit also keeps the 64-bit magnitude from overflowing.
    const std::int64_t limit =
        negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min()) : std::numeric_limits<std::int32_t>::max();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return false;
    }
    value = std::int32_t(negative ? -magnitude : magnitude);
    return true;
}

bool ParseVersion(const QString &text, std::int32_t &value)
{
    value = 0;
    if (text.isEmpty() || text.count(u'.') != 3)
        return false;
    // Signs are refused here because TryParseInt would accept them.
    for (const QChar c : text) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    // Wraps like the 32-bit integers the packed value was made for.
    std::uint32_t sum = 0;
    QString rest = text;
    for (int k = 0; k < 4; ++k) {
        const qsizetype dot = rest.indexOf(u'.');
        const QString part = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
        std::int32_t n = 0;
        if (!TryParseInt(part, n))
            return false;
        sum += std::uint32_t(n) << (8 * (3 - k));
        // Stored after each part, so a failure at a later part leaves the sum so far in value.
        value = std::int32_t(sum);
    }
    return true;
}

std::uint8_t CompareVersions(const QString &a, const QString &b)
{
    std::int32_t va = 0;
    std::int32_t vb = 0;
    if (!ParseVersion(a, va) || !ParseVersion(b, vb))
        return VersionUnparsable;
    if (va < vb)
        return VersionOlder;
    return va == vb ? VersionEqual : VersionNewer;
}
