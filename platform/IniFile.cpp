/*
 * Holds the text of an INI file and answers reads by name, while writes and deletions are kept
 * beside the text and joined with it only on output. Load picks the encoding, and Parse records
 * where sections and keys start; names and values are decoded from text_ when asked for. Two hash
 * tables map case-folded names to item numbers, loaded items first and added ones after them. The
 * recorded offsets point into text_, so it must not change after Parse. Emit merges the text with
 * the pending changes for ToText and ToBytes, and UpdateFile writes the result.
 */
#include "platform/IniFile.h"

#include "platform/FileAccess.h"
#include "platform/NumberText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

QString TooLarge()
{
    return QStringLiteral("The file is larger than %1 MB").arg(TIniFile::MaxFileBytes / (1024 * 1024));
}

QString TooManyNames()
{
    return QStringLiteral("The file holds more than %1 sections and keys").arg(TIniFile::MaxNames);
}

// Decoding may widen the text (UTF-16 to UTF-8, a code page); offsets are
// 32-bit and item numbers 26-bit, both far above what this allows.
constexpr qsizetype MaxTextBytes = 2 * TIniFile::MaxFileBytes;

constexpr std::int32_t NotFound = -1;
constexpr std::int32_t Shadowed = -2; // inside a later section of a name already seen

// A table slot: item + 1 in the low bits, the top bits of the name's hash above.
constexpr int ItemBits = 26;
constexpr std::uint32_t ItemMask = (std::uint32_t(1) << ItemBits) - 1;
// A slot stores item + 1, so the highest item number plus one must still fit in the 26 bits below
// the tag.
static_assert(TIniFile::MaxNames < std::int32_t(ItemMask));

// With 26 item bits the hash is shifted down by 58, which leaves its top 6 bits, and these go to
// bits 26 to 31 of the slot. The position in the table comes from the low bits, so the tag tells
// something the position does not.
std::uint32_t TagOf(std::uint64_t hash)
{
    return std::uint32_t(hash >> (64 - (32 - ItemBits))) << ItemBits;
}

// Spreads the bits of the hash, since the tables use just its lowest bits for the position and its
// highest 6 for the tag.
std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t SectionHashOf(std::uint64_t nameHash)
{
    return Mix(nameHash);
}

// The section number goes into the hash, so a key name that many sections share does not pile up
// on one chain of slots. The hash alone proves nothing about the section, so the callers of Find
// check it as well.
std::uint64_t KeyHashOf(std::int32_t section, std::uint64_t nameHash)
{
    return Mix(nameHash + (std::uint64_t(section) + 1) * 0x9E3779B97F4A7C15ULL);
}

// Folds one UTF-16 unit. A folded form beyond 0xFFFF would not fit in a unit, so the character is
// then kept. Surrogates come back as they are, which means that letters outside the basic plane
// are compared with their case.
char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    const char32_t folded = QChar::toCaseFolded(char32_t(c));
    return folded <= 0xFFFF ? char16_t(folded) : c;
}

// Answers for the 256 lowest code points, worked out once. The fold table can leave the Latin-1
// range, so its entries are 16 bits wide. Stored UTF-8 uses the tables too, but only for bytes
// below 0x80.
struct Latin1Tables {
    std::array<char16_t, 256> fold{};
    std::array<bool, 256> space{};
    Latin1Tables()
    {
        for (int c = 0; c < 256; ++c) {
            fold[std::size_t(c)] = Fold(char16_t(c));
            space[std::size_t(c)] = QChar::isSpace(char32_t(c));
        }
    }
};
const Latin1Tables Latin1;

// One code point of UTF-8 as this module stores it (a lone surrogate takes
// three bytes, as any other code point of its size); the text is known valid.
int DecodeUtf8(const unsigned char *p, const unsigned char *end, char32_t *cp)
{
    // The caller has handled bytes below 0x80, so the first byte here starts a longer sequence. E2
    // 82 AC gives 0x02, then 0x82, then 0x20AC. The length is cut at end, so no byte past the
    // range is read.
    const unsigned char b = *p;
    int length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    length = int(std::min<std::ptrdiff_t>(length, end - p));
    char32_t value = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int i = 1; i < length; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    *cp = value;
    return length;
}

// The folded UTF-16 units of a name, one at a time.
class TextUnits
{
public:
    // Holds pointers only, so the bytes must outlive it. Copying one is cheap and copies the
    // position as well, which is why HashUnits and SameUnits take their units by value.
    TextUnits(const char *begin, const char *end, bool latin1)
        : p_(reinterpret_cast<const unsigned char *>(begin)), end_(reinterpret_cast<const unsigned char *>(end)),
          latin1_(latin1)
    {
    }
    bool Next(char16_t &unit)
    {
        // The second half of a character above 0xFFFF, left over from the call before. Zero can
        // mean "none" because a low surrogate is at least 0xDC00.
        if (pending_) {
            unit = pending_;
            pending_ = 0;
            return true;
        }
        if (p_ == end_)
            return false;
        const unsigned char b = *p_;
        if (latin1_ || b < 0x80) {
            unit = Latin1.fold[b];
            ++p_;
            return true;
        }
        char32_t cp = 0;
        p_ += DecodeUtf8(p_, end_, &cp);
        if (cp <= 0xFFFF) {
            unit = Fold(char16_t(cp));
        } else {
            // The halves are handed out unfolded, just as ViewUnits yields them, so a stored name
            // and a QString give the same units.
            unit = QChar::highSurrogate(cp);
            pending_ = QChar::lowSurrogate(cp);
        }
        return true;
    }

private:
    const unsigned char *p_;
    const unsigned char *end_;
    bool latin1_;
    char16_t pending_ = 0;
};

// The counterpart of TextUnits for names held as UTF-16. Both must yield the same units for the
// same name, or a name from the text would hash differently from the one asked for.
class ViewUnits
{
public:
    explicit ViewUnits(QStringView view) : p_(view.utf16()), end_(view.utf16() + view.size()) {}
    bool Next(char16_t &unit)
    {
        if (p_ == end_)
            return false;
        unit = Fold(*p_++);
        return true;
    }

private:
    const char16_t *p_;
    const char16_t *end_;
};

// Hashes the folded units, not the bytes, so "Name" in a Latin-1 text, in a UTF-8 text and in a
// QString all give the value of "name".
template <class Units>
std::uint64_t HashUnits(Units units)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    char16_t unit = 0;
    while (units.Next(unit))
        h = (h ^ unit) * 0x100000001b3ULL;
    return h;
}

// Walks both sequences in step and allocates nothing. Names of different length differ as soon as
// one side runs out, and two empty names are equal.
template <class A, class B>
bool SameUnits(A a, B b)
{
    char16_t x = 0;
    char16_t y = 0;
    for (;;) {
        const bool hasX = a.Next(x);
        const bool hasY = b.Next(y);
        if (hasX != hasY)
            return false;
        if (!hasX)
            return true;
        if (x != y)
            return false;
    }
}

