/*
 * Turns the bytes of an ASCII DXF into closed outlines, block inserts and points, and then turns
 * those, chosen by layer or block name, into areas, obstacles and seats in room coordinates.
 * ReadDxfVenue runs dxflib's parser, whose callbacks let VenueCollector fill a DxfVenueContent.
 * DxfAreas, DxfObstacles and DxfSeats only read that content, so they can be called again with
 * other names or placements. Each builds its result in a local list and hands it over only on
 * success.
 */
#include "floorplan/DxfVenueImport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>

#include <QFile>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

bool SameName(const std::string &a, const std::string &b)
{
    // Case is folded one byte at a time; the cast to unsigned char is needed because std::tolower
    // is undefined for negative values, which a plain char above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class VenueCollector : public DL_CreationAdapter
{
public:
    explicit VenueCollector(DxfVenueContent &content) : FContent(content) {}

    void addBlock(const DL_BlockData &) override { ++FInBlock; }
    // Clamped so that an end without a beginning cannot push the depth below 0, which would make
    // ModelSpace false for the entities after it.
    void endBlock() override { FInBlock = std::max(0, FInBlock - 1); }

    void addPolyline(const DL_PolylineData &d) override
    {
        Finish();
        // Meshes are surfaces, not outlines.
        FOpen = ModelSpace() && (d.flags & (16 | 64)) == 0;
        FClosed = (d.flags & 1) != 0;
        // The layer is copied now because Finish may run when the parser's current attributes
        // already belong to a later entity.
        FLayer = getAttributes().getLayer();
        FPoints.clear();
    }
    void addVertex(const DL_VertexData &d) override
    {
        // Take runs only for an open polyline, so vertices of skipped meshes and block definitions
        // do not count; a vertex with a non-finite coordinate counts but is left out.
        if (FOpen && Take() && std::isfinite(d.x) && std::isfinite(d.y))
            FPoints.push_back({d.x, d.y});
    }
    void endEntity() override { Finish(); }
    void endSequence() override { Finish(); }

    void addInsert(const DL_InsertData &d) override
    {
        Finish();
        if (ModelSpace() && Take() && std::isfinite(d.ipx) && std::isfinite(d.ipy))
            FContent.Inserts.push_back(
                {getAttributes().getLayer(), d.name, d.ipx, d.ipy, std::isfinite(d.angle) ? d.angle : 0.0});
    }
    void addPoint(const DL_PointData &d) override
    {
        Finish();
        if (ModelSpace() && Take() && std::isfinite(d.x) && std::isfinite(d.y))
            FContent.Points.push_back({getAttributes().getLayer(), std::string(), d.x, d.y, 0});
    }

    // Take counts the refused item too, so exactly 2,000,000 items pass and the next one makes
    // this true.
    bool TooMany() const { return FItems > MaxDxfVenueItems; }

private:
    // Entities within a block definition are skipped, so an outline drawn inside a block is not
    // found through its inserts.
    bool ModelSpace() { return FInBlock == 0 && !getAttributes().isInPaperSpace(); }
    bool Take() { return ++FItems <= MaxDxfVenueItems; }

    void Finish()
    {
        // Several end callbacks may follow one polyline; the first settles it and later ones
        // return here.
        if (!FOpen)
            return;
        FOpen = false;
        // A polyline that ends where it began is closed, flag or not.
        if (FPoints.size() >= 2 && FPoints.front() == FPoints.back()) {
            // The repeated corner goes, so a square given as five vertices, the last equal to the
            // first, is kept as four corners.
            FPoints.pop_back();
            FClosed = true;
        }
        // Open polylines and closed ones with fewer than three corners are dropped without an
        // error.
        if (FClosed && FPoints.size() >= 3)
            FContent.Closed.push_back({FLayer, std::move(FPoints)});
        FPoints.clear();
    }

    DxfVenueContent &FContent;
    int FInBlock = 0;
    std::size_t FItems = 0;
    bool FOpen = false, FClosed = false;
    std::string FLayer;
    VenuePolygon FPoints;
};

std::vector<std::string> Names(const std::vector<std::string> &all)
{
    std::vector<std::string> out;
    // The first spelling met stays: "Hall", "HALL", "Stage" gives "Hall", "Stage".
    for (const std::string &name : all)
        if (std::none_of(out.begin(), out.end(), [&](const std::string &o) { return SameName(o, name); }))
            out.push_back(name);
    return out;
}

VenuePoint Place(const DxfToRoom &t, double x, double y)
{
    // With scale 0.001, rotation 90 and offset (2, 3), the drawing point (1000, 0) turns to (0,
    // 1000), shrinks to (0, 1) and lands at (2, 4).
    const double a = t.RotationDeg * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    return {t.OffsetX + t.Scale * (c * x - s * y), t.OffsetY + t.Scale * (s * x + c * y)};
}

bool Placeable(const DxfToRoom &t)
{
    return std::isfinite(t.Scale) && t.Scale > 0 && std::isfinite(t.RotationDeg) && std::isfinite(t.OffsetX) &&
           std::isfinite(t.OffsetY);
}

const char *PlacementError = "The drawing's placement in the room is not usable (its scale must be above 0).";

template <class T>
DxfVenueImport<T> Shapes(const DxfVenueContent &content, const std::string &layer, const DxfToRoom &toRoom,
                         std::size_t most, const char *what, const std::function<T(VenuePolygon, std::size_t)> &make)
{
    DxfVenueImport<T> out;
    if (!Placeable(toRoom)) {
        out.Error = PlacementError;
        return out;
    }
    std::vector<T> items;
    for (const DxfVenueShape &shape : content.Closed) {
        if (!SameName(shape.Layer, layer))
            continue;
        if (shape.Corners.size() > MaxPolygonCorners) {
            out.Error = "A closed polyline on layer \"" + layer + "\" has " + std::to_string(shape.Corners.size()) +
                        " corners, more than the " + std::to_string(MaxPolygonCorners) + " a venue's polygon may have.";
            return out;
        }
        VenuePolygon corners;
        for (const VenuePoint &p : shape.Corners)
            corners.push_back(Place(toRoom, p.X, p.Y));
        // Numbers count matching shapes from 1, since items grows only after make has returned.
        items.push_back(make(std::move(corners), items.size() + 1));
        // Tested after adding, so exactly most items are allowed and one more gives up the whole
        // import.
        if (items.size() > most) {
            out.Error = "Layer \"" + layer + "\" holds more than " + std::to_string(most) + " closed polylines, more " +
                        what + " than a venue may have.";
            return out;
        }
    }
    if (items.empty()) {
        out.Error = "The drawing has no closed polyline on layer \"" + layer + "\".";
        return out;
    }
    out.Items = std::move(items);
    return out;
}

} // namespace

