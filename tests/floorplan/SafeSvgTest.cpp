// The SVG sanitiser: which pictures may stay (every link of an <image> is
// looked at, whatever its namespace prefix) and how much drawing a document
// may ask for once its <use> elements are expanded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "floorplan/SafeSvg.h"
#include "tests/floorplan/PlanFiles.h"
#include "tests/support/CaseName.h"

namespace {

const QByteArray Head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "xmlns:a=\"http://www.w3.org/1999/xlink\" xmlns:b=\"urn:other\" viewBox=\"0 0 40 20\">";

QByteArray PngData(QColor colour, int side = 20)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
}

// Every link an <image> of the output holds, whatever its prefix.
QStringList ImageLinks(const QByteArray &svg)
{
    QStringList links;
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || !reader.qualifiedName().endsWith(u"image"))
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (attribute.qualifiedName().endsWith(u"href", Qt::CaseInsensitive))
                links << attribute.value().toString();
        }
    }
    return links;
}

struct ImageCase {
    const char *Name;
    QByteArray Attributes; // of one <image>; {secret} is a file, {data} an embedded picture
    bool Kept;
};

// By name: GoogleTest would print the bytes, padding included, which
// valgrind reports as read before being written.
void PrintTo(const ImageCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ImageLinksTest : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageLinksTest, KeepsOnlyEmbeddedPictures)
{
    const ImageCase &c = GetParam();
    const QByteArray attributes =
        QByteArray(c.Attributes).replace("{secret}", "/tmp/secret.png").replace("{data}", PngData(Qt::red));
    const QByteArray svg = Head + "<image x=\"20\" width=\"20\" height=\"20\" " + attributes + "/></svg>";
    const SafeSvgResult safe = MakeSafeSvg(svg, SafeSvgLimits{});
    ASSERT_TRUE(safe.Error.isEmpty()) << safe.Error.toStdString();
    EXPECT_EQ(safe.DroppedImages, c.Kept ? 0 : 1);
    const QStringList links = ImageLinks(safe.Svg);
    EXPECT_EQ(links.isEmpty(), !c.Kept);
    for (const QString &link : links)
        EXPECT_TRUE(link.trimmed().startsWith(QLatin1String("data:image/png"))) << link.left(60).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, ImageLinksTest,
                         ::testing::Values(
                             // The order decided before: only the last href-like attribute was checked.
                             ImageCase{"file_then_data_in_another_prefix", "xlink:href=\"{secret}\" a:href=\"{data}\"",
                                       false},
                             ImageCase{"data_then_file", "a:href=\"{data}\" xlink:href=\"{secret}\"", false},
                             ImageCase{"plain_href_file_beside_data", "xlink:href=\"{data}\" href=\"{secret}\"", false},
                             ImageCase{"foreign_namespace_file", "href=\"{data}\" b:href=\"file://{secret}\"", false},
                             ImageCase{"upper_case_name", "xlink:href=\"{data}\" xlink:HREF=\"{secret}\"", false},
                             ImageCase{"element_reference", "xlink:href=\"#other\"", false},
                             ImageCase{"data_that_is_no_picture", "xlink:href=\"data:text/plain,hello\"", false},
                             ImageCase{"no_link", "", false}, ImageCase{"xlink_data", "xlink:href=\"{data}\"", true},
                             ImageCase{"plain_data", "href=\"{data}\"", true},
                             ImageCase{"two_embedded", "href=\"{data}\" xlink:href=\"{data}\"", true},
                             ImageCase{"padded_data", "xlink:href=\"  {data}\"", true}),
                         [](const auto &info) { return CaseName(info.index, info.param.Name); });

// The issue as a user meets it: the local picture is neither drawn nor
// embedded, and the plan's status says a picture was left out.
TEST(SafeSvg, LocalPictureBehindAnEmbeddedOneIsNotDrawn)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(secret));
    const QByteArray svg = Head + "<image x=\"20\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" + secret.toUtf8() +
                           "\" a:href=\"" + PngData(Qt::blue) +
                           "\"/><rect width=\"1\" height=\"1\" fill=\"green\"/></svg>";
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("linked.svg")), svg));
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_TRUE(result.Plan->Note.contains(QLatin1String("1 picture"))) << result.Plan->Note.toStdString();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        result.Plan->Draw(painter, FloorPlanView{QTransform(), 1.0, {}});
    }
    EXPECT_EQ(image.pixel(30, 10), qRgb(255, 255, 255)) << "neither picture is drawn";
    EXPECT_NE(image.pixel(0, 0), qRgb(255, 255, 255)) << "the rest of the drawing is";
}

QByteArray Path(int points)
{
    QByteArray d = "M0 0";
    for (int i = 1; i < points; ++i)
        d += " L" + QByteArray::number(i % 40) + "," + QByteArray::number((i * 7) % 20);
    return d;
}

