/*
 * Turns a DXF file's bytes into a DxfDrawing in two stages. A stream buffer cuts the bytes into
 * objects, drops what is not needed and feeds dxflib a rewritten stream; objects that dxflib is
 * not to parse wait in a queue, each marked by a comment in the stream. A builder takes dxflib's
 * callbacks, pops the queue at each mark and gathers model space and the blocks into containers.
 * Once the stream has ended, the inserts are expanded into the drawing, so an insert may come
 * before its block. A large file is read by two threads, each with its own filter and builder, and
 * the results are merged.
 */
#include "floorplan/DxfReader.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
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

// One code and value pair of the file. Value is a view into the file's bytes, so a Group, also one
// waiting in the queue, must not outlive the bytes given to ReadDxf.
struct Group {
    int Code = 0;
    std::string_view Value;
};

// The group codes each kept object needs; every other code is dropped.
const std::unordered_set<int> *KeptCodes(std::string_view type)
{
    // The sets are built at the first call. Two readers may come here at the same time; the
    // language makes the initialisation of function statics wait for one thread, so no lock is
    // needed as long as they stay const.
    static const std::unordered_set<int> layer{2, 6, 62, 70};
    static const std::unordered_set<int> block{2, 8, 10, 20, 70};
    static const std::unordered_set<int> endblk{8};
    static const std::unordered_set<int> line{6, 8, 48, 62, 67, 10, 20, 11, 21};
    static const std::unordered_set<int> arc{6, 8, 48, 62, 67, 10, 20, 40, 50, 51, 210, 220, 230};
    static const std::unordered_set<int> circle{6, 8, 48, 62, 67, 10, 20, 40, 210, 220, 230};
    static const std::unordered_set<int> polyline{6, 8, 48, 62, 67, 70, 210, 220, 230};
    static const std::unordered_set<int> vertex{8, 10, 20, 42, 70};
    static const std::unordered_set<int> text{8, 62, 67, 1, 10, 20, 11, 21, 40, 41, 50, 72, 73, 210, 220, 230};
    static const std::unordered_set<int> mtext{8, 62, 67, 1, 3, 10, 20, 11, 21, 40, 41, 44, 50, 71, 210, 220, 230};
    static const std::unordered_set<int> insert{6,  8,  48, 62, 67, 2,  10,  20,  41, 42,
                                                43, 50, 70, 71, 44, 45, 210, 220, 230};
    if (type == "LAYER")
        return &layer;
    if (type == "BLOCK")
        return &block;
    // These two matter by being there more than by their groups: they lead to endBlock and
    // endSequence, which close a running polyline and, for a block, turn the target back to model
    // space.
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
    // Null drops the object whole. SECTION, TABLE and ENDSEC end here too, so dxflib gets a plain
    // run of objects with no section frame around them.
    return nullptr;
}

// Objects read here from their groups rather than by dxflib: dxflib reads
// some of them only in part (a dimension's block, a hatch's edges), and
// what it does read it sizes by the counts the file states.
bool ReadHere(std::string_view type)
{
    return type == "LTYPE" || type == "HATCH" || type == "SOLID" || type == "TRACE" || type == "SPLINE" ||
           type == "ELLIPSE" || type == "LEADER" || type == "DIMENSION";
}

// Header variables the drawing needs, each with the group of its value.
int HeaderValueCode(std::string_view name)
{
    if (name == "$INSUNITS")
        return 70;
    if (name == "$LTSCALE" || name == "$DIMSCALE" || name == "$DIMASZ")
        return 40;
    // Zero can stand for "not wanted", because a group with code 0 begins a new object and so
    // cannot be the value of a header variable.
    return 0;
}

// Returns a part of the same bytes, without a copy. The carriage return is taken off the end, so
// files with either kind of line end read alike: " 10\r" gives "10".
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
    // s[n] is the first byte that would be dropped. While it is a UTF-8 continuation byte, the cut
    // moves back to the character's first byte, so that the character goes whole: with a two-byte
    // character at 999 and 1000, n falls from 1000 to 999 and 999 bytes stay.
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
        // The total is needed for the progress share alone; reading goes by the segments
        // themselves.
        for (const std::string_view segment : FSegments)
            FTotal += segment.size();
        FData = FSegments.empty() ? std::string_view() : FSegments.front();
    }

    // Relaxed order is enough, since the flag carries no other data with it: a read that sees it a
    // little late just does a little more work. A null pointer means that the read cannot be
    // cancelled.
    bool Cancelled() const { return FCancel && FCancel->load(std::memory_order_relaxed); }
    // The flag belongs to the builder and is a plain bool: dxflib pulls from this buffer and calls
    // the builder on one thread. The builder must live as long as the stream is read.
    void StopWhen(const bool *stop) { FStop = stop; }
    bool Cut() const { return FCut; }
    // The objects read here, in the order of the marks the stream gives
    // dxflib for them: each mark is a comment dxflib reports in its place.
    std::deque<std::vector<Group>> &ReadHereQueue() { return FReadHere; }
    // Set where a group code is no number or a code has no value line. Bytes that just stop after
    // a whole group are not damage; that shows in Ended staying false.
    bool Damaged() const { return FDamaged; }
    // True only if the file's own EOF was reached. The EOF groups that Fill writes for a limit, a
    // stop or missing bytes do not count.
    bool Ended() const { return FSawEof; }
    std::size_t Objects() const { return FObjects; }

protected:
    int_type underflow() override
    {
        // The stream calls this when it has used up the buffer. Fill then replaces the buffer with
        // the next rewritten object, so the text made for dxflib is held one object at a time, not
        // for the whole file.
        while (gptr() == egptr()) {
            if (!Fill())
                return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    bool NextLine(std::string_view &line)
    {
        // A loop rather than a single test, so that empty segments are passed over. A line does
        // not run on from one segment into the next, which is why a segment has to end where a
        // line ends.
        while (FPos >= FData.size()) {
            if (++FSegment >= FSegments.size())
                return false;
            // Added only when another segment follows. At the very end FDone holds the bytes
            // before the last segment and FPos that segment's length, so their sum is FTotal and
            // the progress ends at 1.
            FDone += FData.size();
            FData = FSegments[FSegment];
            FPos = 0;
        }
        const std::size_t end = FData.find('\n', FPos);
        // The last line of a segment may lack its line feed; it then runs to the end of the bytes.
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
            // A blank line left over at the end of a file is normal. A code with no value after it
            // means that the file was cut off.
            FDamaged = !Trimmed(codeLine).empty();
            return false;
        }
        const std::string_view code = Trimmed(codeLine);
        const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), group.Code);
        // The whole line must be the number: "10x" parses as 10 but leaves a character over, which
        // means that codes and values are out of step. Nothing after that point can be trusted to
        // pair up, so reading ends.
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
        // The count the file states is not used. The vertices are counted here, one for each x
        // coordinate, and that number is written instead.
        int vertices = 0;
        for (const Group &g : FObject)
            vertices += g.Code == 10;
        if (vertices == 0)
            return;
        Put(0, "LWPOLYLINE");
        // The entity's properties go first, then the count, then the vertices, so that dxflib
        // knows the count when the first vertex comes. Groups not listed here or below, the file's
        // own count among them, are dropped.
        for (const Group &g : FObject) {
            if (g.Code == 6 || g.Code == 8 || g.Code == 48 || g.Code == 62 || g.Code == 67 || g.Code == 70 ||
                g.Code == 210 || g.Code == 220 || g.Code == 230)
                Put(g.Code, g.Value);
        }
        Put(90, std::to_string(vertices));
        bool vertexSeen = false;
        for (const Group &g : FObject) {
            // Holds back what comes before the first x coordinate: of the codes 42, 10, 20, 42 the
            // first 42 is dropped and the rest goes out in its order.
            vertexSeen = vertexSeen || g.Code == 10;
            if (g.Code == 10 || (vertexSeen && (g.Code == 20 || g.Code == 42)))
                Put(g.Code, g.Value);
        }
        ++FObjects;
    }

    void PutObject()
    {
        // Nothing has been gathered yet when the file's first group arrives.
        if (FObject.empty())
            return;
        const Group &head = FObject.front();
        // A header variable is a group 9 with its name, followed by its value. Just the first
        // group of the expected code is passed on: $INSUNITS with 70 and 4 goes out as 9,
        // $INSUNITS, 70, 4. Variables do not count towards the object limit.
        if (head.Code == 9) {
            const int valueCode = HeaderValueCode(head.Value);
            if (valueCode == 0)
                return;
            for (const Group &g : FObject) {
                if (g.Code == valueCode) {
                    Put(9, head.Value);
                    Put(valueCode, g.Value);
                    return;
                }
            }
            return;
        }
        if (head.Value == "LWPOLYLINE") {
            PutLightPolyline();
            return;
        }
        if (ReadHere(head.Value)) {
            // An object of its own closes the one before, so that dxflib
            // has reported that one when it reports the mark.
            FReadHere.push_back(FObject);
            // The push above and this mark belong together: the builder takes one object from the
            // queue per comment, so a push without a mark, or a mark without a push, would shift
            // every later object to the wrong place in the stream.
            Put(0, "READ_HERE");
            Put(999, "*");
            ++FObjects;
            return;
        }
        const auto *codes = KeptCodes(head.Value);
        if (!codes)
            return;
        // From here on the object goes to dxflib with its groups in the file's order, less those
        // its type does not need.
        Put(0, head.Value);
        int chunks = 0;
        for (std::size_t i = 1; i < FObject.size(); ++i) {
            const Group &g = FObject[i];
            // A newer MTEXT ends with an embedded object whose groups
            // (position, height, columns) would overwrite the text's own.
            if (g.Code == 101 && head.Value == "MTEXT")
                break;
            if (!codes->count(g.Code) || (g.Code == 3 && ++chunks > MaxTextChunks))
                continue;
            Put(g.Code, g.Value);
        }
        // Counts objects of the stream rather than things drawn: a layer, a block or a vertex that
        // is passed on counts as one too.
        ++FObjects;
    }

    bool Fill()
    {
        // The old text may be thrown away now, since the stream has read it to its end before
        // asking for more.
        FOut.clear();
        if (FFinished)
            return false;
        if (!FStarted) {
            // dxflib keeps its version unset unless a comment names the
            // writer, and then takes MTEXT angles as degrees or radians by
            // chance; the file's own comments never reach it.
            FStarted = true;
            Put(999, "dxflib 3.26.4.0");
        }
        // Dropped objects leave FOut empty, so the loop goes on until one gives some text or the
        // stream ends. Without it an unwanted object would look like the end of the stream.
        while (FOut.empty()) {
            // A cancelled read ends without closing its last object: the
            // drawing is thrown away.
            if (Cancelled()) {
                FFinished = true;
                return false;
            }
            // The builder has no room for more. The object being gathered is given up, and an EOF
            // lets dxflib finish in the normal way.
            if (FStop && *FStop) {
                Put(0, "EOF");
                FFinished = true;
                break;
            }
            Group g;
            if (!NextGroup(g)) {
                // The last object has no following group to close it, so it is closed here. A file
                // that breaks off thus still gives what was read, and Damaged and Ended tell the
                // caller about it.
                PutObject();
                Put(0, "EOF");
                FFinished = true;
                break;
            }
            // An object is known to be whole only when the next one begins, so this group first
            // sends off the one gathered before and then starts its own.
            if (g.Code == 0 || g.Code == 9) {
                PutObject();
                FObject.clear();
                if (g.Code == 0 && g.Value == "EOF") {
                    FSawEof = true;
                    Put(0, "EOF");
                    FFinished = true;
                    break;
                }
                // Tested where a new object begins, so the object that reached the limit has gone
                // out whole. The file's own EOF is tested first and is not taken for a cut.
                if (FObjects >= FLimits.MaxEntities) {
                    FCut = true;
                    Put(0, "EOF");
                    FFinished = true;
                    break;
                }
            }
            FObject.push_back(g);
        }
        // Reported once per buffer, not per group. The test of FTotal keeps an empty input from
        // dividing by zero.
        if (FProgress && FTotal > 0)
            FProgress(double(FDone + FPos) / double(FTotal));
        // Must come after the last Put of this call: adding to FOut can move its storage, and the
        // stream would go on reading from the old place.
        setg(FOut.data(), FOut.data(), FOut.data() + FOut.size());
        return true;
    }

    std::vector<std::string_view> FSegments;
    std::size_t FSegment = 0, FTotal = 0, FDone = 0; // FDone: bytes of the segments before this one
    std::string_view FData;
    std::size_t FPos = 0;
    // Held by reference, like FProgress: the limits and the function belong to the caller and must
    // outlive the filter.
    const DxfLimits &FLimits;
    const std::atomic<bool> *FCancel;
    const std::function<void(double)> &FProgress;
    std::vector<Group> FObject;
    std::string FOut;
    std::size_t FObjects = 0;
    const bool *FStop = nullptr;
    std::deque<std::vector<Group>> FReadHere;
    bool FStarted = false, FFinished = false, FCut = false, FDamaged = false, FSawEof = false;
};

