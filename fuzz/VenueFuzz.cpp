// Feeds any bytes to the venue's readers of outside files: the "Venue"
// section of a project, seats from CSV, and areas, obstacles and seats from a
// DXF drawing. None may crash or run away; the limits hold for whatever they
// keep; a section read comes back the same through a write; and the
// verdicts, shares and shadows of what was read are computed without fault.
// The first byte chooses the reader.

#include "floorplan/DxfVenueImport.h"
#include "fuzz/FuzzChecks.h"
#include "reception/LineOfSight.h"
#include "reception/SeatVerdict.h"
#include "reception/VenueImport.h"
#include "room/VenueSection.h"

#include <cstdint>
#include <string_view>

namespace {

void Section(const QByteArray &bytes)
{
    const VenueRead read = ReadVenue(TIniFile::FromBytes(bytes), QStringLiteral("."));
    if (!read.Read)
        return;
    const Venue &v = *read.Read;
    Check(v.Seats.size() <= MaxVenueSeats && v.Obstacles.size() <= MaxVenueObstacles &&
          v.Areas.size() <= MaxVenueAreas && v.Outline.size() <= MaxPolygonCorners);
    TIniFile out = TIniFile::FromBytes(QByteArray());
    Check(WriteVenue(out, v));
    const VenueRead back = ReadVenue(TIniFile::FromBytes(out.ToBytes()), QStringLiteral("."));
    // A venue of nothing with the default cone writes no key at all.
    if (!back.Read)
        Check(v.Seats.empty() && v.Obstacles.empty() && v.Areas.empty() && v.Outline.empty());
    else
        Check(back.Read->Seats.size() == v.Seats.size() && back.Read->Obstacles.size() == v.Obstacles.size() &&
              back.Read->Areas.size() == v.Areas.size());
    // A few seats and prisms through the figures: a radiator over the middle.
    Venue small = v;
    small.Seats.resize(std::min<std::size_t>(small.Seats.size(), 50));
    small.Obstacles.resize(std::min<std::size_t>(small.Obstacles.size(), 20));
    ReceptionRoom room;
    room.Length = room.Width = 20;
    room.CarriersMHz = {3, 5};
    ReceptionRadiator r;
    r.X = r.Y = 10, r.Height = 6, r.Ux = 0, r.Uz = -1, r.B = 10, r.K2 = 4, r.Sends = true;
    room.Radiators = {r};
    room.Sight = MakeObstacleSight(small);
    SeatVerdicts verdicts(room, small);
    verdicts.Compute(1);
    Check(verdicts.ReceivedCount() <= small.Seats.size());
    for (const Obstacle &o : small.Obstacles)
        (void)PolygonFlawOf(o.Corners);
}

void Csv(std::string_view text)
{
    const SeatImport got = ImportSeatsCsv(text);
    Check(got.Ok() != got.Seats.empty());
    Check(got.Seats.size() <= MaxVenueSeats);
}

void Drawing(const QByteArray &bytes)
{
    const DxfVenueContent content = ReadDxfVenue(bytes);
    for (const std::string &layer : content.ClosedLayers()) {
        const auto areas = DxfAreas(content, layer);
        Check(areas.Ok() != areas.Items.empty());
        for (const AudienceArea &a : areas.Items)
            Check(a.Corners.size() <= MaxPolygonCorners);
        Check(DxfObstacles(content, layer, 0, 3).Items.size() <= MaxVenueObstacles);
    }
    for (const std::string &block : content.InsertBlocks())
        Check(DxfSeats(content, {true, block, true, 1}).Items.size() <= MaxVenueSeats);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const QByteArray bytes(text, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        Section(bytes);
        break;
    case 1:
        Csv(std::string_view(text, size - 1));
        break;
    default:
        Drawing(bytes);
        break;
    }
    return 0;
}