std::uint64_t ViewHash(QStringView name)
{
    return HashUnits(ViewUnits(name));
}

// The value without one pair of matching quotes around it.
QStringView Unquoted(QStringView value)
{
    // The size test keeps a value that is a single quote character from counting as its own pair.
    // Two quotes alone give an empty value, and only the outer pair goes: ""a"" becomes "a" with
    // one pair left.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// UTF-16 to UTF-8, keeping a lone surrogate as the three bytes of its code
// point so that the text comes back unit for unit.
QByteArray ToStoredUtf8(QStringView text, bool *loneSurrogates)
{
    *loneSurrogates = false;
    // Looks for lone surrogates first, so that ordinary text can take Qt's own conversion. The
    // flag is also what later tells Decode which reader to use.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            *loneSurrogates = true;
    }
    if (!*loneSurrogates)
        return text.toUtf8();
    // Three bytes a unit are enough: a single unit takes at most three, and a pair takes four for
    // two units. The lone surrogate U+DC80 is stored as ED B2 80.
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(char16_t(cp), text[++i].unicode());
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Reverses ToStoredUtf8, including its three-byte surrogates, which a strict UTF-8 decoder would
// refuse. One unit for each byte is the most that can come out, so the reserved room suffices.
QString FromStoredUtf8(const char *begin, const char *end)
{
    QString out;
    out.reserve(end - begin);
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *stop = reinterpret_cast<const unsigned char *>(end);
    while (p < stop) {
        if (*p < 0x80) {
            out += QChar(char16_t(*p++));
            continue;
        }
        char32_t cp = 0;
        p += DecodeUtf8(p, stop, &cp);
        if (cp <= 0xFFFF) {
            out += QChar(char16_t(cp));
        } else {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        }
    }
    return out;
}

// How TIniFile(bytes) without a codec will read these bytes.
enum class Detected { Utf8, Utf16, Latin1 };

// Must follow the same choices as Load without a codec: a byte order mark with an even length and
// valid UTF-16 behind it, then UTF-8, then Latin-1. NativeBytes relies on it to foresee how its
// output will be read.
Detected Detect(QByteArrayView bytes)
{
    const bool le = bytes.startsWith(Utf16LeBom);
    if ((le || bytes.startsWith(Utf16BeBom)) && bytes.size() % 2 == 0) {
        QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(bytes.sliced(2));
        if (!decoder.hasError())
            return Detected::Utf16;
    }
    return bytes.isValidUtf8() ? Detected::Utf8 : Detected::Latin1;
}

// Capacities are powers of two from 16 up, which the masks and the probing need. Sixteen slots
// take 12 items; for 13 the result is 32.
std::size_t TableCapacityFor(qsizetype items)
{
    // Load at most 3/4.
    std::size_t capacity = 16;
    while (capacity / 4 * 3 < std::size_t(items))
        capacity *= 2;
    return capacity;
}

} // namespace

// ---------------------------------------------------------------- name tables

void TIniFile::NameTable::Free::operator()(std::uint32_t *cells) const
{
    // The cells come from malloc or calloc, so they must go back through free and not through
    // delete.
    std::free(cells);
}

// The slots hold item numbers and no pointers, so a plain copy of the memory is valid for a copied
// TIniFile whose items have the same numbers.
TIniFile::NameTable::NameTable(const NameTable &other) : capacity(other.capacity), count(other.count)
{
    if (capacity) {
        cells.reset(static_cast<std::uint32_t *>(std::malloc(capacity * sizeof(std::uint32_t))));
        if (!cells)
            throw std::bad_alloc();
        std::memcpy(cells.get(), other.cells.get(), capacity * sizeof(std::uint32_t));
    }
}

// The source is left with capacity 0, which Find takes as an empty table and Insert as one that
// has to be built.
TIniFile::NameTable::NameTable(NameTable &&other) noexcept
    : cells(std::move(other.cells)), capacity(std::exchange(other.capacity, 0)), count(std::exchange(other.count, 0))
{
}

// Taking the argument by value serves copying and moving alike. A copy that runs out of memory
// throws before this table is touched.
TIniFile::NameTable &TIniFile::NameTable::operator=(NameTable other)
{
    cells = std::move(other.cells);
    capacity = std::exchange(other.capacity, 0);
    count = std::exchange(other.count, 0);
    return *this;
}

// Returns the first item on the probe path that has the right tag and that the predicate accepts.
// The tag spares the predicate, which may have to read the text, for slots that cannot match.
// Erased names keep their slots, so the predicate must turn them down.
template <class Named>
std::int32_t TIniFile::Find(const NameTable &table, std::uint64_t hash, Named named) const
{
    if (table.capacity == 0)
        return NotFound;
    const std::size_t mask = table.capacity - 1;
    const std::uint32_t tag = TagOf(hash);
    std::size_t i = std::size_t(hash) & mask;
    for (std::size_t step = 1;; ++step) {
        const std::uint32_t slot = table.cells[i];
        // An empty slot ends the search. The tables are filled to at most three quarters, so there
        // is one to meet and the loop comes to an end.
        if (slot == 0)
            return NotFound;
        if ((slot & ~ItemMask) == tag) {
            const std::int32_t item = std::int32_t(slot & ItemMask) - 1;
            if (named(item))
                return item;
        }
        i = (i + step) & mask; // triangular steps visit every slot of a power-of-two table
    }
}

// Adds the item without looking for an equal name; callers use Find first. The first insertion
// into a table of capacity 0 makes 32 slots, and the 13th item in a table of 16 leads to one of
// 64, so growing stays rare.
void TIniFile::Insert(NameTable &table, std::uint64_t hash, std::int32_t item)
{
    if (std::size_t(table.count + 1) > table.capacity / 4 * 3)
        Rebuild(table, TableCapacityFor(qsizetype(table.count) + 1) * 2);
    const std::size_t mask = table.capacity - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (std::size_t step = 1; table.cells[i] != 0; ++step)
        i = (i + step) & mask;
    table.cells[i] = TagOf(hash) | std::uint32_t(item + 1);
    ++table.count;
}