QByteArray Uses(const char *id, int count)
{
    QByteArray uses;
    for (int i = 0; i < count; ++i)
        uses += QByteArray("<use xlink:href=\"#") + id + "\"/>";
    return uses;
}

struct WorkCase {
    const char *Name;
    QByteArray Body;   // between <svg> and </svg>
    std::int64_t Work; // expected count, the root included
};

void PrintTo(const WorkCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DrawingWorkTest : public ::testing::TestWithParam<WorkCase>
{
};

// Work: one per element, half the numbers of path data, one per character
// that is no space.
// The cap in these cases is 10,000.
TEST_P(DrawingWorkTest, CountsWhatIsDrawnAndRefusesBeyondTheCap)
{
    const WorkCase &c = GetParam();
    SafeSvgLimits limits;
    limits.MaxDrawingWork = 10'000;
    const SafeSvgResult safe = MakeSafeSvg(Head + c.Body + "</svg>", limits);
    if (c.Work > limits.MaxDrawingWork) {
        EXPECT_TRUE(safe.Svg.isEmpty());
        EXPECT_EQ(safe.DrawingWork, limits.MaxDrawingWork + 1);
        EXPECT_EQ(safe.Error.toStdString(),
                  "it draws more than 10,000 elements and path points once its repeated parts are counted");
    } else {
        EXPECT_TRUE(safe.Error.isEmpty()) << safe.Error.toStdString();
        EXPECT_FALSE(safe.Svg.isEmpty());
        EXPECT_EQ(safe.DrawingWork, c.Work);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FanOut, DrawingWorkTest,
    ::testing::Values(
        WorkCase{"path", "<path d=\"" + Path(1000) + "\"/>", 1 + 1 + 1000},
        WorkCase{"points_with_exponents_and_signs", "<polyline points=\"1e-1-2 3E+2,4 -.5.5\"/>", 1 + 1 + 3},
        // <defs> is drawn only through the uses that name it.
        WorkCase{"defs_used_nine_times", "<defs><path id=\"p\" d=\"" + Path(1000) + "\"/></defs>" + Uses("p", 9),
                 1 + 9 * (1 + 1 + 1000)},
        WorkCase{"defs_used_ten_times", "<defs><path id=\"p\" d=\"" + Path(1000) + "\"/></defs>" + Uses("p", 10),
                 1 + 10 * (1 + 1 + 1000)},
        WorkCase{"use_before_what_it_names", Uses("p", 10) + "<defs><path id=\"p\" d=\"" + Path(1000) + "\"/></defs>",
                 1 + 10 * (1 + 1 + 1000)},
        WorkCase{"drawn_and_used", "<path id=\"p\" d=\"" + Path(3000) + "\"/>" + Uses("p", 3), 1 + 4 * (1 + 3000) + 3},
        // 5 x 5 x 5 copies of a 100-point path: a file of a few kB.
        WorkCase{"uses_of_uses",
                 "<defs><path id=\"a\" d=\"" + Path(100) + "\"/><g id=\"b\">" + Uses("a", 5) + "</g><g id=\"c\">" +
                     Uses("b", 5) + "</g><g id=\"d\">" + Uses("c", 5) + "</g></defs>" + Uses("d", 1),
                 1 + 1 + 1 + 5 * (1 + 1 + 5 * (1 + 1 + 5 * (1 + 101)))},
        // QtSvg draws nothing for a <use> inside what it names.
        WorkCase{"use_of_itself", "<g id=\"loop\"><use xlink:href=\"#loop\"/><rect/></g>", 1 + 1 + 1 + 1},
        WorkCase{"text", "<text>" + QByteArray(20'000, 'x') + "</text>", 1 + 1 + 20'000},
        WorkCase{"text_with_spaces", "<text> a b\n<tspan>c </tspan> d</text>", 1 + 1 + 1 + 4},
        WorkCase{"elements", QByteArray("<g/>").repeated(10'000), 1 + 10'000},
        WorkCase{"deep", QByteArray("<g>").repeated(5'000) + QByteArray("</g>").repeated(5'000), 1 + 5'000}),
    [](const auto &info) { return CaseName(info.index, info.param.Name); });

// The file the issue measured: a 20,000-point path used 100,000 times,
// refused at once by the default cap instead of drawing for minutes.
TEST(SafeSvg, FanOutIsRefusedBeforeDrawing)
{
    QTemporaryDir dir;
    const QByteArray svg = Head + "<defs><path id=\"p\" fill=\"none\" stroke=\"black\" d=\"" + Path(20'000) +
                           "\"/></defs>" + Uses("p", 100'000) + "</svg>";
    const auto result = Load(WriteBytes(dir.filePath(QStringLiteral("fan.svg")), svg));
    EXPECT_FALSE(result.Plan);
    EXPECT_EQ(result.Error.toStdString(),
              "fan.svg cannot be opened as a floor plan: it draws more than 3,000,000 elements and path points once "
              "its repeated parts are counted.");
}

} // namespace
