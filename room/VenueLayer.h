#pragma once
// The venue on the plot: the outline as a heavy dark line, the audience
// areas lightly tinted with their names, the obstacles filled grey and the
// seats as small dots, coloured by verdict where the caller asks for it.
// One painter for the window, the bitmap, the print and the report, so the
// layers cannot drift apart. Also the seats' verdicts the window shows, kept
// until the room changes, and their "Seats" figure.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "footprint/PlotFrame.h"
#include "reception/SeatVerdict.h"
#include "reception/Venue.h"

class QPainter;
struct RoomState;

// Where the venue lies on a painter: metre (0, 0) at Origin, Y up.
struct VenueCanvas {
    QPointF Origin;
    double UnitsPerMetre = 1;
    double UnitsPerPixel = 1; // painter units of one screen pixel: lines and dots keep their weight on paper
    QPointF At(double x, double y) const { return {Origin.x() + x * UnitsPerMetre, Origin.y() - y * UnitsPerMetre}; }
    static VenueCanvas OfFrame(const PlotFrame &frame);
};

// Seat colours (none of them is a radiator's) and the obstacles' fill.
QColor SeatReceivedColour();
QColor SeatFailedColour();
QColor SeatPlainColour();
QColor ObstacleFillColour();

// verdicts: one per seat to colour the dots by; null or of another size:
// plain dots. selectedSeat is ringed (-1: none).
void PaintVenue(QPainter &painter, const VenueCanvas &canvas, const Venue &venue,
                const std::vector<SeatVerdict> *verdicts, const QFont &nameFont, int selectedSeat = -1);

// The verdicts of a room's seats; empty when the room has no seats, nullopt
// when its footprints crowd too much for reception figures.
std::optional<std::vector<SeatVerdict>> ComputeSeatVerdicts(const RoomState &room);

// What hovering a seat tells.
QString SeatVerdictTip(const VenueSeat &seat, const SeatVerdict &verdict);

// The seat whose dot is within reach pixels of pixel (the nearest), -1 for none.
int SeatAtPixel(const Venue &venue, const PlotFrame &frame, QPoint pixel, int reach = 4);

// A margin as the figures write it: one decimal, a true minus sign.
QString MarginText(double margin);

// The seats by margin, weakest first (ties in the venue's order).
std::vector<int> SeatsByMargin(const std::vector<SeatVerdict> &verdicts);

// Keeps the verdicts of the room's seats until the room changes.
class SeatVerdictCache
{
public:
    void Invalidate() { FValid = false; }
    // Radiator index of the room changed alone (a drag step): only the seats
    // its old or new light reaches are judged again.
    void RadiatorChanged(const RoomState &room, int index);
    const std::optional<std::vector<SeatVerdict>> &Verdicts(const RoomState &room);
    // "Seats: 392 of 394 receive every carrier (99.49 %), weakest 12-7 at
    // −1.8 dB"; a sentence where the footprints crowd too much; empty
    // without seats.
    QString FigureText(const RoomState &room);

private:
    void Compute(const RoomState &room);
    bool FValid = false;
    std::optional<std::vector<SeatVerdict>> FVerdicts;
    std::optional<SeatVerdicts> FModel; // what the figure is written from
};

// One line of the report's per-area table.
struct AreaSeatFigures {
    QString Area;
    std::size_t Seats = 0;
    std::size_t Received = 0;
    std::size_t Reached = 0; // seats some radiator reaches
    double MinMargin = 0;    // over the reached seats; meaningless when Reached is 0
    double MeanMargin = 0;   // likewise
    double ReceivedPercent() const { return Seats ? 100.0 * double(Received) / double(Seats) : 0; }
};
// Per area (seats inside it), then "Audience" (inside any area) where there
// are areas, then "All seats".
std::vector<AreaSeatFigures> AreaSeatTable(const Venue &venue, const std::vector<SeatVerdict> &verdicts);
