#include "floorplan/DxfReader.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <numbers>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// dxflib reads a line into 1024 bytes; longer values are cut here, at a
// character boundary.
constexpr std::size_t MaxValueBytes = 1000;
// MTEXT continues its text in chunks of 250 characters.
constexpr int MaxTextChunks = 256;
// Coordinates beyond this are no building.
constexpr double MaxCoordinate = 1e12;
// A text costs about this many path elements of memory.
constexpr std::size_t TextCost = 8;

struct Group {
    int Code = 0;
    std::string_view Value;
};

// The group codes each kept object needs; every other code is dropped.
const std::unordered_set<int> *KeptCodes(std::string_view type)
{
    static const std::unordered_set<int> layer{2, 62, 70};
    static const std::unordered_set<int> block{2, 8, 10, 20, 70};
    static const std::unordered_set<int> endblk{8};
    static const std::unordered_set<int> line{8, 62, 67, 10, 20, 11, 21};
    static const std::unordered_set<int> arc{8, 62, 67, 10, 20, 40, 50, 51, 210, 220, 230};
    static const std::unordered_set<int> circle{8, 62, 67, 10, 20, 40, 210, 220, 230};
    static const std::unordered_set<int> polyline{8, 62, 67, 70, 210, 220, 230};
    static const std::unordered_set<int> vertex{8, 10, 20, 42, 70};
    static const std::unordered_set<int> text{8, 62, 67, 1, 10, 20, 11, 21, 40, 41, 50, 72, 73, 210, 220, 230};
    static const std::unordered_set<int> mtext{8, 62, 67, 1, 3, 10, 20, 11, 21, 40, 41, 50, 71, 210, 220, 230};
    static const std::unordered_set<int> insert{8, 62, 67, 2, 10, 20, 41, 42, 43, 50, 70, 71, 44, 45, 210, 220, 230};
    if (type == "LAYER")
        return &layer;
    if (type == "BLOCK")
        return &block;
    if (type == "ENDBLK" || type == "SEQEND")
        return &endblk;
    if (type == "LINE")
        return &line;
    if (type == "ARC")
        return &arc;
    if (type == "CIRCLE")
        return &circle;
    if (type == "POLYLINE")
        return &polyline;
    if (type == "VERTEX")
        return &vertex;
    if (type == "TEXT")
        return &text;
    if (type == "MTEXT")
        return &mtext;
    if (type == "INSERT")
        return &insert;
    return nullptr;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string_view CutToLimit(std::string_view s)
{
    if (s.size() <= MaxValueBytes)
        return s;
    std::size_t n = MaxValueBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

// The group stream dxflib reads, made object by object from the file's
// bytes as dxflib asks for more.
class GroupFilter : public std::streambuf
{
public:
    // The segments are read one after the other, each ending at a line's end.
    GroupFilter(std::vector<std::string_view> segments, const DxfLimits &limits, const std::atomic<bool> *cancel,
                const std::function<void(double)> &progress)
        : FSegments(std::move(segments)), FLimits(limits), FCancel(cancel), FProgress(progress)
    {
        for (const std::string_view segment : FSegments)
            FTotal += segment.size();
        FData = FSegments.empty() ? std::string_view() : FSegments.front();
    }

    bool Cancelled() const { return FCancel && FCancel->load(std::memory_order_relaxed); }
    void StopWhen(const bool *stop) { FStop = stop; }
    bool Cut() const { return FCut; }
    bool Damaged() const { return FDamaged; }
    bool Ended() const { return FSawEof; }
    std::size_t Objects() const { return FObjects; }

protected:
    int_type underflow() override
    {
        while (gptr() == egptr()) {
            if (!Fill())
                return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    bool NextLine(std::string_view &line)
    {
        while (FPos >= FData.size()) {
            if (++FSegment >= FSegments.size())
                return false;
            FDone += FData.size();
            FData = FSegments[FSegment];
            FPos = 0;
        }
        const std::size_t end = FData.find('\n', FPos);
        const std::size_t stop = end == std::string_view::npos ? FData.size() : end;
        line = FData.substr(FPos, stop - FPos);
        FPos = end == std::string_view::npos ? FData.size() : end + 1;
        return true;
    }

    // False at the end of the bytes, or where a group code is no number.
    bool NextGroup(Group &group)
    {
        std::string_view codeLine, valueLine;
        if (!NextLine(codeLine))
            return false;
        if (!NextLine(valueLine)) {
            FDamaged = !Trimmed(codeLine).empty();
            return false;
        }
        const std::string_view code = Trimmed(codeLine);
        const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), group.Code);
        if (error != std::errc() || end != code.data() + code.size()) {
            FDamaged = true;
            return false;
        }
        group.Value = CutToLimit(Trimmed(valueLine));
        return true;
    }

    void Put(int code, std::string_view value)
    {
        FOut += std::to_string(code);
        FOut += '\n';
        FOut += value;
        FOut += '\n';
    }

    // A vertex count that matches the vertices, and no bulge before the
    // first vertex: dxflib sizes and indexes its array by them.
    void PutLightPolyline()
    {
        int vertices = 0;
        for (const Group &g : FObject)
            vertices += g.Code == 10;
        if (vertices == 0)
            return;
        Put(0, "LWPOLYLINE");
        for (const Group &g : FObject) {
            if (g.Code == 8 || g.Code == 62 || g.Code == 67 || g.Code == 70 || g.Code == 210 || g.Code == 220 ||
                g.Code == 230)
                Put(g.Code, g.Value);
        }
        Put(90, std::to_string(vertices));
        bool vertexSeen = false;
        for (const Group &g : FObject) {
            vertexSeen = vertexSeen || g.Code == 10;
            if (g.Code == 10 || (vertexSeen && (g.Code == 20 || g.Code == 42)))
                Put(g.Code, g.Value);
        }
        ++FObjects;
    }

    void PutObject()
    {
        if (FObject.empty())
            return;
        const Group &head = FObject.front();
        if (head.Code == 9) {
            if (head.Value != "$INSUNITS")
                return;
            for (const Group &g : FObject) {
                if (g.Code == 70) {
                    Put(9, head.Value);
                    Put(70, g.Value);
                    return;
                }
            }
            return;
        }
        if (head.Value == "LWPOLYLINE") {
            PutLightPolyline();
            return;
        }
        const auto *codes = KeptCodes(head.Value);
        if (!codes)
            return;
        Put(0, head.Value);
        int chunks = 0;
        for (std::size_t i = 1; i < FObject.size(); ++i) {
            const Group &g = FObject[i];
            if (!codes->count(g.Code) || (g.Code == 3 && ++chunks > MaxTextChunks))
                continue;
            Put(g.Code, g.Value);
        }
        ++FObjects;
    }

    bool Fill()
    {
        FOut.clear();
        if (FFinished)
            return false;
        while (FOut.empty()) {
            // A cancelled read ends without closing its last object: the
            // drawing is thrown away.
            if (Cancelled()) {
                FFinished = true;
                return false;
            }
            if (FStop && *FStop) {
                Put(0, "EOF");
                FFinished = true;
                break;
            }
            Group g;
            if (!NextGroup(g)) {
                PutObject();
                Put(0, "EOF");
                FFinished = true;
                break;
            }
            if (g.Code == 0 || g.Code == 9) {
                PutObject();
                FObject.clear();
                if (g.Code == 0 && g.Value == "EOF") {
                    FSawEof = true;
                    Put(0, "EOF");
                    FFinished = true;
                    break;
                }
                if (FObjects >= FLimits.MaxEntities) {
                    FCut = true;
                    Put(0, "EOF");
                    FFinished = true;
                    break;
                }
            }
            FObject.push_back(g);
        }
        if (FProgress && FTotal > 0)
            FProgress(double(FDone + FPos) / double(FTotal));
        setg(FOut.data(), FOut.data(), FOut.data() + FOut.size());
        return true;
    }

    std::vector<std::string_view> FSegments;
    std::size_t FSegment = 0, FTotal = 0, FDone = 0; // FDone: bytes of the segments before this one
    std::string_view FData;
    std::size_t FPos = 0;
    const DxfLimits &FLimits;
    const std::atomic<bool> *FCancel;
    const std::function<void(double)> &FProgress;
    std::vector<Group> FObject;
    std::string FOut;
    std::size_t FObjects = 0;
    const bool *FStop = nullptr;
    bool FFinished = false, FCut = false, FDamaged = false, FSawEof = false;
};

QString DecodeText(const std::string &bytes)
{
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}

// The text a TEXT or MTEXT shows: control codes ("%%d", "\U+00B0") turned
// into characters, MTEXT formatting dropped, "\P" a line break.
QString PlainText(const QString &raw, bool mtext)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'%' && i + 2 < raw.size() && raw[i + 1] == u'%') {
            const QChar k = raw[i + 2].toLower();
            i += 2;
            if (k == u'd')
                out += QChar(0x00B0);
            else if (k == u'p')
                out += QChar(0x00B1);
            else if (k == u'c')
                out += QChar(0x2300);
            else if (k == u'%')
                out += u'%';
            continue;
        }
        if (c == u'\\' && i + 1 < raw.size()) {
            const QChar k = raw[i + 1];
            if ((k == u'U' || k == u'u') && i + 6 < raw.size() && raw[i + 2] == u'+') {
                bool ok = false;
                const uint code = raw.mid(i + 3, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(code));
                    i += 6;
                    continue;
                }
            }
            if (mtext) {
                if (k == u'P') {
                    out += u'\n';
                    ++i;
                    continue;
                }
                if (k == u'~') {
                    out += QChar(0x00A0);
                    ++i;
                    continue;
                }
                if (k == u'\\' || k == u'{' || k == u'}') {
                    out += k;
                    ++i;
                    continue;
                }
                if (QStringLiteral("LlOoKkNX").contains(k)) {
                    ++i;
                    continue;
                }
                if (k == u'S') {
                    // Stacked fractions: "\S1/2;" or "\S1^2;".
                    const qsizetype end = raw.indexOf(u';', i + 2);
                    const QString part = raw.mid(i + 2, (end < 0 ? raw.size() : end) - i - 2);
                    out += QString(part).replace(u'^', u'/').replace(u'#', u'/');
                    i = end < 0 ? raw.size() : end;
                    continue;
                }
                // Codes with an argument up to ";": font, height, colour...
                const qsizetype end = raw.indexOf(u';', i + 2);
                i = end < 0 ? raw.size() : end;
                continue;
            }
        }
        if (mtext && (c == u'{' || c == u'}'))
            continue;
        out += c;
    }
    return out;
}

