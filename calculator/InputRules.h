#pragma once
// The rules the calculator's fields apply while the user types and leaves them:
// which characters pass, the range of the delay per metre, the bound of the
// master-to-slave cable and the longest cable the delay switch can balance.

#include "cabling/DelayRange.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

constexpr long double MaxMasterToSlave = 1000.0L;
// 99 switch steps of 25 ns, less one nanosecond so that d x length / 25 stays at 99.
constexpr long double BalancedDelayNs = 2474.0L;

// A typed character: digits and backspace pass, "." only while the whole text
// has none; everything else is refused, control characters included.
bool AcceptTypedChar(QChar c, const QString &wholeText);

// 2474 / d rounded half to even; nullopt for a delay that is not above 0.
std::optional<std::int64_t> MaxCableLength(long double delayPerMetre);

// The label after the key's text: the length and "(M)", or nothing while the
// delay field is empty.
QString MaxLengthLabelText(const QString &keyText, const QString &delayFieldText);

// The delay field's text after leaving it: into MinDelayPerMeter..MaxDelayPerMeter
// ("3.5" or "10" where it was outside), an empty field kept.
QString CorrectedDelayText(const QString &text);

// The master-to-slave field after a change: above 1000 becomes "1000".
QString CorrectedMasterToSlaveText(const QString &text);

// A cable length longer than the switch can balance at the delay typed so far
// becomes that maximum; nullopt when the cell stays as it is.
std::optional<QString> ClampedCableText(const QString &cellText, const QString &delayFieldText);
