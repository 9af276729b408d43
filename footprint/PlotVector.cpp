/*
 * Draws a room plan with radiator footprints as vector shapes through a QPainter, at a rounded
 * drawing scale and with sizes given in millimetres and points. FitVectorPlot comes first: it
 * settles the label strips, the scale and the origin in a view, which PaintVectorPlot then turns
 * into layers painted from the floor up to the markers. Footprints are traced once into paths, and
 * those paths serve the uncovered floor, the outlines and the placing of numbers. Marker and
 * footprint numbers share one index of occupied boxes, so the order in which they claim space
 * decides which are shown. FitVectorPlot and PaintVectorPlot must work with the same style and
 * equivalent font metrics, or labels will not fit the strips measured for them.
 */
#include "footprint/PlotVector.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"
#include "platform/Rounding.h"

namespace {

constexpr double PointsPerMillimetre = 72 / 25.4;
// A pixel of the window's plot on a 96 dpi screen, in millimetres.
constexpr double ScreenPixelMm = 25.4 / 96;
// Footprints are traced on a grid this fine on paper: a column every 0.2 mm.
constexpr double TracePixelMm = 0.1;

// 1, 2 or 5 x 10^k, the smallest not below v (v positive and finite).
double RoundStepUp(double v)
{
    // For v = 46.3 the decade is 10, the candidates 10 and 20 are too small, and 50 is returned.
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        const double step = m * decade;
        // The tolerance keeps a value that is already a step, but sits a rounding error above it,
        // from jumping to the next one.
        if (step >= v * (1 - 1e-12))
            return step;
    }
    return 10 * decade;
}

// Converts paper sizes to painter units, so that pens, gaps and dots keep their printed size
// whatever the drawing scale.
struct Lengths {
    double mm; // painter units per millimetre
    double pt; // painter units per point
    double Mm(double v) const { return v * mm; }
    double Pt(double v) const { return v * pt; }
};

// A zero, negative, infinite or NaN UnitsPerPoint falls back to one unit per point, which makes a
// millimetre about 2.83 units. Later divisions by mm rely on this being positive.
Lengths LengthsOf(const VectorPlotStyle &style)
{
    const double pt = style.UnitsPerPoint > 0 && std::isfinite(style.UnitsPerPoint) ? style.UnitsPerPoint : 1;
    return {pt * PointsPerMillimetre, pt};
}

// Keeps a coordinate within reach of the painter's arithmetic; beyond the
// area's own size around it nothing shows anyway.
double Keep(double v, double lo, double hi)
{
    // NaN compares false with both bounds, so clamp would hand it on to the painter; it is sent to
    // the lower bound instead.
    if (std::isnan(v))
        return lo;
    return std::clamp(v, lo, hi);
}

// Whether a text's box lies within the area, to the rounding of its sums.
bool Inside(const QRectF &area, const QRectF &box)
{
    // The slack grows with the area: 500 by 300 units allow 0.0008 units on each side.
    const double slack = 1e-6 * (area.width() + area.height());
    return area.adjusted(-slack, -slack, slack, slack).contains(box);
}

// How many grid lines apart labels stand so that neighbours keep clear.
long LabelEvery(double spacing, double needed)
{
    long every = 1;
    const long steps[] = {1, 2, 5};
    for (long decade = 1; decade < 1000000000L; decade *= 10)
        for (const long m : steps) {
            every = m * decade;
            if (every * spacing >= needed)
                return every;
        }
    return every;
}

// Number box metrics.
constexpr double BoxPadX = 1.2;   // points either side of the text
constexpr double BoxPadY = 0.2;   // points above and below
constexpr double DotMm = 1.5;     // marker dot
constexpr double RoomPenPt = 1.2; // room outline
constexpr double FootprintPenPt = 0.9;
constexpr double GridPenPt = 0.4;

QRectF LabelBox(const QFontMetricsF &fm, const QString &text)
{
    return QRectF(0, 0, fm.horizontalAdvance(text), fm.height());
}

// Draws with the pen the caller has set, but replaces the painter's font. If texts is not null,
// the box, string and font are appended in drawing order.
void WriteText(QPainter &painter, const QFontMetricsF &fm, const QRectF &box, const QString &text, const QFont &font,
               std::vector<VectorPlotText> *texts)
{
    painter.setFont(font);
    // Centred in the box on the advance, on the font's own baseline.
    const double x = box.center().x() - fm.horizontalAdvance(text) / 2;
    // drawText with a point takes the baseline, not the top of the text, hence the ascent.
    const double y = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
    painter.drawText(QPointF(x, y), text);
    if (texts)
        texts->push_back({box, text, font});
}

