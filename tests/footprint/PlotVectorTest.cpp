/*
 * Checks the vector plot of radiator footprints: the drawing scale and grid step it picks, where
 * its texts land, its colours, and how it copes with extreme input. Scale, grid and ink tests call
 * their functions directly and compare numbers. The others build a Page, adjust its Style if
 * needed, and call Paint, which fits a view to the page and draws through it. They then read the
 * painted pixels, the fitted View and the collected Texts, so Style must be complete before Paint
 * runs.
 */
#include "footprint/PlotVector.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "footprint/RadiatorColors.h"

namespace {

// Radiator records hold Alpha and Beta in radians; the tests write degrees and multiply by this.
constexpr double Deg = std::numbers::pi / 180;

// A page drawn on an image of 300 dots an inch: any paint device will do,
// and the fonts measure at their printed size.
class Page
{
public:
    explicit Page(QSizeF millimetres)
        : Image(int(millimetres.width() * DotsPerMm), int(millimetres.height() * DotsPerMm), QImage::Format_RGB32)
    {
        // The resolution has to be on the image before anything measures text against it: a 7.5 pt
        // font is then 7.5 * 300 / 72 = 31.25 dots high instead of following the default screen
        // resolution.
        Image.setDotsPerMeterX(int(DotsPerMm * 1000));
        Image.setDotsPerMeterY(int(DotsPerMm * 1000));
        // A new QImage holds undefined pixels, and the underlay test expects untouched strips to
        // be white.
        Image.fill(Qt::white);
        Style.LabelFont = QFont(QStringLiteral("Tahoma"));
        Style.LabelFont.setPointSizeF(7.5);
        Style.LabelFont.setBold(true);
        Style.NumberFont = Style.LabelFont;
        // Dots per point, 300 / 72 = 4.17, since a point is 1/72 inch.
        Style.UnitsPerPoint = DotsPerMm * 25.4 / 72;
        Style.Uncovered = true;
    }

    static constexpr double DotsPerMm = 300 / 25.4;
    QRectF Area() const { return QRectF(QPointF(0, 0), QSizeF(Image.size())); }

    // Fits the view first and keeps it, so that a test can turn metres into dots with the same
    // numbers the painting used. The painter is local: it ends on return, before a test reads
    // pixels from Image.
    VectorPlotResult Paint(const TRadiatorList &radiators, double length, double width, int channels)
    {
        View = FitVectorPlot(Area(), length, width, Style, &Image);
        QPainter painter(&Image);
        return PaintVectorPlot(painter, View, GridOutline{GridOutline::Room, length, width}, Style, radiators, channels,
                               &Texts);
    }

    QImage Image;
    VectorPlotStyle Style;
    VectorPlotView View;
    std::vector<VectorPlotText> Texts;
};

TRadiatorList Radiators(std::initializer_list<TRadiatorInfo> list)
{
    // The list owns its records through unique pointers, which an initializer list cannot hand
    // over, so each record is copied into a new one.
    TRadiatorList radiators;
    for (const TRadiatorInfo &r : list)
        radiators.push_back(std::make_unique<TRadiatorInfo>(r));
    return radiators;
}

// A block of radiators, one every `spacing` metres in both directions.
TRadiatorList Crowd(int columns, int rows, double spacing)
{
    TRadiatorList radiators;
    // Starting half a spacing from the walls centres the block: Crowd(40, 20, 5) puts 800
    // radiators at x = 2.5 to 197.5 and y = 2.5 to 97.5, filling a 200 by 100 m room.
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            radiators.push_back(std::make_unique<TRadiatorInfo>(
                TRadiatorInfo{1, 6, spacing / 2 + i * spacing, spacing / 2 + j * spacing, 0, 60 * Deg}));
    return radiators;
}

} // namespace

