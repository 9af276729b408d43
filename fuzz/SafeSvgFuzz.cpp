// Feeds any bytes to the SVG sanitiser. What it lets through must hold no
// <image> with any link but an embedded picture (in any prefix), draw
// within the work cap, and come back the same when sanitised again; what
// it refuses must say why. What passes is then drawn, as a paint would,
// unless it holds text: laying text out is Qt's font code, whose caches the
// leak checker takes for leaks.

#include "floorplan/SafeSvg.h"
#include "fuzz/FuzzChecks.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdint>

namespace {

// Checks the links of every <image>; whether the drawing holds text.
bool CheckOnlyEmbeddedImages(const QByteArray &svg)
{
    bool text = false;
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        Check(token != QXmlStreamReader::DTD && token != QXmlStreamReader::EntityReference);
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.qualifiedName();
        const QStringView local = name.mid(name.lastIndexOf(u':') + 1);
        text = text || local == u"text" || local == u"textArea" || local == u"tspan";
        if (local != u"image")
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            const QStringView attributeName = attribute.qualifiedName();
            if (attributeName.mid(attributeName.lastIndexOf(u':') + 1).compare(u"href", Qt::CaseInsensitive) == 0)
                Check(attribute.value().trimmed().startsWith(QLatin1StringView("data:"), Qt::CaseInsensitive));
        }
    }
    Check(!reader.hasError());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SafeSvgLimits limits;
    limits.MaxEmbeddedPixels = 100'000;
    limits.MaxDrawingWork = 50'000;
    const SafeSvgResult safe = MakeSafeSvg(bytes, limits);
    if (safe.Svg.isEmpty()) {
        Check(!safe.Error.isEmpty());
        return 0;
    }
    Check(safe.Error.isEmpty());
    Check(safe.DrawingWork >= 1 && safe.DrawingWork <= limits.MaxDrawingWork);
    const bool text = CheckOnlyEmbeddedImages(safe.Svg);

    const SafeSvgResult again = MakeSafeSvg(safe.Svg, limits);
    Check(again.Error.isEmpty() && again.DroppedImages == 0);
    Check(again.DrawingWork == safe.DrawingWork);
    Check(again.Svg == safe.Svg);

    if (text)
        return 0;
    QSvgRenderer renderer(safe.Svg);
    if (renderer.isValid()) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, 32, 32));
    }
    return 0;
}