// Boxes already placed, found by a grid of cells the size of the largest box.
class BoxIndex
{
public:
    // The counts are capped at 4096 a side, and the cells then widened until they span the reach
    // again. A width of 100 with cells of 30 gives 4 columns of 30; a width of 100000 with cells
    // of 10 gives 4096 columns of about 24.4. The floor of 1e-9 avoids dividing by zero.
    BoxIndex(const QRectF &reach, const QSizeF &cell)
        : FReach(reach), FCellW(std::max(cell.width(), 1e-9)), FCellH(std::max(cell.height(), 1e-9))
    {
        FColumns = int(std::clamp(std::ceil(reach.width() / FCellW), 1.0, 4096.0));
        FRows = int(std::clamp(std::ceil(reach.height() / FCellH), 1.0, 4096.0));
        FCellW = std::max(FCellW, reach.width() / FColumns);
        FCellH = std::max(FCellH, reach.height() / FRows);
        FCells.resize(std::size_t(FColumns) * std::size_t(FRows));
    }

    // The box is stored in each cell it touches, so a query needs to look only at the cells under
    // its own box.
    void Insert(const QRectF &box)
    {
        ForCells(box, [&](std::vector<QRectF> &cell) {
            cell.push_back(box);
            return false;
        });
    }

    // Whether box meets any placed box but `except`.
    bool Intersects(const QRectF &box, const QRectF &except = QRectF())
    {
        // The exception is matched by value, so the caller must build it from the same numbers as
        // the box it inserted.
        bool found = false;
        ForCells(box, [&](std::vector<QRectF> &cell) {
            for (const QRectF &other : cell)
                if (other != except && other.intersects(box))
                    return found = true;
            return false;
        });
        return found;
    }

private:
    // Visits cells row by row until visit returns true. A box lying in several cells can be seen
    // more than once, which does no harm to a yes or no question.
    template <typename Visit>
    void ForCells(const QRectF &box, Visit visit)
    {
        const int c0 = Cell(box.left() - FReach.left(), FCellW, FColumns);
        const int c1 = Cell(box.right() - FReach.left(), FCellW, FColumns);
        const int r0 = Cell(box.top() - FReach.top(), FCellH, FRows);
        const int r1 = Cell(box.bottom() - FReach.top(), FCellH, FRows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (visit(FCells[std::size_t(r) * std::size_t(FColumns) + std::size_t(c)]))
                    return;
    }
    static int Cell(double offset, double size, int count)
    {
        // Offsets outside the reach land in the edge cells, for inserting and for searching alike,
        // so such boxes still find each other. Clamping before the conversion keeps huge offsets
        // out of int's overflow.
        return int(std::clamp(std::floor(offset / size), 0.0, double(count - 1)));
    }

    QRectF FReach;
    double FCellW, FCellH;
    int FColumns = 1, FRows = 1;
    // Cells are stored row by row: column c of row r is at r * FColumns + c.
    std::vector<std::vector<QRectF>> FCells;
};

// One footprint: the closed outline of each run, and the point its number
// goes to (the middle of its widest column, the footprint's centre).
struct VectorFootprint {
    // Holds one closed subpath for each non-empty run; it stays empty for a radiator that is not
    // traced, and later steps test for that.
    QPainterPath Path;
    QPointF Centre;
    double Span = 0;   // the widest column's height, painter units
    double Length = 0; // the outline's extent along X, painter units
};

} // namespace

// Returns the denominator n of a scale 1:n that fits both extents, given in metres, into a size in
// millimetres. For 12 by 8 m in 180 by 150 mm the sides need 66.7 and 53.3; the larger counts and
// is rounded up to 75. Unusable sizes count as 1.
double FitDrawingScale(double extentX, double extentY, double widthMm, double heightMm)
{
    const double ex = std::isfinite(extentX) && extentX > 0 ? extentX : 1;
    const double ey = std::isfinite(extentY) && extentY > 0 ? extentY : 1;
    const double w = std::isfinite(widthMm) && widthMm > 0 ? widthMm : 1;
    const double h = std::isfinite(heightMm) && heightMm > 0 ? heightMm : 1;
    const double least = std::max(ex * 1000 / w, ey * 1000 / h);
    if (!std::isfinite(least))
        return std::numeric_limits<double>::max();
    // A room that would fit at more than life size is still drawn at 1:1.
    if (least <= 1)
        return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5, 10.0}) {
        const double n = m * decade;
        // Near the top of double's range the rounded scale can overflow; the exact one is then
        // used unrounded.
        if (!std::isfinite(n))
            return least;
        if (n >= least * (1 - 1e-12))
            return n;
    }
    return least;
}