TEST(PlotVector, ScaleIsTheLargestUsualOneAtWhichTheRoomFits)
{
    struct Case {
        double length, width, widthMm, heightMm, denominator;
    };
    // Each side needs at least metres * 1000 / millimetres, and the larger need decides: for the
    // hall 50000 / 262 = 191 and 35000 / 150 = 233, hence 250.
    const Case cases[] = {
        {50, 35, 262, 150, 250},                               // the hall: 1:233 would fit, 1:250 is the next usual
        {50, 35, 200, 140, 250},                               // exactly
        {2000, 60, 262, 150, 10000},                           // 1:7634 would fit
        {1000, 500, 262, 150, 4000},                           // 1:3816
        {40, 30, 262, 150, 200},        {12, 8, 262, 150, 75}, // 1:53.3: 1:50 is too large
        {0.1, 0.1, 262, 150, 1},                               // never an enlargement
        {NAN, INFINITY, 262, 150, 7.5},                        // as a 1 m room
        {1e5, 10, 262, 150, 400000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const double n = FitDrawingScale(c.length, c.width, c.widthMm, c.heightMm);
        EXPECT_DOUBLE_EQ(n, c.denominator);
        // The NaN row has no real size to compare, and any comparison with NaN would fail. The
        // 1e-9 slack is for rows that fit exactly, such as 50 m at 1:250 on 200 mm.
        if (std::isfinite(c.length) && c.length > 1) {
            EXPECT_LE(c.length * 1000 / n, c.widthMm * (1 + 1e-9));
            EXPECT_LE(c.width * 1000 / n, c.heightMm * (1 + 1e-9));
        }
    }
    // 1e308 m overflows to infinity once turned into millimetres, yet the denominator must stay
    // finite, as the view divides by it.
    EXPECT_TRUE(std::isfinite(FitDrawingScale(1e308, 1e308, 262, 150)));
    EXPECT_GE(FitDrawingScale(1e308, 1e308, 262, 150), 1e308);
    EXPECT_TRUE(std::isfinite(FitDrawingScale(50, 35, 0, -1)));
}

TEST(PlotVector, GridStepIsTheWindowsForWhatAMetreWouldTakeOnScreen)
{
    // Pairs of paper millimetres per metre and the expected step in metres. At 96 pixels an inch 4
    // mm is 15.1 pixels; at 0.1 mm a metre takes 0.38 pixels, so 35 pixels need 93 m, rounded up
    // to 100.
    const std::pair<double, double> cases[] = {
        {4, 2},         // 1:250, 15 screen pixels a metre: the window's 2 m
        {10, 1},        // 1:100, 37 pixels: 1 m
        {1, 11},        // 1:1000, 3.8 pixels: 35 div 3
        {0.5, 35},      // 1:2000, 1.9 pixels: 35 div 1
        {0.1, 100},     // 1:10000, 0.38 pixels: the round step whose lines stand 35 pixels apart or more
        {0.001, 10000}, // 1:1000000
    };
    for (const auto &[mm, step] : cases)
        EXPECT_EQ(VectorGridStep(mm), step) << mm << " mm a metre";
    EXPECT_EQ(VectorGridStep(NAN), 1);
    EXPECT_TRUE(std::isfinite(VectorGridStep(1e-300)));
    // Labels drop the sign, and very large values switch to exponent form, which keeps them short.
    EXPECT_EQ(VectorGridLabel(-20), "20");
    EXPECT_EQ(VectorGridLabel(1e16), "1e+16");
}

// Whatever its size, the whole room lies in the field, and the field and its
// labels in the area.
TEST(PlotVector, TheWholeRoomIsInView)
{
    const std::pair<double, double> rooms[] = {{50, 35}, {2000, 60}, {1000, 500}, {2, 200}, {1e6, 1}, {0.5, 0.3}};
    for (const auto &[length, width] : rooms) {
        SCOPED_TRACE(length);
        Page page({262, 150});
        page.Paint({}, length, width, 4);
        const VectorPlotView &v = page.View;
        // Y grows downwards on the page, so Origin is the room's lower left corner and the
        // rectangle's top lies the room's width above it.
        const QRectF roomRect(v.Origin.x(), v.Origin.y() - width * v.UnitsPerMetre, length * v.UnitsPerMetre,
                              width * v.UnitsPerMetre);
        const double slack = 1e-6 * page.Area().width();
        EXPECT_TRUE(v.Field.adjusted(-slack, -slack, slack, slack).contains(roomRect));
        EXPECT_TRUE(page.Area().contains(v.Field));
        EXPECT_DOUBLE_EQ(v.UnitsPerMetre, Page::DotsPerMm * 1000 / v.ScaleDenominator);
        // The room's outline in the outline colour at its far corner.
        const QPoint corner = roomRect.topRight().toPoint() + QPoint(-1, 1);
        // A room such as 1e6 by 1 m shrinks to a fraction of a dot in one direction, where a pixel
        // one dot inside the corner would no longer be on its outline.
        if (roomRect.width() > 20 && roomRect.height() > 20) {
            EXPECT_EQ(page.Image.pixelColor(corner), ToQColor(OutlineColor)) << corner.x() << "," << corner.y();
        }
    }
}

// The texts of the plot: at least 7 pt, within the area, never over each
// other; every radiator numbered at its marker, and at its footprint where
// there is room.
TEST(PlotVector, NumbersAndLabelsKeepClearOfEachOther)
{
    struct Case {
        const char *label;
        TRadiatorList radiators;
        double length, width;
        bool everyNumber;
    };
    Case cases[] = {
        {"two on the walls", Radiators({{1, 6, 0, 10, 0, 45 * Deg}, {1, 6, 50, 10, 180 * Deg, 45 * Deg}}), 50, 35,
         true},
        {"a corner", Radiators({{1, 6, 50, 0, 135 * Deg, 45 * Deg}}), 50, 35, true},
        {"straight down", Radiators({{1, 6, 25, 17, 0, 90 * Deg}}), 50, 35, true},
        {"crowd", Crowd(40, 20, 5), 200, 100, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.label);
        Page page({262, 150});
        const VectorPlotResult result = page.Paint(c.radiators, c.length, c.width, 32);
        for (std::size_t i = 0; i < page.Texts.size(); ++i) {
            const VectorPlotText &t = page.Texts[i];
            SCOPED_TRACE(t.Text.toStdString());
            EXPECT_GE(t.Font.pointSizeF(), 7.0);
            EXPECT_TRUE(page.Area().contains(t.Box));
            // Measured against the image, so the advance is in the same dots as the box; a text
            // wider than its box could overlap others although the boxes stay apart.
            EXPECT_LE(QFontMetricsF(t.Font, &page.Image).horizontalAdvance(t.Text), t.Box.width() + 1e-6);
            for (std::size_t j = i + 1; j < page.Texts.size(); ++j)
                EXPECT_FALSE(t.Box.intersects(page.Texts[j].Box)) << page.Texts[j].Text.toStdString();
        }
        // With room to spare no number may be dropped. In the crowd some must be, but not all 800,
        // so giving up on numbering altogether fails too.
        if (c.everyNumber) {
            EXPECT_EQ(result.NumbersLeftOut, 0);
            for (std::size_t n = 1; n <= c.radiators.size(); ++n)
                EXPECT_TRUE(std::any_of(page.Texts.begin(), page.Texts.end(), [&](const VectorPlotText &t) {
                    // Grid labels can read "1" or "2" as well; requiring the box to touch the
                    // field tells a radiator's number from those. Touching is enough because a
                    // marker on a wall may have its number partly outside.
                    return t.Text == QString::number(n) && page.View.Field.intersects(t.Box);
                })) << n;
        } else {
            EXPECT_GT(result.NumbersLeftOut, 0);
            EXPECT_LT(result.NumbersLeftOut, int(c.radiators.size()));
        }
    }
}

TEST(PlotVector, AFootprintLargeEnoughCarriesItsNumberAtItsCentre)
{
    // Aimed along +X, 45 degrees down: the footprint lies ahead, clear of the marker.
    Page page({262, 150});
    page.Paint(Radiators({{1, 6, 5, 17, 0, 45 * Deg}, {1, 6, 45, 17, 180 * Deg, 45 * Deg}}), 50, 35, 4);
    for (const int n : {1, 2}) {
        const auto count = std::count_if(page.Texts.begin(), page.Texts.end(), [&](const VectorPlotText &t) {
            return t.Text == QString::number(n) && page.View.Field.contains(t.Box.center());
        });
        EXPECT_EQ(count, 2) << n << ": at the marker and at the footprint";
    }
    // The footprint's number lies ahead of radiator 1, on its beam's line.
    const auto ahead = std::find_if(page.Texts.begin(), page.Texts.end(), [&](const VectorPlotText &t) {
        // Radiator 1 stands at x = 5 m, so a limit of 8 m passes over the number at its marker and
        // finds the one at its footprint.
        return t.Text == "1" && t.Box.center().x() > page.View.Origin.x() + 8 * page.View.UnitsPerMetre;
    });
    // Must stop the test here, because the next check dereferences the iterator.
    ASSERT_NE(ahead, page.Texts.end());
    EXPECT_NEAR(ahead->Box.center().y(), page.View.Origin.y() - 17 * page.View.UnitsPerMetre,
                0.2 * page.View.UnitsPerMetre);
}

TEST(PlotVector, NumberInkReadsOnEveryRadiatorColour)
{
    for (int n = 1; n <= 10; ++n) {
        const QColor fill = ToQColor(RadiatorColor(n));
        const QColor ink = NumberInk(RadiatorColor(n));
        auto luminance = [](const QColor &c) {
            // Undoes the sRGB curve, as luminance adds up only in linear light: a channel of 0.5
            // becomes about 0.21.
            auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        const double a = luminance(fill), b = luminance(ink);
        // Lighter over darker, so the ratio is at least 1 whether the ink is light or dark; black
        // on white gives 1.05 / 0.05 = 21.
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(contrast, 4.5) << "radiator " << n;
    }
    // The tint is of a hue no radiator has.
    const QColor tint = QColor::fromRgb(UncoveredTint);
    for (const TColor c : RadiatorColors)
        EXPECT_GT(std::abs(ToQColor(c).hslHue() - tint.hslHue()), 20) << std::hex << c;
}

TEST(PlotVector, HostileRecordsDrawNothingOutsideTheArea)
{
    const double values[] = {NAN, INFINITY, -INFINITY, 1e308, -1e308};
    TRadiatorList radiators;
    // Each value is tried as height, as X, and as Y and both angles together. The fourth record
    // has ordinary numbers but type 7, for which there is no model.
    for (const double v : values) {
        radiators.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, v, 5, 5, 0, 0.5}));
        radiators.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, v, 5, 0, 0.5}));
        radiators.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 5, v, v, v}));
        radiators.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{7, 6, 5, 5, 0, 0.5}));
    }
    // One ordinary room and one whose size overflows when turned into millimetres, so that bad
    // records meet both a usual and an extreme view.
    for (const double room : {40.0, 1e308}) {
        Page page({100, 80});
        page.Paint(radiators, room, room, 4);
        for (const VectorPlotText &t : page.Texts)
            EXPECT_TRUE(page.Area().contains(t.Box)) << t.Text.toStdString();
    }
}

