#pragma once
// roomspan's command-line modes for the cabling: the switch settings of a
// project's radiators (the rule's, or the best ones) and the delay figures
// they give, printed without a window.

#include <QString>

class QTextStream;

// For each radiator "Radiator <n>: cable <L> m, switch <s>" (L with two
// decimals, " (estimated)" after "m" for an estimated length, " (beyond the
// switch)" after a setting above 99), then "Worst delay difference: <x> ns"
// and "Above <limit> ns: <p> % of the room"; '.' in every locale; 0. A
// project that cannot be read, has no section "Cabling" or a delay per metre
// outside DelayPerMeterInRange: one sentence on err and 1.
int RunDelaysMode(const QString &projectFile, bool best, QTextStream &out, QTextStream &err);
