/*
 * Carries a Venue between memory and the ini file's section. ReadVenue works through a Reader,
 * which holds each count to its limit before a vector is sized by it; the first count over its
 * limit ends the read with an error and no venue. WriteVenue compares each value with what the
 * file already says and writes where the two differ, until the file refuses a write. Both sides
 * build their keys with the same Key overloads, so a name changed there changes for reading and
 * writing together.
 */
#include "room/VenueSection.h"

#include "platform/NumberText.h"

#include <cmath>

namespace {

const QString Section = QStringLiteral("Venue");

// Key("OutlineX", 3) gives "OutlineX3". Callers pass numbers from 1, while the vectors count from
// 0, hence the i - 1 wherever a key meets an element.
QString Key(const char *name, std::size_t i)
{
    return QLatin1String(name) + QString::number(i);
}

// Key("Seat", 7, "Label") gives "Seat7Label".
QString Key(const char *name, std::size_t j, const char *field)
{
    return QLatin1String(name) + QString::number(j) + QLatin1String(field);
}

// Key("Area", 2, "X", 5) gives "Area2X5", the fifth corner of the second area.
QString Key(const char *name, std::size_t j, const char *field, std::size_t i)
{
    return Key(name, j, field) + QString::number(i);
}

// Keeps a reference to the ini file, so it must not outlive it. Error holds the sentence of the
// refused count until ReadVenue copies it into its result.
class Reader
{
public:
    Reader(const TIniFile &ini, const QString &separator) : FIni(ini), FSeparator(separator) {}

    // Keeps "no number" apart from 0, which a seat's facing needs: 0 degrees is a direction, none
    // is not.
    std::optional<double> Real(const QString &key) const
    {
        return ParseProjectReal(FIni.ReadString(Section, key, QString()), FSeparator);
    }
    // For values that must exist: coordinates and heights fall back to 0, the receivers' tilt and
    // half angle to their defaults.
    double Real(const QString &key, double otherwise) const { return Real(key).value_or(otherwise); }

    // A count up to `most`; above it (in any spelling) an error.
    bool Count(const QString &key, std::size_t most, const char *what, std::size_t &count)
    {
        const QString text = FIni.ReadString(Section, key, QString()).trimmed();
        // Cleared before the first return, because ReadVenue reuses one variable for several
        // counts and must not see the previous one.
        count = 0;
        if (text.isEmpty())
            return true;
        // An integer over the limit falls through to the error below. Text that is no integer is
        // tried as a real, so "1e9" is refused too, while words, a NaN or a real within the limit
        // count as none; the negated comparison is what lets a NaN through.
        if (const auto n = ParseIniInteger(text)) {
            // The sign is tested before the cast: -1 as std::size_t would be a huge count.
            if (*n <= 0)
                return true;
            if (std::size_t(*n) <= most) {
                count = std::size_t(*n);
                return true;
            }
        } else if (const auto v = ParseProjectReal(text, FSeparator); !v || !(*v > double(most))) {
            return true; // no count: nothing of that kind
        }
        Error = QStringLiteral("The venue holds more %1 than roomspan supports (at most %2).")
                    .arg(QLatin1String(what))
                    .arg(most);
        return false;
    }

    bool Polygon(const char *name, std::size_t j, const char *what, VenuePolygon &out)
    {
        std::size_t count = 0;
        if (!Count(Key(name, j, "Cnt"), MaxPolygonCorners, what, count))
            return false;
        // Count has capped the number, so a damaged file cannot ask for more memory than
        // MaxPolygonCorners corners. A missing coordinate reads as 0 and keeps its place, so later
        // corners keep their numbers.
        out.resize(count);
        for (std::size_t i = 1; i <= count; ++i)
            out[i - 1] = {Real(Key(name, j, "X", i), 0), Real(Key(name, j, "Y", i), 0)};
        return true;
    }

    QString Error;

private:
    const TIniFile &FIni;
    QString FSeparator;
};

} // namespace

