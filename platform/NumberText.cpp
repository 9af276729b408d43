#include "platform/NumberText.h"

#include <charconv>
#include <string>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<long double> ParseNumberText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;

    // Checked by hand so that only plain decimal forms pass: from_chars alone
    // would also take "inf", "nan" and hexadecimal digits.
    std::string number;
    qsizetype i = begin;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    int digits = 0;
    while (i < end && IsDigit(text[i])) {
        number += char(text[i].unicode());
        ++digits;
        ++i;
    }
    if (i < end && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < end && IsDigit(text[i])) {
            number += char(text[i].unicode());
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        number += 'e';
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            number += char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < end && IsDigit(text[i])) {
            number += char(text[i].unicode());
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;

    long double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Beyond the extended range (either way) counts as no number.
    if (ec != std::errc() || ptr != number.data() + number.size())
        return std::nullopt;
    return value;
}

long double ReadNumberText(const QString &text)
{
    return ParseNumberText(text).value_or(0.0L);
}
