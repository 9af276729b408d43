#include "floorplan/SafeSvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QMultiHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsLocalName(QStringView qualified, QLatin1StringView local, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return qualified.mid(colon + 1).compare(local, cs) == 0;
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

namespace {

// The drawing as QtSvg will walk it: every element kept, what it draws
// itself, and where a <use> leads.
class DrawingWork
{
public:
    explicit DrawingWork(std::int64_t cap) : FCap(cap) {}

    // A new element under the one open (or the root); returns its index.
    int Open(bool countedByParent)
    {
        const int index = int(FNodes.size());
        FNodes.push_back(Node{});
        if (!FOpen.empty()) {
            Node &parent = FNodes[std::size_t(FOpen.back())];
            if (countedByParent) {
                FNodes.back().NextSibling = parent.FirstChild;
                parent.FirstChild = index;
            }
        }
        FOpen.push_back(index);
        Add(1);
        return index;
    }
    void Close()
    {
        if (!FOpen.empty())
            FOpen.pop_back();
    }
    // Work the open element draws itself.
    void Add(std::int64_t work)
    {
        if (FOpen.empty())
            return;
        std::int64_t &own = FNodes[std::size_t(FOpen.back())].Own;
        own = Saturated(own + std::min(work, FCap + 1));
    }
    void Name(const QString &id) { FIds.insert(id, FOpen.empty() ? -1 : FOpen.back()); }
    void Uses(const QString &id)
    {
        if (!FOpen.empty())
            FUses.emplace_back(FOpen.back(), id);
    }
    std::size_t Elements() const { return FNodes.size(); }

    // The work of the whole drawing (the first element), each <use> counted
    // as what it names; a <use> within what it names counts nothing, as
    // QtSvg draws nothing for it.
    std::int64_t Total()
    {
        if (FNodes.empty())
            return 0;
        // Edges to what each <use> names, as extra children.
        std::vector<std::vector<int>> named(FNodes.size());
        for (const auto &[from, id] : FUses) {
            for (auto it = FIds.constFind(id); it != FIds.constEnd() && it.key() == id; ++it) {
                if (*it >= 0)
                    named[std::size_t(from)].push_back(*it);
            }
        }
        enum : std::uint8_t { Unseen, Open, Done };
        std::vector<std::uint8_t> state(FNodes.size(), Unseen);
        std::vector<std::int64_t> work(FNodes.size(), 0);
        // Depth first without recursion: a document may nest deeply.
        struct Step {
            int NodeIndex;
            int NextChild; // -2 before the first child
            std::size_t NextNamed;
        };
        std::vector<Step> stack{{0, -2, 0}};
        state[0] = Open;
        while (!stack.empty()) {
            Step &step = stack.back();
            const Node &node = FNodes[std::size_t(step.NodeIndex)];
            int next = -1;
            if (step.NextChild == -2)
                step.NextChild = node.FirstChild;
            if (step.NextChild >= 0) {
                next = step.NextChild;
                step.NextChild = FNodes[std::size_t(next)].NextSibling;
            } else if (step.NextNamed < named[std::size_t(step.NodeIndex)].size()) {
                next = named[std::size_t(step.NodeIndex)][step.NextNamed++];
            }
            if (next >= 0) {
                if (state[std::size_t(next)] == Unseen) {
                    state[std::size_t(next)] = Open;
                    stack.push_back({next, -2, 0});
                } else if (state[std::size_t(next)] == Done) {
                    work[std::size_t(step.NodeIndex)] =
                        Saturated(work[std::size_t(step.NodeIndex)] + work[std::size_t(next)]);
                }
                continue;
            }
            const int done = step.NodeIndex;
            work[std::size_t(done)] = Saturated(work[std::size_t(done)] + node.Own);
            state[std::size_t(done)] = Done;
            stack.pop_back();
            if (!stack.empty()) {
                std::int64_t &parent = work[std::size_t(stack.back().NodeIndex)];
                parent = Saturated(parent + work[std::size_t(done)]);
            }
        }
        return work[0];
    }

private:
    struct Node {
        std::int64_t Own = 0;
        int FirstChild = -1;
        int NextSibling = -1;
    };
    std::int64_t Saturated(std::int64_t value) const { return std::min(value, FCap + 1); }