bool Usable(double v)
{
    return std::isfinite(v) && std::abs(v) <= MaxCoordinate;
}

struct BlockRef {
    QString Name;     // folded
    QTransform Scale; // the block's own scale, then the array offset, then
    QTransform Turn;  // its rotation (and mirror) and insertion point
    int Columns = 1, Rows = 1;
    double ColumnSpacing = 0, RowSpacing = 0;
    int Layer = 0;
    int Colour = 256;
};

// Entities of model space or of one block, in its own coordinates: paths
// by raw layer and colour index, texts, and the inserts of other blocks.
struct Container {
    struct Key {
        int Layer, Colour;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.Layer, key.Colour); }
    };
    struct Entry {
        Key Of;
        QPainterPath Path;
        std::size_t Entities = 0;
    };
    QHash<Key, int> Index;
    std::vector<Entry> Paths;
    struct RawText {
        int Layer, Colour;
        QTransform Place;
        double Height;
        QString Content;
        Qt::Alignment Align;
    };
    std::vector<RawText> Texts;
    std::vector<BlockRef> Inserts;
    QPointF Base;
    std::size_t Cost = 0; // elements and texts held
    bool Expanding = false;

    // The path an entity of that layer and colour goes to, counting it.
    QPainterPath &PathFor(int layer, int colour)
    {
        const Key key{layer, colour};
        auto it = Index.constFind(key);
        if (it == Index.constEnd()) {
            it = Index.insert(key, int(Paths.size()));
            Paths.push_back({key, QPainterPath(), 0});
        }
        Entry &entry = Paths[std::size_t(*it)];
        ++entry.Entities;
        return entry.Path;
    }
    bool Empty() const { return Paths.empty() && Texts.empty() && Inserts.empty(); }
};

} // namespace

