/*
 * Reads and writes the cabling section of a project, keeps the plan's entries in step with the
 * radiators, and records plan changes for undo. A CablingPlanChange holds the plan-wide settings
 * of both sides but only the entries that differ; the others are taken from the plan it is applied
 * to. Redo therefore needs the plan as it was before the change and Undo the plan as it was after
 * it, so changes must be applied strictly in sequence.
 */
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

QString DelayRangeBetweenText()
{
    return QStringLiteral("between %1 and %2 ns")
        .arg(FormatProjectReal(MinDelayPerMeter, u'.'), FormatProjectReal(MaxDelayPerMeter, u'.'));
}

QString DelayRangeSpanText()
{
    return QStringLiteral("%1..%2 ns")
        .arg(FormatProjectReal(MinDelayPerMeter, u'.'), FormatProjectReal(MaxDelayPerMeter, u'.'));
}

std::optional<CablingPlan> ReadCablingPlan(const TIniFile &ini, std::int32_t radiatorCount)
{
    // No section means no plan at all, which differs from a section whose values are missing: that
    // one gives a plan.
    if (!ini.SectionExists(CablingSection))
        return std::nullopt;
    CablingPlan plan;
    // A missing delay becomes NaN instead of a default, so it isn't mistaken for a value the
    // project gave.
    plan.DelayPerMeter =
        ReadReal(ini, QStringLiteral("DelayPerMeter")).value_or(std::numeric_limits<double>::quiet_NaN());
    plan.TransmitterX = ReadReal(ini, QStringLiteral("TransmitterX")).value_or(0);
    plan.TransmitterY = ReadReal(ini, QStringLiteral("TransmitterY")).value_or(0);
    const auto limit = ReadReal(ini, QStringLiteral("MaxDelayDifference"));
    // A limit that is negative, infinite or NaN leaves the plan's initial limit in force; 0 is
    // accepted.
    if (limit && std::isfinite(*limit) && *limit >= 0)
        plan.MaxDelayDifference = *limit;

    // A negative count is raised to 0 before the cast, since -1 would turn into a huge unsigned
    // size.
    const std::size_t count = std::size_t(std::max<std::int32_t>(radiatorCount, 0));
    plan.Radiators.resize(count);
    // Keys count from 1 and entries from 0: Cable1 and Switch1 belong to Radiators[0].
    for (std::size_t n = 1; n <= count; ++n) {
        CablingEntry &entry = plan.Radiators[n - 1];
        const auto length = ReadReal(ini, Numbered("Cable", n));
        // A length must be above 0 to count as typed, while a switch may be 0. Anything else
        // leaves that half of the entry empty without affecting the other half.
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
    // The first failed write ends the loop and the result is false; values written before it stay
    // in ini. Empty halves are written too, so that a value from an earlier save doesn't remain
    // under the key.
    for (std::size_t n = 1; ok && n <= plan.Radiators.size(); ++n) {
        const CablingEntry &entry = plan.Radiators[n - 1];
        ok = ini.WriteString(CablingSection, Numbered("Cable", n),
                             entry.CableLength ? real(*entry.CableLength) : QString()) &&
             ini.WriteString(CablingSection, Numbered("Switch", n),
                             entry.Switch ? QString::number(*entry.Switch) : QString());
    }
    return ok;
}

// Entries after position move down by one, as the radiators do when one is removed. Past the end
// the plan is unchanged and the result is empty, which InsertCablingEntry can put back at the same
// position.
CablingEntry TakeCablingEntry(CablingPlan &plan, std::size_t position)
{
    if (position >= plan.Radiators.size())
        return {};
    const CablingEntry entry = plan.Radiators[position];
    plan.Radiators.erase(plan.Radiators.begin() + std::ptrdiff_t(position));
    return entry;
}

// With 2 entries and position 4, the list is first padded to 4 and ends with 5.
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

namespace {

// Copies the whole plan and then drops its list, so a field added to CablingPlan is carried along
// without a change here. Clearing alone would keep the list's memory allocated in the change.
CablingPlan SettingsOf(const CablingPlan &plan)
{
    CablingPlan settings = plan;
    settings.Radiators.clear();
    settings.Radiators.shrink_to_fit();
    return settings;
}

// The plan one side of a change describes, from the plan of the other side.
void Restore(std::optional<CablingPlan> &plan, bool hasSection, const CablingPlan &settings, std::size_t count,
             const std::vector<CablingPlanChange::Entry> &entries, bool after)
{
    if (!hasSection) {
        plan.reset();
        return;
    }
    // The list is moved out before plan is overwritten below, as it holds the entries the change
    // didn't record. Without a plan it starts empty, and Between has recorded each entry that
    // isn't.
    std::vector<CablingEntry> radiators = plan ? std::move(plan->Radiators) : std::vector<CablingEntry>{};
    radiators.resize(count);
    // Going from 3 entries to 2 may record position 2, which exists only on the longer side: Redo
    // skips it, while Undo grows the list to 3 and fills it in.
    for (const CablingPlanChange::Entry &e : entries)
        if (e.Position < count)
            radiators[e.Position] = after ? e.After : e.Before;
    plan = settings;
    plan->Radiators = std::move(radiators);
}

} // namespace

CablingPlanChange CablingPlanChange::Between(const std::optional<CablingPlan> &before,
                                             const std::optional<CablingPlan> &after)
{
    CablingPlanChange change;
    change.HadSection = before.has_value();
    change.HasSection = after.has_value();
    if (before) {
        change.Before = SettingsOf(*before);
        change.BeforeCount = before->Radiators.size();
    }
    if (after) {
        change.After = SettingsOf(*after);
        change.AfterCount = after->Radiators.size();
    }
    // Beyond a side's entries (or on a side without a section) an entry is empty.
    const std::size_t count = std::max(change.BeforeCount, change.AfterCount);
    // Walking upwards leaves Entries sorted by position, which the merge in Append relies on.
    for (std::size_t n = 0; n < count; ++n) {
        const CablingEntry old = before ? CablingEntryAt(*before, n) : CablingEntry{};
        const CablingEntry now = after ? CablingEntryAt(*after, n) : CablingEntry{};
        if (!(old == now))
            change.Entries.push_back({n, old, now});
    }
    return change;
}

void CablingPlanChange::Redo(std::optional<CablingPlan> &plan) const
{
    Restore(plan, HasSection, After, AfterCount, Entries, true);
}

void CablingPlanChange::Undo(std::optional<CablingPlan> &plan) const
{
    Restore(plan, HadSection, Before, BeforeCount, Entries, false);
}

// Folds next into this change, so that one undo step covers both. next must start from the plan
// this change ends with; the Before side stays as it is.
void CablingPlanChange::Append(const CablingPlanChange &next)
{
    HasSection = next.HasSection;
    After = next.After;
    AfterCount = next.AfterCount;
    std::vector<Entry> merged;
    merged.reserve(Entries.size() + next.Entries.size());
    auto a = Entries.begin();
    auto b = next.Entries.begin();
    // An entry that ends where it began is dropped: a switch going from 1 to 2 and back to 1
    // leaves nothing to restore.
    const auto keep = [&merged](const Entry &e) {
        if (!(e.Before == e.After))
            merged.push_back(e);
    };
    while (a != Entries.end() || b != next.Entries.end()) {
        if (b == next.Entries.end() || (a != Entries.end() && a->Position < b->Position)) {
            keep(*a++);
        } else if (a == Entries.end() || b->Position < a->Position) {
            keep(*b++);
        } else {
            // Both changes touch this position, so the state between them disappears: empty to 1
            // followed by 1 to 2 becomes empty to 2.
            keep({a->Position, a->Before, b->After});
            ++a;
            ++b;
        }
    }
    // Replaced only after the loop, because a walks through the old list.
    Entries = std::move(merged);
}