// Three outcomes: no section leaves both Read and Error empty, a count over its limit sets Error
// alone, anything else gives a venue, even one without parts.
VenueRead ReadVenue(const TIniFile &ini, const QString &regionalSeparator)
{
    VenueRead result;
    if (!ini.SectionExists(Section))
        return result;
    Reader read(ini, regionalSeparator);
    Venue venue;
    // The half-filled venue is dropped here, since result receives it at the very end.
    const auto fail = [&] {
        result.Error = read.Error;
        return result;
    };
    std::size_t count = 0;
    if (!read.Count(QStringLiteral("OutlineCnt"), MaxPolygonCorners, "outline corners", count))
        return fail();
    for (std::size_t i = 1; i <= count; ++i)
        venue.Outline.push_back({read.Real(Key("OutlineX", i), 0), read.Real(Key("OutlineY", i), 0)});

    if (!read.Count(QStringLiteral("AreaCnt"), MaxVenueAreas, "audience areas", count))
        return fail();
    venue.Areas.resize(count);
    for (std::size_t j = 1; j <= count; ++j) {
        AudienceArea &area = venue.Areas[j - 1];
        area.Name = ini.ReadString(Section, Key("Area", j, "Name"), QString()).toStdString();
        if (!read.Polygon("Area", j, "corners in an audience area", area.Corners))
            return fail();
    }

    if (!read.Count(QStringLiteral("ObstacleCnt"), MaxVenueObstacles, "obstacles", count))
        return fail();
    venue.Obstacles.resize(count);
    for (std::size_t j = 1; j <= count; ++j) {
        Obstacle &o = venue.Obstacles[j - 1];
        if (!read.Polygon("Obstacle", j, "corners in an obstacle", o.Corners))
            return fail();
        o.Bottom = read.Real(Key("Obstacle", j, "Bottom"), 0);
        o.Top = read.Real(Key("Obstacle", j, "Top"), 0);
    }

    if (!read.Count(QStringLiteral("SeatCnt"), MaxVenueSeats, "seats", count))
        return fail();
    venue.Seats.resize(count);
    for (std::size_t i = 1; i <= count; ++i) {
        VenueSeat &seat = venue.Seats[i - 1];
        seat.X = read.Real(Key("Seat", i, "X"), 0);
        seat.Y = read.Real(Key("Seat", i, "Y"), 0);
        const QString label = ini.ReadString(Section, Key("Seat", i, "Label"), QString());
        // The fifth seat without a label is called "5". WriteVenue counts on this when it leaves
        // such a label out.
        seat.Label = label.isEmpty() ? std::to_string(i) : label.toStdString();
        seat.FacingDeg = read.Real(Key("Seat", i, "Facing"));
    }
    venue.ReceiverTiltDeg = read.Real(QStringLiteral("ReceiverTilt"), DefaultReceiverTiltDeg);
    venue.ReceiverHalfAngleDeg = read.Real(QStringLiteral("ReceiverHalfAngle"), DefaultReceiverHalfAngleDeg);
    result.Read = std::move(venue);
    return result;
}