// Gathers dxflib's entities into containers, then expands model space into
// the drawing.
class DxfBuilder : public DL_CreationAdapter
{
public:
    DxfBuilder(const DxfLimits &limits, const std::atomic<bool> *cancel) : FLimits(limits), FCancel(cancel)
    {
        FDrawing = std::make_unique<DxfDrawing>();
        LayerIndex(QStringLiteral("0"));
        FCurrent = &FModel;
    }

    bool ReadCut() const { return FReadCut; }
    // Adds another reader's drawing of the same file to this one.
    static void Merge(DxfDrawing &into, DxfDrawing &from);
    // Set once reading more is pointless; the filter then ends the stream.
    const bool *StopFlag() const { return &FStop; }

    void setVariableInt(const std::string &key, int value, int) override
    {
        if (key == "$INSUNITS")
            FDrawing->FMetresPerUnit = DxfUnitInMetres(value);
    }

    void addLayer(const DL_LayerData &data) override
    {
        const int index = LayerIndex(DecodeText(data.name));
        const int colour = getAttributes().getColor();
        DxfDrawing::Layer &layer = FDrawing->FLayers[std::size_t(index)];
        layer.Colour = DxfIndexColour(std::abs(colour));
        layer.On = colour >= 0 && !(data.flags & 1) && !data.off;
    }

    void addBlock(const DL_BlockData &data) override
    {
        const QString name = DecodeText(data.name).toCaseFolded();
        // Paper space and a second block of a name already taken are read
        // and thrown away.
        if (name.startsWith(u"*paper_space") || FBlocks.contains(name)) {
            FScratch = Container();
            FCurrent = &FScratch;
            return;
        }
        Container &block = FBlocks[name];
        block.Base = Usable(data.bpx) && Usable(data.bpy) ? QPointF(data.bpx, data.bpy) : QPointF();
        FCurrent = &block;
    }

    void endBlock() override
    {
        FinishPolyline();
        FCurrent = &FModel;
    }

    void addLine(const DL_LineData &d) override
    {
        if (!Take(2) || !Usable(d.x1) || !Usable(d.y1) || !Usable(d.x2) || !Usable(d.y2))
            return;
        if (QPainterPath *path = Path()) {
            path->moveTo(d.x1, d.y1);
            path->lineTo(d.x2, d.y2);
        }
    }

