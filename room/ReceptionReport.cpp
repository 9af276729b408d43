/*
 * Prepares the reception part of a report: sentences on the settings, the shares as text, and the
 * map as an image of its own. Text and image are made separately, each building its own field from
 * the room, and both turn a crowded room away before that. Everything is computed on the calling
 * thread and nothing is kept between calls.
 */
#include "room/ReceptionReport.h"

#include <algorithm>
#include <cmath>

#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionField.h"
#include "reception/ReceptionMap.h"
#include "reception/ReceptionShares.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionLayer.h"

namespace {

QString Two(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

bool ReportShowsReception(const RoomState &room, bool asked)
{
    // Settings stored in the room are enough to show the part, even when nobody asked for it.
    return asked || room.Reception.has_value();
}

ReceptionReportData MakeReceptionReport(const RoomState &room)
{
    ReceptionReportData data;
    const ReceptionSettings settings = RoomReceptionSettings(room);
    const std::vector<double> carriers = CarrierFrequencies(settings, room.Channels);

    QStringList frequencies;
    for (std::size_t k = 0; k < carriers.size(); ++k) {
        // A stored value that IsReceptionValue rejects is marked as default too, not only an empty
        // one. The ambient factor below follows the same rule.
        const auto &set = settings.CarrierMHz[k];
        frequencies << QStringLiteral("%1 at %2 MHz%3")
                           .arg(k + 1)
                           .arg(Two(carriers[k]),
                                set && IsReceptionValue(*set) ? QString() : QStringLiteral(" (default)"));
    }
    data.Settings << QStringLiteral("%1 channels use %2 carrier%3: %4.")
                         .arg(room.Channels)
                         .arg(carriers.size())
                         .arg(carriers.size() == 1 ? QString() : QStringLiteral("s"))
                         .arg(frequencies.join(QStringLiteral(", ")));
    const bool ambientSet = settings.Ambient && IsReceptionValue(*settings.Ambient);
    data.Settings << QStringLiteral("Ambient factor %1%2: a carrier is received where the radiators' light on it, "
                                    "added with its delays, reaches it.")
                         .arg(Two(AmbientFactor(settings)), ambientSet ? QString() : QStringLiteral(" (default)"));
    data.Settings << (room.Cabling ? QStringLiteral("Delays: each radiator's cable and the switch setting in use, as "
                                                    "the schedule lists them.")
                                   : QStringLiteral("Delays: no cabling, so equal cables and every switch at 00."));

    const ReceptionRoom input = MakeRoomReception(room);
    if (ReceptionTooCrowded(input)) {
        // The sentences on the settings are already in, so a crowded room still reports them;
        // CarrierLines and AllLine stay empty and Figure gives the reason.
        data.TooCrowded = true;
        data.Figure = QStringLiteral("Reception: too many overlaps");
        return data;
    }
    const ReceptionField field(input);
    const ReceptionShares shares = ComputeReceptionShares(field);
    // The carriers were worked out apart from the field, so the loop stops at the shorter of the
    // two lists.
    for (std::size_t k = 0; k < shares.CarrierPercent.size() && k < carriers.size(); ++k)
        data.CarrierLines << QStringLiteral("Carrier %1 (%2 MHz): %3 % of the room")
                                 .arg(k + 1)
                                 .arg(Two(carriers[k]), Two(shares.CarrierPercent[k]));
    data.AllLine = QStringLiteral("All carriers: %1 % of the room").arg(Two(shares.AllPercent));
    data.Figure = QString::fromStdString(ReceivedText(shares));
    return data;
}

QImage ReceptionMapImage(const RoomState &room, double pixelsPerMetre, double *scaleOut, double maxPixels)
{
    const ReceptionRoom input = MakeRoomReception(room);
    if (ReceptionTooCrowded(input))
        return {};
    const ReceptionField field(input);
    const double length = room.RoomLength, width = room.RoomWidth;
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes. On this path,
    // as for a crowded room, the image is null and scaleOut is not written.
    if (!(length > 0) || !(width > 0) || !std::isfinite(length) || !std::isfinite(width) || !(pixelsPerMetre > 0))
        return {};
    double scale = pixelsPerMetre;
    // Both sides shrink by the same factor. A room of 40 by 25 m at 100 pixels per metre would
    // need 10,000,000 pixels; with a limit of 4,000,000 the scale becomes sqrt(4000000 / 1000),
    // about 63.25. Rounding up then gives 2530 by 1582 pixels, so the result can exceed the limit
    // slightly.
    if (length * width * scale * scale > maxPixels)
        scale = std::sqrt(maxPixels / (length * width));
    RasterFrame raster;
    raster.Width = std::max(1, int(std::ceil(length * scale)));
    raster.Height = std::max(1, int(std::ceil(width * scale)));
    raster.X0 = 0;
    raster.Y0 = width;
    raster.Scale = scale;
    ReceptionMap map;
    map.Fill(field, raster);
    QImage image(raster.Width, raster.Height, QImage::Format_ARGB32);
    for (int j = 0; j < raster.Height; ++j) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(j));
        for (int i = 0; i < raster.Width; ++i) {
            const MarginClass c = map.ClassAt(i, j);
            // Pixels off the floor stay fully transparent, so the page shows through; the class
            // colours are opaque.
            row[i] = c == MarginClass::OffFloor ? 0u : ReceptionClassColor(c);
        }
    }
    // The scale may be smaller than the one asked for, so a caller that places things on the image
    // by metres needs this value.
    if (scaleOut)
        *scaleOut = scale;
    return image;
}