// Builds the table anew from the items themselves. A slot keeps only 6 bits of the hash, so the
// old slots cannot be moved over and every name is hashed again. Calloc supplies zeros, which mean
// empty slots.
void TIniFile::Rebuild(NameTable &table, std::size_t capacity)
{
    auto *cells = static_cast<std::uint32_t *>(std::calloc(capacity, sizeof(std::uint32_t)));
    if (!cells)
        throw std::bad_alloc();
    table.cells.reset(cells);
    {
        // Asks for huge pages on the whole 2 MiB blocks inside the table: the start is rounded up
        // and the end down. A small table may hold no such block, and then nothing is asked. It is
        // only a hint, so the result is not looked at.
        const std::uintptr_t huge = std::uintptr_t(2) << 20;
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(cells) + huge - 1) & ~(huge - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(cells + capacity)) & ~(huge - 1);
        if (to > from)
            ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    }
    table.capacity = capacity;
    table.count = 0;
    const auto put = [&](std::uint64_t hash, std::int32_t item) {
        std::size_t i = std::size_t(hash) & (capacity - 1);
        for (std::size_t step = 1; cells[i] != 0; ++step)
            i = (i + step) & (capacity - 1);
        cells[i] = TagOf(hash) | std::uint32_t(item + 1);
        ++table.count;
    };
    // The table is known by its address, so this works only for the two members of this object.
    // Anything but the section table is filled with keys.
    if (&table == &sectionTable_) {
        const std::int32_t loaded = LoadedSectionCount();
        for (std::int32_t s = 0; s < loaded; ++s)
            put(SectionHash(s), s);
        for (std::size_t a = 0; a < addedSections_.size(); ++a)
            put(SectionHashOf(ViewHash(addedSections_[a].name)), loaded + std::int32_t(a));
    } else {
        for (std::int32_t s = 0; s < LoadedSectionCount(); ++s) {
            for (std::int32_t k = sections_[std::size_t(s)].firstKey; k < SectionEnd(s); ++k)
                put(KeyHashOf(s, TextNameHash(KeyNameRange(k))), k);
        }
        const std::int32_t loaded = LoadedKeyCount();
        for (std::size_t a = 0; a < addedKeys_.size(); ++a) {
            const AddedKey &key = addedKeys_[a];
            put(KeyHashOf(key.section, ViewHash(key.name)), loaded + std::int32_t(a));
        }
    }
}

// ---------------------------------------------------------------- loading

TIniFile::TIniFile() = default;

// Reads the file named here and keeps the name for UpdateFile. A missing file leaves an object
// without content that can still be filled and written, while a failed read blocks UpdateFile
// later.
TIniFile::TIniFile(const QString &fileName, Codec codec) : TIniFile()
{
    fileName_ = fileName;
    codec_ = std::move(codec);

    QByteArray bytes;
    switch (ReadRegularFile(fileName, MaxFileBytes, &bytes, &loadError_)) {
    case FileReadStatus::Read:
        break;
    case FileReadStatus::Missing:
        status_ = LoadStatus::Missing;
        return;
    case FileReadStatus::Failed:
        status_ = LoadStatus::Failed;
        return;
    }
    Load(std::move(bytes));
}

TIniFile TIniFile::FromText(const QString &text)
{
    TIniFile ini;
    QStringView body = text;
    if (body.startsWith(QChar(0xFEFF))) {
        ini.bom_ = true;
        body = body.sliced(1);
    }
    // Counts UTF-16 units, not bytes. SetText checks the size of the stored form, which can be up
    // to three times this number.
    if (body.size() > MaxFileBytes) {
        ini.status_ = LoadStatus::Failed;
        ini.loadError_ = TooLarge();
        return ini;
    }
    bool surrogates = false;
    QByteArray stored = ToStoredUtf8(body, &surrogates);
    ini.surrogates_ = surrogates;
    ini.SetText(std::move(stored), false);
    return ini;
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes, Codec codec)
{
    TIniFile ini;
    ini.codec_ = std::move(codec);
    if (bytes.size() > MaxFileBytes) {
        ini.status_ = LoadStatus::Failed;
        ini.loadError_ = TooLarge();
        return ini;
    }
    ini.Load(bytes);
    return ini;
}