    void addArc(const DL_ArcData &d) override
    {
        if (!Take(13) || !Usable(d.cx) || !Usable(d.cy) || !Usable(d.radius) || !(d.radius > 0) ||
            !std::isfinite(d.angle1) || !std::isfinite(d.angle2))
            return;
        double start = d.angle1, end = d.angle2, cx = d.cx;
        // Seen from below (extrusion pointing down), the arc is mirrored.
        if (Mirrored()) {
            cx = -cx;
            start = 180 - d.angle2;
            end = 180 - d.angle1;
        }
        double sweep = std::fmod(end - start, 360.0);
        if (sweep <= 0)
            sweep += 360;
        if (QPainterPath *path = Path())
            AddArc(*path, QPointF(cx, d.cy), d.radius, start, sweep, true);
    }

    void addCircle(const DL_CircleData &d) override
    {
        if (!Take(13) || !Usable(d.cx) || !Usable(d.cy) || !Usable(d.radius) || !(d.radius > 0))
            return;
        const double cx = Mirrored() ? -d.cx : d.cx;
        if (QPainterPath *path = Path())
            path->addEllipse(QPointF(cx, d.cy), d.radius, d.radius);
    }

    void addPolyline(const DL_PolylineData &d) override
    {
        FinishPolyline();
        FPolyline.Open = true;
        // Meshes and polyface meshes are surfaces, not lines of a plan.
        FPolyline.Skip = (d.flags & (16 | 64)) != 0 || PaperSpace();
        FPolyline.Closed = (d.flags & 1) != 0;
        FPolyline.Mirrored = Mirrored();
        FPolyline.Layer = LayerIndex(DecodeText(getAttributes().getLayer()));
        FPolyline.Colour = getAttributes().getColor();
        FPolyline.Points.clear();
    }

    void addVertex(const DL_VertexData &d) override
    {
        if (!FPolyline.Open || FPolyline.Skip)
            return;
        if (!Take(4) || !Usable(d.x) || !Usable(d.y))
            return;
        const double bulge = std::isfinite(d.bulge) ? std::clamp(d.bulge, -1e6, 1e6) : 0;
        FPolyline.Points.push_back(
            {QPointF(FPolyline.Mirrored ? -d.x : d.x, d.y), FPolyline.Mirrored ? -bulge : bulge});
    }

    void endEntity() override { FinishPolyline(); }
    void endSequence() override { FinishPolyline(); }

    void addText(const DL_TextData &d) override
    {
        const bool aligned =
            (d.hJustification != 0 && d.hJustification != 3 && d.hJustification != 5) || d.vJustification != 0;
        const double x = aligned ? d.apx : d.ipx, y = aligned ? d.apy : d.ipy;
        Qt::Alignment align;
        switch (d.hJustification) {
        case 1:
            align = Qt::AlignHCenter;
            break;
        case 2:
            align = Qt::AlignRight;
            break;
        case 4:
            align = Qt::AlignHCenter;
            break;
        default:
            align = Qt::AlignLeft;
            break;
        }
        switch (d.hJustification == 4 ? 2 : d.vJustification) {
        case 1:
            align |= Qt::AlignBottom;
            break;
        case 2:
            align |= Qt::AlignVCenter;
            break;
        case 3:
            align |= Qt::AlignTop;
            break;
        default:
            align |= Qt::AlignBaseline;
            break;
        }
        const double widthFactor = std::isfinite(d.xScaleFactor) && d.xScaleFactor > 0 ? d.xScaleFactor : 1;
        AddText(x, y, d.height, widthFactor, d.angle, PlainText(DecodeText(d.text), false), align);
    }

    void addMTextChunk(const std::string &text) override
    {
        if (FChunks.size() < MaxValueBytes * MaxTextChunks)
            FChunks += text;
    }

