/*
 * Builds the DXF drawing of a room in memory and hands back its bytes. RenderRoomDxf walks the
 * sections in order: header, tables, blocks, entities, objects. One MemoryWriter serves both
 * dxflib's DL_Dxf and the Drawer, so the groups of both land in one buffer in the order of the
 * calls. Drawer writes inserts and their attributes group by group and leaves simpler entities to
 * dxflib. Layers and blocks are declared before the entities that name them, so a new one needs
 * its entry in the tables first. Lengths are in metres, and angles are turned from radians into
 * degrees on the way out.
 */
#include "room/DxfExport.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "floorplan/DxfDrawing.h"
#include "footprint/FootprintEllipse.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"
#include "platform/NumberText.h"
#include "reception/Venue.h"
#include "room/CsvExport.h"
#include "room/PlanReport.h"

using namespace dxf_export;

namespace {

// dxflib's writer puts every group into a file stream of its own; this one
// keeps them in memory, so the drawing reaches the disk through the checked
// write path like every other file. Reals are written in their shortest
// exact form, with "." in every locale.
class MemoryWriter : public DL_WriterA
{
public:
    // The version decides what dxflib writes: for AC1015 it adds handles and subclass markers,
    // which the entities that Drawer writes by hand get through the same writer.
    MemoryWriter() : DL_WriterA("", DL_Codes::AC1015) {}

    void dxfReal(int gc, double value) const override
    {
        // A value that is not finite goes out as 0, since "nan" or "inf" would not read back as a
        // number. A whole number gets ".0" so that it still reads as a real: 3 becomes "3.0",
        // while 0.25 stays as it is.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0.0);
        std::string text(buffer, result.ptr);
        if (text.find_first_of(".e") == std::string::npos)
            text += ".0";
        Group(gc, text);
    }
    void dxfInt(int gc, int value) const override { Group(gc, std::to_string(value)); }
    void dxfHex(int gc, int value) const override
    {
        // Hexadecimal groups carry no prefix: 255 is written as "FF". The cast to unsigned keeps a
        // minus sign out of the text.
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, unsigned(value), 16);
        std::string text(buffer, result.ptr);
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        Group(gc, text);
    }
    void dxfString(int gc, const char *value) const override { Group(gc, value); }
    void dxfString(int gc, const std::string &value) const override { Group(gc, value); }

    // Moves the buffer out, so it is to be called once, after the last group.
    QByteArray Take() { return std::move(FText); }

private:
    // One group is two lines, the code and the value. The code is padded to three columns: 0 gives
    // two spaces and "0", 70 gives one space and "70". The value goes in as it is, so a line break
    // inside it would shift each later pair; free text has to pass through DxfText first.
    void Group(int gc, const std::string &value) const
    {
        char code[16];
        const auto result = std::to_chars(code, code + sizeof code, gc);
        const std::size_t width = std::size_t(result.ptr - code);
        FText.append(qsizetype(width < 3 ? 3 - width : 0), ' ');
        FText.append(code, qsizetype(width));
        FText += '\n';
        FText.append(value.data(), qsizetype(value.size()));
        FText += '\n';
    }

    // Mutable because dxflib's writing methods, and so their overrides here, are const.
    mutable QByteArray FText;
};