// Tries the encodings in a fixed order: UTF-16 by its mark when no codec is set, then the UTF-8
// mark, the codec, and last plain UTF-8 or Latin-1. What is chosen goes into encoding_, bom_ and
// decodedByCodec_, from which ToBytes picks the way back.
void TIniFile::Load(QByteArray bytes)
{
    const bool utf16le = bytes.startsWith(Utf16LeBom);
    if (!codec_.decode && (utf16le || bytes.startsWith(Utf16BeBom)) && bytes.size() % 2 == 0) {
        // Bytes that are no UTF-16 fall through to Latin-1, which keeps them.
        QStringDecoder decoder(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        // The mark is cut off here and kept in bom_. With ConvertInitialBom a second mark right
        // behind it stays in the text as content.
        QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        if (!decoder.hasError()) {
            encoding_ = utf16le ? Encoding::Utf16Le : Encoding::Utf16Be;
            bom_ = true;
            bytes = QByteArray();
            bool surrogates = false;
            QByteArray stored = ToStoredUtf8(text, &surrogates);
            text = QString();
            surrogates_ = surrogates;
            SetText(std::move(stored), false);
            return;
        }
    }
    if (bytes.startsWith(Utf8Bom)) {
        bom_ = true;
        bytes.remove(0, Utf8Bom.size()); // in place: a second mark after the first is content
    }
    // An eight-bit codec is passed over when the bytes are valid UTF-8, so a UTF-8 file is not
    // misread through a code page. Any other codec decodes whatever it is given.
    if (codec_.decode && !(codec_.eightBitOnly && bytes.isValidUtf8())) {
        decodedByCodec_ = true;
        QString text = codec_.decode(bytes);
        bytes = QByteArray();
        bool surrogates = false;
        QByteArray stored = ToStoredUtf8(text, &surrogates);
        text = QString();
        surrogates_ = surrogates;
        SetText(std::move(stored), false);
        return;
    }
    // In the Latin-1 case the bytes are kept just as they are, and latin1_ makes the readers take
    // each byte as one character. Nothing is converted, so no byte is lost.
    const bool latin1 = !bytes.isValidUtf8();
    if (latin1)
        encoding_ = Encoding::Latin1;
    SetText(std::move(bytes), latin1);
}

// Takes the text over, finds its line end and parses it. It expects the encoding fields to be set
// already and text_ to be without a byte order mark.
void TIniFile::SetText(QByteArray text, bool latin1)
{
    if (text.size() > MaxTextBytes) {
        status_ = LoadStatus::Failed;
        loadError_ = TooLarge();
        return;
    }
    text_ = std::move(text);
    latin1_ = latin1;
    // New lines follow the file's own line ends. A file without any gets LF,
    // the line end of text files on this platform; every reader takes both.
    // A lone CR when the first line ends so: keys added to an old Mac file stay one a line.
    const qsizetype lf = text_.indexOf('\n');
    // Searches for CR only before the first LF. In "a\r\nb" CR is at 1 and LF at 2, which gives CR
    // LF; in "a\rb\nc" they are at 1 and 3, so the first line ends in a lone CR.
    const void *cr = std::memchr(text_.constData(), '\r', std::size_t(lf < 0 ? text_.size() : lf));
    const qsizetype crAt = cr ? static_cast<const char *>(cr) - text_.constData() : -1;
    eol_ = crAt < 0 ? QStringLiteral("\n") : crAt + 1 == lf ? QStringLiteral("\r\n") : QStringLiteral("\r");
    // With too many names the object is emptied, so no half-read content can be looked up, and the
    // failed status keeps UpdateFile from writing over the file.
    if (!Parse()) {
        text_ = QByteArray();
        keyAt_ = {};
        sections_ = {};
        sectionTable_ = NameTable();
        keyTable_ = NameTable();
        status_ = LoadStatus::Failed;
        loadError_ = TooManyNames();
    }
}

namespace {

// Blanks at either end of [start, end) of the stored text.
struct Blanks {
    const char *d;
    bool latin1;

    // Returns e when there are only blanks. SkipBackward from there returns the same position, and
    // so callers know an empty line by s == e.
    std::int32_t SkipForward(std::int32_t s, std::int32_t e) const
    {
        const auto *u = reinterpret_cast<const unsigned char *>(d);
        while (s < e) {
            const unsigned char b = u[s];
            if (latin1 || b < 0x80) {
                if (!Latin1.space[b])
                    break;
                ++s;
                continue;
            }
            char32_t cp = 0;
            const int length = DecodeUtf8(u + s, u + e, &cp);
            if (!QChar::isSpace(cp))
                break;
            s += length;
        }
        return s;
    }

    std::int32_t SkipBackward(std::int32_t s, std::int32_t e) const
    {
        const auto *u = reinterpret_cast<const unsigned char *>(d);
        while (e > s) {
            const unsigned char b = u[e - 1];
            if (latin1 || b < 0x80) {
                if (!Latin1.space[b])
                    break;
                --e;
                continue;
            }
            std::int32_t start = e - 1;
            // Steps back over continuation bytes to the first byte of the character. It stops at
            // s, so nothing before the range is read.
            while (start > s && (u[start] & 0xC0) == 0x80)
                --start;
            char32_t cp = 0;
            DecodeUtf8(u + start, u + e, &cp);
            if (!QChar::isSpace(cp))
                break;
            e = start;
        }
        return e;
    }
};

// Returns an offset from d, not from the start of the search, and NotFound when c is missing. The
// range must not be reversed, because its length becomes an unsigned size.
std::int32_t IndexOf(const char *d, char c, std::int32_t from, std::int32_t to)
{
    const void *found = std::memchr(d + from, c, std::size_t(to - from));
    return found ? std::int32_t(static_cast<const char *>(found) - d) : NotFound;
}

// A line ends at CR LF, at a lone LF or at a lone CR (old Mac files), as the
// profile functions take them.
struct Line {
    std::int32_t end;  // its first CR or LF, or the end of the text
    std::int32_t next; // where the next line starts
};

Line LineAt(const char *d, std::int32_t lineEnd, std::int32_t end)
{
    // A last line without a line break: next equals end, which stops the callers' loops.
    if (lineEnd >= end)
        return {end, end};
    // CR LF counts as one break: in "a\r\nb" the line ends at 1 and the next one starts at 3.
    // Taken as two breaks it would give an empty line in between.
    return {lineEnd, d[lineEnd] == '\r' && lineEnd + 1 < end && d[lineEnd + 1] == '\n' ? lineEnd + 2 : lineEnd + 1};
}

// The line from a position: for one line, its length is all it costs.
Line LineFrom(const char *d, std::int32_t from, std::int32_t end)
{
    std::int32_t e = from;
    while (e < end && d[e] != '\n' && d[e] != '\r')
        ++e;
    return LineAt(d, e, end);
}

// Line after line through the text. Each kind of line break is looked for
// with memchr and the next one remembered, so a text without LF (or without
// CR) is searched for it once, not once a line.
class LineScanner
{
public:
    LineScanner(const char *d, std::int32_t end) : d_(d), end_(end) {}
    Line From(std::int32_t from) // from never goes back
    {
        // The nearer of the two breaks ends the line. One that does not occur is remembered as the
        // end of the text, so it never wins over a real one.
        return LineAt(d_, std::min(Next('\n', from, lf_), Next('\r', from, cr_)), end_);
    }

private:
    std::int32_t Next(char c, std::int32_t from, std::int32_t &at) const
    {
        // A remembered position at or after from is still the next one, since positions only grow.
        // The starting value -1 lies before every position and so forces the first search.
        if (at < from) {
            const std::int32_t found = from < end_ ? IndexOf(d_, c, from, end_) : NotFound;
            at = found == NotFound ? end_ : found;
        }
        return at;
    }

    const char *d_;
    std::int32_t end_;
    std::int32_t lf_ = -1;
    std::int32_t cr_ = -1;
};

// Where the line holding a position starts.
std::int32_t LineStart(const char *d, std::int32_t at)
{
    while (at > 0 && d[at - 1] != '\n' && d[at - 1] != '\r')
        --at;
    return at;
}

} // namespace

// Goes through the lines once and records the first section of each name and the first key of each
// name in it. In "[A] x=1 x=2 [a] y=3", one item a line, only A and its x=1 are recorded: the
// second x is a repeat, and [a] folds to the same name as [A]. Returns false when sections and
// keys together would exceed MaxNames.
bool TIniFile::Parse()
{
    const char *d = text_.constData();
    const std::int32_t end = std::int32_t(text_.size());
    const Blanks blanks{d, latin1_};

    // Every line could be a section or a key: with room for all of them, up
    // to the limit, the tables never grow while reading. Room that stays
    // untouched costs no memory. Lone CRs are counted only in a file whose
    // first line ends so: elsewhere they are rare, and the tables grow for them.
    const qsizetype lineCount = qsizetype(std::count(d, d + end, '\n')) +
                                (eol_ == QLatin1String("\r") ? qsizetype(std::count(d, d + end, '\r')) : 0);
    // One more than the line breaks, as the last line may have none.
    const qsizetype mayBeNames = std::min(lineCount + 1, qsizetype(MaxNames));
    sections_.reserve(std::size_t(mayBeNames));
    keyAt_.reserve(std::size_t(mayBeNames));
    Rebuild(sectionTable_, TableCapacityFor(mayBeNames));
    Rebuild(keyTable_, TableCapacityFor(mayBeNames));

    std::int32_t current = NotFound;
    std::int32_t pos = 0;
    LineScanner lines(d, end);
    while (pos < end) {
        const Line line = lines.From(pos);
        const std::int32_t s = blanks.SkipForward(pos, line.end);
        const std::int32_t e = blanks.SkipBackward(s, line.end);
        pos = line.next;
        if (s == e || d[s] == ';')
            continue;

        if (d[s] == '[') {
            // Searches from the end of the line, so the last bracket closes the name: "[a]b] c" is
            // the section "a]b". SectionNameRange, InsertAt and ForEachLine use the same rule and
            // must stay in step with it.
            std::int32_t close = e - 1;
            while (close > s && d[close] != ']')
                --close;
            if (close == s)
                continue; // no closing bracket: kept as text, not a section
            const std::int32_t ns = blanks.SkipForward(s + 1, close);
            const Range name{ns, blanks.SkipBackward(ns, close)};
            const std::uint64_t hash = SectionHashOf(TextNameHash(name));
            if (Find(sectionTable_, hash, [&](std::int32_t section) { return SectionNamed(section, name); }) !=
                NotFound) {
                current = Shadowed;
                continue;
            }
            if (LoadedSectionCount() + LoadedKeyCount() == MaxNames)
                return false;
            // Taken before the push, so it is the new section's index. Its firstKey is the number
            // of keys so far, which is the number the next key will get.
            current = LoadedSectionCount();
            sections_.push_back({s, LoadedKeyCount()});
            Insert(sectionTable_, hash, current);
            continue;
        }

        if (current < 0)
            continue; // before every section, or in a later one of the same name
        const std::int32_t eq = IndexOf(d, '=', s, e);
        if (eq < 0)
            continue;
        const Range name{s, blanks.SkipBackward(s, eq)};
        if (name.end == name.start)
            continue;
        const std::uint64_t hash = KeyHashOf(current, TextNameHash(name));
        // The newest section owns all keys from firstKey on, so this one comparison shows that a
        // key belongs to it.
        const std::int32_t firstKey = sections_.back().firstKey;
        if (Find(keyTable_, hash, [&](std::int32_t key) { return key >= firstKey && KeyNamed(key, name); }) != NotFound)
            continue;
        if (LoadedSectionCount() + LoadedKeyCount() == MaxNames)
            return false;
        keyAt_.push_back(s);
        Insert(keyTable_, hash, LoadedKeyCount() - 1);
    }
    return true;
}

// ---------------------------------------------------------------- the stored text

std::int32_t TIniFile::SectionEnd(std::int32_t section) const
{
    // The keys of a loaded section are numbered without gaps, since a repeated section adds none.
    // With firstKey 0 and 3 and five keys in all, the first section has keys 0 to 2 and the second
    // has 3 and 4.
    return section + 1 < LoadedSectionCount() ? sections_[std::size_t(section) + 1].firstKey : LoadedKeyCount();
}

// Only the position of the bracket is recorded, so the name is found again by the rule Parse used.
// This is for loaded sections only, and Parse has made sure that a closing bracket exists.
TIniFile::Range TIniFile::SectionNameRange(std::int32_t section) const
{
    const char *d = text_.constData();
    const Blanks blanks{d, latin1_};
    const std::int32_t s = sections_[std::size_t(section)].at;
    const std::int32_t e = blanks.SkipBackward(s, LineFrom(d, s, std::int32_t(text_.size())).end);
    std::int32_t close = e - 1;
    while (close > s && d[close] != ']')
        --close;
    const std::int32_t ns = blanks.SkipForward(s + 1, close);
    return {ns, blanks.SkipBackward(ns, close)};
}

TIniFile::Range TIniFile::KeyNameRange(std::int32_t key) const
{
    const char *d = text_.constData();
    const std::int32_t s = keyAt_[std::size_t(key)];
    // Parse records a key only when its line has "=", so the first one after the name is on that
    // line, though the search could run on to the end of the text.
    const std::int32_t eq = IndexOf(d, '=', s, std::int32_t(text_.size()));
    return {s, Blanks{d, latin1_}.SkipBackward(s, eq)};
}

// The value without the blanks around it, quotes included. Emit replaces just this range, so the
// spacing around "=" and the line break stay as they were.
TIniFile::Range TIniFile::KeyValueRange(std::int32_t key) const
{
    const char *d = text_.constData();
    const Blanks blanks{d, latin1_};
    const std::int32_t end = std::int32_t(text_.size());
    const std::int32_t eq = IndexOf(d, '=', keyAt_[std::size_t(key)], end);
    const std::int32_t e = blanks.SkipBackward(eq + 1, LineFrom(d, eq, end).end);
    const std::int32_t s = blanks.SkipForward(eq + 1, e);
    if (s == e)
        return {eq + 1, eq + 1}; // an empty value gets its new one right after "="
    return {s, e};
}

// Three readers for three kinds of stored text: Latin-1 bytes, UTF-8 with lone surrogates in it,
// and proper UTF-8. The range must begin and end between characters, which holds for lines, names
// and values.
QString TIniFile::Decode(Range range) const
{
    const char *d = text_.constData();
    if (latin1_)
        return QString::fromLatin1(d + range.start, range.end - range.start);
    if (surrogates_)
        return FromStoredUtf8(d + range.start, d + range.end);
    // A name or value may begin with U+FEFF, which QString::fromUtf8 would drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(d + range.start, range.end - range.start));
}

QString TIniFile::SectionName(std::int32_t section) const
{
    // Numbers from the loaded count on mean added sections: with 3 loaded, section 4 is
    // addedSections_[1]. Keys are numbered in the same way.
    if (section >= LoadedSectionCount())
        return addedSections_[std::size_t(section - LoadedSectionCount())].name;
    return Decode(SectionNameRange(section));
}

QString TIniFile::KeyName(std::int32_t key) const
{
    if (key >= LoadedKeyCount())
        return addedKeys_[std::size_t(key - LoadedKeyCount())].name;
    return Decode(KeyNameRange(key));
}

QString TIniFile::KeyValue(std::int32_t key) const
{
    if (key >= LoadedKeyCount())
        return addedKeys_[std::size_t(key - LoadedKeyCount())].value;
    // A changed value hides the one in the text; the text itself is left alone until Emit runs.
    const auto changed = changed_.constFind(key);
    return changed != changed_.cend() ? *changed : Decode(KeyValueRange(key));
}

std::uint64_t TIniFile::TextNameHash(Range range) const
{
    const char *d = text_.constData();
    return HashUnits(TextUnits(d + range.start, d + range.end, latin1_));
}

std::uint64_t TIniFile::SectionHash(std::int32_t section) const
{
    return SectionHashOf(TextNameHash(SectionNameRange(section)));
}

bool TIniFile::SectionNamed(std::int32_t section, QStringView name) const
{
    if (section >= LoadedSectionCount())
        return SameUnits(ViewUnits(addedSections_[std::size_t(section - LoadedSectionCount())].name), ViewUnits(name));
    const Range range = SectionNameRange(section);
    const char *d = text_.constData();
    return SameUnits(TextUnits(d + range.start, d + range.end, latin1_), ViewUnits(name));
}

bool TIniFile::SectionNamed(std::int32_t section, Range name) const
{
    // Only while reading, when every section is a loaded one.
    const Range range = SectionNameRange(section);
    const char *d = text_.constData();
    return SameUnits(TextUnits(d + range.start, d + range.end, latin1_),
                     TextUnits(d + name.start, d + name.end, latin1_));
}

bool TIniFile::KeyNamed(std::int32_t key, QStringView name) const
{
    if (key >= LoadedKeyCount())
        return SameUnits(ViewUnits(addedKeys_[std::size_t(key - LoadedKeyCount())].name), ViewUnits(name));
    const Range range = KeyNameRange(key);
    const char *d = text_.constData();
    return SameUnits(TextUnits(d + range.start, d + range.end, latin1_), ViewUnits(name));
}

bool TIniFile::KeyNamed(std::int32_t key, Range name) const
{
    const Range range = KeyNameRange(key);
    const char *d = text_.constData();
    return SameUnits(TextUnits(d + range.start, d + range.end, latin1_),
                     TextUnits(d + name.start, d + name.end, latin1_));
}

// Passes over erased sections, whose slots stay in the table. A section written again after being
// erased has a new number and is found here.
std::int32_t TIniFile::FindSection(QStringView name) const
{
    return Find(sectionTable_, SectionHashOf(ViewHash(name)), [&](std::int32_t section) {
        return !erasedSections_.contains(section) && SectionNamed(section, name);
    });
}

// Accepts NotFound as the section, so callers can pass on the result of FindSection unchecked.
std::int32_t TIniFile::FindKey(std::int32_t section, QStringView name) const
{
    if (section == NotFound)
        return NotFound;
    // An added section has no keys in the text, and the range from 0 to 0 leaves out every loaded
    // key.
    const std::int32_t first = section < LoadedSectionCount() ? sections_[std::size_t(section)].firstKey : 0;
    const std::int32_t end = section < LoadedSectionCount() ? SectionEnd(section) : 0;
    const auto inSection = [&](std::int32_t key) {
        if (key >= LoadedKeyCount())
            return addedKeys_[std::size_t(key - LoadedKeyCount())].section == section;
        return key >= first && key < end;
    };
    return Find(keyTable_, KeyHashOf(section, ViewHash(name)),
                [&](std::int32_t key) { return inSection(key) && !erasedKeys_.contains(key) && KeyNamed(key, name); });
}

std::int32_t TIniFile::InsertAt(std::int32_t section) const
{
    // After the section's last key line, wherever its region of lines ends:
    // at the next header, of whatever name.
    const char *d = text_.constData();
    const Blanks blanks{d, latin1_};
    const std::int32_t end = std::int32_t(text_.size());
    LineScanner lines(d, end);
    std::int32_t pos = lines.From(sections_[std::size_t(section)].at).next;
    // A section without keys gets its new ones right below the header. In "[A]\nx=1\n\n;
    // note\n[B]" the place is offset 8, after the line of x, so the blank line and the comment
    // stay in front of [B].
    std::int32_t insertAt = pos;
    while (pos < end) {
        const Line line = lines.From(pos);
        const std::int32_t next = line.next;
        const std::int32_t s = blanks.SkipForward(pos, line.end);
        const std::int32_t e = blanks.SkipBackward(s, line.end);
        pos = next;
        if (s == e || d[s] == ';')
            continue;
        if (d[s] == '[') {
            std::int32_t close = e - 1;
            while (close > s && d[close] != ']')
                --close;
            if (close != s)
                break;
            continue;
        }
        const std::int32_t eq = IndexOf(d, '=', s, e);
        // A line counts only with a name before "=". Repeated keys count too, although they are
        // not recorded, so new keys go below them.
        if (eq >= 0 && blanks.SkipBackward(s, eq) > s)
            insertAt = next;
    }
    return insertAt;
}

// ---------------------------------------------------------------- reading

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // Names are trimmed here because Parse stores them without blanks. Quotes are taken off only
    // on the way out, so a value rewritten unchanged keeps them in the file.
    const std::int32_t k = FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed());
    return k == NotFound ? defaultValue : Unquoted(KeyValue(k)).toString();
}