// Removes no keys. When five seats become three, SeatCnt turns to 3 and the keys of seats 4 and 5
// stay behind, unread because ReadVenue stops at the count; IsVenueKey tells such leftovers apart.
bool WriteVenue(TIniFile &ini, const Venue &venue)
{
    // Turns false at the first refused write; the helpers and loops test it, so nothing more is
    // written after that.
    bool ok = true;
    // A key the file lacks stays out where its absence reads the same (a
    // label that is the seat's number, no facing, the cone's defaults): a
    // hand-written venue saves unchanged, and 20,000 seats need no empty keys.
    const auto missing = [&](const QString &key) { return !ini.ValueExists(Section, key); };
    // A value that already reads the same stays as typed ("4.0" is not rewritten as "4").
    const auto real = [&](const QString &key, const std::optional<double> &value) {
        if (!ok)
            return;
        if (ini.ValueExists(Section, key)) {
            // Two missing values compare equal as optionals. Two NaNs do not, so they are tested
            // apart, or a NaN would be rewritten at every save.
            const auto now = ParseProjectReal(ini.ReadString(Section, key, QString()));
            if (now == value || (now && value && std::isnan(*now) && std::isnan(*value)))
                return;
        }
        ok = ini.WriteString(Section, key, value ? FormatProjectReal(*value) : QString());
    };
    // A count of none needs no key the file lacks either.
    const auto count = [&](const QString &key, std::size_t n) {
        // A count that drops to none is still written if the key exists: an old SeatCnt of 12 left
        // in place would bring twelve seats back.
        const bool exists = ini.ValueExists(Section, key);
        if (!ok || (n == 0 && !exists))
            return;
        if (!(exists && ParseIniInteger(ini.ReadString(Section, key, QString())) == std::int32_t(n)))
            ok = ini.WriteInteger(Section, key, std::int32_t(n));
    };
    // Unlike a count, an empty text is written when the key is absent, so an area without a name
    // still gets its Name key.
    const auto text = [&](const QString &key, const std::string &value) {
        const QString v = QString::fromStdString(value);
        if (ok && !(ini.ValueExists(Section, key) && ini.ReadString(Section, key, QString()) == v))
            ok = ini.WriteString(Section, key, v);
    };
    const auto polygon = [&](const char *name, std::size_t j, const VenuePolygon &corners) {
        count(Key(name, j, "Cnt"), corners.size());
        for (std::size_t i = 1; ok && i <= corners.size(); ++i) {
            real(Key(name, j, "X", i), corners[i - 1].X);
            real(Key(name, j, "Y", i), corners[i - 1].Y);
        }
    };
    count(QStringLiteral("OutlineCnt"), venue.Outline.size());
    for (std::size_t i = 1; ok && i <= venue.Outline.size(); ++i) {
        real(Key("OutlineX", i), venue.Outline[i - 1].X);
        real(Key("OutlineY", i), venue.Outline[i - 1].Y);
    }
    count(QStringLiteral("AreaCnt"), venue.Areas.size());
    for (std::size_t j = 1; ok && j <= venue.Areas.size(); ++j) {
        text(Key("Area", j, "Name"), venue.Areas[j - 1].Name);
        polygon("Area", j, venue.Areas[j - 1].Corners);
    }
    count(QStringLiteral("ObstacleCnt"), venue.Obstacles.size());
    for (std::size_t j = 1; ok && j <= venue.Obstacles.size(); ++j) {
        const Obstacle &o = venue.Obstacles[j - 1];
        polygon("Obstacle", j, o.Corners);
        real(Key("Obstacle", j, "Bottom"), o.Bottom);
        real(Key("Obstacle", j, "Top"), o.Top);
    }
    count(QStringLiteral("SeatCnt"), venue.Seats.size());
    for (std::size_t i = 1; ok && i <= venue.Seats.size(); ++i) {
        const VenueSeat &seat = venue.Seats[i - 1];
        real(Key("Seat", i, "X"), seat.X);
        real(Key("Seat", i, "Y"), seat.Y);
        const QString label = Key("Seat", i, "Label"), facing = Key("Seat", i, "Facing");
        // Both conditions are needed: if the file says "A" for seat 3 and the label is now "3",
        // the key exists and must be overwritten.
        if (!(seat.Label == std::to_string(i) && missing(label)))
            text(label, seat.Label);
        // Likewise, a facing that was taken away empties the key that held it.
        if (!(!seat.FacingDeg && missing(facing)))
            real(facing, seat.FacingDeg);
    }
    const QString tilt = QStringLiteral("ReceiverTilt"), half = QStringLiteral("ReceiverHalfAngle");
    // Exact comparison is enough, since ReadVenue puts in this very constant when the key is
    // absent.
    if (!(venue.ReceiverTiltDeg == DefaultReceiverTiltDeg && missing(tilt)))
        real(tilt, venue.ReceiverTiltDeg);
    if (!(venue.ReceiverHalfAngleDeg == DefaultReceiverHalfAngleDeg && missing(half)))
        real(half, venue.ReceiverHalfAngleDeg);
    return ok;
}