// The argument is the paper length of one metre, converted to pixels at 96 dpi so that GridStep
// can choose as it does for the window. At 1:100 a metre is 10 mm, or 37.8 pixels, and GridStep
// gets 37. At 1:5000 it is 0.76 pixels, below GridStep's whole pixels, so 35 / 0.76 = 46.3 is
// rounded up to 50 m.
double VectorGridStep(double millimetresPerMetre)
{
    const double pixels = millimetresPerMetre / ScreenPixelMm;
    if (std::isnan(pixels))
        return 1;
    // The cap keeps the conversion to int in range.
    if (pixels >= 1)
        return GridStep(int(std::min(pixels, 1e6)));
    // The window's widest spacing is 35 pixels (35 m at one pixel a metre).
    const double wanted = 35 / pixels;
    // Zero pixels per metre gives infinity here. The 1e300 limit leaves room for the
    // multiplications in RoundStepUp.
    if (!std::isfinite(wanted) || wanted > 1e300)
        return std::numeric_limits<double>::max();
    return RoundStepUp(wanted);
}

// Labels carry no sign, so lines on either side of the origin read alike. Values are rounded to
// whole metres; from 1e15 on, six significant digits are used, which also keeps llround within
// long long.
QString VectorGridLabel(double metres)
{
    const double v = std::fabs(metres);
    if (v < 1e15)
        return QString::number(static_cast<long long>(std::llround(v)));
    return QString::number(v, 'g', 6);
}

// The device must be the one that will be painted on, since text widths depend on its resolution.
// An unusable room side counts as 1 m.
VectorPlotView FitVectorPlot(const QRectF &area, double roomLength, double roomWidth, const VectorPlotStyle &style,
                             QPaintDevice *device)
{
    const Lengths u = LengthsOf(style);
    const QFontMetricsF fm(style.LabelFont, device);
    const double ex = std::isfinite(roomLength) && roomLength > 0 ? roomLength : 1;
    const double ey = std::isfinite(roomWidth) && roomWidth > 0 ? roomWidth : 1;
    const double gap = u.Mm(1);

    VectorPlotView view;
    view.Area = area;
    // The widest labels decide the strips; they follow from the scale, which
    // follows from the strips: a first guess from the room, then the labels
    // the fitted scale really gives, until they agree.
    // The unit sits in the corner, left of the row label "0", which reaches
    // into the row of column labels.
    const double unitBeside =
        fm.horizontalAdvance(QStringLiteral("m")) + gap + fm.horizontalAdvance(VectorGridLabel(0));
    double leftStrip = std::max(fm.horizontalAdvance(VectorGridLabel(std::max(ex, ey))), unitBeside) + gap;
    double rightInset = fm.horizontalAdvance(VectorGridLabel(ex)) / 2 + u.Pt(RoomPenPt);
    const double bottomStrip = fm.height() + gap;
    // The top row label is centred on its grid line, so half its height may stick out above the
    // field.
    const double topInset = std::max(fm.height() / 2, u.Pt(RoomPenPt));
    // The strips only ever widen, so the guesses cannot swing back and forth between two scales,
    // and the count bounds the work.
    for (int round = 0; round < 4; ++round) {
        const QRectF field(area.left() + leftStrip, area.top() + topInset,
                           std::max(0.0, area.width() - leftStrip - rightInset),
                           std::max(0.0, area.height() - topInset - bottomStrip));
        view.Field = field;
        view.ScaleDenominator = FitDrawingScale(ex, ey, field.width() / u.mm, field.height() / u.mm);
        // At 1:75 with one unit per point this gives 2835 / 75, about 37.8 units per metre.
        view.UnitsPerMetre = u.mm * 1000 / view.ScaleDenominator;
        view.Origin = field.bottomLeft();
        const double step = VectorGridStep(1000 / view.ScaleDenominator);
        // Rounding the scale up leaves space beyond the room, and grid lines continue into it. The
        // strips are therefore measured for the last line in the field, not for the end of the
        // room.
        const double upMetres = std::floor(field.height() / view.UnitsPerMetre / step) * step;
        const double rightMetres = std::floor(field.width() / view.UnitsPerMetre / step) * step;
        const double needLeft = std::max(fm.horizontalAdvance(VectorGridLabel(upMetres)), unitBeside) + gap;
        // A column label is centred on its line, so only half its width needs space to the right.
        const double needRight = fm.horizontalAdvance(VectorGridLabel(std::max(ex, rightMetres))) / 2 + u.Pt(RoomPenPt);
        if (needLeft <= leftStrip && needRight <= rightInset)
            break;
        leftStrip = std::max(leftStrip, needLeft);
        rightInset = std::max(rightInset, needRight);
    }
    return view;
}