std::int32_t TIniFile::ReadInteger(const QString &section, const QString &key, std::int32_t defaultValue) const
{
    const std::int32_t k = FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed());
    if (k == NotFound)
        return defaultValue;
    // A key whose value is no integer gives the default, the same as a key that is missing.
    return ParseIniInteger(Unquoted(KeyValue(k))).value_or(defaultValue);
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(QStringView(section).trimmed()) != NotFound;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed()) != NotFound;
}

// Lists the keys of the text in their order there, then the added ones in the order of writing. An
// unknown section gives an empty list, as does one without keys.
QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList names;
    const std::int32_t s = FindSection(QStringView(section).trimmed());
    if (s == NotFound)
        return names;
    if (s < LoadedSectionCount()) {
        for (std::int32_t k = sections_[std::size_t(s)].firstKey; k < SectionEnd(s); ++k) {
            if (!erasedKeys_.contains(k))
                names.append(KeyName(k));
        }
    }
    // The keys added to all sections share one vector, so those of one section are followed
    // through their next links.
    for (std::int32_t k = added_.value(s).first; k != NotFound;
         k = addedKeys_[std::size_t(k - LoadedKeyCount())].next) {
        if (!erasedKeys_.contains(k))
            names.append(KeyName(k));
    }
    return names;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(qsizetype(sections_.size() + addedSections_.size()));
    for (std::int32_t s = 0; s < LoadedSectionCount() + std::int32_t(addedSections_.size()); ++s) {
        if (!erasedSections_.contains(s))
            names.append(SectionName(s));
    }
    return names;
}