QString DecodeText(const std::string &bytes)
{
    // Text that is no valid UTF-8 shows replacement characters and is then read byte by byte as
    // Latin-1, which has a character for each byte: a lone 0xE9 becomes é. Names of layers, blocks
    // and linetypes go through here as well, so that a name and its mentions decode alike.
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}

// The text a TEXT or MTEXT shows: control codes ("%%d", "\U+00B0") turned
// into characters, MTEXT formatting dropped, "\P" a line break. The first
// paragraph alignment ("\pxqc;" centred, "\pqr;" right) goes to paragraph.
QString PlainText(const QString &raw, bool mtext, Qt::Alignment *paragraph = nullptr)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'%' && i + 2 < raw.size() && raw[i + 1] == u'%') {
            const QChar k = raw[i + 2].toLower();
            // Two characters are skipped here and the third by the loop's own step. A code without
            // a case below, such as "%%u", is dropped without a trace; "45%%d" becomes 45 and a
            // degree sign.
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
            // Needs seven characters, the backslash, the U, the plus and four digits, hence i + 6.
            // It stands before the MTEXT codes because a TEXT may hold it too. If the digits are
            // not hexadecimal, the backslash is treated like any other.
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
                // Switches without an argument: just the letter is dropped. Were they left to the
                // general case below, the text up to the next semicolon would vanish with them.
                if (QStringLiteral("LlOoKkNX").contains(k)) {
                    ++i;
                    continue;
                }
                if (k == u'S') {
                    // Stacked fractions: "\S1/2;" or "\S1^2;".
                    const qsizetype end = raw.indexOf(u';', i + 2);
                    const QString part = raw.mid(i + 2, (end < 0 ? raw.size() : end) - i - 2);
                    out += QString(part).replace(u'^', u'/').replace(u'#', u'/');
                    // Without a semicolon the fraction takes the rest of the text, and i at the
                    // size ends the loop. "\S1^2;" comes out as "1/2".
                    i = end < 0 ? raw.size() : end;
                    continue;
                }
                // Codes with an argument up to ";": font, height, colour...
                const qsizetype end = raw.indexOf(u';', i + 2);
                if (k == u'p' && paragraph && !*paragraph) {
                    // Options such as "xi-3,l3,qc": the one after "q" aligns.
                    const QString options = raw.mid(i + 2, (end < 0 ? raw.size() : end) - i - 2);
                    // In "xi-3,qc" the q stands at 5 and the c after it asks for centred lines. An
                    // unknown letter leaves the alignment empty, so that a later code can still
                    // set it.
                    const qsizetype q = options.indexOf(u'q');
                    const QChar how = q >= 0 && q + 1 < options.size() ? options[q + 1] : QChar();
                    *paragraph = how == u'c'   ? Qt::AlignHCenter
                                 : how == u'r' ? Qt::AlignRight
                                 : how == u'l' ? Qt::AlignLeft
                                               : Qt::Alignment{};
                }
                // The code and its argument are dropped, "\H2.5x;" for one. With no semicolon left
                // the rest of the text goes too.
                i = end < 0 ? raw.size() : end;
                continue;
            }
        }
        // Bare braces only mark the reach of a format. Braces meant as text come with a backslash
        // and were handled above.
        if (mtext && (c == u'{' || c == u'}'))
            continue;
        out += c;
    }
    return out;
}

bool Usable(double v)
{
    // NaN and infinity fail as well as values out of range. The readers below count on that: they
    // use NaN for a number that could not be read and test it here.
    return std::isfinite(v) && std::abs(v) <= MaxCoordinate;
}

// Linetype codes of an entity: by its layer, by its block's insert, solid;
// from 1 on, a pattern of the drawing's.
constexpr int ByLayer = -1, ByBlock = -2, Continuous = 0;

// One insert of a block, by name: the block is looked up during the expansion, so it may be
// defined later. The defaults matter, since a dimension sets just some of the fields and takes the
// rest as they are: one copy, no scale, no turn.
struct BlockRef {
    QString Name;     // folded
    QTransform Scale; // the block's own scale, then the array offset, then
    QTransform Turn;  // its rotation (and mirror) and insertion point
    int Columns = 1, Rows = 1;
    double ColumnSpacing = 0, RowSpacing = 0;
    int Layer = 0;
    // Colour codes: 256 takes the layer's colour, 0 the insert's, and other values are an index.
    int Colour = 256;
    int Linetype = ByLayer;
};

// Entities of model space or of one block, in its own coordinates: paths
// by raw layer and colour index, texts, and the inserts of other blocks.
struct Container {
    // Entities that agree in all four values share one path, which keeps the number of paths
    // small. Layer and colour are still as the entity states them, because the same block can be
    // inserted on several layers and in several colours.
    struct Key {
        int Layer, Colour, Linetype;
        double LinetypeScale;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed)
        {
            return qHashMulti(seed, key.Layer, key.Colour, key.Linetype, key.LinetypeScale);
        }
    };
    struct Entry {
        Key Of;
        QPainterPath Path;
        std::size_t Entities = 0;
    };
    // Holds positions in Paths rather than pointers, because the vector moves its entries as it
    // grows.
    QHash<Key, int> Index;
    std::vector<Entry> Paths;
    struct RawText {
        int Layer, Colour;
        QTransform Place;
        double Height;
        QString Content;
        Qt::Alignment Align;
        double WrapWidth, LineSpacing;
        Qt::Alignment Paragraph;
    };
    std::vector<RawText> Texts;
    struct Fill {
        int Layer, Colour;
        QPainterPath Area;
    };
    std::vector<Fill> Fills;
    std::vector<BlockRef> Inserts;
    QPointF Base;
    std::size_t Cost = 0; // elements and texts held
    // Set while this block is being expanded, so that a block which comes back to itself through
    // its inserts is noticed.
    bool Expanding = false;

    // The path an entity of that layer and colour goes to, counting it.
    QPainterPath &PathFor(int layer, int colour, int linetype, double linetypeScale)
    {
        // Each call counts one entity, so call it once per entity and only when its values have
        // been checked. The reference returned holds until the next call, which may move the
        // entries.
        const Key key{layer, colour, linetype, linetypeScale};
        auto it = Index.constFind(key);
        if (it == Index.constEnd()) {
            it = Index.insert(key, int(Paths.size()));
            Paths.push_back({key, QPainterPath(), 0});
        }
        Entry &entry = Paths[std::size_t(*it)];
        ++entry.Entities;
        return entry.Path;
    }
    bool Empty() const { return Paths.empty() && Texts.empty() && Fills.empty() && Inserts.empty(); }
};

double Real(std::string_view value, double fallback = 0)
{
    // Reads the number at the start of the value and ignores what follows it. A value that is no
    // number, out of range or not finite gives the fallback; callers that must tell this from a
    // real value pass NAN.
    double v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    return error == std::errc() && std::isfinite(v) ? v : fallback;
}

int Integer(std::string_view value, int fallback = 0)
{
    // Reads the leading whole number, so "4.0" gives 4. A value too large for an int gives the
    // fallback instead of wrapping round.
    int v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    return error == std::errc() ? v : fallback;
}

// The path cut into the dashes of a pattern (a dash > 0, a gap < 0, a dot 0,
// in the path's units times scale), restarting with each subpath; nullopt
// where that would take more than maxElements, which CAD too draws solid.
std::optional<QPainterPath> Dashed(const QPainterPath &path, const std::vector<double> &pattern, double scale,
                                   std::size_t maxElements)
{
    double period = 0;
    for (const double d : pattern)
        period += std::abs(d) * scale;
    // A pattern without length would put endless dashes on the first segment. Nullopt lets the
    // caller keep the path solid.
    if (pattern.empty() || !std::isfinite(period) || !(period > 0))
        return std::nullopt;
    double length = 0;
    // The curves are flattened to straight pieces here, so a dashed arc comes back as lines.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF &polygon : polygons)
        for (qsizetype i = 1; i < polygon.size(); ++i)
            length += std::hypot(polygon[i].x() - polygon[i - 1].x(), polygon[i].y() - polygon[i - 1].y());
    // An estimate made before any dash is cut: a path 100 long with the pattern 0.5, -0.25 takes
    // about 100 / 0.75 * 2 = 267 pieces. A fine pattern on a long path is turned away here at no
    // cost.
    if (length / period * double(pattern.size()) > double(maxElements))
        return std::nullopt;
    QPainterPath out;
    std::size_t elements = 0;
    const double dot = period / 100;
    for (const QPolygonF &polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        // k is the entry of the pattern in use, left what remains of it, and on whether it draws.
        // They run on from segment to segment, so that a dash bends round a corner instead of
        // starting anew.
        std::size_t k = 0;
        double left = std::abs(pattern[0]) * scale;
        bool on = pattern[0] >= 0;
        if (on)
            out.moveTo(polygon[0]);
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QPointF a = polygon[i - 1], b = polygon[i];
            const double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
            double at = 0;
            // With the pattern 0.5, -0.25 on a segment of length 1, a dash ends at 0.5, a gap at
            // 0.75, and the next dash reaches the end with 0.25 left for the following segment.
            // Left is not negative, so a segment of no length does not enter the loop and is not
            // divided by.
            while (segment - at > left) {
                at += left;
                const QPointF p = a + (b - a) * (at / segment);
                // A dot is a point, which a line of no length does not show.
                if (on)
                    out.lineTo(pattern[k] == 0 ? p + (b - a) * (dot / segment) : p);
                k = (k + 1) % pattern.size();
                left = std::abs(pattern[k]) * scale;
                on = pattern[k] >= 0;
                if (on)
                    out.moveTo(p);
                // Also ends a pattern too fine for the numbers' precision.
                if (++elements > maxElements)
                    return std::nullopt;
            }
            left -= segment - at;
            if (on)
                out.lineTo(b);
        }
    }
    return out;
}