std::vector<std::string> DxfVenueContent::ClosedLayers() const
{
    std::vector<std::string> all;
    for (const DxfVenueShape &s : Closed)
        all.push_back(s.Layer);
    return Names(all);
}

std::vector<std::string> DxfVenueContent::InsertBlocks() const
{
    std::vector<std::string> all;
    for (const DxfVenueMark &m : Inserts)
        all.push_back(m.Block);
    return Names(all);
}

std::vector<std::string> DxfVenueContent::PointLayers() const
{
    std::vector<std::string> all;
    for (const DxfVenueMark &m : Points)
        all.push_back(m.Layer);
    return Names(all);
}

DxfVenueContent ReadDxfVenue(const QByteArray &bytes)
{
    DxfVenueContent content;
    if (bytes.startsWith("AutoCAD Binary DXF")) {
        content.Error = QStringLiteral("The drawing is a binary DXF; save it from CAD as an ASCII DXF to take "
                                       "a venue from it.");
        return content;
    }
    std::istringstream stream(std::string(bytes.constData(), std::size_t(bytes.size())));
    VenueCollector collector(content);
    // The parser is large and keeps state between groups: on the heap, value-initialised.
    const auto dxf = std::make_unique<DL_Dxf>();
    const bool read = dxf->in(stream, &collector);
    // Tested before the parser's own result: past the limit the collector has dropped items, so
    // what it holds is incomplete.
    if (collector.TooMany()) {
        content = DxfVenueContent{};
        content.Error = QStringLiteral("The drawing holds more than %1 vertices, inserts and points, too many to take "
                                       "a venue from.")
                            .arg(MaxDxfVenueItems);
        return content;
    }
    // A parse that succeeds but finds nothing usable still counts as a drawing when the text holds
    // SECTION, as with one made only of lines; its lists are then empty without an error.
    if (!read ||
        (content.Closed.empty() && content.Inserts.empty() && content.Points.empty() && !bytes.contains("SECTION"))) {
        content = DxfVenueContent{};
        content.Error = QStringLiteral("The file is not a DXF drawing.");
    }
    return content;
}