// ---------------------------------------------------------------- writing

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QStringView sectionName = QStringView(section).trimmed();
    const QStringView keyName = QStringView(key).trimmed();
    if (sectionName.isEmpty() || HasLineBreak(sectionName))
        return false;
    // Such a key would not come back when read: "=" would end the name early, ";" would make the
    // line a comment and "[" would have it taken for a header.
    if (keyName.isEmpty() || HasLineBreak(keyName) || keyName.contains(u'=') || keyName.front() == u';' ||
        keyName.front() == u'[')
        return false;
    // The part after the break would be read as a line of its own, perhaps as another key or a
    // section.
    if (HasLineBreak(value))
        return false;
    std::int32_t s = FindSection(sectionName);
    std::int32_t k = FindKey(s, keyName);
    // An existing key keeps its place. The new value is compared with the current one as stored,
    // quotes included, so writing the same value records no change and the bytes stay as they are.
    if (k != NotFound) {
        if (k >= LoadedKeyCount())
            addedKeys_[std::size_t(k - LoadedKeyCount())].value = value;
        else if (KeyValue(k) != value)
            changed_.insert(k, value);
        return true;
    }
    // What is written must open again.
    const std::int32_t names =
        LoadedSectionCount() + std::int32_t(addedSections_.size()) + LoadedKeyCount() + std::int32_t(addedKeys_.size());
    // A new section needs room for two names, its own and the key's. Erased items are still
    // counted, because their numbers are not given out again.
    if (names + (s == NotFound ? 2 : 1) > MaxNames)
        return false;

    if (s == NotFound) {
        // Inserted first: a table that grows on the way is rebuilt from the sections before it.
        s = LoadedSectionCount() + std::int32_t(addedSections_.size());
        Insert(sectionTable_, SectionHashOf(ViewHash(sectionName)), s);
        addedSections_.push_back({sectionName.toString()});
    }
    // The key number is taken and put into the table before the key joins addedKeys_, for the same
    // reason as with the section above.
    k = LoadedKeyCount() + std::int32_t(addedKeys_.size());
    Insert(keyTable_, KeyHashOf(s, ViewHash(keyName)), k);
    addedKeys_.push_back({keyName.toString(), value, s, NotFound});
    // Appends to the section's list through its last element, so adding many keys does not walk
    // the list, and the order of writing is kept.
    AddedChain &chain = added_[s];
    if (chain.last == NotFound)
        chain.first = k;
    else
        addedKeys_[std::size_t(chain.last - LoadedKeyCount())].next = k;
    chain.last = k;
    return true;
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, std::int32_t value)
{
    return WriteString(section, key, QString::number(value));
}