// An arc of an ellipse: parameters from start, sweeping (degrees, counter-
// clockwise when positive) around centre, with major the end of its major
// axis from the centre and minor that of its minor axis.
QPainterPath EllipseArc(QPointF centre, QPointF major, QPointF minor, double startDegrees, double sweepDegrees)
{
    QPainterPath unit;
    // The path's angles run clockwise in y-up coordinates.
    const QRectF box(-1, -1, 2, 2);
    unit.arcMoveTo(box, -startDegrees);
    unit.arcTo(box, -startDegrees, -sweepDegrees);
    // The unit circle's point (cos t, sin t) lands on centre + major * cos t + minor * sin t. The
    // angles are therefore parameters of the ellipse, which differ from the angles seen unless
    // both axes are equally long and at right angles.
    return QTransform(major.x(), major.y(), minor.x(), minor.y(), centre.x(), centre.y()).map(unit);
}

// A line of a hatch pattern: lines through the origin in the direction,
// one after the other by the offset, dashed like a linetype.
struct PatternLine {
    // Offset leads from one line to the next and need not be square to them: its part along the
    // lines shifts the dashes of each line against the last, as in a brick pattern.
    double Degrees = 0;
    QPointF Origin, Offset;
    std::vector<double> Dashes;
};

// The pattern's lines inside the area (even-odd), dashed; nullopt when the
// lines are not usable, none falls inside, or more than maxElements would
// be made.
std::optional<QPainterPath> HatchPattern(const QPainterPath &area, const std::vector<PatternLine> &lines,
                                         std::size_t maxElements)
{
    const QList<QPolygonF> polygons = area.toSubpathPolygons();
    QPainterPath out;
    std::size_t elements = 0;
    for (const PatternLine &line : lines) {
        const double a = line.Degrees * std::numbers::pi / 180;
        // d runs along the lines and n across them. Below, a point's height h is measured along n,
        // where line k lies at k times the spacing.
        const QPointF d(std::cos(a), std::sin(a)), n(-d.y(), d.x());
        // May be negative when the offset points against n. A value near zero would lay the lines
        // on top of each other, and the divisions below would fail.
        const double spacing = line.Offset.x() * n.x() + line.Offset.y() * n.y();
        if (!std::isfinite(a) || !std::isfinite(spacing) || !Usable(line.Origin.x()) || !Usable(line.Origin.y()) ||
            std::abs(spacing) < 1e-9)
            return std::nullopt;
        double low = INFINITY, high = -INFINITY;
        for (const QPolygonF &polygon : polygons)
            for (const QPointF &p : polygon) {
                const double h = (p - line.Origin).x() * n.x() + (p - line.Origin).y() * n.y();
                low = std::min(low, h);
                high = std::max(high, h);
            }
        if (!(low <= high))
            continue;
        // The numbers of the lines that meet the area: for heights 2.5 to 7.2 and a spacing of 2
        // they run from ceil(1.25) = 2 to floor(3.6) = 3, which are the lines at 4 and 6. With a
        // negative spacing the two quotients change places, hence the min and max.
        const double first = std::ceil(std::min(low / spacing, high / spacing));
        const double last = std::floor(std::max(low / spacing, high / spacing));
        if (last - first > double(maxElements))
            return std::nullopt;
        double period = 0;
        for (const double dash : line.Dashes)
            period += std::abs(dash);
        const bool dashed = period > 1e-12 && std::isfinite(period);
        std::vector<double> cuts;
        for (double k = first; k <= last; ++k) {
            const QPointF start = line.Origin + line.Offset * k;
            cuts.clear();
            for (const QPolygonF &polygon : polygons)
                for (qsizetype e = 1; e < polygon.size(); ++e) {
                    const QPointF p = polygon[e - 1], q = polygon[e];
                    const double hp = (p - start).x() * n.x() + (p - start).y() * n.y();
                    const double hq = (q - start).x() * n.x() + (q - start).y() * n.y();
                    // An edge counts where its ends lie on different sides, with a point on the
                    // line itself taken as below. So a corner touching the line gives two cuts or
                    // none, a boundary passing through it gives one, and the cuts stay in pairs.
                    if ((hp > 0) == (hq > 0))
                        continue;
                    // The division is sound because hp and hq differ in side: with hp = 3 and hq =
                    // -1 the cut lies 3 / 4 of the way from p to q.
                    const QPointF cross = p + (q - p) * (hp / (hp - hq)) - start;
                    cuts.push_back(cross.x() * d.x() + cross.y() * d.y());
                }
            std::sort(cuts.begin(), cuts.end());
            // Along the line, the stretches between the first and second cut, the third and fourth
            // and so on lie inside: the even-odd rule. It needs closed loops, which ReadHatch sees
            // to; an open one could leave a cut without its partner.
            for (std::size_t c = 0; c + 1 < cuts.size(); c += 2) {
                const double from = cuts[c], to = cuts[c + 1];
                if (!dashed) {
                    out.moveTo(start + d * from);
                    out.lineTo(start + d * to);
                    if (++elements > maxElements)
                        return std::nullopt;
                    continue;
                }
                // The dashes run from the line's own start, as if it were endless.
                double at = std::floor(from / period) * period;
                // Tests the number of pieces before making them. The subtraction cannot wrap, as
                // elements has not passed maxElements when this is reached.
                if ((to - at) / period * double(line.Dashes.size()) > double(maxElements - elements))
                    return std::nullopt;
                for (std::size_t j = 0; at < to; j = (j + 1) % line.Dashes.size()) {
                    const double dash = line.Dashes[j], next = at + std::abs(dash);
                    if (dash >= 0 && next >= from) {
                        // The dash is clipped to the stretch: for the pattern 2, -1 between 7 and
                        // 10, the pieces start at 6, and the dashes 6 to 8 and 9 to 11 become 7 to
                        // 8 and 9 to 10. A dot has no length, so the line below gives it a
                        // hundredth of the period.
                        const double a0 = std::max(at, from), a1 = std::min(dash == 0 ? at : next, to);
                        out.moveTo(start + d * a0);
                        out.lineTo(start + d * (a1 > a0 ? a1 : a0 + period / 100));
                        if (++elements > maxElements)
                            return std::nullopt;
                    }
                    at = next;
                }
            }
        }
    }
    // Tells the caller that the area is too small for this pattern, so that it can draw the
    // outline instead of nothing.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// A smooth curve through the points (centripetal Catmull-Rom), as CAD draws
// a spline given by its fit points alone.
std::vector<QPointF> ThroughPoints(const std::vector<QPointF> &fit)
{
    // Two points give a straight line and fewer give nothing to bend.
    if (fit.size() < 3)
        return fit;
    constexpr int Steps = 16;
    std::vector<QPointF> points;
    points.reserve((fit.size() - 1) * Steps + 1);
    points.push_back(fit.front());
    // The square root of the distance is what makes the curve centripetal, which keeps it from
    // looping between points at uneven distances. The lower limit keeps doubled points from
    // dividing by zero.
    const auto gap = [](QPointF a, QPointF b) {
        return std::max(std::sqrt(std::hypot(b.x() - a.x(), b.y() - a.y())), 1e-12);
    };
    for (std::size_t i = 0; i + 1 < fit.size(); ++i) {
        const QPointF p1 = fit[i], p2 = fit[i + 1];
        // The ends continue as mirror images of their neighbours.
        const QPointF p0 = i > 0 ? fit[i - 1] : p1 * 2 - p2;
        const QPointF p3 = i + 2 < fit.size() ? fit[i + 2] : p2 * 2 - p1;
        // The parameter is 0 at p0, so t1 and t2 also serve as the lengths measured from there in
        // the blends below.
        const double t1 = gap(p0, p1), t2 = t1 + gap(p1, p2), t3 = t2 + gap(p2, p3);
        for (int s = 1; s <= Steps; ++s) {
            const double t = t1 + (t2 - t1) * s / Steps;
            // Three blends of neighbouring points, then two of those, then one: only the stretch
            // from p1 to p2 is kept. At s = Steps the result is p2 itself, so the curve passes
            // through the points given and the next stretch joins on.
            const QPointF a1 = p0 * ((t1 - t) / t1) + p1 * (t / t1);
            const QPointF a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
            const QPointF a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
            const QPointF b1 = a1 * ((t2 - t) / t2) + a2 * (t / t2);
            const QPointF b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
            points.push_back(b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1)));
        }
    }
    return points;
}

