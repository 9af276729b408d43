#pragma once
// How a room is cabled: the cable's delay per metre, where the transmitter
// stands on the plan, the delay difference the planner accepts, and per
// radiator a typed cable length and the switch setting chosen. The project
// file keeps it in its own section "Cabling" beside the room's sections:
// DelayPerMeter, TransmitterX, TransmitterY, MaxDelayDifference, and per
// radiator n Cable<n> (empty: estimated) and Switch<n> (empty: none chosen).
// A project without the section has no cabling; writing touches no other
// section.

#include "cabling/DelayRange.h"
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct CablingEntry {
    std::optional<double> CableLength;  // metres as typed; none: the length is estimated
    std::optional<std::int32_t> Switch; // the setting chosen; none: not chosen yet
    friend bool operator==(const CablingEntry &, const CablingEntry &) = default;
};

struct CablingPlan {
    double DelayPerMeter = 5; // ns per metre; NaN when a file holds no number for it
    double TransmitterX = 0;  // metres on the plan
    double TransmitterY = 0;
    double MaxDelayDifference = 50;      // ns
    std::vector<CablingEntry> Radiators; // position + 1 is the radiator's number
    friend bool operator==(const CablingPlan &, const CablingPlan &) = default;
};

// The range as the messages name it: "between 3.5 and 10 ns" and "3.5..10 ns".
QString DelayRangeBetweenText();
QString DelayRangeSpanText();

// None when the file has no section "Cabling". Entries are read for radiators
// 1..radiatorCount. A cable length counts as typed only when it is a number
// above 0, a switch only when it is a whole number from 0; a limit that is
// not a number from 0 reads as 50.
std::optional<CablingPlan> ReadCablingPlan(const TIniFile &ini, std::int32_t radiatorCount);

// Writes every key of the section, an empty value for an entry without a
// length or a setting (the file deletes no key). False when the file
// refuses a value.
bool WriteCablingPlan(TIniFile &ini, const CablingPlan &plan);

// The entries follow their radiators: the room model calls these when it
// deletes a radiator (and keeps the entry for undo) or puts one in at a
// position. Positions beyond the entries held count as entries without
// values.
CablingEntry TakeCablingEntry(CablingPlan &plan, std::size_t position);
void InsertCablingEntry(CablingPlan &plan, std::size_t position, const CablingEntry &entry = {});

// The entry of a radiator; an empty one beyond those held.
CablingEntry CablingEntryAt(const CablingPlan &plan, std::size_t position);

// What one edit changed in a room's cabling: the section's presence, its
// settings, and only the entries that differ, so that a step of the history
// costs what the edit touched and not two whole plans. A side without a
// section counts as an empty plan.
struct CablingPlanChange {
    struct Entry {
        std::size_t Position = 0;
        CablingEntry Before, After;
    };
    bool HadSection = false, HasSection = false;
    CablingPlan Before, After; // the settings only; their Radiators stay empty
    std::size_t BeforeCount = 0, AfterCount = 0;
    std::vector<Entry> Entries; // by Position

    // The change from before to after.
    static CablingPlanChange Between(const std::optional<CablingPlan> &before, const std::optional<CablingPlan> &after);
    // plan held the before side; it holds the after side (Redo) or the other way round (Undo).
    void Redo(std::optional<CablingPlan> &plan) const;
    void Undo(std::optional<CablingPlan> &plan) const;
    // This change followed by next (whose before side is this one's after side), as one.
    void Append(const CablingPlanChange &next);
};