// Calls visit(lineStart, nextLineStart, isHeader, name) for each line from
// the one at `from` on, while it returns true; name is a header's section name.
template <class Visit>
void TIniFile::ForEachLine(std::int32_t from, Visit visit) const
{
    const char *d = text_.constData();
    const std::int32_t end = std::int32_t(text_.size());
    const Blanks blanks{d, latin1_};
    LineScanner lines(d, end);
    for (std::int32_t pos = from; pos < end;) {
        const Line line = lines.From(pos);
        const std::int32_t s = blanks.SkipForward(pos, line.end);
        const std::int32_t e = blanks.SkipBackward(s, line.end);
        Range name;
        bool header = false;
        if (s < e && d[s] == '[') {
            std::int32_t close = e - 1;
            while (close > s && d[close] != ']')
                --close;
            if (close != s) {
                header = true;
                const std::int32_t ns = blanks.SkipForward(s + 1, close);
                name = {ns, blanks.SkipBackward(ns, close)};
            }
        }
        // The visitor gets the whole line including its break, so a range built from these
        // positions removes the line without leaving an empty one behind.
        if (!visit(pos, line.next, header, name))
            return;
        pos = line.next;
    }
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const QStringView keyName = QStringView(key).trimmed();
    const std::int32_t s = FindSection(QStringView(section).trimmed());
    const std::int32_t k = FindKey(s, keyName);
    if (k == NotFound)
        return false;
    // Marks the key as gone for lookups. An added key needs no more than that, because Emit leaves
    // it out of its section's list.
    erasedKeys_.insert(k);
    if (k >= LoadedKeyCount())
        return true;
    // Drops a pending value, as there is no longer a line to put it in.
    changed_.remove(k);
    // Every key line of that name in the section's lines: with the first gone,
    // a later one would be read in its place.
    const char *d = text_.constData();
    const Blanks blanks{d, latin1_};
    bool inSection = false;
    ForEachLine(LineStart(d, sections_[std::size_t(s)].at),
                [&](std::int32_t start, std::int32_t next, bool header, Range) {
                    if (header) {
                        // The walk begins at the section's own header, so the first header is let
                        // through and the second one ends the walk.
                        const bool first = !inSection;
                        inSection = true;
                        return first;
                    }
                    // The range includes the line break, which counts as a blank, so on an empty
                    // line ks reaches next. The search for "=" then has no length and finds
                    // nothing.
                    const std::int32_t ks = blanks.SkipForward(start, next);
                    const std::int32_t eq = IndexOf(d, '=', ks, LineFrom(d, ks, next).end);
                    if (eq > ks && d[ks] != ';') {
                        const std::int32_t ke = blanks.SkipBackward(ks, eq);
                        if (ke > ks && SameUnits(TextUnits(d + ks, d + ke, latin1_), ViewUnits(keyName)))
                            erased_.push_back({start, next});
                    }
                    return true;
                });
    return true;
}

// Marks the section as erased and collects the ranges of text to remove. Later sections of the
// same name have to go too, or the next reading would bring the first of them to light.
bool TIniFile::EraseSection(const QString &section)
{
    const QStringView name = QStringView(section).trimmed();
    const std::int32_t s = FindSection(name);
    if (s == NotFound)
        return false;
    erasedSections_.insert(s);
    if (s >= LoadedSectionCount())
        return true;
    // Its lines and those of every later section of the name, which reading passed over.
    const char *d = text_.constData();
    std::int32_t regionStart = NotFound;
    ForEachLine(LineStart(d, sections_[std::size_t(s)].at), [&](std::int32_t start, std::int32_t, bool header,
                                                                Range headerName) {
        if (!header)
            return true;
        // Each header closes the range that is open and opens a new one if its name matches. For
        // [A], [B], [A] this gives two ranges, with [B] left between them; comments below an [A]
        // go with it.
        if (regionStart != NotFound)
            erased_.push_back({regionStart, start});
        const bool named = SameUnits(TextUnits(d + headerName.start, d + headerName.end, latin1_), ViewUnits(name));
        regionStart = named ? start : NotFound;
        return true;
    });
    // The last matching section has no header after it to close its range, so it runs to the end
    // of the text.
    if (regionStart != NotFound)
        erased_.push_back({regionStart, std::int32_t(text_.size())});
    return true;
}

// ---------------------------------------------------------------- writing out