// The points of a B-spline of the degree over its control points (weights
// for a rational one), sampled along the knots' range; with knots that do
// not fit the control points, uniform clamped ones.
std::vector<QPointF> SplinePoints(int degree, std::vector<double> knots, const std::vector<QPointF> &control,
                                  std::vector<double> weights)
{
    // In this function n is the number of control points and p the degree; a fitting knot vector
    // has n + p + 1 entries.
    const int n = int(control.size());
    if (n < 2)
        return control;
    // CAD draws splines up to degree 11; a higher one would cost its square
    // at every point.
    int p = std::clamp(degree, 1, std::min(n - 1, 11));
    bool sorted = std::is_sorted(knots.begin(), knots.end());
    if (int(knots.size()) != n + p + 1 || !sorted || !(knots[std::size_t(n)] > knots[std::size_t(p)])) {
        knots.assign(std::size_t(n + p + 1), 0);
        // For n = 5 and p = 3 this gives 0 0 0 0 1 2 2 2 2. The repeated knots at the ends make
        // the curve start at the first control point and end at the last.
        for (int i = 0; i < n + p + 1; ++i)
            knots[std::size_t(i)] = std::clamp(i - p, 0, n - p);
    }
    // Weights that are missing, too few or not positive are all replaced by 1, which gives the
    // plain spline. The test is written as not greater than zero so that NaN is caught too.
    if (weights.size() != control.size() ||
        std::any_of(weights.begin(), weights.end(), [](double w) { return !(w > 0); }))
        weights.assign(control.size(), 1);
    // The curve is defined between these two knots; the p knots on either side only shape its
    // ends.
    const double from = knots[std::size_t(p)], to = knots[std::size_t(n)];
    // Sixteen steps per knot span, up to a limit for very long splines. With n = 5 and p = 3 there
    // are 33 steps and so 34 points.
    const int samples = std::min(4000, 16 * (n - p) + 1);
    std::vector<QPointF> points;
    points.reserve(std::size_t(samples) + 1);
    std::vector<double> x(std::size_t(p + 1)), y(std::size_t(p + 1)), w(std::size_t(p + 1));
    int span = p; // the parameter only grows: the span too
    for (int s = 0; s <= samples; ++s) {
        const double t = from + (to - from) * s / samples;
        // Goes past repeated knots in one step. It stops at n - 1, so that the last parameter,
        // which equals the end knot, is still worked out in the last span.
        while (span < n - 1 && t >= knots[std::size_t(span + 1)])
            ++span;
        // de Boor's recursion in homogeneous coordinates.
        for (int j = 0; j <= p; ++j) {
            // Only p + 1 control points affect a span, the last of them having the span's own
            // number.
            const std::size_t c = std::size_t(span - p + j);
            w[std::size_t(j)] = weights[c];
            x[std::size_t(j)] = control[c].x() * weights[c];
            y[std::size_t(j)] = control[c].y() * weights[c];
        }
        // j runs downwards because each step needs the value of j - 1 from the round before;
        // upwards it would already be overwritten. After p rounds the point is in the last place.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double k0 = knots[std::size_t(span - p + j)], k1 = knots[std::size_t(span + 1 + j - r)];
                // Repeated knots give a span of no length, where the blend takes the earlier point
                // instead of dividing by zero.
                const double a = k1 > k0 ? (t - k0) / (k1 - k0) : 0;
                const std::size_t J = std::size_t(j);
                x[J] = (1 - a) * x[J - 1] + a * x[J];
                y[J] = (1 - a) * y[J - 1] + a * y[J];
                w[J] = (1 - a) * w[J - 1] + a * w[J];
            }
        const double wp = w[std::size_t(p)];
        if (wp > 0)
            points.emplace_back(x[std::size_t(p)] / wp, y[std::size_t(p)] / wp);
    }
    return points;
}

} // namespace

// Gathers dxflib's entities into containers, then expands model space into
// the drawing.
class DxfBuilder : public DL_CreationAdapter
{
public:
    DxfBuilder(const DxfLimits &limits, const std::atomic<bool> *cancel) : FLimits(limits), FCancel(cancel)
    {
        FDrawing = std::make_unique<DxfDrawing>();
        // Layer "0" must be added first: its index is then 0, and Expand finds the entities that
        // take their insert's layer by that number.
        LayerIndex(QStringLiteral("0"));
        // Points into this object, so a builder must not be copied or moved.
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
        // Finds the layer or makes it. An entity may have named it before the table did, and the
        // entry it made is then filled in here.
        const int index = LayerIndex(DecodeText(data.name));
        const int colour = getAttributes().getColor();
        DxfDrawing::Layer &layer = FDrawing->FLayers[std::size_t(index)];
        // A layer that is switched off has its colour stored as a negative number; the colour
        // itself is the absolute value.
        layer.Colour = DxfIndexColour(std::abs(colour));
        layer.On = colour >= 0 && !(data.flags & 1) && !data.off;
        // Looked up now, so the linetypes must come before the layers in the stream. Unknown names
        // and BYLAYER or BYBLOCK become continuous: the layer is the last place asked and must
        // hold a final answer.
        const int linetype = LinetypeCode(getAttributes().getLinetype());
        FLayerLinetype[std::size_t(index)] = linetype > 0 ? linetype : Continuous;
    }

    void setVariableDouble(const std::string &key, double value, int) override
    {
        // A value that is no usable scale leaves the default in force, since these factors
        // multiply lengths and a zero would wipe them out.
        if (!std::isfinite(value) || !(value > 0) || value > 1e6)
            return;
        if (key == "$LTSCALE")
            FLinetypeScale = value;
        else if (key == "$DIMSCALE")
            FDimensionScale = value;
        else if (key == "$DIMASZ")
            FArrowSize = value;
    }

    void ReadHereFrom(std::deque<std::vector<Group>> *queue) { FReadHere = queue; }

    // The mark of an object the filter kept to be read here.
    void addComment(const std::string &) override
    {
        // The version comment with which the filter opens the stream also arrives here; the queue
        // is still empty then, and it is passed over.
        if (!FReadHere || FReadHere->empty())
            return;
        const std::vector<Group> object = std::move(FReadHere->front());
        FReadHere->pop_front();
        ReadObject(object);
    }

    void addBlock(const DL_BlockData &data) override
    {
        const QString name = DecodeText(data.name).toCaseFolded();
        // Paper space and a second block of a name already taken are read
        // and thrown away.
        if (name.startsWith(u"*paper_space") || FBlocks.contains(name)) {
            // The entities of such a block must go somewhere, or they would land in model space.
            // Each new one starts with an empty container, but what it held still counts against
            // the reading budget.
            FScratch = Container();
            FCurrent = &FScratch;
            return;
        }
        // FCurrent keeps this address while other blocks are added; a std::map does not move its
        // entries.
        Container &block = FBlocks[name];
        block.Base = Usable(data.bpx) && Usable(data.bpy) ? QPointF(data.bpx, data.bpy) : QPointF();
        FCurrent = &block;
    }

    void endBlock() override
    {
        // Before the target changes, since FinishPolyline writes to FCurrent: the other way round,
        // a polyline still open would move from the block into model space.
        FinishPolyline();
        FCurrent = &FModel;
    }

    void addLine(const DL_LineData &d) override
    {
        // The cost is counted before the coordinates are tested, so a rejected line uses budget
        // too. Two stands for the two path elements added below.
        if (!Take(2) || !Usable(d.x1) || !Usable(d.y1) || !Usable(d.x2) || !Usable(d.y2))
            return;
        if (QPainterPath *path = Path()) {
            path->moveTo(d.x1, d.y1);
            path->lineTo(d.x2, d.y2);
        }
    }

    void addArc(const DL_ArcData &d) override
    {
        // A circle takes a move and four curves of three elements each, 13 together, and an arc no
        // more than that.
        if (!Take(13) || !Usable(d.cx) || !Usable(d.cy) || !Usable(d.radius) || !(d.radius > 0) ||
            !std::isfinite(d.angle1) || !std::isfinite(d.angle2))
            return;
        double start = d.angle1, end = d.angle2, cx = d.cx;
        // Seen from below (extrusion pointing down), the arc is mirrored.
        if (Mirrored()) {
            // Mirroring in x turns the angle a into 180 - a and reverses the direction, so start
            // and end change places: an arc from 0 to 90 becomes one from 90 to 180.
            cx = -cx;
            start = 180 - d.angle2;
            end = 180 - d.angle1;
        }
        // From 350 to 10 the difference is -340, and a turn more gives the 20 degrees meant. Equal
        // angles give a full circle.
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
        // A polyline whose end was not reported is stored before the next one takes its place.
        FinishPolyline();
        FPolyline.Open = true;
        // Meshes and polyface meshes are surfaces, not lines of a plan.
        FPolyline.Skip = (d.flags & (16 | 64)) != 0 || PaperSpace();
        FPolyline.Closed = (d.flags & 1) != 0;
        FPolyline.Mirrored = Mirrored();
        // Layer, colour and linetype are taken now and kept: a POLYLINE's vertices are objects of
        // their own with attributes of their own, and by the time it is finished the polyline's
        // would be gone.
        FPolyline.Layer = LayerIndex(DecodeText(getAttributes().getLayer()));
        FPolyline.Colour = getAttributes().getColor();
        FPolyline.Linetype = LinetypeCode(getAttributes().getLinetype());
        FPolyline.LinetypeScale = LinetypeScale(getAttributes().getLinetypeScale());
        FPolyline.Points.clear();
    }

    void addVertex(const DL_VertexData &d) override
    {
        if (!FPolyline.Open || FPolyline.Skip)
            return;
        if (!Take(4) || !Usable(d.x) || !Usable(d.y))
            return;
        // A bulge that is no number counts as a straight segment, and a huge one is limited so
        // that its square stays finite.
        const double bulge = std::isfinite(d.bulge) ? std::clamp(d.bulge, -1e6, 1e6) : 0;
        // Mirroring turns left into right, so the bulge changes its sign along with x.
        FPolyline.Points.push_back(
            {QPointF(FPolyline.Mirrored ? -d.x : d.x, d.y), FPolyline.Mirrored ? -bulge : bulge});
    }

    // Either call may end the polyline. FinishPolyline tests whether one is open, so a call with
    // none under way does nothing.
    void endEntity() override { FinishPolyline(); }
    void endSequence() override { FinishPolyline(); }

    void addText(const DL_TextData &d) override
    {
        // Chooses which of a TEXT's two points places it. The second one counts when a
        // justification is set, except for 3 and 5, whose texts are placed here by their start
        // like plain left-aligned ones.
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
        // Horizontal code 4 means the middle in both directions, so it overrules the vertical
        // code.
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
        // Limits what a text spread over very many chunks can hold in memory; chunks after that
        // are dropped.
        if (FChunks.size() < MaxValueBytes * MaxTextChunks)
            FChunks += text;
    }