// Weighs the linear light of the three channels into a luminance l and takes the ink with the
// higher contrast, black on a tie. Pure red has l = 0.21, giving 5.3 for black against 4.0 for
// white, so black; pure blue has 0.07, giving 2.4 against 8.6, so white.
QColor NumberInk(TColor background)
{
    const QColor c = ToQColor(background);
    auto linear = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    // Contrast ratios of black and of white text on the colour.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

// The rectangle is centred on (0, 0), so translating it by a point centres it there. Placement and
// drawing both size boxes here, which keeps the tested box and the drawn one the same.
QRectF NumberBoxSize(int number, const VectorPlotStyle &style, QPaintDevice *device)
{
    const Lengths u = LengthsOf(style);
    const QFontMetricsF fm(style.NumberFont, device);
    const double w = fm.horizontalAdvance(QString::number(number)) + 2 * u.Pt(BoxPadX);
    const double h = fm.height() + 2 * u.Pt(BoxPadY);
    return QRectF(-w / 2, -h / 2, w, h);
}

// Leaves its own pen, brush and font on the painter, so callers must set theirs again afterwards.
QRectF DrawNumberBox(QPainter &painter, const QPointF &centre, int number, const VectorPlotStyle &style,
                     std::vector<VectorPlotText> *texts)
{
    const Lengths u = LengthsOf(style);
    const QRectF box = NumberBoxSize(number, style, painter.device()).translated(centre);
    const QColor fill = ToQColor(RadiatorColor(number));
    painter.setPen(QPen(fill.darker(170), u.Pt(0.4)));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, u.Pt(1), u.Pt(1));
    // The border pen has to give way to the ink here, because WriteText uses the current pen.
    painter.setPen(NumberInk(RadiatorColor(number)));
    const QFontMetricsF fm(style.NumberFont, painter.device());
    WriteText(painter, fm, box, QString::number(number), style.NumberFont, texts);
    return box;
}

namespace {

// A marker's dot, ringed in white so that it stands out on outlines.
void DrawDot(QPainter &painter, const QPointF &centre, int number, const Lengths &u)
{
    const double r = u.Mm(DotMm) / 2;
    painter.setPen(QPen(Qt::white, u.Pt(0.6)));
    painter.setBrush(ToQColor(RadiatorColor(number)));
    painter.drawEllipse(centre, r, r);
}

} // namespace

// Draws a single marker without looking for collisions, unlike PaintVectorPlot, which tries
// several corners.
void DrawVectorMarker(QPainter &painter, const QPointF &centre, int number, const VectorPlotStyle &style,
                      std::vector<VectorPlotText> *texts)
{
    const Lengths u = LengthsOf(style);
    const double r = u.Mm(DotMm) / 2;
    DrawDot(painter, centre, number, u);
    // The factor 0.7 is close to the cosine of 45 degrees, so the box's upper left corner meets
    // the dot's rim: with a radius of 0.75 mm it lies 0.525 mm right of and below the centre.
    const QRectF size = NumberBoxSize(number, style, painter.device());
    // Below right of the dot, as in the window.
    DrawNumberBox(painter, centre + QPointF(r * 0.7 + size.width() / 2, r * 0.7 + size.height() / 2), number, style,
                  texts);
}

