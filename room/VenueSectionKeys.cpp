/*
 * Decides whether a key name fits a venue, by matching it against patterns and holding the numbers
 * in it against the venue's present sizes. Fixed names come first, then outline corners and seats
 * with one number, then areas and obstacles, whose corner keys carry two. Letter case is ignored
 * throughout.
 */
#include "room/VenueSectionKeys.h"

#include <QRegularExpression>

namespace {

// Numbers in keys count from 1.
bool Within(const QString &digits, std::size_t count)
{
    // A number too long for the type clears ok and is turned down instead of wrapping round to a
    // small one.
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    // WriteVenue's keys carry no leading zeros, so "Seat03X" does not belong even when there are
    // three seats.
    return ok && n >= 1 && n <= count && !digits.startsWith(u'0');
}

} // namespace

bool IsVenueKey(const QString &key, const Venue &venue)
{
    static const QRegularExpression fixed(QStringLiteral("^(OutlineCnt|AreaCnt|ObstacleCnt|SeatCnt|ReceiverTilt|"
                                                         "ReceiverHalfAngle)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression outline(QStringLiteral("^Outline[XY](\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shape(QStringLiteral("^(Area|Obstacle)(\\d+)(Name|Cnt|Bottom|Top)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression corner(QStringLiteral("^(Area|Obstacle)(\\d+)[XY](\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression seat(QStringLiteral("^Seat(\\d+)(X|Y|Label|Facing)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // These belong whatever the venue holds, even when it has no parts.
    if (fixed.match(key).hasMatch())
        return true;
    if (const auto m = outline.match(key); m.hasMatch())
        return Within(m.captured(1), venue.Outline.size());
    if (const auto m = seat.match(key); m.hasMatch())
        return Within(m.captured(1), venue.Seats.size());
    const auto polygon = [&venue](const QString &kind, const QString &digits, std::size_t *corners) {
        const bool area = kind.compare(QLatin1String("Area"), Qt::CaseInsensitive) == 0;
        const std::size_t count = area ? venue.Areas.size() : venue.Obstacles.size();
        if (!Within(digits, count))
            return false;
        // Within has accepted the digits, so they convert and are at least 1; subtracting 1 gives
        // the index.
        const std::size_t j = digits.toULongLong() - 1;
        *corners = area ? venue.Areas[j].Corners.size() : venue.Obstacles[j].Corners.size();
        return true;
    };
    std::size_t corners = 0;
    if (const auto m = shape.match(key); m.hasMatch()) {
        const bool area = m.captured(1).compare(QLatin1String("Area"), Qt::CaseInsensitive) == 0;
        const QString field = m.captured(3);
        // An area has a name, an obstacle its heights; both a count of corners.
        const bool fits = field.compare(QLatin1String("Cnt"), Qt::CaseInsensitive) == 0 ||
                          (area == (field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0));
        // "Obstacle2Top" fits because neither side of the comparison speaks of an area; "Area2Top"
        // does not.
        return fits && polygon(m.captured(1), m.captured(2), &corners);
    }
    // The order matters: polygon fills corners before Within reads it. With four corners in area
    // 2, "Area2X4" belongs and "Area2X5" does not.
    if (const auto m = corner.match(key); m.hasMatch())
        return polygon(m.captured(1), m.captured(2), &corners) && Within(m.captured(3), corners);
    return false;
}