    std::int64_t FCap;
    std::vector<Node> FNodes;
    std::vector<int> FOpen;
    QMultiHash<QString, int> FIds;
    std::vector<std::pair<int, QString>> FUses;
};

// Points in path data or a point list: half the numbers it holds.
std::int64_t PathPoints(QStringView data)
{
    std::int64_t numbers = 0;
    bool inNumber = false, afterExponent = false;
    for (const QChar c : data) {
        const bool digit = c.isDigit() || c == u'.';
        const bool sign = (c == u'-' || c == u'+') && !afterExponent;
        if (sign || (digit && !inNumber))
            ++numbers;
        afterExponent = inNumber && (c == u'e' || c == u'E');
        inNumber = digit || sign || afterExponent || (inNumber && (c == u'-' || c == u'+'));
    }
    return (numbers + 1) / 2;
}

// Pixels of embedded pictures per unit of drawing work: a picture is drawn
// as one image, far cheaper per pixel than a path per point.
constexpr std::int64_t PixelsPerWork = 256;

} // namespace

SafeSvgResult MakeSafeSvg(const QByteArray &bytes, const SafeSvgLimits &limits)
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
    DrawingWork work(limits.MaxDrawingWork);
    const auto tooMuch = [&result, &limits] {
        result.DrawingWork = limits.MaxDrawingWork + 1;
        // The same figure in every locale, as the program's other messages give it.
        result.Error = QStringLiteral("it draws more than %1 elements and path points once its repeated "
                                      "parts are counted")
                           .arg(QLocale(QLocale::English).toString(qlonglong(limits.MaxDrawingWork)));
        return result;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.qualifiedName();
            if (!rootSeen && !IsLocalName(element, QLatin1StringView("svg"))) {
                result.Error = QStringLiteral("it is XML but no SVG drawing");
                return result;
            }
            rootSeen = true;
            const QXmlStreamAttributes attributes = reader.attributes();
            std::int64_t pixels = 0;
            if (IsLocalName(element, QLatin1StringView("image"))) {
                // Kept only when every link it holds is a picture embedded here.
                bool keep = false;
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (!IsLocalName(attribute.qualifiedName(), QLatin1StringView("href"), Qt::CaseInsensitive))
                        continue;
                    const QStringView link = attribute.value().trimmed();
                    const std::int64_t linked =
                        link.startsWith(QLatin1StringView("data:"), Qt::CaseInsensitive) ? EmbeddedPixels(link) : -1;
                    keep = linked >= 0 && pixels <= limits.MaxEmbeddedPixels - linked;
                    if (!keep)
                        break;
                    pixels += linked;
                }
                if (!keep || pixels > limits.MaxEmbeddedPixels - embedded) {
                    ++result.DroppedImages;
                    reader.skipCurrentElement();
                    break;
                }
                embedded += pixels;
            }
            // What a <defs> holds is drawn only where a <use> names it.
            work.Open(!IsLocalName(element, QLatin1StringView("defs")));
            if (std::int64_t(work.Elements()) > limits.MaxDrawingWork)
                return tooMuch();
            work.Add(pixels / PixelsPerWork);
            const bool use = IsLocalName(element, QLatin1StringView("use"));
            writer.writeStartElement(element.toString());
            for (const QXmlStreamAttribute &attribute : attributes) {
                const QStringView name = attribute.qualifiedName();
                if (name == u"id" || name == u"xml:id")
                    work.Name(attribute.value().toString());
                else if (name == u"d" || name == u"points")
                    work.Add(PathPoints(attribute.value()));
                else if (use && IsLocalName(name, QLatin1StringView("href")) && attribute.value().startsWith(u'#'))
                    work.Uses(attribute.value().mid(1).toString());
                writer.writeAttribute(name.toString(), attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            work.Close();
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (rootSeen) {
                // Glyphs, however the text is split into pieces.
                if (!reader.isWhitespace())
                    work.Add(std::count_if(reader.text().begin(), reader.text().end(),
                                           [](QChar c) { return !c.isSpace(); }));
                writer.writeCharacters(reader.text().toString());
            }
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
    result.DrawingWork = work.Total();
    if (result.DrawingWork > limits.MaxDrawingWork)
        return tooMuch();
    writer.writeEndDocument();
    result.Svg = std::move(out);
    return result;
}