    void addMText(const DL_MTextData &d) override
    {
        const std::string raw = FChunks + d.text;
        FChunks.clear();
        static const Qt::Alignment columns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const Qt::Alignment rows[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        const int point = std::clamp(d.attachmentPoint, 1, 9) - 1;
        AddText(d.ipx, d.ipy, d.height, 1, d.angle, PlainText(DecodeText(raw), true),
                columns[point % 3] | rows[point / 3]);
    }

    void addInsert(const DL_InsertData &d) override
    {
        if (PaperSpace() || !Take(1))
            return;
        if (!Usable(d.ipx) || !Usable(d.ipy) || !std::isfinite(d.sx) || !std::isfinite(d.sy) || d.sx == 0 ||
            d.sy == 0 || std::abs(d.sx) > 1e6 || std::abs(d.sy) > 1e6 || !std::isfinite(d.angle) || !Usable(d.colSp) ||
            !Usable(d.rowSp))
            return;
        BlockRef ref;
        ref.Name = DecodeText(d.name).toCaseFolded();
        ref.Scale = QTransform::fromScale(d.sx, d.sy);
        QTransform turn;
        turn.rotateRadians(d.angle * std::numbers::pi / 180);
        ref.Turn = Mirrored() ? turn * QTransform::fromScale(-1, 1) : turn;
        ref.Turn = ref.Turn * QTransform::fromTranslate(Mirrored() ? -d.ipx : d.ipx, d.ipy);
        ref.Columns = std::max(1, d.cols);
        ref.Rows = std::max(1, d.rows);
        ref.ColumnSpacing = d.colSp;
        ref.RowSpacing = d.rowSp;
        ref.Layer = LayerIndex(DecodeText(getAttributes().getLayer()));
        ref.Colour = getAttributes().getColor();
        FCurrent->Inserts.push_back(ref);
    }

    // Model space with every insert expanded, or null when cancelled.
    std::unique_ptr<DxfDrawing> Finish(QString *note)
    {
        FinishPolyline();
        FBudget = FLimits.MaxElements;
        Expand(FModel, QTransform(), Context{0, 7, false}, 0);
        FModel = Container();
        FBlocks.clear();
        if (FCancel && FCancel->load())
            return nullptr;

        QRectF bounds;
        for (const DxfDrawing::Strokes &strokes : FDrawing->FPaths)
            bounds = bounds.united(strokes.Path.controlPointRect());
        for (const DxfDrawing::Text &text : FDrawing->FTexts)
            bounds = bounds.united(text.Place.mapRect(QRectF(0, 0, 1, 1)));
        FDrawing->FBounds = bounds;
        QStringList notes;
        if (FReadCut || FExpandCut)
            notes << QStringLiteral("only part of the drawing is shown: it holds more than can be drawn");
        if (FSelfInsert)
            notes << QStringLiteral("a block that inserts itself was left out");
        if (FTooDeep)
            notes << QStringLiteral("blocks nested deeper than %1 levels were left out").arg(FLimits.MaxBlockDepth);
        *note = notes.join(QStringLiteral("; "));
        return std::move(FDrawing);
    }

private:
    struct Context {
        int Layer;   // where layer "0" of a block goes
        int ByBlock; // the colour index of BYBLOCK
        bool InBlock;
    };

    struct Polyline {
        bool Open = false, Skip = false, Closed = false, Mirrored = false;
        int Layer = 0, Colour = 256;
        std::vector<std::pair<QPointF, double>> Points;
    };

    bool Mirrored()
    {
        const double *direction = getExtrusion()->getDirection();
        return direction[2] < 0;
    }

    bool PaperSpace() { return FCurrent == &FModel && getAttributes().isInPaperSpace(); }

    int LayerIndex(const QString &name)
    {
        const QString key = name.toCaseFolded();
        auto it = FLayerIndex.constFind(key);
        if (it != FLayerIndex.constEnd())
            return *it;
        const int index = int(FDrawing->FLayers.size());
        FLayerIndex.insert(key, index);
        FDrawing->FLayers.push_back({name, QColor(Qt::black), true});
        return index;
    }

    // Counts what an entity holds against the reading budget.
    bool Take(std::size_t cost)
    {
        if (FHeld + cost > FLimits.MaxElements) {
            // Nothing more can be kept: the rest of the file need not be read.
            FReadCut = true;
            FStop = true;
            return false;
        }
        FHeld += cost;
        FCurrent->Cost += cost;
        return true;
    }

    // Where the entity's strokes go; null for paper space.
    QPainterPath *Path()
    {
        if (PaperSpace())
            return nullptr;
        return &FCurrent->PathFor(LayerIndex(DecodeText(getAttributes().getLayer())), getAttributes().getColor());
    }

    static void AddArc(QPainterPath &path, QPointF centre, double radius, double startDegrees, double sweepDegrees,
                       bool move)
    {
        // The path's angles run clockwise in y-up coordinates; the drawing's
        // counter-clockwise.
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        if (move)
            path.arcMoveTo(box, -startDegrees);
        path.arcTo(box, -startDegrees, -sweepDegrees);
    }

    void FinishPolyline()
    {
        if (!FPolyline.Open)
            return;
        FPolyline.Open = false;
        if (FPolyline.Skip || FPolyline.Points.empty())
            return;
        QPainterPath &path = FCurrent->PathFor(FPolyline.Layer, FPolyline.Colour);
        const auto &points = FPolyline.Points;
        path.moveTo(points.front().first);
        const std::size_t segments = FPolyline.Closed ? points.size() : points.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const QPointF a = points[i].first, b = points[(i + 1) % points.size()].first;
            const double bulge = points[i].second;
            if (std::abs(bulge) < 1e-9 || a == b) {
                path.lineTo(b);
                continue;
            }
            // A bulge is the tangent of a quarter of the arc's angle; the
            // centre lies off the chord's middle on its left for a positive one.
            const QPointF mid = (a + b) / 2;
            const QPointF left(-(b.y() - a.y()), b.x() - a.x());
            const QPointF centre = mid + left * ((1 - bulge * bulge) / (4 * bulge));
            const double radius = std::hypot(a.x() - centre.x(), a.y() - centre.y());
            const double start = std::atan2(a.y() - centre.y(), a.x() - centre.x()) * 180 / std::numbers::pi;
            const double sweep = 4 * std::atan(bulge) * 180 / std::numbers::pi;
            if (!Usable(radius) || !std::isfinite(start)) {
                path.lineTo(b);
                continue;
            }
            AddArc(path, centre, radius, start, sweep, false);
        }
    }