void FillUncovered(QPainter &painter, const QPainterPath &region, const VectorPlotStyle &style)
{
    const Lengths u = LengthsOf(style);
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor tint = QColor::fromRgb(UncoveredTint);
    if (style.SeeThroughTint)
        tint.setAlphaF(0.6);
    painter.setBrush(tint);
    painter.drawPath(region);
    // Intersecting keeps the caller's clip in force while the hatch is cut to the region's shape.
    painter.setClipPath(region, Qt::IntersectClip);
    // Hatch lines falling to the right, 2.5 mm apart, each a path of its own
    // rather than a pattern brush, so that they stay lines at any zoom.
    const QRectF r = region.boundingRect();
    const double pitch = u.Mm(2.5);
    painter.setPen(QPen(QColor::fromRgb(UncoveredHatch), u.Pt(0.35)));
    // Each line runs up and to the left at 45 degrees, so starts must go on past the right edge by
    // the region's height to reach its upper right corner. A region of 100 by 50 mm needs 150 /
    // 2.5 = 60 steps, hence 61 lines. The pitch is measured along the bottom edge.
    const long lines = long(std::ceil((r.width() + r.height()) / pitch));
    if (lines > 0 && lines < 100000) {
        for (long k = 0; k <= lines; ++k) {
            const double x = r.left() + k * pitch;
            painter.drawLine(QPointF(x, r.bottom()), QPointF(x - r.height(), r.top()));
        }
    }
    painter.restore();
}

