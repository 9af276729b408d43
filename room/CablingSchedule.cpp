/*
 * Turns delay figures computed elsewhere into text for the plan report: one schedule row per
 * cable, and one legend sentence that gives either the reason for a missing delay map or its
 * numbers. Nothing is measured here, so both functions show just what the figures hold.
 */
#include "room/CablingSchedule.h"

#include <cmath>

#include "cabling/BestSettings.h"
#include "platform/NumberText.h"

std::vector<CablingScheduleRow> CablingScheduleRows(const WindowDelayFigures &figures)
{
    std::vector<CablingScheduleRow> rows;
    rows.reserve(figures.Cables.size());
    for (std::size_t n = 0; n < figures.Cables.size(); ++n) {
        const CableLength &cable = figures.Cables[n];
        // Settings may be shorter than Cables, so the index is tested before the entry is read.
        const bool hasSetting = n < figures.Settings.size() && figures.Settings[n].has_value();
        const std::int64_t setting = hasSetting ? *figures.Settings[n] : 0;
        CablingScheduleRow row{int(n + 1), QStringLiteral("-"),
                               cable.Estimated ? QStringLiteral("estimated") : QStringLiteral("typed"),
                               QStringLiteral("-"), QString()};
        // From 1e9 metres on, six significant digits keep the column narrow: 1.5e12 shows as
        // "1.5e+12". A length that is not finite keeps the "-".
        if (std::isfinite(cable.Metres))
            row.Cable = std::fabs(cable.Metres) < 1e9 ? QString::number(cable.Metres, 'f', 2)
                                                      : QString::number(cable.Metres, 'g', 6);
        if (hasSetting) {
            row.Switch = QString::number(setting);
            if (setting > HighestSwitchSetting)
                row.Note = QStringLiteral("(beyond the switch)");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString DelayLegendText(const CablingPlan &plan, const WindowDelayFigures &figures)
{
    const QString limit = FormatProjectReal(plan.MaxDelayDifference, u'.');
    // The first reason that applies is the one reported; the numbers at the end are reached only
    // when none does.
    if (!figures.DelayInRange)
        return QStringLiteral("No delay map: the cabling's delay per metre lies outside ") + DelayRangeSpanText();
    if (figures.AreaTooLarge)
        return QStringLiteral("No delay map: the room's area is too large");
    if (figures.TooCrowded)
        return QStringLiteral("No delay map: too many overlapping radiators");
    // The figure holds a position counted from 0, so 4 names radiator 5.
    if (figures.TooLongCable)
        return QStringLiteral("No delay map: the cable of radiator %1 is too long").arg(*figures.TooLongCable + 1);
    return QStringLiteral("Hatched green: floor where the radiators' signals arrive more than %1 ns apart "
                          "(%2 % of the room); worst delay difference %3 ns")
        .arg(limit, QString::number(figures.SharePercent, 'f', 2), QString::number(figures.Worst.Ns, 'f', 1));
}
