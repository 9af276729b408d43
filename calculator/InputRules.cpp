/*
 * Decides what the window's fields accept and turns an out-of-range text into the nearest allowed
 * one. These functions keep no state: the window passes in what its fields hold and writes back
 * what changed. MaxCableLength feeds both the length label and the clamping of cells, so the two
 * agree at a given delay.
 */
#include "calculator/InputRules.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <cmath>
#include <limits>

bool AcceptTypedChar(QChar c, const QString &wholeText)
{
    if (c.unicode() == 8)
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('.'))
        return !wholeText.contains(QLatin1Char('.'));
    return false;
}

std::optional<std::int64_t> MaxCableLength(long double delayPerMetre)
{
    if (!(delayPerMetre > 0))
        return std::nullopt;
    // At 4 ns per metre 2474 / 4 = 618.5 gives the even 618; at 3.5 it is 706.86, so 707, and 707
    // x 3.5 / 25 = 98.98 still rounds to 99.
    const long double length = RoundHalfEven(BalancedDelayNs / delayPerMetre);
    // A tiny pasted delay could give a length past any integer.
    if (!(length < 9.2e18L))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(length);
}

QString MaxLengthLabelText(const QString &keyText, const QString &delayFieldText)
{
    if (delayFieldText.isEmpty())
        return keyText;
    const auto length = MaxCableLength(ReadNumberText(delayFieldText));
    if (!length)
        return keyText;
    return keyText + QString::number(*length) + QStringLiteral("(M)");
}

QString CorrectedDelayText(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString corrected = text;
    if (ReadNumberText(corrected) > MaxDelayPerMeter)
        corrected = FormatProjectReal(MaxDelayPerMeter, u'.');
    // The negated comparison also sends a value that is no number to the minimum.
    if (!(ReadNumberText(corrected) >= MinDelayPerMeter))
        corrected = FormatProjectReal(MinDelayPerMeter, u'.');
    return corrected;
}

QString CorrectedMasterToSlaveText(const QString &text)
{
    if (ReadNumberText(text) > MaxMasterToSlave)
        return QStringLiteral("1000");
    return text;
}

std::optional<QString> ClampedCableText(const QString &cellText, const QString &delayFieldText)
{
    const long double delay = ReadNumberText(delayFieldText);
    if (!(delay > 0))
        return std::nullopt;
    const auto maximum = MaxCableLength(delay);
    if (!maximum)
        return std::nullopt;
    if (ReadNumberText(cellText) > static_cast<long double>(*maximum))
        return QString::number(*maximum);
    return std::nullopt;
}