// Expects non-null radiator pointers; texts may be null. A radiator's number is its list index
// plus one, so the per-radiator vectors below keep an entry even for those not drawn. The result
// counts the markers whose dot is shown but whose number found no place.
VectorPlotResult PaintVectorPlot(QPainter &painter, const VectorPlotView &view, const GridOutline &outline,
                                 const VectorPlotStyle &style, const TRadiatorList &radiators, int channels,
                                 std::vector<VectorPlotText> *texts)
{
    VectorPlotResult result;
    const Lengths u = LengthsOf(style);
    const QRectF area = view.Area;
    const QRectF field = view.Field;
    const double upm = view.UnitsPerMetre > 0 && std::isfinite(view.UnitsPerMetre) ? view.UnitsPerMetre : 1;
    const double ox = view.Origin.x(), oy = view.Origin.y();
    // Coordinates kept within a few areas' size around the plot.
    const double reach = 4 * (area.width() + area.height()) + 1000;
    // Maps metres to painter units; y is subtracted because room coordinates grow upwards and
    // painter coordinates downwards.
    auto at = [&](double x, double y) {
        return QPointF(Keep(ox + x * upm, area.left() - reach, area.right() + reach),
                       Keep(oy - y * upm, area.top() - reach, area.bottom() + reach));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    if (style.Underlay) {
        // Each callback is wrapped in save and restore, so the pen, clip or transform it sets
        // cannot leak into the next layer.
        painter.save();
        painter.setClipRect(field, Qt::IntersectClip);
        style.Underlay(painter, view);
        painter.restore();
    }

    // The tracing frame: the window's plot frame on a fine grid of the field,
    // so the outline is sampled as the window samples its paint box.
    const double pixelUnits = u.Mm(TracePixelMm);
    PlotFrame frame;
    // The frame needs whole pixels per metre, so the pixel size is worked out again from the
    // rounded count. At 1:75 with one unit per point, 37.8 / 0.283 = 133.3 becomes 133, and a
    // pixel is 0.2842 units instead of 0.2835.
    frame.PixelsPerMetre = int(std::clamp(std::round(upm / pixelUnits), 1.0, 1e6));
    const double unitsPerPixel = upm / frame.PixelsPerMetre;
    frame.OriginX = RoundToPixel((ox - field.left()) / unitsPerPixel);
    frame.OriginY = RoundToPixel((oy - field.top()) / unitsPerPixel);
    // Rounding up lets the trace cover a partial pixel at the field's far edge.
    const int fieldWidth = RoundToPixel(std::ceil(field.width() / unitsPerPixel));
    const int fieldHeight = RoundToPixel(std::ceil(field.height() / unitsPerPixel));

    std::vector<VectorFootprint> footprints(radiators.size());
    FootprintTrace trace;
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        const TRadiatorInfo &r = *radiators[i];
        if (!FootprintCanReach(r, channels, frame, fieldHeight))
            continue;
        TraceFootprintRuns(r, channels, frame, fieldWidth, trace);
        VectorFootprint &f = footprints[i];
        for (const FootprintRun &run : trace.Runs) {
            if (run.Lower.empty())
                continue;
            // Goes forward along the lower edge and back along the upper one, so that closing the
            // subpath yields a ring that does not cross itself between columns.
            f.Path.moveTo(at(run.Lower.front().X, run.Lower.front().Y));
            for (std::size_t k = 1; k < run.Lower.size(); ++k)
                f.Path.lineTo(at(run.Lower[k].X, run.Lower[k].Y));
            for (std::size_t k = run.Upper.size(); k-- > 0;)
                f.Path.lineTo(at(run.Upper[k].X, run.Upper[k].Y));
            f.Path.closeSubpath();
            // Finds the tallest column over all runs; the first one wins a tie. Edges at y 2 and 5
            // in the column at x = 4 put the centre at (4, 3.5).
            for (std::size_t k = 0; k < run.Lower.size() && k < run.Upper.size(); ++k) {
                const double span = (run.Upper[k].Y - run.Lower[k].Y) * upm;
                if (span > f.Span) {
                    f.Span = span;
                    f.Centre = at(run.Lower[k].X, (run.Lower[k].Y + run.Upper[k].Y) / 2);
                }
            }
            // The longest single run counts, not the sum of the runs, since the number has to fit
            // inside one of them.
            f.Length = std::max(f.Length, (run.Lower.back().X - run.Lower.front().X) * upm);
        }
    }

    const bool room = outline.kind == GridOutline::Room && std::isfinite(outline.RoomLength) &&
                      std::isfinite(outline.RoomWidth) && outline.RoomLength > 0 && outline.RoomWidth > 0;
    const QRectF roomRect = room ? QRectF(at(0, outline.RoomWidth), at(outline.RoomLength, 0)).normalized() : QRectF();

    // The uncovered floor: the room tinted, then every footprint cut out.
    if (style.Uncovered && room && style.SeeThroughTint) {
        QPainterPath floor, covered;
        floor.addRect(roomRect.intersected(field));
        // With the default odd-even rule, a spot under two overlapping footprints would count as
        // uncovered. The outlines are all built in the same direction, so winding joins them.
        covered.setFillRule(Qt::WindingFill);
        for (const VectorFootprint &f : footprints)
            covered.addPath(f.Path);
        FillUncovered(painter, covered.isEmpty() ? floor : floor.subtracted(covered), style);
    } else if (style.Uncovered && room) {
        QPainterPath floor;
        floor.addRect(roomRect.intersected(field));
        FillUncovered(painter, floor, style);
        painter.save();
        // This clip replaces the one for the area; the restore below brings that back.
        painter.setClipRect(roomRect.intersected(field));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // White wipes the tint and hatch from covered floor. It has to happen before the floor
        // marks and the grid, which it would also erase.
        for (const VectorFootprint &f : footprints)
            if (!f.Path.isEmpty())
                painter.drawPath(f.Path);
        painter.restore();
    }

    if (style.FloorMarks) {
        painter.save();
        painter.setClipRect(field, Qt::IntersectClip);
        style.FloorMarks(painter, view);
        painter.restore();
    }

    // Grid: lines in the field, labels left of it and below.
    const double step = VectorGridStep(upm / u.mm);
    const double spacing = step * upm;
    const QFontMetricsF labels(style.LabelFont, painter.device());
    // Lines closer than half a millimetre would merge into a grey area, so the grid and its labels
    // are left out.
    if (spacing > u.Mm(0.5) && std::isfinite(spacing)) {
        // The small addition counts a line that lies on the field's edge when rounding puts the
        // quotient at, say, 2.9999999999 instead of 3.
        const long right = long(std::floor((field.right() - ox) / spacing + 1e-9));
        const long left = long(std::floor((ox - field.left()) / spacing + 1e-9));
        const long up = long(std::floor((oy - field.top()) / spacing + 1e-9));
        const long down = long(std::floor((field.bottom() - oy) / spacing + 1e-9));
        const long most = 2000;
        const bool sane = right < most && left < most && up < most && down < most;
        if (sane) {
            QPen solid(ToQColor(GridColor), u.Pt(GridPenPt));
            QPen dotted = solid;
            // Dash lengths are in pen widths: with a 0.4 pt pen, dashes of 0.6 pt and gaps of 1
            // pt.
            dotted.setDashPattern({1.5, 2.5});
            painter.save();
            painter.setClipRect(field);
            // The count is negative when the origin lies outside the field on that side. The loop
            // then starts at 0, and the clip hides lines that fall outside.
            for (long k = -std::max(0L, left); k <= std::max(0L, right); ++k) {
                const double x = ox + k * spacing;
                // Counted from the origin, so every fifth line is solid on both sides of it.
                painter.setPen(k % 5 == 0 ? solid : dotted);
                painter.drawLine(QPointF(x, field.top()), QPointF(x, field.bottom()));
            }
            for (long k = -std::max(0L, down); k <= std::max(0L, up); ++k) {
                const double y = oy - k * spacing;
                painter.setPen(k % 5 == 0 ? solid : dotted);
                painter.drawLine(QPointF(field.left(), y), QPointF(field.right(), y));
            }
            painter.restore();

            const double gap = u.Mm(1);
            const double widest = labels.horizontalAdvance(VectorGridLabel(std::max(left, right) * step));
            const double tallest = labels.height();
            // Spacing follows the widest label, the one farthest from the origin, so labels thin
            // out evenly rather than one by one.
            const long everyX = LabelEvery(spacing, widest + u.Mm(1.5));
            const long everyY = LabelEvery(spacing, tallest + u.Mm(0.5));
            painter.setPen(Qt::black);
            for (long k = -std::max(0L, left); k <= std::max(0L, right); ++k) {
                // Testing the line's index, not its place in the loop, keeps the origin labelled
                // at any spacing.
                if (k % everyX != 0)
                    continue;
                const QString text = VectorGridLabel(double(k) * step);
                QRectF box = LabelBox(labels, text);
                box.moveCenter(QPointF(ox + k * spacing, field.bottom() + gap / 2 + box.height() / 2));
                // A label that would stick out of the area is dropped whole, neither shifted nor
                // cut.
                if (Inside(area, box))
                    WriteText(painter, labels, box, text, style.LabelFont, texts);
            }
            for (long k = -std::max(0L, down); k <= std::max(0L, up); ++k) {
                if (k % everyY != 0)
                    continue;
                const QString text = VectorGridLabel(double(k) * step);
                QRectF box = LabelBox(labels, text);
                box.moveCenter(QPointF(field.left() - gap - box.width() / 2, oy - k * spacing));
                if (Inside(area, box))
                    WriteText(painter, labels, box, text, style.LabelFont, texts);
            }
        }
    }
    // The unit, in the corner below the row labels, as in the window.
    {
        const QString unit = QStringLiteral("m");
        QRectF box = LabelBox(labels, unit);
        box.moveBottomLeft(QPointF(area.left(), area.bottom()));
        painter.setPen(Qt::black);
        WriteText(painter, labels, box, unit, style.LabelFont, texts);
    }

    // Room outline or axes, and the origin.
    painter.save();
    // FitVectorPlot puts the room's corner on the field's corner, so a clip at the field itself
    // would cut half the pen off the left and bottom walls.
    painter.setClipRect(field.adjusted(-u.Pt(RoomPenPt), -u.Pt(RoomPenPt), u.Pt(RoomPenPt), u.Pt(RoomPenPt)));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ToQColor(OutlineColor), u.Pt(RoomPenPt), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (outline.kind == GridOutline::Axes) {
        painter.drawLine(QPointF(field.left(), oy), QPointF(field.right(), oy));
        painter.drawLine(QPointF(ox, field.top()), QPointF(ox, field.bottom()));
    } else if (room) {
        painter.drawRect(roomRect);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(OutlineColor));
    painter.drawEllipse(QPointF(ox, oy), u.Mm(0.75), u.Mm(0.75));
    painter.restore();

    // Footprints in list order, each in its radiator's colour.
    painter.save();
    painter.setClipRect(field);
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < footprints.size(); ++i) {
        if (footprints[i].Path.isEmpty())
            continue;
        painter.setPen(QPen(ToQColor(RadiatorColor(int(i) + 1)), u.Pt(FootprintPenPt), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(footprints[i].Path);
    }
    painter.restore();

    // Numbers go where they cover no other number and no marker's dot:
    // below right of the dot as in the window, else at another corner of
    // it, else nowhere. Then each footprint's number at its centre where it
    // fits inside the outline and is just as clear.
    const double dotR = u.Mm(DotMm) / 2;
    // A marker whose centre lies just outside the field still counts while its dot can reach into
    // it.
    const QRectF markerReach = field.adjusted(-dotR, -dotR, dotR, dotR);
    // Numbers may use the margins above and to the right of the field, but not the label strips to
    // the left and below.
    const QRectF numberReach(field.left(), area.top(), area.right() - field.left(), field.bottom() - area.top());
    std::vector<QPointF> dots(radiators.size());
    std::vector<bool> dotShown(radiators.size(), false);
    // Cells fit a five-digit number, so a usual box touches at most a few of them.
    BoxIndex placed(numberReach, NumberBoxSize(99999, style, painter.device()).size());
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        const TRadiatorInfo &r = *radiators[i];
        // Computed without the clamp in at(), so that a NaN or far-off position is seen for what
        // it is and the marker skipped.
        const QPointF c(ox + r.PosX * upm, oy - r.PosY * upm);
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !markerReach.contains(c))
            continue;
        dots[i] = c;
        dotShown[i] = true;
        // All dots are entered before any number is placed, so an early number cannot cover the
        // dot of a later radiator.
        placed.Insert(QRectF(c.x() - dotR, c.y() - dotR, 2 * dotR, 2 * dotR));
    }
    std::vector<std::optional<QRectF>> markerBoxes(radiators.size());
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        if (!dotShown[i])
            continue;
        const QRectF size = NumberBoxSize(int(i) + 1, style, painter.device());
        const double dx = dotR * 0.7 + size.width() / 2, dy = dotR * 0.7 + size.height() / 2;
        // Tried in order: below right, above right, below left, above left. Radiators earlier in
        // the list choose first.
        for (const QPointF corner : {QPointF(dx, dy), QPointF(dx, -dy), QPointF(-dx, dy), QPointF(-dx, -dy)}) {
            // The offset of 0.7 radii puts the box's corner inside its own dot's square, so
            // without the exception every corner would be refused.
            const QRectF box = size.translated(dots[i] + corner);
            // Its own dot is the one obstacle a box may touch.
            if (Inside(numberReach, box) &&
                !placed.Intersects(box, QRectF(dots[i].x() - dotR, dots[i].y() - dotR, 2 * dotR, 2 * dotR))) {
                markerBoxes[i] = box;
                placed.Insert(box);
                break;
            }
        }
        if (!markerBoxes[i])
            ++result.NumbersLeftOut;
    }
    std::vector<std::optional<QRectF>> footprintBoxes(footprints.size());
    for (std::size_t i = 0; i < footprints.size(); ++i) {
        const VectorFootprint &f = footprints[i];
        if (f.Path.isEmpty())
            continue;
        const QRectF box = NumberBoxSize(int(i) + 1, style, painter.device()).translated(f.Centre);
        // A box of 10 by 8 units needs a span of at least 12.8 and a length of at least 25. The
        // test box is widened by a dot's radius to keep clear of its neighbours. A number refused
        // here is not counted, as the marker has its own.
        if (f.Span < box.height() * 1.6 || f.Length < box.width() * 2.5 || !field.contains(box) ||
            placed.Intersects(box.adjusted(-dotR, -dotR, dotR, dotR)))
            continue;
        footprintBoxes[i] = box;
        placed.Insert(box);
    }

    // Drawing waits until all places are settled; texts receives footprint numbers before marker
    // numbers.
    for (std::size_t i = 0; i < footprints.size(); ++i)
        if (footprintBoxes[i])
            DrawNumberBox(painter, footprintBoxes[i]->center(), int(i) + 1, style, texts);
    // Markers last, on top of everything.
    for (std::size_t i = 0; i < radiators.size(); ++i)
        if (dotShown[i])
            DrawDot(painter, dots[i], int(i) + 1, u);
    // Marker numbers follow the dots because each box overlaps its own dot slightly and has to lie
    // on top.
    for (std::size_t i = 0; i < radiators.size(); ++i)
        if (markerBoxes[i])
            DrawNumberBox(painter, markerBoxes[i]->center(), int(i) + 1, style, texts);
    if (style.Overlay) {
        painter.save();
        painter.setClipRect(field, Qt::IntersectClip);
        style.Overlay(painter, view);
        painter.restore();
    }
    // Pairs with the first save, giving the painter back with the caller's clip, pen, font and
    // render hints.
    painter.restore();
    return result;
}
