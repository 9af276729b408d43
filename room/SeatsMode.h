#pragma once
// roomspan --seats: the verdict of every seat of a project, printed without
// a window.

#include <QString>

class QTextStream;

// One line per seat in the file's order,
//   "Seat <label>: X <x> m, Y <y> m, margin <m> dB, weakest carrier <k>, radiator <n>"
// ("margin none" and nothing after it where no radiator reaches the seat),
// then "Seats received on all carriers: <a> of <S> (<p> %)"; '.' in every
// locale; 0. A project that cannot be read, has no seats or whose radiators
// crowd too much: one sentence on err and 1.
int RunSeatsMode(const QString &projectFile, QTextStream &out, QTextStream &err);

// The lines --reception adds for a venue with audience areas: "Area <name>:
// <p> % received on all carriers" per area, then "Audience: <p> % received
// on all carriers". None without areas.
class ReceptionField;
struct Venue;
void PrintAreaShares(const ReceptionField &field, const Venue &venue, QTextStream &out);