DxfVenueContent ReadDxfVenueFile(const QString &path)
{
    QFile file(path);
    DxfVenueContent content;
    // As the floor plans: a drawing larger than this is not read at all.
    constexpr qint64 MostBytes = qint64(512) << 20;
    if (!file.open(QIODevice::ReadOnly)) {
        content.Error = QStringLiteral("Cannot read \"%1\": %2.").arg(path, file.errorString());
        return content;
    }
    if (file.size() > MostBytes) {
        content.Error = QStringLiteral("\"%1\" is larger than 512 MB, too large to take a venue from.").arg(path);
        return content;
    }
    return ReadDxfVenue(file.readAll());
}

DxfVenueImport<AudienceArea> DxfAreas(const DxfVenueContent &content, const std::string &layer, const DxfToRoom &toRoom)
{
    return Shapes<AudienceArea>(content, layer, toRoom, MaxVenueAreas, "areas",
                                [&](VenuePolygon corners, std::size_t n) {
                                    // The name uses the spelling the caller asked with: for "hall"
                                    // the shapes of layer "HALL" become "hall 1", "hall 2".
                                    return AudienceArea{layer + " " + std::to_string(n), std::move(corners)};
                                });
}

DxfVenueImport<Obstacle> DxfObstacles(const DxfVenueContent &content, const std::string &layer, double bottom,
                                      double top, const DxfToRoom &toRoom)
{
    // Equal heights are refused as well. Bottom and top pass on unchanged, as toRoom acts only on
    // the corners.
    if (!std::isfinite(bottom) || !std::isfinite(top) || !(top > bottom)) {
        DxfVenueImport<Obstacle> out;
        out.Error = "An obstacle's top must lie above its bottom.";
        return out;
    }
    return Shapes<Obstacle>(content, layer, toRoom, MaxVenueObstacles, "obstacles",
                            [&](VenuePolygon corners, std::size_t) {
                                return Obstacle{std::move(corners), bottom, top};
                            });
}

DxfVenueImport<VenueSeat> DxfSeats(const DxfVenueContent &content, const DxfSeatSource &source, const DxfToRoom &toRoom)
{
    DxfVenueImport<VenueSeat> out;
    if (!Placeable(toRoom)) {
        out.Error = PlacementError;
        return out;
    }
    std::vector<VenueSeat> seats;
    const std::vector<DxfVenueMark> &marks = source.FromBlocks ? content.Inserts : content.Points;
    for (const DxfVenueMark &m : marks) {
        if (!SameName(source.FromBlocks ? m.Block : m.Layer, source.Name))
            continue;
        const VenuePoint p = Place(toRoom, m.X, m.Y);
        // Labels run on over matching marks only: with FirstNumber 10 the third seat is "12". The
        // facing stays unset unless inserts supply it.
        VenueSeat seat{p.X, p.Y, std::to_string(source.FirstNumber + seats.size()), std::nullopt};
        if (source.FromBlocks && source.RotationAsFacing) {
            // Into -180..180, as a radiator's Alpha reads best.
            const double f = std::remainder(m.RotationDeg + toRoom.RotationDeg, 360.0);
            // The remainder is 10 for 350 + 20 and -180 for 200 + 340; the second is turned to 180
            // so that one direction has one value.
            seat.FacingDeg = f == -180 ? 180 : f;
        }
        seats.push_back(std::move(seat));
        if (seats.size() > MaxVenueSeats) {
            out.Error = "The drawing holds more than " + std::to_string(MaxVenueSeats) + " seats.";
            return out;
        }
    }
    if (seats.empty()) {
        out.Error = source.FromBlocks ? "The drawing has no insert of block \"" + source.Name + "\"."
                                      : "The drawing has no point on layer \"" + source.Name + "\".";
        return out;
    }
    out.Items = std::move(seats);
    return out;
}
