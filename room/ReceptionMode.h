#pragma once
// roomspan's command-line modes for reception: the share of the room each
// carrier reaches, and the switch settings that receive the most floor,
// printed without a window.

#include <QString>

class QTextStream;

// For each carrier "Carrier <k> (<f> MHz): <p> % of the room", then "All
// carriers: <p> % of the room" (two decimals, '.' in every locale); 0. A
// project that cannot be read, or whose radiators crowd too much: one
// sentence on err and 1.
int RunReceptionMode(const QString &projectFile, QTextStream &out, QTextStream &err);

// One line per radiator as --delays prints it ("Radiator <n>: cable <L> m[
// (estimated)], switch <s>") for the best settings for reception, then the
// lines of --reception for them. A project without a section "Cabling" (or
// one --delays refuses): one sentence on err and 1.
int RunBestReceptionMode(const QString &projectFile, QTextStream &out, QTextStream &err);
