#include "platform/IniFile.h"

#include "platform/FileAccess.h"
#include "platform/NumberText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

namespace
{

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

QString TooLarge()
{
    return QStringLiteral("The file is larger than %1 MB").arg(TIniFile::MaxFileBytes / (1024 * 1024));
}

// Names and values added by writes share the loaded text's store; offsets are
// 32-bit, so the store stops growing well before that limit.
constexpr qsizetype MaxStoreChars = qsizetype(std::numeric_limits<std::int32_t>::max()) - 1024;

constexpr std::int32_t NotFound = -1;
constexpr std::int32_t Shadowed = -2; // inside a later section of a name already seen

char16_t Fold(char16_t c)
{
    const char32_t folded = QChar::toCaseFolded(char32_t(c));
    return folded <= 0xFFFF ? char16_t(folded) : c;
}

// Names match by simple case folding, one UTF-16 unit at a time.
QString Folded(QStringView name)
{
    QString folded(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        folded[i] = QChar(Fold(name[i].unicode()));
    return folded;
}

// The value without one pair of matching quotes around it.
QStringView Unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

TIniFile::TIniFile() = default;

TIniFile::TIniFile(const QString &fileName, Codec codec)
    : TIniFile()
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
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) {
        ini.bom_ = true;
        body.remove(0, 1);
    }
    if (body.size() > MaxFileBytes) {
        ini.status_ = LoadStatus::Failed;
        ini.loadError_ = TooLarge();
        return ini;
    }
    ini.SetText(std::move(body));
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

void TIniFile::Load(QByteArray bytes)
{
    QByteArrayView body(bytes);
    QString text;
    const bool utf16le = body.startsWith(Utf16LeBom);
    if (!codec_.decode && (utf16le || body.startsWith(Utf16BeBom))) {
        // Bytes that are no UTF-16 fall through to Latin-1, which keeps them.
        QStringDecoder decoder(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QByteArrayView units = body.sliced(2);
        text = decoder.decode(units);
        if (units.size() % 2 == 0 && !decoder.hasError()) {
            encoding_ = utf16le ? Encoding::Utf16Le : Encoding::Utf16Be;
            bom_ = true;
            body = {};
        }
    }
    if (encoding_ == Encoding::Utf8 && body.startsWith(Utf8Bom)) {
        bom_ = true;
        body = body.sliced(Utf8Bom.size());
    }
    if (encoding_ != Encoding::Utf8) {
        // decoded above
    } else if (codec_.decode) {
        text = codec_.decode(body.toByteArray());
    } else {
        // A second mark after the first is content and must come back on writing.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(body);
        if (decoder.hasError()) {
            encoding_ = Encoding::Latin1;
            text = QString::fromLatin1(body);
        }
    }
    bytes = QByteArray(); // only the text is needed from here on
    if (text.size() > MaxFileBytes) {
        status_ = LoadStatus::Failed;
        loadError_ = TooLarge();
        return;
    }
    SetText(std::move(text));
}

void TIniFile::SetText(QString text)
{
    store_ = std::move(text);
    textEnd_ = std::int32_t(store_.size());
    // New lines follow the file's own line ends. A file without any gets LF,
    // the line end of text files on this platform; every reader takes both.
    const qsizetype firstBreak = QStringView(store_).indexOf(u'\n');
    eol_ = firstBreak > 0 && store_[firstBreak - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
    Parse();
}

void TIniFile::Parse()
{
    const QStringView text(store_.constData(), textEnd_);
    std::int32_t current = NotFound;
    std::int32_t pos = 0;
    while (pos < textEnd_) {
        const qsizetype lineBreak = text.indexOf(u'\n', pos);
        const std::int32_t lineEnd = lineBreak < 0 ? textEnd_ : std::int32_t(lineBreak);
        const std::int32_t next = lineBreak < 0 ? textEnd_ : lineEnd + 1;

        std::int32_t s = pos;
        std::int32_t e = lineEnd;
        while (s < e && text[s].isSpace())
            ++s;
        while (e > s && text[e - 1].isSpace())
            --e;
        pos = next;
        if (s == e || text[s] == u';')
            continue;

        if (text[s] == u'[') {
            std::int32_t close = e - 1;
            while (close > s && text[close] != u']')
                --close;
            if (close == s)
                continue; // no closing bracket: kept as text, not a section
            std::int32_t ns = s + 1;
            std::int32_t ne = close;
            while (ns < ne && text[ns].isSpace())
                ++ns;
            while (ne > ns && text[ne - 1].isSpace())
                --ne;
            const QStringView name = text.sliced(ns, ne - ns);
            const std::int32_t added = std::int32_t(sections_.size());
            const std::int32_t found = FindOrAdd(sectionIndex_, name, -1, added);
            if (found != added) {
                current = Shadowed;
                continue;
            }
            Section section;
            section.name = {ns, ne - ns};
            section.firstKey = std::int32_t(keys_.size());
            section.insertAt = next;
            sections_.push_back(section);
            current = added;
            continue;
        }

        if (current < 0)
            continue; // before every section, or in a later one of the same name
        const qsizetype eq = text.sliced(s, e - s).indexOf(u'=');
        if (eq < 0)
            continue;
        std::int32_t ks = s;
        std::int32_t ke = s + std::int32_t(eq);
        while (ke > ks && text[ke - 1].isSpace())
            --ke;
        if (ke == ks)
            continue;
        std::int32_t vs = s + std::int32_t(eq) + 1;
        std::int32_t ve = e;
        while (vs < ve && text[vs].isSpace())
            ++vs;
        if (vs == ve)
            vs = ve = s + std::int32_t(eq) + 1; // an empty value gets its new one right after "="

        Section &section = sections_[current];
        section.insertAt = next;
        const QStringView name = text.sliced(ks, ke - ks);
        const std::int32_t added = std::int32_t(keys_.size());
        const std::int32_t found = FindOrAdd(keyIndex_, name, current, added);
        if (found != added)
            continue;
        Key key;
        key.name = {ks, ke - ks};
        key.value = {vs, ve - vs};
        key.original = key.value;
        key.section = current;
        keys_.push_back(key);
        ++section.keyCount;
    }
    loadedSections_ = std::int32_t(sections_.size());
    loadedKeys_ = std::int32_t(keys_.size());
}

QStringView TIniFile::View(Span span) const
{
    return QStringView(store_).sliced(span.start, span.length);
}

std::int32_t TIniFile::FindOrAdd(NameIndex &index, QStringView name, std::int32_t section, std::int32_t newItem)
{
    NameKey key{Folded(name), section};
    const auto found = index.constFind(key);
    if (found != index.cend())
        return *found;
    index.insert(std::move(key), newItem);
    return newItem;
}

std::int32_t TIniFile::FindSection(QStringView name) const
{
    return sectionIndex_.value(NameKey{Folded(name), -1}, NotFound);
}

std::int32_t TIniFile::FindKey(std::int32_t section, QStringView name) const
{
    if (section == NotFound)
        return NotFound;
    return keyIndex_.value(NameKey{Folded(name), section}, NotFound);
}

bool TIniFile::Append(QStringView text, Span &span)
{
    if (store_.size() + text.size() > MaxStoreChars)
        return false;
    span = {std::int32_t(store_.size()), std::int32_t(text.size())};
    store_ += text;
    return true;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::int32_t k = FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed());
    return k == NotFound ? defaultValue : Unquoted(View(keys_[k].value)).toString();
}

std::int32_t TIniFile::ReadInteger(const QString &section, const QString &key, std::int32_t defaultValue) const
{
    const std::int32_t k = FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed());
    if (k == NotFound)
        return defaultValue;
    return ParseIniInteger(Unquoted(View(keys_[k].value))).value_or(defaultValue);
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(QStringView(section).trimmed()) != NotFound;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindKey(FindSection(QStringView(section).trimmed()), QStringView(key).trimmed()) != NotFound;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList names;
    const std::int32_t s = FindSection(QStringView(section).trimmed());
    if (s == NotFound)
        return names;
    const Section &sec = sections_[s];
    for (std::int32_t k = sec.firstKey; k < sec.firstKey + sec.keyCount; ++k)
        names.append(View(keys_[k].name).toString());
    for (std::int32_t k = sec.firstNew; k != NotFound; k = keys_[k].nextNew)
        names.append(View(keys_[k].name).toString());
    return names;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(qsizetype(sections_.size()));
    for (const Section &section : sections_)
        names.append(View(section.name).toString());
    return names;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QStringView sectionName = QStringView(section).trimmed();
    const QStringView keyName = QStringView(key).trimmed();
    if (sectionName.isEmpty() || HasLineBreak(sectionName))
        return false;
    if (keyName.isEmpty() || HasLineBreak(keyName) || keyName.contains(u'=') || keyName.front() == u';'
        || keyName.front() == u'[')
        return false;
    if (HasLineBreak(value))
        return false;
    if (store_.size() + sectionName.size() + keyName.size() + value.size() > MaxStoreChars)
        return false;

    const std::int32_t newSection = std::int32_t(sections_.size());
    const std::int32_t s = FindOrAdd(sectionIndex_, sectionName, -1, newSection);
    if (s == newSection) {
        Section added;
        Append(sectionName, added.name);
        sections_.push_back(added);
    }

    const std::int32_t newKey = std::int32_t(keys_.size());
    const std::int32_t k = FindOrAdd(keyIndex_, keyName, s, newKey);
    if (k != newKey) {
        if (View(keys_[k].value) != value)
            Append(value, keys_[k].value);
        return true;
    }

    Key added;
    Append(keyName, added.name);
    Append(value, added.value);
    added.original = {-1, 0};
    added.section = s;
    keys_.push_back(added);
    Section &sec = sections_[s];
    if (sec.lastNew == NotFound)
        sec.firstNew = newKey;
    else
        keys_[sec.lastNew].nextNew = newKey;
    sec.lastNew = newKey;
    return true;
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, std::int32_t value)
{
    return WriteString(section, key, QString::number(value));
}

QString TIniFile::ToText() const
{
    const QStringView text(store_.constData(), textEnd_);
    QString out;
    out.reserve(store_.size() + qsizetype(keys_.size() - std::size_t(loadedKeys_)) * 4 + 64);
    std::int32_t pos = 0;
    const auto ensureLineEnd = [&] {
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out += eol_;
    };
    const auto addNewKeys = [&](const Section &section) {
        for (std::int32_t k = section.firstNew; k != NotFound; k = keys_[k].nextNew) {
            out += View(keys_[k].name);
            out += u'=';
            out += View(keys_[k].value);
            out += eol_;
        }
    };

    for (std::int32_t s = 0; s < loadedSections_; ++s) {
        const Section &section = sections_[s];
        for (std::int32_t k = section.firstKey; k < section.firstKey + section.keyCount; ++k) {
            const Key &key = keys_[k];
            if (key.value.start == key.original.start && key.value.length == key.original.length)
                continue;
            out += text.sliced(pos, key.original.start - pos);
            out += View(key.value);
            pos = key.original.start + key.original.length;
        }
        if (section.firstNew != NotFound) {
            out += text.sliced(pos, section.insertAt - pos);
            pos = section.insertAt;
            ensureLineEnd();
            addNewKeys(section);
        }
    }
    out += text.sliced(pos);

    for (std::int32_t s = loadedSections_; s < std::int32_t(sections_.size()); ++s) {
        ensureLineEnd();
        out += u'[';
        out += View(sections_[s].name);
        out += u']';
        out += eol_;
        addNewKeys(sections_[s]);
    }
    return out;
}

QByteArray TIniFile::ToBytes() const
{
    const QString text = ToText();
    switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool le = encoding_ == Encoding::Utf16Le;
        QStringEncoder encoder(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE, QStringConverter::Flag::Stateless);
        return (le ? Utf16LeBom : Utf16BeBom) + QByteArray(encoder.encode(text));
    }
    case Encoding::Latin1:
        return (bom_ ? Utf8Bom : QByteArray()) + text.toLatin1(); // what a write added outside Latin-1 becomes "?"
    case Encoding::Utf8:
        break;
    }
    QByteArray bytes = bom_ ? Utf8Bom : QByteArray();
    bytes += codec_.encode ? codec_.encode(text) : text.toUtf8();
    return bytes;
}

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

    return WriteFileAtomically(fileName_, ToBytes(), error);
}
