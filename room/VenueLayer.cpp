/*
 * Draws a venue through a VenueCanvas, which turns metres into painter units, and works out the
 * seat verdicts that colour the dots and fill the figures, tips and tables. A room becomes a
 * ReceptionRoom, is checked for crowding, and only then goes into a SeatVerdicts model that is
 * computed and read. Verdicts pair with venue.Seats by index alone, so both lists must come from
 * the same state of the room. SeatVerdictCache keeps the model between calls, so whoever changes
 * the room has to tell it before asking again.
 */
#include "room/VenueLayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "reception/ReceptionCrowding.h"
#include "room/ReceptionInput.h"
#include "room/RoomState.h"

namespace {

const QColor OutlineInk(0x30, 0x30, 0x30);
// The last value is alpha: 0x40 is 64 of 255, about a quarter, so the plot below shows through.
// The obstacles' fill has no alpha and covers what lies under it.
const QColor AreaTint(0xFF, 0xD0, 0x40, 0x40);
const QColor AreaEdge(0xC0, 0x90, 0x00);
const QColor AreaName(0x80, 0x60, 0x00);
const QColor ObstacleFill(0xA0, 0xA0, 0xA0);
const QColor ObstacleEdge(0x60, 0x60, 0x60);
// A polygon that crosses itself or encloses nothing is drawn as typed, its edge dashed.
const QColor FlawInk(0xD0, 0x00, 0x60);

// Corners that do not map to finite coordinates are left out and their neighbours joined directly.
// With no usable corner the path stays empty and draws nothing.
QPainterPath PolygonPath(const VenueCanvas &canvas, const VenuePolygon &polygon)
{
    QPainterPath path;
    bool started = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF p = canvas.At(polygon[i].X, polygon[i].Y);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        // The flag, not i == 0, picks the starting point, since the first corner may have been
        // skipped.
        if (!started)
            path.moveTo(p);
        else
            path.lineTo(p);
        started = true;
    }
    if (started)
        path.closeSubpath();
    // Set last: on an empty path it would start the path at (0, 0).
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// The width is in painter units, so callers scale it by UnitsPerPixel first.
QPen EdgePen(const VenuePolygon &polygon, const QColor &ink, double width)
{
    if (PolygonFlawOf(polygon) == PolygonFlaw::None)
        return QPen(ink, width);
    QPen pen(FlawInk, width);
    pen.setStyle(Qt::DashLine);
    return pen;
}

} // namespace

VenueCanvas VenueCanvas::OfFrame(const PlotFrame &frame)
{
    // On the plot a painter unit is a screen pixel, hence the 1.0.
    return {QPointF(frame.OriginX, frame.OriginY), double(frame.PixelsPerMetre), 1.0};
}

QColor SeatReceivedColour()
{
    return QColor(0x00, 0x99, 0x33);
}

QColor SeatFailedColour()
{
    return QColor(0x00, 0x00, 0x00);
}

QColor SeatPlainColour()
{
    return QColor(0x70, 0x70, 0x70);
}

QColor ObstacleFillColour()
{
    return ObstacleFill;
}