    void addMText(const DL_MTextData &d) override
    {
        // The chunks come before the last piece. FChunks has to be emptied here, or the next MTEXT
        // would begin with this one's text.
        const std::string raw = FChunks + d.text;
        FChunks.clear();
        static const Qt::Alignment columns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const Qt::Alignment rows[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        // The nine attachment points run row by row from the top left: 6 becomes 5, which is
        // column 2 and row 1, so right and vertically centred.
        const int point = std::clamp(d.attachmentPoint, 1, 9) - 1;
        // The column's width, in text heights, where the lines wrap.
        const double wrap = std::isfinite(d.width) && d.width > 0 && d.height > 0 ? d.width / d.height : 0;
        const double spacing =
            std::isfinite(d.lineSpacingFactor) && d.lineSpacingFactor >= 0.25 && d.lineSpacingFactor <= 4
                ? d.lineSpacingFactor
                : 1;
        Qt::Alignment paragraph;
        // Decoded after joining, because a character of several bytes may be split between two
        // chunks.
        const QString content = PlainText(DecodeText(raw), true, &paragraph);
        AddText(d.ipx, d.ipy, d.height, 1, d.angle, content, columns[point % 3] | rows[point / 3],
                std::isfinite(wrap) ? wrap : 0, spacing, paragraph);
    }

    void addInsert(const DL_InsertData &d) override
    {
        if (PaperSpace() || !Take(1))
            return;
        // A scale of zero would press the block into a line or a point, and one far too large
        // would leave the range of usable coordinates.
        if (!Usable(d.ipx) || !Usable(d.ipy) || !std::isfinite(d.sx) || !std::isfinite(d.sy) || d.sx == 0 ||
            d.sy == 0 || std::abs(d.sx) > 1e6 || std::abs(d.sy) > 1e6 || !std::isfinite(d.angle) || !Usable(d.colSp) ||
            !Usable(d.rowSp))
            return;
        BlockRef ref;
        ref.Name = DecodeText(d.name).toCaseFolded();
        // Kept apart from Turn because an array's offsets come in between: they turn with the
        // block but are not scaled by it.
        ref.Scale = QTransform::fromScale(d.sx, d.sy);
        QTransform turn;
        turn.rotateRadians(d.angle * std::numbers::pi / 180);
        ref.Turn = Mirrored() ? turn * QTransform::fromScale(-1, 1) : turn;
        ref.Turn = ref.Turn * QTransform::fromTranslate(Mirrored() ? -d.ipx : d.ipx, d.ipy);
        // An insert without an array states no counts or zero; it still stands for one copy. The
        // copies are paid for during the expansion, not here.
        ref.Columns = std::max(1, d.cols);
        ref.Rows = std::max(1, d.rows);
        ref.ColumnSpacing = d.colSp;
        ref.RowSpacing = d.rowSp;
        ref.Layer = LayerIndex(DecodeText(getAttributes().getLayer()));
        ref.Colour = getAttributes().getColor();
        ref.Linetype = LinetypeCode(getAttributes().getLinetype());
        FCurrent->Inserts.push_back(ref);
    }

    // Model space with every insert expanded, or null when cancelled.
    std::unique_ptr<DxfDrawing> Finish(QString *note)
    {
        // The stream may have ended in the middle of a polyline; what there is of it is kept.
        FinishPolyline();
        // The expansion gets a budget of its own, apart from what was counted while reading,
        // because inserts can multiply a small file many times over.
        FBudget = FLimits.MaxElements;
        // Model space is expanded like a block without an insert around it: BYBLOCK means index 7
        // and a continuous line there.
        Expand(FModel, QTransform(), Context{0, 7, Continuous, false}, 0);
        FModel = Container();
        FBlocks.clear();
        if (FCancel && FCancel->load())
            return nullptr;

        QRectF bounds;
        // The control points enclose the curves, so their box is never too small, and it is
        // cheaper to find than the exact one.
        for (const DxfDrawing::Strokes &strokes : FDrawing->FPaths)
            bounds = bounds.united(strokes.Path.controlPointRect());
        for (const DxfDrawing::Strokes &fill : FDrawing->FFills)
            bounds = bounds.united(fill.Path.controlPointRect());
        bounds = bounds.united(FDrawing->TextBounds());
        FDrawing->FBounds = bounds;
        QStringList notes;
        if (FReadCut || FExpandCut)
            notes << QStringLiteral("only part of the drawing is shown: it holds more than can be drawn");
        if (FSelfInsert)
            notes << QStringLiteral("a block that inserts itself was left out");
        if (FTooDeep)
            notes << QStringLiteral("blocks nested deeper than %1 levels were left out").arg(FLimits.MaxBlockDepth);
        *note = notes.join(QStringLiteral("; "));
        // Hands over the builder's drawing, so Finish can be called only once.
        return std::move(FDrawing);
    }

private:
    // What a block inherits from the insert being expanded. InBlock is false for model space,
    // where layer "0" is a layer like the others.
    struct Context {
        int Layer;    // where layer "0" of a block goes
        int ByBlock;  // the colour index of BYBLOCK
        int Linetype; // the linetype of BYBLOCK
        bool InBlock;
    };

    int LinetypeCode(const std::string &name)
    {
        const QString key = DecodeText(name).toCaseFolded();
        if (key.isEmpty() || key == u"bylayer")
            return ByLayer;
        if (key == u"byblock")
            return ByBlock;
        // A name that no LTYPE has defined yet gives a continuous line, so the linetypes must be
        // read before the entities that use them.
        return FLinetypeIndex.value(key, Continuous);
    }

    static double LinetypeScale(double scale) { return std::isfinite(scale) && scale > 0 && scale < 1e6 ? scale : 1; }

    // What every entity read here carries: the groups of its first
    // occurrence of each code.
    struct Common {
        int Layer = 0, Colour = 256, Linetype = ByLayer;
        double LinetypeScale = 1;
        bool PaperSpace = false, Mirrored = false;
    };

    Common CommonOf(const std::vector<Group> &object)
    {
        Common common;
        std::string layer = "0";
        // One mark per code, for layer, colour, linetype, linetype scale and extrusion: a code
        // that comes again later in the object must not replace the entity's own value.
        bool seen[5] = {};
        for (std::size_t i = 1; i < object.size(); ++i) {
            const Group &g = object[i];
            if (g.Code == 8 && !seen[0]) {
                seen[0] = true;
                layer = std::string(g.Value);
            } else if (g.Code == 62 && !seen[1]) {
                seen[1] = true;
                common.Colour = Integer(g.Value, 256);
            } else if (g.Code == 6 && !seen[2]) {
                seen[2] = true;
                common.Linetype = LinetypeCode(std::string(g.Value));
            } else if (g.Code == 48 && !seen[3]) {
                seen[3] = true;
                common.LinetypeScale = LinetypeScale(Real(g.Value, 1));
            } else if (g.Code == 230 && !seen[4]) {
                seen[4] = true;
                common.Mirrored = Real(g.Value, 1) < 0;
            } else if (g.Code == 67) {
                common.PaperSpace = Integer(g.Value) == 1;
            }
        }
        common.Layer = LayerIndex(DecodeText(layer));
        // The paper-space mark counts in model space alone. Inside a block it is ignored, as the
        // block shows wherever it is inserted.
        common.PaperSpace = common.PaperSpace && FCurrent == &FModel;
        return common;
    }

    // The first point of groups code and code + 10.
    static std::optional<QPointF> PointAt(const std::vector<Group> &object, int code)
    {
        for (std::size_t i = 1; i < object.size(); ++i) {
            if (object[i].Code != code)
                continue;
            const double x = Real(object[i].Value, NAN);
            // The y coordinate has to be the very next group. If it is missing it counts as 0; if
            // it cannot be read the whole point is refused.
            const double y =
                i + 1 < object.size() && object[i + 1].Code == code + 10 ? Real(object[i + 1].Value, NAN) : 0.0;
            if (!Usable(x) || !Usable(y))
                return std::nullopt;
            return QPointF(x, y);
        }
        return std::nullopt;
    }

    static std::optional<double> RealAt(const std::vector<Group> &object, int code)
    {
        // A missing group gives nullopt and an unreadable one NAN, so a caller's value_or fills in
        // just for the first, and its range tests reject the second.
        for (std::size_t i = 1; i < object.size(); ++i)
            if (object[i].Code == code)
                return Real(object[i].Value, NAN);
        return std::nullopt;
    }

    static bool UsablePath(const QPainterPath &path)
    {
        const QRectF box = path.controlPointRect();
        return Usable(box.left()) && Usable(box.right()) && Usable(box.top()) && Usable(box.bottom());
    }

    void Stroke(const Common &common, const QPainterPath &path)
    {
        // Take stands last, so that an empty or unusable path costs nothing. The path's real
        // number of elements is charged.
        if (common.PaperSpace || path.isEmpty() || !UsablePath(path) || !Take(std::size_t(path.elementCount())))
            return;
        FCurrent->PathFor(common.Layer, common.Colour, common.Linetype, common.LinetypeScale).addPath(path);
    }

    void Fill(const Common &common, QPainterPath area)
    {
        if (common.PaperSpace || area.isEmpty() || !UsablePath(area) || !Take(std::size_t(area.elementCount())))
            return;
        area.setFillRule(Qt::OddEvenFill);
        FCurrent->Fills.push_back({common.Layer, common.Colour, std::move(area)});
    }

    void ReadObject(const std::vector<Group> &object)
    {
        const std::string_view type = object.front().Value;
        // A linetype is a table entry, not an entity: it goes by its own way, before the common
        // groups are looked for and a layer is noted for them.
        if (type == "LTYPE") {
            ReadLinetype(object);
            return;
        }
        const Common common = CommonOf(object);
        if (common.PaperSpace)
            return;
        if (type == "SOLID" || type == "TRACE")
            ReadSolid(object, common);
        else if (type == "ELLIPSE")
            ReadEllipse(object, common);
        else if (type == "SPLINE")
            ReadSpline(object, common);
        else if (type == "LEADER")
            ReadLeader(object, common);
        else if (type == "DIMENSION")
            ReadDimension(object, common);
        else if (type == "HATCH")
            ReadHatch(object, common);
    }

    void ReadLinetype(const std::vector<Group> &object)
    {
        std::string name;
        std::vector<double> pattern;
        for (std::size_t i = 1; i < object.size(); ++i) {
            if (object[i].Code == 2 && name.empty())
                name = std::string(object[i].Value);
            else if (object[i].Code == 49 && pattern.size() < 64)
                pattern.push_back(Real(object[i].Value));
        }
        const QString key = DecodeText(name).toCaseFolded();
        // The first definition of a name holds, and later ones are ignored.
        if (key.isEmpty() || FLinetypeIndex.contains(key))
            return;
        double period = 0;
        for (const double d : pattern)
            period += std::abs(d);
        // Not entered in the index, so that LinetypeCode finds no such name and answers
        // continuous.
        if (!(period > 0) || !std::isfinite(period))
            return; // continuous
        // FPatterns starts with one empty entry, so the first pattern gets the number 1. Expand
        // relies on numbers above 0 being real patterns.
        FLinetypeIndex.insert(key, int(FPatterns.size()));
        FPatterns.push_back(std::move(pattern));
    }

    // Corners in the order 1, 2, 4, 3: a SOLID's are stored crosswise.
    void ReadSolid(const std::vector<Group> &object, const Common &common)
    {
        const auto p1 = PointAt(object, 10), p2 = PointAt(object, 11), p3 = PointAt(object, 12);
        if (!p1 || !p2 || !p3)
            return;
        // A triangle may leave out its fourth corner; taking the third twice gives the same area.
        const QPointF p4 = PointAt(object, 13).value_or(*p3);
        QPainterPath area;
        const double sign = common.Mirrored ? -1 : 1;
        const auto at = [sign](QPointF p) { return QPointF(sign * p.x(), p.y()); };
        area.moveTo(at(*p1));
        area.lineTo(at(*p2));
        area.lineTo(at(p4));
        area.lineTo(at(*p3));
        area.closeSubpath();
        Fill(common, area);
    }

    void ReadEllipse(const std::vector<Group> &object, const Common &common)
    {
        const auto centre = PointAt(object, 10), major = PointAt(object, 11);
        const double ratio = RealAt(object, 40).value_or(1);
        // The parameters are in radians and default to a whole turn. A value that is there but
        // unreadable is NAN, which the tests below refuse.
        double start = RealAt(object, 41).value_or(0), end = RealAt(object, 42).value_or(2 * std::numbers::pi);
        if (!centre || !major || *major == QPointF() || !(ratio > 0) || ratio > 1e6 || !std::isfinite(start) ||
            !std::isfinite(end))
            return;
        // The minor axis lies a quarter turn on from the major one about the
        // extrusion: seen from below, the other way.
        const QPointF minor =
            common.Mirrored ? QPointF(major->y(), -major->x()) * ratio : QPointF(-major->y(), major->x()) * ratio;
        start *= 180 / std::numbers::pi;
        end *= 180 / std::numbers::pi;
        // A whole ellipse leaves a remainder of about zero, which rounding may push just above it.
        // The small margin makes that a full turn instead of a sliver.
        double sweep = std::fmod(end - start, 360.0);
        if (sweep <= 1e-9)
            sweep += 360;
        Stroke(common, EllipseArc(*centre, *major, minor, start, sweep));
    }

    static QPainterPath Connected(const std::vector<QPointF> &points)
    {
        QPainterPath path;
        if (points.empty())
            return path;
        path.moveTo(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        return path;
    }

    void ReadSpline(const std::vector<Group> &object, const Common &common)
    {
        int degree = 3, flags = 0;
        std::vector<double> knots, weights;
        std::vector<QPointF> control, fit;
        for (std::size_t i = 1; i < object.size(); ++i) {
            const Group &g = object[i];
            // The y coordinate if this group is an x: 20 after 10, and 21 after 11. For other
            // codes the value is not used.
            const double next =
                i + 1 < object.size() && object[i + 1].Code == g.Code + 10 ? Real(object[i + 1].Value, NAN) : 0.0;
            if (g.Code == 70)
                flags = Integer(g.Value);
            else if (g.Code == 71)
                degree = Integer(g.Value, 3);
            else if (g.Code == 40 && knots.size() < 100'000)
                knots.push_back(Real(g.Value, NAN));
            else if (g.Code == 41 && weights.size() < 100'000)
                weights.push_back(Real(g.Value, NAN));
            else if (g.Code == 10 && control.size() < 100'000 && Usable(Real(g.Value, NAN)) && Usable(next))
                control.emplace_back(Real(g.Value), next);
            else if (g.Code == 11 && fit.size() < 100'000 && Usable(Real(g.Value, NAN)) && Usable(next))
                fit.emplace_back(Real(g.Value), next);
        }
        // Control points describe the curve exactly and are preferred; the fit points are used
        // when there are fewer than two of them. Weights count only if the flags call the spline
        // rational.
        std::vector<QPointF> points =
            control.size() >= 2 ? SplinePoints(degree, knots, control, (flags & 4) ? weights : std::vector<double>())
                                : ThroughPoints(fit);
        if (points.size() < 2)
            return;
        QPainterPath path = Connected(points);
        if (flags & 1)
            path.closeSubpath();
        Stroke(common, path);
    }

    void ReadLeader(const std::vector<Group> &object, const Common &common)
    {
        std::vector<QPointF> points;
        bool arrow = true;
        for (std::size_t i = 1; i < object.size(); ++i) {
            const Group &g = object[i];
            if (g.Code == 71)
                arrow = Integer(g.Value, 1) != 0;
            else if (g.Code == 10 && points.size() < 10'000) {
                const double x = Real(g.Value, NAN);
                const double y = i + 1 < object.size() && object[i + 1].Code == 20 ? Real(object[i + 1].Value, NAN) : 0;
                if (Usable(x) && Usable(y))
                    points.emplace_back(x, y);
            }
        }
        if (points.size() < 2)
            return;
        Stroke(common, Connected(points));
        // The arrow sits at the first point and looks along the first segment, whose length must
        // not be zero for the direction to exist.
        const QPointF tip = points[0], along = points[1] - points[0];
        const double length = std::hypot(along.x(), along.y());
        const double size = FArrowSize * FDimensionScale;
        if (!arrow || !(length > 0) || !(size > 0))
            return;
        // A closed filled arrowhead, a third as wide as it is long.
        const QPointF unit = along / length, side(-unit.y(), unit.x());
        QPainterPath head;
        head.moveTo(tip);
        // A sixth of the length to either side makes a third in all: with the default size 0.18
        // the head is 0.06 wide.
        head.lineTo(tip + unit * size + side * (size / 6));
        head.lineTo(tip + unit * size - side * (size / 6));
        head.closeSubpath();
        Fill(common, head);
    }

    // A dimension is drawn as CAD drew it: by the block it names, whose
    // entities already lie where they show.
    void ReadDimension(const std::vector<Group> &object, const Common &common)
    {
        std::string name;
        for (std::size_t i = 1; i < object.size() && name.empty(); ++i)
            if (object[i].Code == 2)
                name = std::string(object[i].Value);
        if (name.empty() || !Take(1))
            return;
        // Position, scale and array stay at their defaults, so the block is drawn where its own
        // coordinates put it, less its base point. It is expanded with the other inserts and may
        // be defined later.
        BlockRef ref;
        ref.Name = DecodeText(name).toCaseFolded();
        ref.Layer = common.Layer;
        ref.Colour = common.Colour;
        ref.Linetype = common.Linetype;
        if (common.Mirrored)
            ref.Turn = QTransform::fromScale(-1, 1);
        FCurrent->Inserts.push_back(ref);
    }

    // A hatch's boundary paths, as polylines with bulges or as edges (lines,
    // arcs, elliptic arcs, splines), read in the order the counts give; a
    // group out of that order ends the hatch with what was read. A solid
    // hatch is filled, a pattern's boundary drawn.
    void ReadHatch(const std::vector<Group> &object, const Common &common)
    {
        std::size_t i = 1;
        bool solid = false;
        // Goes to the number of boundary paths. Of what comes before it, only the solid fill flag
        // matters here.
        for (; i < object.size() && object[i].Code != 91; ++i)
            if (object[i].Code == 70)
                solid = (Integer(object[i].Value) & 1) != 0;
        if (i >= object.size())
            return;
        // Tests the next group without taking it. The readers below take a group only when its
        // code is the one expected and otherwise give their fallback and stay where they are, so
        // optional groups need no special care.
        const auto at = [&](int code) { return i < object.size() && object[i].Code == code; };
        const auto real = [&](int code, double fallback) { return at(code) ? Real(object[i++].Value, NAN) : fallback; };
        const auto integer = [&](int code, int fallback) {
            return at(code) ? Integer(object[i++].Value, fallback) : fallback;
        };
        const auto point = [&](int code) {
            // x is read in a statement of its own, because the order in which a call's arguments
            // are evaluated is not fixed and each read moves on to the next group.
            const double x = real(code, NAN);
            const double y = real(code + 10, NAN);
            return QPointF(x, y);
        };
        const int paths = Integer(object[i++].Value);
        QPainterPath area;
        // The count and the group must both agree: a count larger than the paths that follow ends
        // the loop at the first group that is no path.
        for (int k = 0; k < paths && at(92); ++k) {
            const int flags = Integer(object[i++].Value);
            QPainterPath loop;
            if (flags & 2) {
                // Read only to step over them; the bulges show themselves by their own groups, and
                // a boundary is closed in any case.
                integer(72, 0);
                integer(73, 1);
                const int count = integer(93, 0);
                std::vector<std::pair<QPointF, double>> points;
                while (int(points.size()) < count && at(10)) {
                    const QPointF p = point(10);
                    const double bulge = real(42, 0);
                    if (!Usable(p.x()) || !Usable(p.y()))
                        return;
                    points.emplace_back(p, std::isfinite(bulge) ? std::clamp(bulge, -1e6, 1e6) : 0);
                }
                AddBulgePolyline(loop, points, true);
            } else {
                const int edges = integer(93, 0);
                bool first = true;
                // The first edge starts the loop. Later ones are joined with a line where their
                // ends do not meet exactly, so that the loop stays one outline which can be
                // filled.
                const auto append = [&](const QPainterPath &piece) {
                    if (first)
                        loop.addPath(piece);
                    else
                        loop.connectPath(piece);
                    first = false;
                };
                for (int e = 0; e < edges && at(72); ++e) {
                    const int kind = Integer(object[i++].Value);
                    QPainterPath piece;
                    if (kind == 1) {
                        const QPointF a = point(10), b = point(11);
                        piece.moveTo(a);
                        piece.lineTo(b);
                    } else if (kind == 2 || kind == 3) {
                        const QPointF centre = point(10);
                        const QPointF major = kind == 3 ? point(11) : QPointF();
                        const double radius = real(40, NAN); // the minor axis's ratio for an ellipse
                        double start = real(50, 0), end = real(51, 360);
                        const bool ccw = integer(73, 1) != 0;
                        if (!std::isfinite(radius) || !(radius > 0) || !std::isfinite(start) || !std::isfinite(end))
                            return;
                        if (kind == 3) {
                            // Stored as angles; the arc runs by the ellipse's parameter.
                            const auto param = [radius](double degrees) {
                                // For an angle of 45 degrees and a ratio of 0.5 the parameter is
                                // atan2(1.414, 0.707), about 63.4 degrees. At multiples of 90
                                // degrees the two agree.
                                const double a = degrees * std::numbers::pi / 180;
                                return std::atan2(std::sin(a) / radius, std::cos(a)) * 180 / std::numbers::pi;
                            };
                            start = param(start);
                            end = param(end);
                        }
                        // A clockwise edge stores the angles of its mirror image.
                        double sweep = std::fmod(end - start, 360.0);
                        if (sweep <= 1e-9)
                            sweep += 360;
                        if (!ccw) {
                            // An edge from 0 to 90 marked as clockwise starts at 360 and sweeps by
                            // -90, ending at 270, the mirror image in the x axis.
                            start = 360 - start;
                            sweep = -sweep;
                        }
                        // A circle is treated as an ellipse with two equal axes, so both kinds
                        // share one way of drawing.
                        const QPointF axis = kind == 3 ? major : QPointF(radius, 0);
                        const QPointF minor = kind == 3 ? QPointF(-major.y(), major.x()) * radius : QPointF(0, radius);
                        piece = EllipseArc(centre, axis, minor, start, sweep);
                    } else if (kind == 4) {
                        const int degree = integer(94, 3);
                        const bool rational = integer(73, 0) != 0;
                        integer(74, 0);
                        const int knotCount = integer(95, 0);
                        const int controlCount = integer(96, 0);
                        std::vector<double> knots, weights;
                        std::vector<QPointF> control, fit;
                        while (int(knots.size()) < knotCount && at(40))
                            knots.push_back(real(40, NAN));
                        while (int(control.size()) < controlCount && at(10)) {
                            control.push_back(point(10));
                            // A weight may come right after its point or, in the loop below, after
                            // all the points; either way the weights keep the order of the points.
                            if (at(42))
                                weights.push_back(real(42, 1));
                        }
                        while (at(42))
                            weights.push_back(real(42, 1));
                        const int fitCount = integer(97, 0);
                        while (int(fit.size()) < fitCount && at(11))
                            fit.push_back(point(11));
                        // The tangents at the two ends are stepped over, so that the next edge's
                        // group comes into place.
                        if (at(12))
                            point(12);
                        if (at(13))
                            point(13);
                        const std::vector<QPointF> points =
                            control.size() >= 2
                                ? SplinePoints(degree, knots, control, rational ? weights : std::vector<double>())
                                : ThroughPoints(fit);
                        piece = Connected(points);
                    } else {
                        // The groups of an unknown kind of edge cannot be stepped over, so the
                        // hatch is given up.
                        return;
                    }
                    append(piece);
                }
            }
            // The objects the boundary came from.
            const int sources = integer(97, 0);
            for (int n = 0; n < sources && at(330); ++n)
                ++i;
            // Closes the gap back to the loop's start. The fill does not need it, but the cuts in
            // HatchPattern do.
            loop.closeSubpath();
            area.addPath(loop);
        }
        std::optional<QPainterPath> pattern;
        if (!solid) {
            // The pattern's lines, already turned and scaled to the hatch.
            std::vector<PatternLine> lines;
            // Passes over the groups between the boundary and the pattern. Stopping at 98, which
            // comes after the pattern, means that there is none: the count below is then 0.
            while (i < object.size() && object[i].Code != 78 && object[i].Code != 98)
                ++i;
            const int count = integer(78, 0);
            for (int k = 0; k < count && at(53); ++k) {
                PatternLine line;
                line.Degrees = real(53, 0);
                const double x = real(43, 0);
                line.Origin = QPointF(x, real(44, 0));
                const double dx = real(45, 0);
                line.Offset = QPointF(dx, real(46, 0));
                const int dashes = integer(79, 0);
                for (int d = 0; d < dashes && at(49); ++d)
                    line.Dashes.push_back(real(49, 0));
                lines.push_back(std::move(line));
            }
            // The pattern may use what is left of the reading budget. The min keeps the
            // subtraction from wrapping below zero.
            pattern = HatchPattern(area, lines, FLimits.MaxElements - std::min(FHeld, FLimits.MaxElements));
        }
        // Mirrored at the end: boundary and pattern lines are both in the entity's own coordinates
        // and have to be cut against each other there.
        const QTransform mirror = QTransform::fromScale(-1, 1);
        if (common.Mirrored)
            area = mirror.map(area);
        if (solid)
            Fill(common, area);
        else if (pattern)
            Stroke(common, common.Mirrored ? mirror.map(*pattern) : *pattern);
        else
            Stroke(common, area); // no pattern that can be drawn: its outline
    }

    struct Polyline {
        bool Open = false, Skip = false, Closed = false, Mirrored = false;
        int Layer = 0, Colour = 256, Linetype = ByLayer;
        double LinetypeScale = 1;
        std::vector<std::pair<QPointF, double>> Points;
    };

    bool Mirrored()
    {
        // Only the sign of z is looked at, since the plan is seen from above. The direction is
        // that of the entity dxflib is reporting, so this must be asked during its callback.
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
        // A layer that the tables do not list is black, on and continuous. FLayers and
        // FLayerLinetype share their index and must grow together.
        FDrawing->FLayers.push_back({name, QColor(Qt::black), true});
        FLayerLinetype.push_back(Continuous);
        return index;
    }

    // Counts what an entity holds against the reading budget.
    bool Take(std::size_t cost)
    {
        // A refused cost is not added. The stop flag then makes the filter end the stream the next
        // time it is asked for more.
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
        return &FCurrent->PathFor(LayerIndex(DecodeText(getAttributes().getLayer())), getAttributes().getColor(),
                                  LinetypeCode(getAttributes().getLinetype()),
                                  LinetypeScale(getAttributes().getLinetypeScale()));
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
        // Cleared first, so that the calls which may follow for the same polyline find nothing to
        // do.
        FPolyline.Open = false;
        if (FPolyline.Skip || FPolyline.Points.empty())
            return;
        AddBulgePolyline(
            FCurrent->PathFor(FPolyline.Layer, FPolyline.Colour, FPolyline.Linetype, FPolyline.LinetypeScale),
            FPolyline.Points, FPolyline.Closed);
    }

    // A polyline's vertices with their bulges; the bulge of a vertex bends
    // the segment that starts there.
    static void AddBulgePolyline(QPainterPath &path, const std::vector<std::pair<QPointF, double>> &points, bool closed)
    {
        if (points.empty())
            return;
        path.moveTo(points.front().first);
        // A closed polyline has one segment more, from the last vertex back to the first; the
        // remainder below finds that vertex. The test for no points above keeps size() - 1 from
        // wrapping.
        const std::size_t segments = closed ? points.size() : points.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const QPointF a = points[i].first, b = points[(i + 1) % points.size()].first;
            const double bulge = points[i].second;
            // A bulge near zero would put the centre at infinity, and two equal points leave no
            // chord to bend.
            if (std::abs(bulge) < 1e-9 || a == b) {
                path.lineTo(b);
                continue;
            }
            // A bulge is the tangent of a quarter of the arc's angle; the
            // centre lies off the chord's middle on its left for a positive one.
            const QPointF mid = (a + b) / 2;
            const QPointF left(-(b.y() - a.y()), b.x() - a.x());
            // From (0, 0) to (2, 0) with a bulge of 0.5: left is (0, 2), the factor 0.75 / 2 =
            // 0.375, the centre (1, 0.75), the radius 1.25 and the sweep 4 * atan(0.5), about 106
            // degrees. Beyond a bulge of 1 the factor is negative and the centre changes sides.
            const QPointF centre = mid + left * ((1 - bulge * bulge) / (4 * bulge));
            const double radius = std::hypot(a.x() - centre.x(), a.y() - centre.y());
            const double start = std::atan2(a.y() - centre.y(), a.x() - centre.x()) * 180 / std::numbers::pi;
            const double sweep = 4 * std::atan(bulge) * 180 / std::numbers::pi;
            // So flat an arc looks straight, and its numbers are too large to draw with.
            if (!Usable(radius) || !std::isfinite(start)) {
                path.lineTo(b);
                continue;
            }
            AddArc(path, centre, radius, start, sweep, false);
        }
    }

    void AddText(double x, double y, double height, double widthFactor, double angle, const QString &content,
                 Qt::Alignment align, double wrapWidth = 0, double lineSpacing = 1, Qt::Alignment paragraph = {})
    {
        if (PaperSpace() || content.trimmed().isEmpty() || !Usable(x) || !Usable(y) || !Usable(height) ||
            !(height > 0) || !std::isfinite(angle) || !Take(TextCost))
            return;
        const bool mirrored = Mirrored();
        // The order counts: scaled to the text's height and width factor in its own frame, then
        // turned, then moved to its point.
        QTransform place = QTransform::fromScale(height * widthFactor, height);
        QTransform turn;
        turn.rotateRadians(mirrored ? std::numbers::pi - angle : angle);
        place = place * turn * QTransform::fromTranslate(mirrored ? -x : x, y);
        FCurrent->Texts.push_back({LayerIndex(DecodeText(getAttributes().getLayer())), getAttributes().getColor(),
                                   place, height, content, align, wrapWidth, lineSpacing, paragraph});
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
        // Keyed by the final colour, so that a layer's own colour and the same colour set on an
        // entity end up in one path.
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
        // The second test refuses even an empty entity once nothing is left. A refusal sets the
        // budget to zero, so each later call fails as well and the whole recursion winds down.
        if (cost > FBudget || (cost == 0 && FBudget == 0)) {
            FExpandCut = true;
            FBudget = 0;
            return false;
        }
        FBudget -= cost;
        return true;
    }

    // Copies one container into the drawing through toDrawing and goes down into its inserts. The
    // container itself is not altered apart from its Expanding mark, so a block can be expanded
    // again for the next insert.
    void Expand(Container &container, const QTransform &toDrawing, const Context &context, int depth)
    {
        for (const Container::Entry &entry : container.Paths) {
            if (FCancel && FCancel->load(std::memory_order_relaxed))
                return;
            const Container::Key &key = entry.Of;
            const QPainterPath &path = entry.Path;
            if (!Spend(std::size_t(path.elementCount())))
                return;
            // What a block holds on layer "0" takes the layer of its insert. This comes before the
            // colour and linetype, which may depend on the layer.
            const int layer = context.InBlock && key.Layer == 0 ? context.Layer : key.Layer;
            const QColor colour = ResolveColour(key.Colour, layer, context);
            QPainterPath mapped = toDrawing.isIdentity() ? path : toDrawing.map(path);
            const QRectF box = mapped.controlPointRect();
            if (!Usable(box.left()) || !Usable(box.right()) || !Usable(box.top()) || !Usable(box.bottom()))
                continue;
            // Resolved in two steps: BYBLOCK takes the insert's linetype, and what is then BYLAYER
            // takes the layer's, which is a final one.
            int linetype = key.Linetype == ByBlock ? context.Linetype : key.Linetype;
            if (linetype == ByLayer)
                linetype = FLayerLinetype[std::size_t(layer)];
            if (linetype > 0) {
                // A block's scale scales its linetypes too.
                const double scale = FLinetypeScale * key.LinetypeScale * std::sqrt(std::abs(toDrawing.determinant()));
                // Without a value the path stays solid. Dashes are paid for on top of the plain
                // path, which was charged above.
                if (auto dashed = Dashed(mapped, FPatterns[std::size_t(linetype)], scale, FBudget)) {
                    if (!Spend(std::size_t(dashed->elementCount())))
                        return;
                    mapped = std::move(*dashed);
                }
            }
            DxfDrawing::Strokes &out = FDrawing->FPaths[std::size_t(OutputIndex(layer, colour.rgb()))];
            // The first path is taken over as it is, which shares its data instead of copying
            // element by element.
            if (out.Path.isEmpty())
                out.Path = mapped;
            else
                out.Path.addPath(mapped);
            FDrawing->FEntities += entry.Entities;
        }
        for (const Container::Fill &fill : container.Fills) {
            if (!Spend(std::size_t(fill.Area.elementCount())))
                return;
            const int layer = context.InBlock && fill.Layer == 0 ? context.Layer : fill.Layer;
            QPainterPath mapped = toDrawing.isIdentity() ? fill.Area : toDrawing.map(fill.Area);
            if (!UsablePath(mapped))
                continue;
            mapped.setFillRule(Qt::OddEvenFill);
            FDrawing->FFills.push_back({layer, ResolveColour(fill.Colour, layer, context), std::move(mapped)});
            ++FDrawing->FEntities;
        }
        for (const Container::RawText &text : container.Texts) {
            if (!Spend(TextCost))
                return;
            const int layer = context.InBlock && text.Layer == 0 ? context.Layer : text.Layer;
            const QTransform place = text.Place * toDrawing;
            const QPointF anchor = place.map(QPointF(0, 0));
            if (!Usable(anchor.x()) || !Usable(anchor.y()))
                continue;
            // The transform already holds the text's size. The height is worked out beside it so
            // that Draw can tell small texts without looking into the transform.
            const double scale = std::sqrt(std::abs(toDrawing.determinant()));
            FDrawing->FTexts.push_back({layer, ResolveColour(text.Colour, layer, context), place, text.Height * scale,
                                        text.Content, text.Align, text.WrapWidth, text.LineSpacing, text.Paragraph});
            ++FDrawing->FEntities;
        }
        for (const BlockRef &ref : container.Inserts) {
            auto found = FBlocks.find(ref.Name);
            // An insert whose block is not in the file is left out without a note.
            if (found == FBlocks.end())
                continue;
            Container &block = found->second;
            // Also catches a longer ring: if A inserts B and B inserts A, the mark on A is still
            // set when it is reached again.
            if (block.Expanding) {
                FSelfInsert = true;
                continue;
            }
            // Model space is depth 0. The limit bounds the recursion for long chains of blocks
            // that do not repeat.
            if (depth >= FLimits.MaxBlockDepth) {
                FTooDeep = true;
                continue;
            }
            const int layer = context.InBlock && ref.Layer == 0 ? context.Layer : ref.Layer;
            int byBlock = ref.Colour;
            if (byBlock == 0)
                byBlock = context.ByBlock;
            int linetype = ref.Linetype == ByBlock ? context.Linetype : ref.Linetype;
            if (linetype == ByLayer)
                linetype = FLayerLinetype[std::size_t(layer)];
            Context inner{layer, byBlock == 256 ? 256 : byBlock, linetype, true};
            block.Expanding = true;
            for (int row = 0; row < ref.Rows; ++row) {
                for (int column = 0; column < ref.Columns; ++column) {
                    // Every copy costs, so that an array of an empty block ends.
                    if (!Spend(1) || (FCancel && FCancel->load(std::memory_order_relaxed))) {
                        // The mark must be taken off on this way out too.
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
    // A map whose entries stay in place, since FCurrent and the recursion in Expand hold on to
    // blocks by their address.
    std::map<QString, Container> FBlocks;
    Container *FCurrent;
    Polyline FPolyline;
    std::string FChunks;
    std::deque<std::vector<Group>> *FReadHere = nullptr;
    QHash<QString, int> FLinetypeIndex;             // folded names
    // The empty first entry keeps the number 0 for continuous lines.
    std::vector<std::vector<double>> FPatterns{{}}; // index 0: continuous
    std::vector<int> FLayerLinetype;                // by layer index
    double FLinetypeScale = 1, FDimensionScale = 1, FArrowSize = 0.18;
    // FHeld grows while reading and FBudget falls while expanding; both are measured against
    // MaxElements, one after the other.
    std::size_t FHeld = 0, FBudget = 0;
    bool FReadCut = false, FExpandCut = false, FSelfInsert = false, FTooDeep = false, FStop = false;
};

bool LooksLikeBinaryDxf(const QByteArray &head)
{
    // The sentinel every binary DXF starts with.
    static const QByteArray sentinel("AutoCAD Binary DXF\r\n\x1a", 21);
    return head.startsWith(sentinel);
}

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
    // Filter and builder each hold a pointer into the other, the stop flag and the queue. Both
    // must be linked before dxf.in starts and stay alive until it returns.
    GroupFilter filter(std::move(segments), limits, cancel, progress);
    std::istream stream(&filter);
    DxfBuilder builder(limits, cancel);
    filter.StopWhen(builder.StopFlag());
    builder.ReadHereFrom(&filter.ReadHereQueue());
    DL_Dxf dxf;
    dxf.in(stream, &builder);
    part.Cancelled = filter.Cancelled();
    // A cancelled stream breaks off without an EOF, so its builder is not asked for a drawing.
    // Finish can be cancelled as well, which shows as a null drawing.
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
    // Reads lines as the filter does, but on its own position: this scan looks at codes and object
    // names and converts no coordinates.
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
        // The offset of the group's code line, so that a cut here lies between two lines, as the
        // filter's segments require.
        const std::size_t groupAt = pos;
        std::string_view codeLine, valueLine;
        // The bytes ended before the section did. One reader then deals with the whole file.
        if (!nextLine(codeLine) || !nextLine(valueLine))
            return std::nullopt;
        const std::string_view codeText = Trimmed(codeLine);
        int code = 0;
        const auto [end, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (error != std::errc() || end != codeText.data() + codeText.size())
            return std::nullopt; // damaged: one reader finds out where
        const std::string_view value = Trimmed(valueLine);
        if (entitiesAt == 0) {
            // section is true just for the group right after a SECTION, so the word ENTITIES
            // elsewhere, in a text for instance, is not taken for the section's name.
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
            value == "MTEXT" || value == "INSERT" || (value != "LTYPE" && ReadHere(value)))
            starts.push_back(groupAt);
    }
    if (starts.size() < 2)
        return std::nullopt;
    // The middle by number of entities, not by bytes: of five starts the third is taken, so two of
    // them lie before the cut and three after it.
    return EntitySplit{entitiesAt, starts[starts.size() / 2]};
}

} // namespace

void DxfBuilder::Merge(DxfDrawing &into, DxfDrawing &from)
{
    QHash<QString, int> layerIndex;
    for (std::size_t i = 0; i < into.FLayers.size(); ++i)
        layerIndex.insert(into.FLayers[i].Name.toCaseFolded(), int(i));
    // Translates layer numbers: both readers saw the same tables, but layers named by entities
    // alone were added in the order each reader met them.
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
        // Looked up by the translated layer. Paths of the same layer and colour are joined, so the
        // result has one for each pair, as from a single reader.
        const auto it = pathIndex.constFind(qMakePair(strokes.Layer, strokes.Colour.rgb()));
        if (it != pathIndex.constEnd())
            into.FPaths[std::size_t(*it)].Path.addPath(strokes.Path);
        else {
            pathIndex.insert(qMakePair(strokes.Layer, strokes.Colour.rgb()), int(into.FPaths.size()));
            into.FPaths.push_back(std::move(strokes));
        }
    }
    for (DxfDrawing::Strokes &fill : from.FFills) {
        fill.Layer = layerOf[std::size_t(fill.Layer)];
        into.FFills.push_back(std::move(fill));
    }
    for (DxfDrawing::Text &text : from.FTexts) {
        text.Layer = layerOf[std::size_t(text.Layer)];
        into.FTexts.push_back(std::move(text));
    }
    // A drawing without content has a null box and must not pull the bounds towards the origin, so
    // the other one's box is used as it is.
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
    // A view, not a copy: the threads and their groups read straight from the caller's bytes,
    // which must stay unchanged until this returns.
    const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
    const std::optional<EntitySplit> split =
        data.size() >= limits.SplitFromBytes ? FindEntitySplit(data) : std::nullopt;
    PartRead read;
    if (!split) {
        read = ReadPart({data}, limits, cancel, progress);
    } else {
        // Each reader holds half of what one may, so the limits hold for both together.
        DxfLimits half = limits;
        // At least 1, so that halving a limit of 1 does not leave a reader with nothing.
        half.MaxEntities = std::max<std::size_t>(1, limits.MaxEntities / 2);
        half.MaxElements = std::max<std::size_t>(1, limits.MaxElements / 2);
        // Written by the helper thread and read by this one, hence atomic.
        std::atomic<double> secondShare{0};
        const std::function<void(double)> secondProgress = [&secondShare](double share) { secondShare = share; };
        // Only this thread reports, for both.
        const std::function<void(double)> firstProgress = [&](double share) {
            if (progress)
                progress((share + secondShare.load()) / 2);
        };
        // Written by the helper alone and read here only after the join, so it needs no lock.
        PartRead second;
        std::thread helper([&] {
            // The first piece ends right after the opening of the entities section, so the
            // entities of the first half are not read twice, and the second piece goes on to the
            // end of the file.
            second =
                ReadPart({data.substr(0, split->EntitiesAt), data.substr(split->At)}, half, cancel, secondProgress);
        });
        // Gives the first reader a proper end after the cut. It is static because the filter keeps
        // only a view of it.
        static constexpr std::string_view SectionEnd = "0\nENDSEC\n0\nEOF\n";
        read = ReadPart({data.substr(0, split->At), SectionEnd}, half, cancel, firstProgress);
        // Must come before second is used and before half, secondShare and secondProgress go out
        // of scope, as the helper refers to them all.
        helper.join();
        if (!read.Cancelled && !second.Cancelled) {
            DxfBuilder::Merge(*read.Drawing, *second.Drawing);
            // Both halves often have the same thing to say, such as a block nested too deeply; an
            // equal note is given once.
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
    // One cancelled reader is enough: half a drawing is not handed out.
    if (read.Cancelled) {
        result.Cancelled = true;
        result.Error = QStringLiteral("cancelled");
        return result;
    }
    result.Drawing = std::move(read.Drawing);
    // A file that gives nothing to draw is an error rather than an empty drawing, and damage is
    // named first as the likelier cause.
    if (result.Drawing->Entities() == 0) {
        result.Drawing.reset();
        result.Error = read.Damaged ? QStringLiteral("the drawing is damaged")
                                    : QStringLiteral("it holds no lines, arcs, circles or texts to draw");
        return result;
    }
    QStringList notes;
    if (!read.Note.isEmpty())
        notes << read.Note;
    // When the element budget ran out, the builder's note already says that only a part is shown,
    // so the object limit is not mentioned as well.
    if (read.Cut && !read.ReadCut)
        notes << QStringLiteral("only the first %1 objects of the drawing are shown").arg(limits.MaxEntities);
    // A missing EOF means something only if the file itself ran out: after a cut by one of the
    // limits, the reader stopped before it could see the end.
    if (!read.ReadCut && (read.Damaged || !read.Ended) && !read.Cut)
        notes << QStringLiteral("the drawing ends early; what could be read is shown");
    result.Note = notes.join(QStringLiteral("; "));
    return result;
}
