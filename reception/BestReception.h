#pragma once
// Switch settings 00..99 that make the floor received on every carrier as
// large as the search finds. Only differences of settings matter (a common
// shift turns every phasor alike), so rooms of up to three radiators that
// send are searched exhaustively. Larger rooms get a local search: from each
// of the given settings (by cable, and those that minimise the worst delay
// difference) it tries every setting of one radiator at a time, keeps a move
// that enlarges the share, and stops when no move does. The result is never
// worse than any start (a start's setting outside 00..99 counts as the
// nearest limit).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cabling/SwitchRule.h"
#include "reception/ReceptionRoom.h"

struct BestReceptionInput {
    ReceptionRoom Room;               // offsets of its radiators are replaced from the cables and settings
    double DelayPerMetre = 5;         // D, ns per metre
    std::vector<double> Cables;       // metres per radiator; NaN: none (that radiator keeps no setting)
    std::vector<RuleSettings> Starts; // settings to start from, one value per radiator each
    // The search ranks settings by the share of these many points of the
    // floor (the centres of a grid) received on every carrier; the result's
    // figure is then computed exactly.
    double SamplePoints = 12000;
};

struct BestReceptionResult {
    RuleSettings Settings;  // per radiator, 0..99; none where no cable length
    double AllPercent = 0;  // the share received on every carrier with them
    bool Cancelled = false; // stopped early: Settings are the best found by then
};

// Called now and then with the work done so far (0..1); returning false
// cancels the search. May be empty.
using ReceptionProgress = std::function<bool(double done)>;

// threads 0: as many as the processors the program may use.
BestReceptionResult BestReceptionSettings(const BestReceptionInput &input, const ReceptionProgress &progress = {},
                                          unsigned threads = 0);

// The points the search ranks by: the centres of a grid of about `count`
// nearly square cells over the floor (none for a room without floor).
struct FloorPoint {
    double X, Y;
};
std::vector<FloorPoint> ReceptionSamplePoints(const ReceptionRoom &room, double count);

// The offsets D L_n + 25 S_n the settings give (NaN for a radiator without a
// cable or a setting).
std::vector<double> ReceptionOffsets(double delayPerMetre, const std::vector<double> &cables,
                                     const RuleSettings &settings);