// Paints from back to front: areas, obstacles, outline, names, seats and last the ring, so a later
// step covers an earlier one. Painter state is saved and restored around it all, so the caller's
// pen, brush and font survive.
void PaintVenue(QPainter &painter, const VenueCanvas &canvas, const Venue &venue,
                const std::vector<SeatVerdict> *verdicts, const QFont &nameFont, int selectedSeat)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double px = canvas.UnitsPerPixel;
    for (const AudienceArea &area : venue.Areas) {
        const QPainterPath path = PolygonPath(canvas, area.Corners);
        painter.setPen(EdgePen(area.Corners, AreaEdge, px));
        painter.setBrush(AreaTint);
        painter.drawPath(path);
    }
    for (const Obstacle &obstacle : venue.Obstacles) {
        painter.setPen(EdgePen(obstacle.Corners, ObstacleEdge, px));
        painter.setBrush(ObstacleFill);
        painter.drawPath(PolygonPath(canvas, obstacle.Corners));
    }
    // Two corners already give a line, so an outline still being drawn shows up; a single point
    // does not.
    if (venue.Outline.size() >= 2) {
        painter.setPen(EdgePen(venue.Outline, OutlineInk, 3 * px));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PolygonPath(canvas, venue.Outline));
    }
    // Names over the tint and the obstacles, at the middle of each area's extent.
    painter.setFont(nameFont);
    painter.setPen(AreaName);
    // Measured against the painter's own device, because the same font has other metrics on a
    // printer than on the screen.
    const QFontMetricsF fm(nameFont, painter.device());
    for (const AudienceArea &area : venue.Areas) {
        const VenueBox box = PolygonBox(area.Corners);
        if (box.Empty() || area.Name.empty())
            continue;
        const QString name = QString::fromStdString(area.Name);
        const QPointF centre = canvas.At((box.XLo + box.XHi) / 2, (box.YLo + box.YHi) / 2);
        if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
            continue;
        // A name may take the area's width in painter units, but at least the width of two Ms, so
        // a very narrow area still has room for a few characters. Anything longer ends in an
        // ellipsis.
        const QString shown = fm.elidedText(
            name, Qt::ElideRight,
            std::max((box.XHi - box.XLo) * canvas.UnitsPerMetre, fm.horizontalAdvance(QStringLiteral("MM"))));
        // drawText takes the left end of the baseline: half the text's width to the left centres
        // it across, and half the ascent down centres it roughly in height.
        painter.drawText(QPointF(centre.x() - fm.horizontalAdvance(shown) / 2, centre.y() + fm.ascent() / 2), shown);
    }
    // A list of another length belongs to another set of seats, and indexing it by seat would give
    // wrong colours or run past its end.
    const bool coloured = verdicts && verdicts->size() == venue.Seats.size();
    const double radius = 2.5 * px;
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
        const VenueSeat &seat = venue.Seats[i];
        const QPointF at = canvas.At(seat.X, seat.Y);
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
            continue;
        painter.setBrush(!coloured                 ? SeatPlainColour()
                         : (*verdicts)[i].Received ? SeatReceivedColour()
                                                   : SeatFailedColour());
        painter.drawEllipse(at, radius, radius);
    }
    if (selectedSeat >= 0 && std::size_t(selectedSeat) < venue.Seats.size()) {
        const VenueSeat &seat = venue.Seats[std::size_t(selectedSeat)];
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x00, 0x00, 0x00), 1.5 * px));
        painter.drawEllipse(canvas.At(seat.X, seat.Y), 6 * px, 6 * px);
    }
    painter.restore();
}

// Computes afresh on each call and keeps nothing. An empty list and nullopt differ: the first
// means there is nothing to judge, the second that judging was declined.
std::optional<std::vector<SeatVerdict>> ComputeSeatVerdicts(const RoomState &room)
{
    if (!room.Venue || room.Venue->Seats.empty())
        return std::vector<SeatVerdict>{};
    ReceptionRoom reception = MakeRoomReception(room);
    if (ReceptionTooCrowded(reception))
        return std::nullopt;
    SeatVerdicts verdicts(std::move(reception), *room.Venue);
    verdicts.Compute();
    return verdicts.Verdicts();
}

// The text is rounded before the sign is swapped, so -1.84 becomes "−1.8".
QString MarginText(double margin)
{
    QString text = QString::number(margin, 'f', 1);
    if (text.startsWith(u'-'))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

// Sorts indices rather than verdicts, so each entry still leads back to its seat: margins 3, -1, 3
// give 1, 0, 2.
std::vector<int> SeatsByMargin(const std::vector<SeatVerdict> &verdicts)
{
    std::vector<int> order(verdicts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&verdicts](int a, int b) {
        return verdicts[std::size_t(a)].Margin < verdicts[std::size_t(b)].Margin;
    });
    return order;
}

QString SeatVerdictTip(const VenueSeat &seat, const SeatVerdict &verdict)
{
    QString tip =
        QStringLiteral("Seat %1 (X %2 m, Y %3 m): ")
            .arg(QString::fromStdString(seat.Label), QString::number(seat.X, 'f', 2), QString::number(seat.Y, 'f', 2));
    // Stops here because margin, carrier and radiator describe a seat that some radiator reaches.
    if (!verdict.Reached())
        return tip + QStringLiteral("no radiator reaches it");
    tip +=
        verdict.Received ? QStringLiteral("receives every carrier") : QStringLiteral("not received on every carrier");
    tip += QStringLiteral(", margin %1 dB, weakest carrier %2, strongest radiator %3")
               .arg(MarginText(verdict.Margin))
               .arg(verdict.WeakestCarrier)
               .arg(verdict.StrongestRadiator);
    if (verdict.Overlap)
        tip += QStringLiteral(", a second radiator within %1 dB").arg(OverlapDb);
    return tip;
}