    void AddText(double x, double y, double height, double widthFactor, double angle, const QString &content,
                 Qt::Alignment align)
    {
        if (PaperSpace() || content.trimmed().isEmpty() || !Usable(x) || !Usable(y) || !Usable(height) ||
            !(height > 0) || !std::isfinite(angle) || !Take(TextCost))
            return;
        const bool mirrored = Mirrored();
        QTransform place = QTransform::fromScale(height * widthFactor, height);
        QTransform turn;
        turn.rotateRadians(mirrored ? std::numbers::pi - angle : angle);
        place = place * turn * QTransform::fromTranslate(mirrored ? -x : x, y);
        FCurrent->Texts.push_back({LayerIndex(DecodeText(getAttributes().getLayer())), getAttributes().getColor(),
                                   place, height, content, align});
    }

    QColor ResolveColour(int colour, int layer, const Context &context) const
    {
        if (colour == 0)
            colour = context.ByBlock;
        if (colour == 256 || colour == 0)
            return FDrawing->FLayers[std::size_t(layer)].Colour;
        return DxfIndexColour(std::abs(colour));
    }

    int OutputIndex(int layer, QRgb colour)
    {
        const auto key = qMakePair(layer, colour);
        auto it = FOutputIndex.constFind(key);
        if (it != FOutputIndex.constEnd())
            return *it;
        const int index = int(FDrawing->FPaths.size());
        FOutputIndex.insert(key, index);
        FDrawing->FPaths.push_back({layer, QColor::fromRgb(colour), QPainterPath()});
        return index;
    }

    bool Spend(std::size_t cost)
    {
        if (cost > FBudget || (cost == 0 && FBudget == 0)) {
            FExpandCut = true;
            FBudget = 0;
            return false;
        }
        FBudget -= cost;
        return true;
    }

    void Expand(Container &container, const QTransform &toDrawing, const Context &context, int depth)
    {
        for (const Container::Entry &entry : container.Paths) {
            if (FCancel && FCancel->load(std::memory_order_relaxed))
                return;
            const Container::Key &key = entry.Of;
            const QPainterPath &path = entry.Path;
            if (!Spend(std::size_t(path.elementCount())))
                return;
            const int layer = context.InBlock && key.Layer == 0 ? context.Layer : key.Layer;
            const QColor colour = ResolveColour(key.Colour, layer, context);
            const QPainterPath mapped = toDrawing.isIdentity() ? path : toDrawing.map(path);
            const QRectF box = mapped.controlPointRect();
            if (!Usable(box.left()) || !Usable(box.right()) || !Usable(box.top()) || !Usable(box.bottom()))
                continue;
            DxfDrawing::Strokes &out = FDrawing->FPaths[std::size_t(OutputIndex(layer, colour.rgb()))];
            if (out.Path.isEmpty())
                out.Path = mapped;
            else
                out.Path.addPath(mapped);
            FDrawing->FEntities += entry.Entities;
        }
        for (const Container::RawText &text : container.Texts) {
            if (!Spend(TextCost))
                return;
            const int layer = context.InBlock && text.Layer == 0 ? context.Layer : text.Layer;
            const QTransform place = text.Place * toDrawing;
            const QPointF anchor = place.map(QPointF(0, 0));
            if (!Usable(anchor.x()) || !Usable(anchor.y()))
                continue;
            const double scale = std::sqrt(std::abs(toDrawing.determinant()));
            FDrawing->FTexts.push_back({layer, ResolveColour(text.Colour, layer, context), place, text.Height * scale,
                                        text.Content, text.Align});
            ++FDrawing->FEntities;
        }
        for (const BlockRef &ref : container.Inserts) {
            auto found = FBlocks.find(ref.Name);
            if (found == FBlocks.end())
                continue;
            Container &block = found->second;
            if (block.Expanding) {
                FSelfInsert = true;
                continue;
            }
            if (depth >= FLimits.MaxBlockDepth) {
                FTooDeep = true;
                continue;
            }
            const int layer = context.InBlock && ref.Layer == 0 ? context.Layer : ref.Layer;
            int byBlock = ref.Colour;
            if (byBlock == 0)
                byBlock = context.ByBlock;
            Context inner{layer, byBlock == 256 ? 256 : byBlock, true};
            block.Expanding = true;
            for (int row = 0; row < ref.Rows; ++row) {
                for (int column = 0; column < ref.Columns; ++column) {
                    // Every copy costs, so that an array of an empty block ends.
                    if (!Spend(1) || (FCancel && FCancel->load(std::memory_order_relaxed))) {
                        block.Expanding = false;
                        return;
                    }
                    const QTransform place =
                        QTransform::fromTranslate(-block.Base.x(), -block.Base.y()) * ref.Scale *
                        QTransform::fromTranslate(column * ref.ColumnSpacing, row * ref.RowSpacing) * ref.Turn *
                        toDrawing;
                    Expand(block, place, inner, depth + 1);
                }
            }
            block.Expanding = false;
        }
    }