template <class Original, class Added>
void TIniFile::Emit(Original original, Added added) const
{
    const char *d = text_.constData();
    const std::int32_t end = std::int32_t(text_.size());
    bool any = false;
    bool atLineStart = true;
    const auto copy = [&](std::int32_t from, std::int32_t to) {
        if (to > from) {
            original(from, to);
            any = true;
            atLineStart = d[to - 1] == '\n' || d[to - 1] == '\r';
        }
    };
    const auto add = [&](QStringView text) {
        if (!text.isEmpty()) {
            added(text);
            any = true;
            atLineStart = text.back() == u'\n' || text.back() == u'\r';
        }
    };
    // Needed when the last line of the text has no break: a key y=2 added to "[A]\nx=1" must not
    // become "x=1y=2". While nothing has been put out no break is added, so new output does not
    // begin with an empty line.
    const auto ensureLineEnd = [&] {
        if (any && !atLineStart)
            add(eol_);
    };
    const auto addChain = [&](std::int32_t section) {
        for (std::int32_t k = added_.value(section).first; k != NotFound;
             k = addedKeys_[std::size_t(k - LoadedKeyCount())].next) {
            if (erasedKeys_.contains(k))
                continue;
            const AddedKey &key = addedKeys_[std::size_t(k - LoadedKeyCount())];
            add(key.name);
            add(u"=");
            add(key.value);
            add(eol_);
        }
    };

    // Changed values, new keys of loaded sections and removed lines, in the order of the text.
    enum class Kind { Change, Insert, Erase };
    struct Event {
        std::int32_t at;
        std::int32_t to;   // end of the replaced value or removed lines
        std::int32_t item; // the key, or the section to insert into
        Kind kind;
    };
    std::vector<Event> events;
    events.reserve(std::size_t(changed_.size() + added_.size()) + erased_.size());
    for (auto it = changed_.cbegin(); it != changed_.cend(); ++it) {
        const Range value = KeyValueRange(it.key());
        events.push_back({value.start, value.end, it.key(), Kind::Change});
    }
    for (auto it = added_.cbegin(); it != added_.cend(); ++it) {
        // Keys added to a section that was erased afterwards are dropped with it. Added sections
        // are not placed here; they follow at the end of the text.
        if (it.key() < LoadedSectionCount() && !erasedSections_.contains(it.key()))
            events.push_back({InsertAt(it.key()), 0, it.key(), Kind::Insert});
    }
    for (const Range &lines : erased_)
        events.push_back({lines.start, lines.end, 0, Kind::Erase});
    // An empty last value without a line end sits where its section's new keys go: the value comes first.
    // Lines removed from there on follow the new keys.
    std::sort(events.begin(), events.end(),
              [](const Event &a, const Event &b) { return a.at != b.at ? a.at < b.at : a.kind < b.kind; });

    std::int32_t pos = 0;
    for (const Event &event : events) {
        // Removed ranges can overlap, for instance when a key is deleted and then its section. The
        // position only moves forward, so no text comes back, and a change inside removed lines
        // has no effect.
        if (event.at < pos) {
            // Inside removed lines.
            if (event.kind == Kind::Erase)
                pos = std::max(pos, event.to);
            continue;
        }
        copy(pos, event.at);
        pos = event.at;
        switch (event.kind) {
        case Kind::Insert:
            ensureLineEnd();
            addChain(event.item);
            break;
        case Kind::Change:
            add(changed_.value(event.item));
            // Skips the old value. Blanks and the line break after it are copied by the next event
            // or by the last copy.
            pos = event.to;
            break;
        case Kind::Erase:
            pos = event.to;
            break;
        }
    }
    copy(pos, end);

    // New sections go to the end in the order in which they were first written, each with its
    // header and keys. One that was erased again is left out.
    for (std::size_t a = 0; a < addedSections_.size(); ++a) {
        if (erasedSections_.contains(LoadedSectionCount() + std::int32_t(a)))
            continue;
        ensureLineEnd();
        add(u"[");
        add(addedSections_[a].name);
        add(u"]");
        add(eol_);
        addChain(LoadedSectionCount() + std::int32_t(a));
    }
}

// The merged content as text, without a byte order mark. The bytes kept in text_ are decoded range
// by range, and the new text goes in unchanged.
QString TIniFile::ToText() const
{
    QString out;
    out.reserve(text_.size() + 64);
    Emit(
        [&](std::int32_t from, std::int32_t to) {
            out += Decode({from, to});
        },
        [&](QStringView text) { out += text; });
    return out;
}

// The text in the bytes it was read as, and whether reading them gives that
// text again.
QByteArray TIniFile::NativeBytes(bool *readsBack) const
{
    *readsBack = true;
    QByteArray out = bom_ ? Utf8Bom : QByteArray();
    out.reserve(out.size() + text_.size() + 64);
    const char *d = text_.constData();
    // The original ranges are copied as bytes without being decoded, so the parts of the file that
    // nobody changed come out exactly as they were read.
    Emit([&](std::int32_t from, std::int32_t to) { out.append(d + from, to - from); },
         [&](QStringView text) {
             if (!latin1_) {
                 out += text.toUtf8();
                 return;
             }
             for (const QChar c : text) {
                 // Latin-1 has no place for a character above 0xFF. The output is then of no use,
                 // and ToBytes turns to UTF-8.
                 if (c.unicode() > 0xFF)
                     *readsBack = false;
             }
             out += text.toLatin1();
         });
    if (latin1_ && *readsBack && (!changed_.isEmpty() || !added_.isEmpty() || !erased_.empty())) {
        // The unchanged bytes read back as they did; changed ones may have
        // made the whole valid UTF-8 or UTF-16 and so change every character.
        switch (Detect(out)) {
        case Detected::Latin1:
            break;
        case Detected::Utf16:
            *readsBack = false;
            break;
        // Valid UTF-8 is harmless only while all bytes are ASCII. If the remaining bytes were C3
        // A9, two Latin-1 characters, the next reading would take them for one. The mark at the
        // front is not counted, since reading removes it.
        case Detected::Utf8:
            *readsBack = std::all_of(out.cbegin() + (bom_ ? Utf8Bom.size() : 0), out.cend(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            break;
        }
    }
    return out;
}

// Goes back to the encoding that Load found, mark included, and leaves it only when a Latin-1 file
// can no longer hold its content. Where the bytes need no conversion NativeBytes is used, so
// unchanged parts stay identical.
QByteArray TIniFile::ToBytes() const
{
    switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool le = encoding_ == Encoding::Utf16Le;
        QStringEncoder encoder(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringConverter::Flag::Stateless);
        // The encoder writes no mark of its own with these flags, so the right one is put in
        // front.
        return (le ? Utf16LeBom : Utf16BeBom) + QByteArray(encoder.encode(ToText()));
    }
    case Encoding::Latin1: {
        bool readsBack = true;
        QByteArray bytes = NativeBytes(&readsBack);
        if (readsBack)
            return bytes;
        // UTF-8 keeps every character, and cannot be taken for anything else.
        bytes = QByteArray();
        return (bom_ ? Utf8Bom : QByteArray()) + ToText().toUtf8();
    }
    case Encoding::Utf8:
        break;
    }
    // An eight-bit codec encodes only what it also decoded. A file that Load took as UTF-8 in
    // spite of that codec is written as UTF-8 again.
    if (codec_.encode && (decodedByCodec_ || !codec_.eightBitOnly))
        return (bom_ ? Utf8Bom : QByteArray()) + codec_.encode(ToText());
    if (surrogates_)
        return (bom_ ? Utf8Bom : QByteArray()) + ToText().toUtf8();
    bool readsBack = true;
    return NativeBytes(&readsBack);
}

// Writes the merged content to the file the object was made from. It refuses without a name or
// after a failed load; a file that was merely missing is no obstacle. The error pointer may be
// null for the reasons found here.
bool TIniFile::UpdateFile(QString *error) const
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (fileName_.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    // Writing what could not be read would throw away the file's content.
    if (status_ == LoadStatus::Failed)
        return fail(loadError_);

    return WriteIniBytes(fileName_, ToBytes(), error);
}

bool WriteIniBytes(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // A file the suite wrote and then refuses to open would be as good as lost.
    if (bytes.size() > TIniFile::MaxFileBytes) {
        if (error)
            *error = QStringLiteral("It would grow beyond %1 MB, the most that can be opened again, so the "
                                    "file was left as it was.")
                         .arg(TIniFile::MaxFileBytes / (1024 * 1024));
        return false;
    }
    return WriteFileAtomically(fileName, bytes, error);
}