int SeatAtPixel(const Venue &venue, const PlotFrame &frame, QPoint pixel, int reach)
{
    const VenueCanvas canvas = VenueCanvas::OfFrame(frame);
    int best = -1;
    // Distances are compared squared, which spares the root: with reach 4 the limit is 16, so a
    // dot 3 and 2 pixels away (13) counts and one 3 and 3 away (18) does not.
    double bestDistance = double(reach) * reach;
    for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
        const QPointF at = canvas.At(venue.Seats[i].X, venue.Seats[i].Y);
        const double dx = at.x() - pixel.x(), dy = at.y() - pixel.y();
        const double d = dx * dx + dy * dy;
        // With "or equal" the later of two equally near seats wins, which is also the one
        // PaintVenue draws on top.
        if (d <= bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

void SeatVerdictCache::Compute(const RoomState &room)
{
    // Set before the early returns, so that "no seats" and "too crowded" are remembered as answers
    // too. Both leave FModel empty; FVerdicts tells them apart, an empty list for the first and
    // nullopt for the second.
    FValid = true;
    FModel.reset();
    FVerdicts = std::vector<SeatVerdict>{};
    if (!room.Venue || room.Venue->Seats.empty())
        return;
    ReceptionRoom reception = MakeRoomReception(room);
    if (ReceptionTooCrowded(reception)) {
        FVerdicts.reset();
        return;
    }
    FModel.emplace(std::move(reception), *room.Venue);
    FModel->Compute();
    FVerdicts = FModel->Verdicts();
}

// Updates the kept model in place. Wherever that is impossible it only invalidates, and the next
// Verdicts or FigureText call computes from scratch.
void SeatVerdictCache::RadiatorChanged(const RoomState &room, int index)
{
    if (!FValid || !FModel || index < 0)
        return Invalidate();
    ReceptionRoom reception = MakeRoomReception(room);
    // The index must mean the same radiator in the model and in the new reception. A different
    // count shows that more than one radiator's data changed, so the model cannot be patched.
    if (std::size_t(index) >= reception.Radiators.size() ||
        reception.Radiators.size() != FModel->Room().Radiators.size() || ReceptionTooCrowded(reception))
        return Invalidate();
    FModel->Update(std::size_t(index), reception.Radiators[std::size_t(index)]);
    FVerdicts = FModel->Verdicts();
}

// The reference points at the cache's own member: a later recompute or RadiatorChanged replaces
// what it shows, so copy it to keep it.
const std::optional<std::vector<SeatVerdict>> &SeatVerdictCache::Verdicts(const RoomState &room)
{
    if (!FValid)
        Compute(room);
    return FVerdicts;
}

QString SeatVerdictCache::FigureText(const RoomState &room)
{
    if (!FValid)
        Compute(room);
    // Has to come before the model check: a room without seats has no model either and would
    // otherwise be reported as crowded.
    if (!room.Venue || room.Venue->Seats.empty())
        return {};
    if (!FModel)
        return QStringLiteral("Seats: too many overlapping footprints for verdicts");
    return QString::fromStdString(SeatsText(*FModel, room.Venue->Seats));
}

// Returns no rows at all when the verdicts do not match the seats in number.
std::vector<AreaSeatFigures> AreaSeatTable(const Venue &venue, const std::vector<SeatVerdict> &verdicts)
{
    std::vector<AreaSeatFigures> table;
    if (verdicts.size() != venue.Seats.size())
        return table;
    // Adds one row for the seats that holds accepts. Margins of 3 and -1 dB plus one unreached
    // seat give Seats 3, Reached 2, minimum -1 and mean 1.
    const auto figures = [&](const QString &name, auto &&holds) {
        AreaSeatFigures f;
        f.Area = name;
        double sum = 0;
        for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
            if (!holds(venue.Seats[i]))
                continue;
            const SeatVerdict &v = verdicts[i];
            ++f.Seats;
            f.Received += v.Received ? 1 : 0;
            if (v.Reached()) {
                // The first reached seat sets the minimum outright; starting from the initial 0
                // would report 0 for margins of 3 and 5.
                f.MinMargin = f.Reached == 0 ? v.Margin : std::min(f.MinMargin, v.Margin);
                sum += v.Margin;
                ++f.Reached;
            }
        }
        f.MeanMargin = f.Reached ? sum / double(f.Reached) : 0;
        table.push_back(f);
    };
    for (const AudienceArea &area : venue.Areas)
        figures(QString::fromStdString(area.Name),
                [&area](const VenueSeat &s) { return PolygonContains(area.Corners, s.X, s.Y); });
    if (!venue.Areas.empty())
        figures(QStringLiteral("Audience"), [&venue](const VenueSeat &s) {
            // A seat inside two overlapping areas counts once here but in both areas' rows, so the
            // area rows need not add up to this one.
            return std::any_of(venue.Areas.begin(), venue.Areas.end(),
                               [&s](const AudienceArea &a) { return PolygonContains(a.Corners, s.X, s.Y); });
        });
    figures(QStringLiteral("All seats"), [](const VenueSeat &) { return true; });
    return table;
}