// A text as an AC1015 string: one line of at most 250 characters, anything
// beyond ASCII as \U+XXXX (the drawing's code page stays ANSI_1252).
std::string DxfText(const QString &text)
{
    // Characters are counted in the source text, so an escaped one counts once. Control
    // characters, line breaks among them, become spaces and keep the value on one line. For
    // example, U+00E9 is written as \U+00E9, and a character above U+FFFF, which four digits
    // cannot hold, as "?".
    std::string out;
    int count = 0;
    for (const char32_t c : text.toUcs4()) {
        if (++count > 250)
            break;
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else if (c < 0x80)
            out += char(c);
        else if (c <= 0xFFFF)
            out += QStringLiteral("\\U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
        else
            out += '?';
    }
    return out;
}

std::string Real(double value)
{
    return FormatProjectReal(value, u'.').toStdString();
}

double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// The AutoCAD colour index nearest a colour, for readers that take no true colour.
int NearestIndexColour(const QColor &colour)
{
    // The squared distance in RGB decides, and on a tie the lower index stays. Index 7 is passed
    // over because viewers show it black or white depending on their background. It is only the
    // starting value: index 1 already beats 1e300.
    int best = 7;
    double bestDistance = 1e300;
    for (int index = 1; index <= 255; ++index) {
        if (index == 7)
            continue;
        const QColor c = DxfIndexColour(index);
        const double dr = c.red() - colour.red(), dg = c.green() - colour.green(), db = c.blue() - colour.blue();
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

// The defaults leave the colour to the layer: index 256 means by layer, and -1 means that no true
// colour is given. Entities with a colour of their own pass both, the index for readers without
// true colour.
DL_Attributes OnLayer(const char *layer, int colour = 256, int colour24 = -1)
{
    return DL_Attributes(layer, colour, colour24, -1, "BYLAYER");
}

// Holds references only, so the DL_Dxf and the writer have to outlive it.
struct Drawer {
    DL_Dxf &Dxf;
    MemoryWriter &W;

    // The number of vertices goes out ahead of them, so it has to match the loop. A closed
    // polyline is closed by its flag; the first point is not repeated at the end.
    void Polyline(const std::vector<OutlinePoint> &points, bool closed, const DL_Attributes &attributes)
    {
        Dxf.writePolyline(W, DL_PolylineData(int(points.size()), 0, 0, closed ? 1 : 0), attributes);
        for (const OutlinePoint &p : points)
            Dxf.writeVertex(W, DL_VertexData(p.X, p.Y, 0, 0));
        Dxf.writePolylineEnd(W);
    }

    // The point is the left end of the text's baseline, so callers who want the text below a point
    // also subtract its height. The text is escaped here; callers pass it plain.
    void Text(double x, double y, double height, const QString &text, const DL_Attributes &attributes)
    {
        Dxf.writeText(W, DL_TextData(x, y, 0, x, y, 0, height, 1, 0, 0, 0, DxfText(text), "Standard", 0), attributes);
    }

    // A block's attribute definition: invisible, so the drawing shows the
    // marks and the numbers and the values are there to be listed.
    void AttributeDefinition(const char *tag, double y, double height)
    {
        W.entity("ATTDEF");
        W.subClass("AcDbEntity");
        W.entityAttributes(OnLayer("0"));
        W.subClass("AcDbText");
        W.coord(10, 0, y);
        W.dxfReal(40, height);
        W.dxfString(1, "");
        W.subClass("AcDbAttributeDefinition");
        W.dxfString(3, tag);
        W.dxfString(2, tag);
        W.dxfInt(70, 1);
    }

    // Belongs between an Insert with attributesFollow and its SequenceEnd. The position is in
    // drawing coordinates, not in the block's units, and the tag has to be one the block defines.
    // The value is not escaped here.
    void Attribute(const char *tag, const std::string &value, double x, double y, double height)
    {
        W.entity("ATTRIB");
        W.subClass("AcDbEntity");
        W.entityAttributes(OnLayer(RadiatorLayer));
        W.subClass("AcDbText");
        W.coord(10, x, y);
        W.dxfReal(40, height);
        W.dxfString(1, value);
        W.subClass("AcDbAttribute");
        W.dxfString(2, tag);
        W.dxfInt(70, 1);
    }

    // With attributesFollow, group 66 tells the reader to expect ATTRIB entities up to a SEQEND,
    // so the caller then owes the attributes and a SequenceEnd. One scale for the three axes keeps
    // the block's circle round.
    void Insert(const char *block, const char *layer, double x, double y, double scale, double degrees,
                bool attributesFollow)
    {
        W.entity("INSERT");
        W.subClass("AcDbEntity");
        W.entityAttributes(OnLayer(layer));
        W.subClass("AcDbBlockReference");
        if (attributesFollow)
            W.dxfInt(66, 1);
        W.dxfString(2, block);
        W.coord(10, x, y);
        W.dxfReal(41, scale);
        W.dxfReal(42, scale);
        W.dxfReal(43, scale);
        W.dxfReal(50, degrees);
    }

    void SequenceEnd(const char *layer)
    {
        W.entity("SEQEND");
        W.subClass("AcDbEntity");
        W.entityAttributes(OnLayer(layer));
    }
};

// A footprint's outline in metres, traced as the plot traces it, on a frame
// fine enough for a few hundred columns across it.
std::vector<std::vector<OutlinePoint>> FootprintOutlines(const TRadiatorInfo &radiator, int channels)
{
    const auto ellipse = FootprintEllipse(radiator, channels);
    if (!ellipse)
        return {};
    const double x0 = ellipse->XStart, width = ellipse->XEnd - ellipse->XStart;
    if (!std::isfinite(x0) || !std::isfinite(width) || !(width > 0))
        return {};
    // Aims at about 400 columns across the footprint: 20 m wide gives 20 pixels per metre, 0.5 m
    // gives 800. Above 800 m the quotient rounds to 0 and the clamp raises it to 1.
    double ppm = std::clamp(std::round(400 / width), 1.0, 100000.0);
    // Keeps the pixel coordinates within an int for a footprint far from the origin. With x0 at
    // 100,000,000 m and a width of 10 m, the scale falls from 40 through 20 and 10 to 5.
    while (ppm > 1 && (std::fabs(x0) + width + 1) * ppm > 1e9)
        ppm = std::max(1.0, std::floor(ppm / 2));
    // Even one pixel per metre may be too many; such a footprint gets no outline instead of an
    // overflowing conversion to int or a huge trace.
    if ((std::fabs(x0) + width + 1) * ppm > 1e9 || width * ppm > 1e7)
        return {};
    PlotFrame frame;
    frame.PixelsPerMetre = int(ppm);
    // Shifts the left edge to column 4 and leaves a margin on both sides. From -10 m to 10 m at 20
    // pixels per metre, the origin is 204, the footprint spans columns 4 to 404, and the paint
    // width is 408.
    frame.OriginX = -int(std::floor(x0 * ppm)) + 4;
    frame.OriginY = 0;
    const int paintWidth = int(std::ceil(width * ppm)) + 8;
    const FootprintTrace trace = TraceFootprintRuns(radiator, channels, frame, paintWidth);
    std::vector<std::vector<OutlinePoint>> outlines;
    for (const FootprintRun &run : trace.Runs) {
        if (run.Lower.size() < 2)
            continue;
        // A micrometre is finer than any drawing needs and halves the file
        // (the traced points carry all of a double's digits).
        const auto micro = [](const OutlinePoint &p) {
            return OutlinePoint{std::round(p.X * 1e6) / 1e6, std::round(p.Y * 1e6) / 1e6};
        };
        // The lower edge in its order, then the upper one backwards, makes one ring, which the
        // caller draws closed.
        std::vector<OutlinePoint> points;
        points.reserve(run.Lower.size() + run.Upper.size());
        for (const OutlinePoint &p : run.Lower)
            points.push_back(micro(p));
        // The edges meet at both ends: the upper one comes back without them.
        for (std::size_t k = run.Upper.size() - 1; k-- > 1;)
            points.push_back(micro(run.Upper[k]));
        outlines.push_back(std::move(points));
    }
    return outlines;
}

} // namespace

double DxfMarkSize(const RoomState &room)
{
    // The longer side decides. A 20 m room gets 0.25, a 40 m room 0.5, and from 2000 m up it stays
    // at 25. Without a usable size the marks are drawn as for 40 m.
    const double extent = std::max(room.RoomLength, room.RoomWidth);
    if (!std::isfinite(extent) || !(extent > 0))
        return 0.5;
    return std::clamp(extent / 80, 0.25, 25.0);
}

QByteArray RenderRoomDxf(const RoomState &room, QString *error)
{
    (void)error;
    DL_Dxf dxf;
    MemoryWriter w;
    Drawer d{dxf, w};
    const double mark = DxfMarkSize(room);
    const double textHeight = mark * 0.6;

    // writeHeader leaves its section open, so further header variables can follow until
    // sectionEnd.
    dxf.writeHeader(w);
    w.dxfString(9, "$INSUNITS");
    w.dxfInt(70, 6);
    w.dxfString(9, "$MEASUREMENT");
    w.dxfInt(70, 1);
    w.dxfString(9, "$DWGCODEPAGE");
    w.dxfString(3, "ANSI_1252");
    w.sectionEnd();

    w.sectionTables();
    dxf.writeVPort(w);
    // The number given to a table has to match the entries written before its tableEnd.
    w.tableLinetypes(3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w.tableEnd();
    struct LayerColour {
        const char *Name;
        int Colour;
    };
    // An entity written through OnLayer without a colour takes the one listed here. Layer "0" is
    // needed for the parts of the blocks.
    const std::vector<LayerColour> layers{
        {"0", 7},        {RoomLayer, 5},     {RadiatorLayer, 1}, {FootprintLayer, 8}, {TransmitterLayer, 7},
        {CableLayer, 3}, {AudienceLayer, 4}, {ObstacleLayer, 8}, {SeatLayer, 7},      {TextLayer, 7}};
    w.tableLayers(int(layers.size()));
    for (const LayerColour &layer : layers)
        dxf.writeLayer(w, DL_LayerData(layer.Name, 0), DL_Attributes("", layer.Colour, 100, "CONTINUOUS", 1.0));
    w.tableEnd();
    w.tableStyle(1);
    dxf.writeStyle(w, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    w.tableEnd();
    dxf.writeView(w);
    dxf.writeUcs(w);
    w.tableAppid(1);
    dxf.writeAppid(w, "ACAD");
    w.tableEnd();
    dxf.writeDimStyle(w, 1, 1, 1, 1, 1);
    // The call without a name opens the table and writes the records of the model and paper
    // spaces. Each block defined further down needs its record here, before tableEnd.
    dxf.writeBlockRecord(w);
    dxf.writeBlockRecord(w, RadiatorBlock);
    dxf.writeBlockRecord(w, TransmitterBlock);
    w.tableEnd();
    w.sectionEnd();

    // Blocks at unit size, inserted at the mark's size.
    w.sectionBlocks();
    // These blocks stay empty: what the drawing shows is written in the entities section.
    for (const char *space : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(w, DL_BlockData(space, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(w, space);
    }
    dxf.writeBlock(w, DL_BlockData(RadiatorBlock, 2, 0.0, 0.0, 0.0));
    // Colour 0 and BYBLOCK let the parts of a block take the look of the insert, and with it that
    // of the layer the insert is on.
    const DL_Attributes byBlock("0", 0, -1, -1, "BYBLOCK");
    dxf.writeCircle(w, DL_CircleData(0, 0, 0, 0.25), byBlock);
    dxf.writeLine(w, DL_LineData(0, 0, 0, 1, 0, 0), byBlock); // the aim
    // The order is shared with the values array in the radiators' loop, and both loops run to 7; a
    // new attribute changes all of them.
    const char *tags[] = {"NUMBER", "MODEL", "HEIGHT", "ALPHA", "BETA", "CABLE", "SWITCH"};
    for (int i = 0; i < 7; ++i)
        d.AttributeDefinition(tags[i], -0.5 - 0.3 * i, 0.25);
    dxf.writeEndBlock(w, RadiatorBlock);
    dxf.writeBlock(w, DL_BlockData(TransmitterBlock, 0, 0.0, 0.0, 0.0));
    d.Polyline({{0.4, 0}, {0, 0.4}, {-0.4, 0}, {0, -0.4}}, true, byBlock);
    dxf.writeLine(w, DL_LineData(-0.4, 0, 0, 0.4, 0, 0), byBlock);
    dxf.writeLine(w, DL_LineData(0, -0.4, 0, 0, 0.4, 0), byBlock);
    dxf.writeEndBlock(w, TransmitterBlock);
    w.sectionEnd();

    w.sectionEntities();
    if (std::isfinite(room.RoomLength) && std::isfinite(room.RoomWidth))
        d.Polyline({{0, 0}, {room.RoomLength, 0}, {room.RoomLength, room.RoomWidth}, {0, room.RoomWidth}}, true,
                   OnLayer(RoomLayer));

    if (room.Venue) {
        const Venue &venue = *room.Venue;
        // Drops corners without finite coordinates. An area or obstacle left with fewer than two
        // corners is not drawn.
        const auto points = [](const VenuePolygon &polygon) {
            std::vector<OutlinePoint> out;
            for (const VenuePoint &p : polygon)
                if (std::isfinite(p.X) && std::isfinite(p.Y))
                    out.push_back({p.X, p.Y});
            return out;
        };
        if (venue.Outline.size() >= 3)
            d.Polyline(points(venue.Outline), true, OnLayer(RoomLayer));
        for (const AudienceArea &area : venue.Areas) {
            const std::vector<OutlinePoint> corners = points(area.Corners);
            if (corners.size() < 2)
                continue;
            d.Polyline(corners, true, OnLayer(AudienceLayer));
            const VenueBox box = PolygonBox(area.Corners);
            // The box comes from the unfiltered corners, so it is tested again; the sum is not
            // finite as soon as one of its terms is not. The name goes inside the upper left
            // corner: with a mark of 0.5 and a box from X 2 up to Y 10, it stands at (2.15, 9.55).
            if (!box.Empty() && std::isfinite(box.XLo + box.XHi + box.YLo + box.YHi))
                d.Text(box.XLo + mark * 0.3, box.YHi - mark * 0.3 - textHeight, textHeight,
                       QString::fromStdString(area.Name), OnLayer(AudienceLayer));
        }
        for (const Obstacle &obstacle : venue.Obstacles) {
            const std::vector<OutlinePoint> corners = points(obstacle.Corners);
            if (corners.size() >= 2)
                d.Polyline(corners, true, OnLayer(ObstacleLayer));
        }
        // Coloured by verdict where the room's reception can be worked out.
        const auto verdicts = RoomSeatVerdicts(room);
        for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
            const VenueSeat &seat = venue.Seats[i];
            if (!std::isfinite(seat.X) || !std::isfinite(seat.Y))
                continue;
            DL_Attributes attributes = OnLayer(SeatLayer);
            // Verdicts are matched by the seat's index in the venue, so seats skipped above do not
            // shift them.
            if (verdicts && i < verdicts->size()) {
                const QColor colour(QRgb(verdicts->at(i).Received ? SeatReceivedColour : SeatNotReceivedColour));
                // The mask removes the alpha byte that rgb() sets; with it the true colour would
                // be a negative int.
                attributes = OnLayer(SeatLayer, NearestIndexColour(colour), int(colour.rgb() & 0xFFFFFF));
            }
            dxf.writePoint(w, DL_PointData(seat.X, seat.Y, 0), attributes);
        }
    }

    // Read by the same index as RadiatorList in the loops below, so it has to hold one entry per
    // radiator in the same order.
    const std::vector<ExportRadiator> cabling = ExportRadiators(room);
    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        const TRadiatorInfo &r = *room.RadiatorList[n];
        const int number = int(n + 1);
        const QColor colour = ToQColor(RadiatorColor(number));
        const DL_Attributes footprint =
            OnLayer(FootprintLayer, NearestIndexColour(colour), int(colour.rgb() & 0xFFFFFF));
        for (const auto &outline : FootprintOutlines(r, room.Channels))
            d.Polyline(outline, true, footprint);
    }

    const bool cabled = room.Cabling.has_value();
    if (cabled) {
        const CablingPlan &plan = *room.Cabling;
        d.Insert(TransmitterBlock, TransmitterLayer, plan.TransmitterX, plan.TransmitterY, mark, 0, false);
        for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
            const TRadiatorInfo &r = *room.RadiatorList[n];
            const auto &cable = cabling[n].Cable;
            // A cable without a finite length is left out of the drawing, and its CABLE attribute
            // below stays empty.
            if (!cable || !std::isfinite(cable->Metres))
                continue;
            if (cable->Estimated) {
                // Along X, then along Y; a leg of no length is left out.
                std::vector<OutlinePoint> route{{plan.TransmitterX, plan.TransmitterY}};
                // From a transmitter at (0, 0) to a radiator at (5, 3) the route is (0, 0), (5,
                // 0), (5, 3). For a radiator at (5, 0) the last point repeats the one before and
                // is dropped.
                for (const OutlinePoint &p : {OutlinePoint{r.PosX, plan.TransmitterY}, OutlinePoint{r.PosX, r.PosY}})
                    if (p.X != route.back().X || p.Y != route.back().Y)
                        route.push_back(p);
                d.Polyline(route, false, OnLayer(CableLayer));
            } else {
                dxf.writeLine(w, DL_LineData(plan.TransmitterX, plan.TransmitterY, 0, r.PosX, r.PosY, 0),
                              OnLayer(CableLayer));
                // The length stands at the middle of the straight line, which need not be that
                // long itself: the figure is the cable's, not the distance.
                d.Text((plan.TransmitterX + r.PosX) / 2, (plan.TransmitterY + r.PosY) / 2, textHeight,
                       QStringLiteral("%1 m").arg(FormatProjectReal(cable->Metres, u'.')), OnLayer(CableLayer));
            }
        }
    }

    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        const TRadiatorInfo &r = *room.RadiatorList[n];
        const ExportRadiator &c = cabling[n];
        // A position that is no number has no place in a drawing; the
        // schedule still lists the radiator.
        if (!std::isfinite(r.PosX) || !std::isfinite(r.PosY))
            continue;
        // The insert, its seven attributes and the SEQEND have to follow one another with nothing
        // in between.
        d.Insert(RadiatorBlock, RadiatorLayer, r.PosX, r.PosY, mark, Degrees(r.Alpha), true);
        // Either text stays empty when there is nothing to tell, but its attribute is still
        // written, so each insert carries the full set.
        std::string cable, setting;
        if (c.Cable && std::isfinite(c.Cable->Metres))
            cable = Real(c.Cable->Metres) + (c.Cable->Estimated ? " (estimated)" : "");
        if (c.Setting)
            setting = std::to_string(*c.Setting) + (c.BeyondSwitch ? " (beyond the switch)" : "");
        const std::string values[] = {std::to_string(c.Number),
                                      DxfText(ModelName(r.RType)),
                                      Real(r.RHeight),
                                      Real(Degrees(r.Alpha)),
                                      Real(Degrees(r.Beta)),
                                      cable,
                                      setting};
        // The same layout as the block's definitions, scaled by the mark but not turned with the
        // insert. At a mark of 0.5 the first value is 0.25 m below the radiator and the last 1.15
        // m.
        for (int i = 0; i < 7; ++i)
            d.Attribute(tags[i], values[i], r.PosX, r.PosY - mark * (0.5 + 0.3 * i), mark * 0.25);
        d.SequenceEnd(RadiatorLayer);
        // The attributes are invisible, so this text is what shows the number on the drawing.
        d.Text(r.PosX + mark * 0.3, r.PosY - mark * 0.3 - textHeight, textHeight, QString::number(c.Number),
               OnLayer(TextLayer));
    }
    w.sectionEnd();
    // These two calls open and end the objects section themselves, so it needs no sectionEnd.
    dxf.writeObjects(w);
    dxf.writeObjectsEnd(w);
    w.dxfEOF();
    return w.Take();
}