    const DxfLimits &FLimits;
    const std::atomic<bool> *FCancel;
    std::unique_ptr<DxfDrawing> FDrawing;
    QHash<QString, int> FLayerIndex;
    QHash<QPair<int, QRgb>, int> FOutputIndex;
    Container FModel, FScratch;
    std::map<QString, Container> FBlocks;
    Container *FCurrent;
    Polyline FPolyline;
    std::string FChunks;
    std::size_t FHeld = 0, FBudget = 0;
    bool FReadCut = false, FExpandCut = false, FSelfInsert = false, FTooDeep = false, FStop = false;
};

bool LooksLikeDxf(const QByteArray &head)
{
    // The first two lines: group code 0 then SECTION, or a 999 comment.
    const QList<QByteArray> lines = head.left(4096).split('\n');
    if (lines.size() < 2)
        return false;
    const QByteArray code = lines[0].trimmed();
    const QByteArray value = lines[1].trimmed();
    return (code == "0" && value == "SECTION") || code == "999";
}

namespace {

// What one reader made of its part of the bytes.
struct PartRead {
    std::unique_ptr<DxfDrawing> Drawing; // null when cancelled
    QString Note;
    bool Cancelled = false, Damaged = false, Ended = false, Cut = false, ReadCut = false;
};

PartRead ReadPart(std::vector<std::string_view> segments, const DxfLimits &limits, const std::atomic<bool> *cancel,
                  const std::function<void(double)> &progress)
{
    PartRead part;
    GroupFilter filter(std::move(segments), limits, cancel, progress);
    std::istream stream(&filter);
    DxfBuilder builder(limits, cancel);
    filter.StopWhen(builder.StopFlag());
    DL_Dxf dxf;
    dxf.in(stream, &builder);
    part.Cancelled = filter.Cancelled();
    if (!part.Cancelled) {
        part.Drawing = builder.Finish(&part.Note);
        part.Cancelled = !part.Drawing;
    }
    part.Damaged = filter.Damaged();
    part.Ended = filter.Ended();
    part.Cut = filter.Cut();
    part.ReadCut = builder.ReadCut();
    return part;
}

// A large entities section is read by two readers at once: dxflib spends
// most of a large drawing's load turning each number's text into a double
// through a stream of its own, and a second core halves that. The cut lies
// at the start of an entity near the section's middle; the second reader
// gets the header, tables and blocks too, so that its entities find their
// layers and blocks.
struct EntitySplit {
    std::size_t EntitiesAt = 0; // just after the section's opening groups
    std::size_t At = 0;         // the first group of the second half's first entity
};

std::optional<EntitySplit> FindEntitySplit(std::string_view data)
{
    std::size_t pos = 0;
    auto nextLine = [&](std::string_view &line) {
        if (pos >= data.size())
            return false;
        const std::size_t end = data.find('\n', pos);
        const std::size_t stop = end == std::string_view::npos ? data.size() : end;
        line = data.substr(pos, stop - pos);
        pos = end == std::string_view::npos ? data.size() : end + 1;
        return true;
    };
    std::size_t entitiesAt = 0;
    bool section = false;
    std::vector<std::size_t> starts; // entities the cut may fall before
    while (true) {
        const std::size_t groupAt = pos;
        std::string_view codeLine, valueLine;
        if (!nextLine(codeLine) || !nextLine(valueLine))
            return std::nullopt;
        const std::string_view codeText = Trimmed(codeLine);
        int code = 0;
        const auto [end, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (error != std::errc() || end != codeText.data() + codeText.size())
            return std::nullopt; // damaged: one reader finds out where
        const std::string_view value = Trimmed(valueLine);
        if (entitiesAt == 0) {
            if (section && code == 2 && value == "ENTITIES")
                entitiesAt = pos;
            section = code == 0 && value == "SECTION";
            continue;
        }
        if (code != 0)
            continue;
        if (value == "ENDSEC" || value == "EOF")
            break;
        // Not inside a polyline's vertices or an insert's attributes.
        if (value == "LINE" || value == "ARC" || value == "CIRCLE" || value == "LWPOLYLINE" || value == "TEXT" ||
            value == "MTEXT" || value == "INSERT")
            starts.push_back(groupAt);
    }
    if (starts.size() < 2)
        return std::nullopt;
    return EntitySplit{entitiesAt, starts[starts.size() / 2]};
}

} // namespace

void DxfBuilder::Merge(DxfDrawing &into, DxfDrawing &from)
{
    QHash<QString, int> layerIndex;
    for (std::size_t i = 0; i < into.FLayers.size(); ++i)
        layerIndex.insert(into.FLayers[i].Name.toCaseFolded(), int(i));
    std::vector<int> layerOf(from.FLayers.size());
    for (std::size_t i = 0; i < from.FLayers.size(); ++i) {
        const QString key = from.FLayers[i].Name.toCaseFolded();
        auto it = layerIndex.constFind(key);
        if (it == layerIndex.constEnd()) {
            it = layerIndex.insert(key, int(into.FLayers.size()));
            into.FLayers.push_back(from.FLayers[i]);
        }
        layerOf[i] = *it;
    }
    QHash<QPair<int, QRgb>, int> pathIndex;
    for (std::size_t k = 0; k < into.FPaths.size(); ++k)
        pathIndex.insert(qMakePair(into.FPaths[k].Layer, into.FPaths[k].Colour.rgb()), int(k));
    for (DxfDrawing::Strokes &strokes : from.FPaths) {
        strokes.Layer = layerOf[std::size_t(strokes.Layer)];
        const auto it = pathIndex.constFind(qMakePair(strokes.Layer, strokes.Colour.rgb()));
        if (it != pathIndex.constEnd())
            into.FPaths[std::size_t(*it)].Path.addPath(strokes.Path);
        else {
            pathIndex.insert(qMakePair(strokes.Layer, strokes.Colour.rgb()), int(into.FPaths.size()));
            into.FPaths.push_back(std::move(strokes));
        }
    }
    for (DxfDrawing::Text &text : from.FTexts) {
        text.Layer = layerOf[std::size_t(text.Layer)];
        into.FTexts.push_back(std::move(text));
    }
    into.FBounds = into.FBounds.isNull()   ? from.FBounds
                   : from.FBounds.isNull() ? into.FBounds
                                           : into.FBounds.united(from.FBounds);
    into.FEntities += from.FEntities;
    if (!into.FMetresPerUnit)
        into.FMetresPerUnit = from.FMetresPerUnit;
}

DxfReadResult ReadDxf(const QByteArray &bytes, const DxfLimits &limits, const std::atomic<bool> *cancel,
                      const std::function<void(double)> &progress)
{
    DxfReadResult result;
    const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
    const std::optional<EntitySplit> split =
        data.size() >= limits.SplitFromBytes ? FindEntitySplit(data) : std::nullopt;
    PartRead read;
    if (!split) {
        read = ReadPart({data}, limits, cancel, progress);
    } else {
        // Each reader holds half of what one may, so the limits hold for both together.
        DxfLimits half = limits;
        half.MaxEntities = std::max<std::size_t>(1, limits.MaxEntities / 2);
        half.MaxElements = std::max<std::size_t>(1, limits.MaxElements / 2);
        std::atomic<double> secondShare{0};
        const std::function<void(double)> secondProgress = [&secondShare](double share) { secondShare = share; };
        // Only this thread reports, for both.
        const std::function<void(double)> firstProgress = [&](double share) {
            if (progress)
                progress((share + secondShare.load()) / 2);
        };
        PartRead second;
        std::thread helper([&] {
            second =
                ReadPart({data.substr(0, split->EntitiesAt), data.substr(split->At)}, half, cancel, secondProgress);
        });
        static constexpr std::string_view SectionEnd = "0\nENDSEC\n0\nEOF\n";
        read = ReadPart({data.substr(0, split->At), SectionEnd}, half, cancel, firstProgress);
        helper.join();
        if (!read.Cancelled && !second.Cancelled) {
            DxfBuilder::Merge(*read.Drawing, *second.Drawing);
            if (read.Note.isEmpty())
                read.Note = second.Note;
            else if (!second.Note.isEmpty() && second.Note != read.Note)
                read.Note += QStringLiteral("; ") + second.Note;
        }
        read.Cancelled = read.Cancelled || second.Cancelled;
        read.Damaged = read.Damaged || second.Damaged;
        read.Ended = second.Ended; // the first part's end is the cut's
        read.Cut = read.Cut || second.Cut;
        read.ReadCut = read.ReadCut || second.ReadCut;
    }
    if (read.Cancelled) {
        result.Cancelled = true;
        result.Error = QStringLiteral("cancelled");
        return result;
    }
    result.Drawing = std::move(read.Drawing);
    if (result.Drawing->Entities() == 0) {
        result.Drawing.reset();
        result.Error = read.Damaged ? QStringLiteral("the drawing is damaged")
                                    : QStringLiteral("it holds no lines, arcs, circles or texts to draw");
        return result;
    }
    QStringList notes;
    if (!read.Note.isEmpty())
        notes << read.Note;
    if (read.Cut && !read.ReadCut)
        notes << QStringLiteral("only the first %1 objects of the drawing are shown").arg(limits.MaxEntities);
    if (!read.ReadCut && (read.Damaged || !read.Ended) && !read.Cut)
        notes << QStringLiteral("the drawing ends early; what could be read is shown");
    result.Note = notes.join(QStringLiteral("; "));
    return result;
}
