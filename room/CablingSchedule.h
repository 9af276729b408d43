#pragma once
// The plan report's cabling schedule: per radiator its cable length, whether
// that length is estimated, and the switch setting in use (the one chosen in
// the window, the rule's where none is), flagged where the switch cannot
// reach it.

#include <QString>
#include <vector>

#include "room/DelayFigureCache.h"

struct CablingScheduleRow {
    int Number;
    QString Cable;  // metres, two decimals, '.'; "-" where none can be formed
    QString Source; // "estimated" or "typed"
    QString Switch; // the setting, or "-"
    QString Note;   // "(beyond the switch)" above 99, else empty
};

std::vector<CablingScheduleRow> CablingScheduleRows(const WindowDelayFigures &figures);

// The legend's line on the delay figures of the report's plot.
QString DelayLegendText(const CablingPlan &plan, const WindowDelayFigures &figures);
