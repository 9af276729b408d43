/*
 * Turns text into numbers and doubles back into text, with a separate grammar for each kind of
 * text. The parsers for reals check the characters themselves and copy the accepted ones into an
 * ASCII string, which std::from_chars must then consume to its end. The integer parser builds its
 * value digit by digit. FormatProjectReal and ParseProjectReal are counterparts: what the first
 * writes with a point or a comma, the second reads under any locale.
 */
#include "platform/NumberText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Control characters such as tab and line feed count as blank too; a no-break space (U+00A0) does
// not.
bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// ASCII digits only, so that the casts to char below lose nothing. QChar::isDigit would also let
// digits of other scripts through.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<long double> ParsePointDecimal(QStringView text)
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
        // from_chars takes a leading minus but no plus, so a plus is skipped without being copied.
        if (text[i] == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    // Counts the digits on both sides of the point together: "5." and ".5" pass, "." and "-" do
    // not.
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
        // from_chars alone would read "1e" as 1 and stop before the "e"; here the whole text is
        // refused.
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

// A caller cannot tell a typed 0 from refused text here; where that matters, call
// ParsePointDecimal.
long double ReadNumberText(const QString &text)
{
    return ParsePointDecimal(text).value_or(0.0L);
}

QString FormatProjectReal(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0"); // negative zero too

    // to_chars ignores the C locale, which the application sets from the system.
    char buffer[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3". The result has at most 22
    // characters, as in a signed 15-digit mantissa with "e-308", so the buffer cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));

    QString out;
    // Without an exponent find gives npos, and substr(0, npos) takes the whole text as mantissa.
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    for (const char c : mantissa)
        out += c == '.' ? decimalSeparator : QChar(QLatin1Char(c));
    if (e != std::string_view::npos) {
        std::string_view exponent = text.substr(e + 1);
        out += u'E';
        if (exponent.front() == '-')
            out += u'-';
        // to_chars writes at least two exponent digits: "1e-05" becomes "1E-5" and "1.5e+15"
        // becomes "1.5E15". The loop keeps the last digit.
        exponent.remove_prefix(1); // the sign to_chars always writes
        while (exponent.size() > 1 && exponent.front() == '0')
            exponent.remove_prefix(1);
        out += QString::fromLatin1(exponent.data(), qsizetype(exponent.size()));
    }
    return out;
}

QString FormatProjectReal(double value)
{
    // Other separators (the Arabic one, U+066B) would not read back elsewhere.
    const QString separator = QLocale().decimalPoint();
    return FormatProjectReal(value, separator == QStringLiteral(",") ? u',' : u'.');
}

std::optional<double> ParseProjectReal(QStringView text)
{
    // Kept in a local because the overload called below gets only a view of it.
    const QString regional = QLocale().decimalPoint();
    return ParseProjectReal(text, regional);
}

// Rewrites the text into the form from_chars knows: "-2,5E1" becomes "-2.5e1" and gives -25.
std::optional<double> ParseProjectReal(QStringView text, QStringView regionalSeparator)
{
    text = text.trimmed();
    bool negative = false;
    QStringView body = text;
    if (!body.isEmpty() && (body.front() == u'-' || body.front() == u'+')) {
        negative = body.front() == u'-';
        body = body.mid(1);
    }
    // A sign before "nan" is accepted and ignored.
    if (body.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (body.compare(u"inf", Qt::CaseInsensitive) == 0 || body.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Checked here rather than left to from_chars, which would also take
    // hexadecimal digits after "0x" forms, and knows no comma.
    std::string ascii;
    ascii.reserve(std::size_t(body.size()) + 1);
    if (negative)
        ascii += '-';
    qsizetype i = 0;
    // Copies the run of digits at i into ascii, moves i past it and returns its length, which is 0
    // when there is none.
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < body.size() && body[i] >= u'0' && body[i] <= u'9')
            ascii += char(body[i++].unicode());
        return i - start;
    };
    qsizetype mantissaDigits = digits();
    // An empty separator is ruled out first, since startsWith is true for an empty view and a
    // point would be written that the text does not hold.
    const bool regional = !regionalSeparator.isEmpty() && body.sliced(i).startsWith(regionalSeparator);
    if (i < body.size() && (body[i] == u'.' || body[i] == u',' || regional)) {
        ascii += '.';
        // A regional separator may be longer than one UTF-16 unit, so its full length is skipped.
        i += body[i] == u'.' || body[i] == u',' ? 1 : regionalSeparator.size();
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < body.size() && (body[i] == u'-' || body[i] == u'+'))
            ascii += char(body[i++].unicode());
        if (digits() == 0)
            return std::nullopt;
    }
    // A second separator ends up here: "1.234,5" stops at the comma and is refused. "1,234" passes
    // and reads as 1.234, not as a thousand.
    if (i != body.size())
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseIniInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    // The sign stands before the prefix: "-$10" is -16, while "$-10" fails at the minus.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        base = 16;
        text = text.mid(2);
    }
    // Also catches a sign or a prefix with nothing after it, such as "-" or "0x".
    if (text.isEmpty())
        return std::nullopt;

    // Hexadecimal reaches 32 bits as two's complement; decimal must fit the
    // int range as written, so the limit applies to the magnitude.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t value = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // value is at most the 32-bit limit before each step, so the product cannot overflow 64
        // bits however long the text is.
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > limit)
            return std::nullopt;
    }
    const std::uint32_t bits = std::uint32_t(value);
    // Negation in unsigned arithmetic wraps instead of overflowing: 0x80000000 maps to itself and
    // becomes -2147483648. "-$FFFFFFFF" gives 1.
    const std::uint32_t result = negative ? std::uint32_t(0u - bits) : bits;
    return std::int32_t(result);
}
