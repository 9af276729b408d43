#include "floorplan/SafeSvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

bool IsLocalName(QStringView qualified, QLatin1StringView local)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return qualified.mid(colon + 1) == local;
}

// Pixels of a picture in a "data:" link, or -1 when it holds none that
// Qt reads.
std::int64_t EmbeddedPixels(QStringView link)
{
    const qsizetype comma = link.indexOf(u',');
    if (comma < 0)
        return -1;
    const QStringView header = link.left(comma);
    QByteArray data = link.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1StringView(";base64"), Qt::CaseInsensitive))
        data = QByteArray::fromBase64(data);
    else
        data = QByteArray::fromPercentEncoding(data);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return -1;
    return std::int64_t(size.width()) * size.height();
}

} // namespace

bool LooksLikeSvg(const QByteArray &head)
{
    QXmlStreamReader reader(head.left(64 * 1024));
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return IsLocalName(reader.qualifiedName(), QLatin1StringView("svg"));
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

SafeSvgResult MakeSafeSvg(const QByteArray &bytes, std::int64_t maxEmbeddedPixels)
{
    SafeSvgResult result;
    QXmlStreamReader reader(bytes);
    // Names are copied as written: QtSvg looks its attributes up by their
    // written prefix ("xlink:href").
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    std::int64_t embedded = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (!rootSeen && !IsLocalName(reader.qualifiedName(), QLatin1StringView("svg"))) {
                result.Error = QStringLiteral("it is XML but no SVG drawing");
                return result;
            }
            rootSeen = true;
            if (IsLocalName(reader.qualifiedName(), QLatin1StringView("image"))) {
                QStringView link;
                for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                    if (IsLocalName(attribute.qualifiedName(), QLatin1StringView("href")))
                        link = attribute.value();
                }
                const QStringView trimmed = link.trimmed();
                const std::int64_t pixels =
                    trimmed.startsWith(QLatin1StringView("data:"), Qt::CaseInsensitive) ? EmbeddedPixels(trimmed) : -1;
                if (pixels < 0 || pixels > maxEmbeddedPixels - embedded) {
                    ++result.DroppedImages;
                    reader.skipCurrentElement();
                    break;
                }
                embedded += pixels;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (rootSeen)
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // DTD, comments, processing instructions, unresolved entities: dropped.
            break;
        }
    }
    if (reader.hasError()) {
        result.Error = QStringLiteral("the SVG text is damaged: %1").arg(reader.errorString());
        return result;
    }
    if (!rootSeen) {
        result.Error = QStringLiteral("it holds no SVG drawing");
        return result;
    }
    writer.writeEndDocument();
    result.Svg = std::move(out);
    return result;
}