// A floor plan goes under everything, within the field only.
TEST(PlotVector, UnderlayLiesUnderThePlotWithinTheField)
{
    Page page({150, 100});
    // The check below compares a pixel inside the room with the plan's exact colour, so the
    // marking of uncovered floor is switched off.
    page.Style.Uncovered = false;
    int calls = 0;
    page.Style.Underlay = [&](QPainter &painter, const VectorPlotView &view) {
        ++calls;
        // Fills the whole area on purpose, beyond the field: the strips can stay white only if the
        // painter is clipped when the underlay is called.
        painter.fillRect(view.Area, QColor(0, 200, 0));
    };
    page.Paint(Radiators({{1, 6, 5, 5, 0, 45 * Deg}}), 40, 30, 4);
    EXPECT_EQ(calls, 1);
    const VectorPlotView &v = page.View;
    // Inside the room, away from lines and the footprint: the plan shows.
    const QPointF inside(v.Origin.x() + 33.3 * v.UnitsPerMetre, v.Origin.y() - 25.3 * v.UnitsPerMetre);
    // The fractions 33.3 and 25.3 keep the point off grid lines at whole metres, and it is far
    // from the radiator at (5, 5).
    EXPECT_EQ(page.Image.pixelColor(inside.toPoint()), QColor(0, 200, 0));
    // The label strips stay white.
    const QPointF strip(v.Area.left() + 1, (v.Field.top() + v.Field.bottom()) / 2 + 3);
    EXPECT_EQ(page.Image.pixelColor(strip.toPoint()), QColor(Qt::white));
}
