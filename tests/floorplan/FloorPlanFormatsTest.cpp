/*
 * Writes small raster, SVG, PDF and DXF plans into a temporary folder, loads them and checks kind,
 * bounds and drawn pixels. Drawn paints a plan through a given transform onto white, and the
 * colour predicates then judge single pixels, so a probe's coordinates belong to the transform
 * used just before it. PDF input comes from QPdfWriter and DXF input from the DxfText builder. The
 * last test turns this round: it draws loaded plans into a PDF and searches the inflated streams
 * for paths or an image.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlan.h"
#include "tests/floorplan/PlanFiles.h"
#include "tests/support/CaseName.h"

namespace {

// QImage leaves new pixels uninitialised; the fill is what lets a test read untouched pixels as
// white.
QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws at full opacity. An empty layer list asks for no particular layers; the DXF test relies on
// this showing the layers that are not frozen.
QImage Drawn(const FloorPlan &plan, const QTransform &planToDevice, int w, int h, const QStringList &layers = {})
{
    QImage image = White(w, h);
    QPainter painter(&image);
    plan.Draw(painter, FloorPlanView{planToDevice, 1.0, layers});
    return image;
}

// The PDF's streams, each inflated where it is deflated.
QByteArray InflatedStreams(const QByteArray &pdf)
{
    QByteArray all;
    qsizetype from = 0;
    for (;;) {
        // The marker is 7 characters long, hence start + 7 below. The next search begins 9
        // characters after the end, past the whole of "endstream"; otherwise its tail "stream\n"
        // would be taken for the start of another stream.
        const qsizetype start = pdf.indexOf("stream\n", from);
        if (start < 0)
            break;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const QByteArray data = pdf.mid(start + 7, end - start - 7);
        // Room for 4 MiB. Here size goes into uncompress as the capacity and comes back as the
        // inflated length. A stream that is not zlib data, or needs more room than this, fails and
        // is appended as it stands.
        QByteArray out(qsizetype(1) << 22, '\0');
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                       uLong(data.size())) == Z_OK)
            all += out.left(qsizetype(size));
        else
            all += data;
        from = end + 9;
    }
    return all;
}

// The colour checks use thresholds instead of equality because JPEG coding and smooth scaling
// shift values slightly.
bool Reddish(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool Whitish(QRgb p)
{
    return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
}
// qGray weighs the channels as (11 r + 16 g + 5 b) / 32, so pure red gives 87 and pure blue 39:
// coloured lines count as dark too, and a faint antialiased trace does not.
bool Dark(QRgb p)
{
    return qGray(p) < 200;
}

// A 40 x 30 white picture with a red block over x 10..19, y 5..14.
QImage Picture()
{
    QImage image = White(40, 30);
    QPainter(&image).fillRect(10, 5, 10, 10, Qt::red);
    return image;
}

// The one string serves as file suffix, as the format name for QImage::save and as the test's
// name, so it must hold just letters, digits or underscores.
struct RasterCase {
    const char *format;
};

class RasterFormat : public ::testing::TestWithParam<RasterCase>
{
};

TEST_P(RasterFormat, LoadsInImagePixelsWithYDown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.") + QLatin1String(GetParam().format));
    // Quality 100 keeps the JPEG's losses within the thresholds of Reddish and Whitish.
    ASSERT_TRUE(Picture().save(path, GetParam().format, 100));
    const FloorPlanLoadResult result = Load(path);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const FloorPlan &plan = *result.Plan;
    EXPECT_EQ(plan.Type(), FloorPlan::Kind::Raster);
    EXPECT_EQ(plan.Axis(), PlanAxis::YDown);
    EXPECT_EQ(plan.Bounds(), QRectF(0, 0, 40, 30));
    EXPECT_EQ(plan.FileName, path);
    // Twice the size: the block's middle (15, 10) lands on (30, 20).
    const QImage image = Drawn(plan, QTransform::fromScale(2, 2), 80, 60);
    // This also pins the direction of y: in a picture loaded upside down the block would cover
    // rows 15 to 24, and plan row 10 would be white here.
    EXPECT_TRUE(Reddish(image.pixel(30, 20))) << std::hex << image.pixel(30, 20);
    // Halved, the two white probes are (3, 25) and (35, 5) in the picture, both outside the block.
    EXPECT_TRUE(Whitish(image.pixel(6, 50)));
    EXPECT_TRUE(Whitish(image.pixel(70, 10)));
}

INSTANTIATE_TEST_SUITE_P(Formats, RasterFormat,
                         ::testing::Values(RasterCase{"png"}, RasterCase{"jpg"}, RasterCase{"bmp"}, RasterCase{"tiff"}),
                         [](const auto &info) { return std::string(info.param.format); });

TEST(FloorPlanFormats, OpacityLetsTheBackgroundThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(Picture().save(path));
    const auto result = Load(path);
    ASSERT_TRUE(result.Plan);
    QImage image = White(40, 30);
    {
        // The painter lives in its own scope so that it has ended before the pixels are read.
        QPainter painter(&image);
        result.Plan->Draw(painter, FloorPlanView{QTransform(), 0.35, {}});
    }
    // 35 % red over white.
    const QRgb p = image.pixel(15, 10);
    // Red stays at 0.35 * 255 + 0.65 * 255 = 255, while green and blue keep just the background's
    // share, 0.65 * 255 = 165.75.
    EXPECT_NEAR(qRed(p), 255, 2);
    EXPECT_NEAR(qGreen(p), 166, 3);
    EXPECT_NEAR(qBlue(p), 166, 3);
}

TEST(FloorPlanFormats, SvgIsDrawnInViewBoxUnits)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("plan.svg")),
                                    "<?xml version=\"1.0\"?>\n"
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"100mm\" "
                                    "viewBox=\"0 0 200 100\">\n"
                                    "  <rect x=\"20\" y=\"10\" width=\"40\" height=\"30\" fill=\"#ff0000\"/>\n"
                                    "</svg>\n");
    const auto result = Load(path);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_EQ(result.Plan->Type(), FloorPlan::Kind::Svg);
    // Width and height are given in millimetres, the viewBox in plain numbers. The bounds must
    // equal the viewBox, since a size converted to pixels would move all positions taken from the
    // plan.
    EXPECT_EQ(result.Plan->Bounds(), QRectF(0, 0, 200, 100));
    const QImage image = Drawn(*result.Plan, QTransform::fromTranslate(5, 5), 220, 120);
    // Shifted by 5, the rectangle covers x 25 to 65 and y 15 to 45. The first probe is its centre,
    // the next lies left of it and the last below it.
    EXPECT_TRUE(Reddish(image.pixel(45, 30)));
    EXPECT_TRUE(Whitish(image.pixel(20, 30)));
    EXPECT_TRUE(Whitish(image.pixel(45, 50)));
}

QByteArray PdfOfTwoPages()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the rectangles below are in points
    // from the page's top left corner.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRectF(30, 20, 60, 40), Qt::red);
    writer.newPage();
    painter.fillRect(QRectF(200, 100, 60, 40), Qt::red);
    // Ending the painter completes the document; before that, bytes holds an unfinished PDF.
    painter.end();
    return bytes;
}

TEST(FloorPlanFormats, PdfPageIsRenderedInPoints)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("plan.pdf")), PdfOfTwoPages());
    for (int page : {1, 2}) {
        LoadControl control;
        FloorPlanRequest request{path, page};
        // A4-like sizes are not needed here: 300 points at 200 dpi are 300 * 200 / 72 = 833 pixels
        // across, the width checked below.
        request.PdfDotsPerInch = 200;
        const auto result = LoadFloorPlan(request, control);
        ASSERT_TRUE(result.Plan) << result.Error.toStdString();
        const FloorPlan &plan = *result.Plan;
        EXPECT_EQ(plan.Type(), FloorPlan::Kind::Pdf);
        EXPECT_EQ(plan.PageCount, 2);
        EXPECT_NEAR(plan.Bounds().width(), 300, 0.5);
        EXPECT_NEAR(plan.Bounds().height(), 200, 0.5);
        // Rendered at the resolution asked.
        EXPECT_NEAR(plan.Levels().front().width(), 300 * 200 / 72, 2);
        // The identity transform gives one device pixel per point although the stored picture is
        // about 833 pixels wide: Draw takes plan units, not picture pixels.
        const QImage image = Drawn(plan, QTransform(), 300, 200);
        // The probes are the centres of the two blocks, (30..90, 20..60) on page 1 and (200..260,
        // 100..140) on page 2. They swap roles with the page, so rendering the wrong page fails
        // both checks.
        const QPoint inside = page == 1 ? QPoint(60, 40) : QPoint(230, 120);
        const QPoint outside = page == 1 ? QPoint(230, 120) : QPoint(60, 40);
        EXPECT_TRUE(Reddish(image.pixel(inside))) << page;
        EXPECT_TRUE(Whitish(image.pixel(outside))) << page;
    }
    // Pages count from 1. One past the last is an error that names the page, not a fallback to an
    // existing page.
    const auto missing = Load(path, {}, 3);
    EXPECT_FALSE(missing.Plan);
    EXPECT_TRUE(missing.Error.contains(QLatin1String("no page 3"))) << missing.Error.toStdString();
}

// Makes a one-page PDF with the same point-sized units as PdfOfTwoPages. On a page 200 points wide
// the bar covers x 100 to 101.
QByteArray PdfPage(QSizeF points)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // A black bar one point wide from the page's middle on.
    painter.fillRect(QRectF(points.width() / 2, 0, 1, points.height()), Qt::black);
    painter.end();
    return bytes;
}

struct PdfResolutionCase {
    const char *Name;
    QSizeF Points;
    double DotsPerInch; // asked; 0: none
};

class PdfResolution : public ::testing::TestWithParam<PdfResolutionCase>
{
};

// A page renders with as many pixels as a plan may keep unless a lower
// resolution is asked; 200 dpi always made a small page a blur.
TEST_P(PdfResolution, RendersAsSharpAsTheCapAllows)
{
    const PdfResolutionCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("page.pdf")), PdfPage(c.Points));
    LoadControl control;
    FloorPlanRequest request{path};
    request.PdfDotsPerInch = c.DotsPerInch;
    const auto result = LoadFloorPlan(request, control);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const QImage &picture = result.Plan->Levels().front();
    const std::int64_t cap = FloorPlanLimits{}.MaxPlanPixels;
    // A page of w x h points at p pixels per point takes w * h * p * p pixels; setting that equal
    // to the cap and solving for p gives this root.
    double perPoint = std::sqrt(double(cap) / (c.Points.width() * c.Points.height()));
    // A request can lower the figure but not raise it. Asking 200 dpi means 200 / 72 = 2.78 pixels
    // per point, so the 200 x 100 page comes out near 556 x 278 as long as the cap allows that.
    if (c.DotsPerInch > 0)
        perPoint = std::min(perPoint, c.DotsPerInch / 72);
    EXPECT_NEAR(picture.width(), c.Points.width() * perPoint, 1.5);
    EXPECT_NEAR(picture.height(), c.Points.height() * perPoint, 1.5);
    // The tolerance above covers rounding to whole pixels, but rounding must not carry the product
    // over the cap.
    EXPECT_LE(std::int64_t(picture.width()) * picture.height(), cap);

    // Drawn enlarged 20 times, the bar's edge stays within a few pixels
    // when the picture has them (a 200 dpi one smears it over 7).
    const double scale = 20;
    // The left factor is applied first: the page is shifted so that the bar covers x 2 to 3, then
    // enlarged to device x 40 to 60. The 80-pixel row thus shows both edges of the bar with white
    // on either side.
    const QTransform toDevice =
        QTransform::fromTranslate(-c.Points.width() / 2 + 2, 0) * QTransform::fromScale(scale, scale);
    const QImage drawn = Drawn(*result.Plan, toDevice, 80, 20);
    int grey = 0;
    for (int x = 0; x < drawn.width(); ++x) {
        const int level = qGray(drawn.pixel(x, 10));
        // Adds 1 for a pixel that is neither nearly black nor nearly white, so grey counts the
        // blurred pixels of both edges together.
        grey += level > 40 && level < 215;
    }
    // From 20 pixels per point on, a picture pixel covers at most one device pixel, so each edge
    // can blur by about one. At 2.78 it covers 20 / 2.78 = 7.2 device pixels and the blur must
    // show.
    if (perPoint >= scale)
        EXPECT_LE(grey, 2) << "the edge is sharp";
    else
        EXPECT_GT(grey, 2) << "the edge shows the resolution asked";
}

INSTANTIATE_TEST_SUITE_P(Pages, PdfResolution,
                         ::testing::Values(PdfResolutionCase{"small_page", QSizeF(200, 100), 0},
                                           PdfResolutionCase{"small_page_at_200_dpi", QSizeF(200, 100), 200},
                                           PdfResolutionCase{"a4", QSizeF(595, 842), 0},
                                           PdfResolutionCase{"a0_within_the_cap", QSizeF(2384, 3370), 0},
                                           PdfResolutionCase{"a0_asked_more_than_the_cap", QSizeF(2384, 3370), 600}),
                         [](const auto &info) { return CaseName(info.index, info.param.Name); });

// Drawing (x, y) to device (ox + x, oy - y): y up on the screen.
QTransform DxfToDevice(double ox, double oy, double scale = 1)
{
    // With a scale the result is (ox + scale * x, oy - scale * y); the negative factor turns a
    // y-up drawing for a y-down image.
    return QTransform(scale, 0, 0, -scale, ox, oy);
}

TEST(FloorPlanFormats, DxfEntitiesLayersAndUnits)
{
    DxfText dxf;
    // Unit code 4 is millimetres in DXF, hence the 0.001 metres expected below. The third argument
    // on Hidden marks the layer as frozen. The chair's line lies on layer 0, so it takes layer and
    // colour from the insert, and the checks on Seats depend on that.
    dxf.Units(4)
        .Section("TABLES")
        .Group(0, "TABLE")
        .Group(2, "LAYER")
        .Layer("Walls", 1)
        .Layer("Seats", 5)
        .Layer("Hidden", 3, 1)
        .Group(0, "ENDTAB")
        .EndSection()
        .Section("BLOCKS")
        .Block("Chair")
        .Line("0", 0, 0, 10, 0)
        .EndBlock()
        .EndSection()
        .Section("ENTITIES")
        .Line("Walls", 0, 0, 100, 0)
        .Circle("Seats", 50, 50, 10)
        .Arc("Walls", 150, 50, 40, 0, 90)
        .LightPolyline("Walls", {{0, -100, 1}, {100, -100, 0}})
        .Insert("Seats", "Chair", 200, 0, 2, 90)
        .Line("Hidden", 0, 20, 100, 20)
        .Text("Walls", 0, 120, 20, "Stage")
        .EndSection()
        .End();
    QTemporaryDir dir;
    const QString path = WriteBytes(dir.filePath(QStringLiteral("plan.dxf")), dxf.Bytes());
    const auto result = Load(path);
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const FloorPlan &plan = *result.Plan;
    EXPECT_EQ(plan.Type(), FloorPlan::Kind::Dxf);
    EXPECT_EQ(plan.Axis(), PlanAxis::YUp);
    ASSERT_TRUE(plan.MetresPerUnit());
    EXPECT_DOUBLE_EQ(*plan.MetresPerUnit(), 0.001);
    EXPECT_TRUE(plan.Layers().contains(QStringLiteral("Walls")));
    EXPECT_TRUE(plan.Layers().contains(QStringLiteral("Seats")));
    EXPECT_TRUE(plan.Note.isEmpty()) << plan.Note.toStdString();
    EXPECT_LE(plan.Bounds().left(), 0);
    EXPECT_GE(plan.Bounds().right(), 200);
    // QRectF's top is the smallest y, which in a y-up drawing is the lowest point: the half circle
    // reaches down to -100 - 50 = -150.
    EXPECT_LE(plan.Bounds().top(), -150);

    // Lines through pixel centres, so that a hairline covers one pixel.
    const QTransform toDevice = DxfToDevice(20.5, 300.5);
    // The image has to hold all the probes below: y -150 lands on row 450 and x 210 on column 230.
    const QImage all = Drawn(plan, toDevice, 320, 480);
    // Takes drawing coordinates, so the checks read in the units of the entities above. The point
    // must lie at least one pixel inside the image, and a check for "not dark" covers all nine
    // pixels around it.
    const auto at = [&](const QImage &image, double x, double y) {
        const QPointF p = toDevice.map(QPointF(x, y));
        // The darkest pixel around: a hairline falls between two.
        QRgb darkest = qRgb(255, 255, 255);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb q = image.pixel(int(p.x()) + dx, int(p.y()) + dy);
                if (qGray(q) < qGray(darkest))
                    darkest = q;
            }
        return darkest;
    };
    EXPECT_TRUE(Reddish(at(all, 50, 0))) << "line in layer colour";
    // The rightmost point of the circle, 50 + 10; its centre would be white.
    EXPECT_TRUE(Dark(at(all, 60, 50))) << "circle";
    // The arc runs counter-clockwise from 0 to 90 degrees: through its
    // upper right, not its lower right.
    EXPECT_TRUE(Dark(at(all, 150 + 28.28, 50 + 28.28)));
    // 40 * cos 45 degrees is 28.28, so both probes lie on the arc's full circle and differ just in
    // whether the sweep reaches them.
    EXPECT_FALSE(Dark(at(all, 150 + 28.28, 50 - 28.28)));
    // Bulge 1 from (0, -100) to (100, -100): a half circle below the chord.
    EXPECT_TRUE(Dark(at(all, 50, -150)));
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees and, on a
    // chord of 100, a radius of 50. This probe is where the arc would run if it bent to the other
    // side.
    EXPECT_FALSE(Dark(at(all, 50, -50)));
    // The block's line (0,0)-(10,0), doubled and turned a quarter, at (200, 0):
    // from (200, 0) to (200, 20), in the insert's layer colour (blue).
    EXPECT_TRUE(Dark(at(all, 200, 10)));
    EXPECT_GT(qBlue(at(all, 200, 10)), qRed(at(all, 200, 10)));
    // Without the quarter turn the doubled line would run from (200, 0) to (220, 0) and pass
    // through here.
    EXPECT_FALSE(Dark(at(all, 210, 0)));
    // A frozen layer is not drawn unless asked for.
    EXPECT_FALSE(Dark(at(all, 50, 20)));

    // Naming layers replaces the default choice: "seats" matches Seats regardless of case, Hidden
    // shows although frozen, and Walls is left out.
    const QImage seats = Drawn(plan, toDevice, 320, 480, {QStringLiteral("seats"), QStringLiteral("Hidden")});
    EXPECT_FALSE(Dark(at(seats, 50, 0)));
    EXPECT_TRUE(Dark(at(seats, 60, 50)));
    EXPECT_TRUE(Dark(at(seats, 50, 20)));
    EXPECT_TRUE(Dark(at(seats, 200, 10)));
}

TEST(FloorPlanFormats, DxfTextCarriesItsPlacement)
{
    DxfText dxf;
    dxf.Section("ENTITIES").Text("0", 10, 20, 5, "Stage %%d").EndSection().End();
    QTemporaryDir dir;
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("t.dxf")), dxf.Bytes()));
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    const DxfDrawing &drawing = *result.Plan->Dxf();
    ASSERT_EQ(drawing.Texts().size(), 1u);
    const DxfDrawing::Text &text = drawing.Texts().front();
    // The DXF code %%d stands for the degree sign and is already replaced in the stored text.
    EXPECT_EQ(text.Content, QStringLiteral("Stage \u00B0"));
    // Place maps a unit square to the drawing: the origin goes to the insertion point (10, 20),
    // and one unit up becomes the text height of 5, giving (10, 25).
    EXPECT_EQ(text.Place.map(QPointF(0, 0)), QPointF(10, 20));
    EXPECT_EQ(text.Place.map(QPointF(0, 1)), QPointF(10, 25));
    EXPECT_FALSE(result.Plan->MetresPerUnit()) << "no $INSUNITS: no unit";
}

// The report prints through QPdfWriter: SVG and DXF must reach it as paths,
// a picture as a picture.
TEST(FloorPlanFormats, VectorPlansReachPdfAsPaths)
{
    QTemporaryDir dir;
    const QString svg = WriteBytes(dir.filePath(QStringLiteral("plan.svg")),
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                                   "<path d=\"M10 10 L90 90\" stroke=\"black\"/></svg>");
    DxfText text;
    text.Section("ENTITIES").Line("0", 0, 0, 100, 100).EndSection().End();
    const QString dxf = WriteBytes(dir.filePath(QStringLiteral("plan.dxf")), text.Bytes());
    const QString png = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(Picture().save(png));

    // The flag says whether the plan should reach the PDF as an image; both checks at the end of
    // the loop are driven by it.
    for (const auto &[path, picture] : {std::pair{svg, false}, {dxf, false}, {png, true}}) {
        const auto result = Load(path);
        ASSERT_TRUE(result.Plan) << result.Error.toStdString();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // Painter and writer are destroyed at the end of this scope, the painter first, which
            // completes the PDF before bytes is searched.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            result.Plan->Draw(painter, FloorPlanView{QTransform::fromScale(10, 10), 1.0, {}});
        }
        // Object dictionaries lie outside the streams, so the raw bytes can be searched for this
        // one; page content is deflated and has to be inflated first.
        EXPECT_EQ(bytes.contains("/Subtype /Image"), picture) << path.toStdString();
        // A line segment operator ("x y l") in a page's content.
        static const QRegularExpression lineTo(QStringLiteral("[0-9.] -?[0-9.]+ l\\s"));
        EXPECT_EQ(QString::fromLatin1(InflatedStreams(bytes)).contains(lineTo), !picture) << path.toStdString();
    }
}

} // namespace
