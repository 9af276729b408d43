/*
 * Writes doubles as text for a file and reads such text back. The formatter lets std::to_chars
 * produce a locale-free form and then swaps the point and shortens the exponent; the parser does
 * the reverse, normalising the text to ASCII before std::from_chars converts it. The overloads
 * without a separator ask the default QLocale on each call and keep nothing.
 */
#include "platform/ProjectReal.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

QString FormatProjectReal(double value, QChar decimalSeparator)
{
    // The special values are handled before to_chars, in the spellings that ParseProjectReal
    // recognises by name.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0"); // negative zero too

    // to_chars ignores the C locale, which the application sets from the system.
    char buffer[64];
    // Precision 15 drops the noise of binary fractions, so a sum of 0.1 and 0.2 is written as
    // "0.3"; a double that needs 17 digits does not come back bit for bit.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));

    QString out;
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    for (const char c : mantissa)
        out += c == '.' ? decimalSeparator : QChar(QLatin1Char(c));
    if (e != std::string_view::npos) {
        std::string_view exponent = text.substr(e + 1);
        out += u'E';
        if (exponent.front() == '-')
            out += u'-';
        // Only a minus was copied above. Leading zeros go next, down to one digit: "e-05" ends as
        // "E-5".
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
    // The string must outlive the call, as the other overload receives a view into it.
    const QString regional = QLocale().decimalPoint();
    return ParseProjectReal(text, regional);
}

std::optional<double> ParseProjectReal(QStringView text, QStringView regionalSeparator)
{
    text = text.trimmed();
    bool negative = false;
    QStringView body = text;
    if (!body.isEmpty() && (body.front() == u'-' || body.front() == u'+')) {
        negative = body.front() == u'-';
        // The sign is taken off here so that the names below match with or without one; a minus
        // goes back in front of the digits later.
        body = body.mid(1);
    }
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
    // Advances the shared position i and appends to ascii as it goes; the returned count tells the
    // caller whether digits were there at all.
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < body.size() && body[i] >= u'0' && body[i] <= u'9')
            ascii += char(body[i++].unicode());
        return i - start;
    };
    qsizetype mantissaDigits = digits();
    // Without the check for empty, startsWith would report a match at every position.
    const bool regional = !regionalSeparator.isEmpty() && body.sliced(i).startsWith(regionalSeparator);
    if (i < body.size() && (body[i] == u'.' || body[i] == u',' || regional)) {
        ascii += '.';
        i += body[i] == u'.' || body[i] == u',' ? 1 : regionalSeparator.size();
        mantissaDigits += digits();
    }
    // At least one digit is needed on either side of the separator: ",5" is 0.5, a lone "," is
    // nothing.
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
    // Text left over, such as a unit or a second separator, refuses the whole number.
    if (i != body.size())
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}
