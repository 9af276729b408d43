#include "room/CablingPlan.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString CablingSection = QStringLiteral("Cabling");

QString Numbered(const char *name, std::size_t n)
{
    return QLatin1String(name) + QString::number(n);
}

std::optional<double> ReadReal(const TIniFile &ini, const QString &key)
{
    return ParseProjectReal(ini.ReadString(CablingSection, key, QString()));
}

} // namespace

bool DelayPerMeterInRange(double delayPerMeter)
{
    return delayPerMeter >= MinDelayPerMeter && delayPerMeter <= MaxDelayPerMeter;
}

std::optional<CablingPlan> ReadCablingPlan(const TIniFile &ini, std::int32_t radiatorCount)
{
    if (!ini.SectionExists(CablingSection))
        return std::nullopt;
    CablingPlan plan;
    plan.DelayPerMeter =
        ReadReal(ini, QStringLiteral("DelayPerMeter")).value_or(std::numeric_limits<double>::quiet_NaN());
    plan.TransmitterX = ReadReal(ini, QStringLiteral("TransmitterX")).value_or(0);
    plan.TransmitterY = ReadReal(ini, QStringLiteral("TransmitterY")).value_or(0);
    const auto limit = ReadReal(ini, QStringLiteral("MaxDelayDifference"));
    if (limit && std::isfinite(*limit) && *limit >= 0)
        plan.MaxDelayDifference = *limit;

    const std::size_t count = std::size_t(std::max<std::int32_t>(radiatorCount, 0));
    plan.Radiators.resize(count);
    for (std::size_t n = 1; n <= count; ++n) {
        CablingEntry &entry = plan.Radiators[n - 1];
        const auto length = ReadReal(ini, Numbered("Cable", n));
        if (length && std::isfinite(*length) && *length > 0)
            entry.CableLength = *length;
        const auto setting = ParseIniInteger(ini.ReadString(CablingSection, Numbered("Switch", n), QString()));
        if (setting && *setting >= 0)
            entry.Switch = *setting;
    }
    return plan;
}

bool WriteCablingPlan(TIniFile &ini, const CablingPlan &plan)
{
    const auto real = [](double value) { return FormatProjectReal(value); };
    bool ok = ini.WriteString(CablingSection, QStringLiteral("DelayPerMeter"), real(plan.DelayPerMeter)) &&
              ini.WriteString(CablingSection, QStringLiteral("TransmitterX"), real(plan.TransmitterX)) &&
              ini.WriteString(CablingSection, QStringLiteral("TransmitterY"), real(plan.TransmitterY)) &&
              ini.WriteString(CablingSection, QStringLiteral("MaxDelayDifference"), real(plan.MaxDelayDifference));
    for (std::size_t n = 1; ok && n <= plan.Radiators.size(); ++n) {
        const CablingEntry &entry = plan.Radiators[n - 1];
        ok = ini.WriteString(CablingSection, Numbered("Cable", n),
                             entry.CableLength ? real(*entry.CableLength) : QString()) &&
             ini.WriteString(CablingSection, Numbered("Switch", n),
                             entry.Switch ? QString::number(*entry.Switch) : QString());
    }
    return ok;
}

CablingEntry TakeCablingEntry(CablingPlan &plan, std::size_t position)
{
    if (position >= plan.Radiators.size())
        return {};
    const CablingEntry entry = plan.Radiators[position];
    plan.Radiators.erase(plan.Radiators.begin() + std::ptrdiff_t(position));
    return entry;
}

void InsertCablingEntry(CablingPlan &plan, std::size_t position, const CablingEntry &entry)
{
    // Radiators beyond the entries held had none: they get empty ones, so the
    // new entry lands at its radiator's position.
    if (position > plan.Radiators.size())
        plan.Radiators.resize(position);
    plan.Radiators.insert(plan.Radiators.begin() + std::ptrdiff_t(position), entry);
}

CablingEntry CablingEntryAt(const CablingPlan &plan, std::size_t position)
{
    return position < plan.Radiators.size() ? plan.Radiators[position] : CablingEntry{};
}
