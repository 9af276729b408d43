#pragma once
// An INI file with the semantics of the Windows profile functions, held whole
// in memory. Section and key names match without regard to case, blanks
// around names and values are ignored, and the first of several equal names
// wins. Writing changes a key's value where it stands, appends a new key after
// the last key line of its section and a new section at the end of the file;
// nothing is deleted unless asked for (DeleteKey, EraseSection), and every
// other line (comments, blank lines, text that is neither a section nor a
// key) is kept byte for byte, line ends too. CR LF, LF and a lone CR (old Mac
// files) each end a line.
//
// Text is decoded as UTF-8, or as Latin-1 when the bytes are not valid UTF-8,
// so that a file in an 8-bit code page survives an update unchanged; should
// the updated bytes read back otherwise (now valid UTF-8, or starting like
// UTF-16), the text is written as UTF-8 instead, so what is read stays the
// same. A caller that knows the file's code page passes its own codec. A UTF-8 byte-order
// mark is accepted and written back. Without a codec, a UTF-16 byte-order
// mark (either byte order) makes the file read and written in UTF-16.
//
// Reading a value drops one pair of matching quotes around it ("x" or 'x'),
// as the profile functions do.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/NumberText.h" // ParseIniInteger, the rule of ReadInteger

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How a caller's code page turns a file's bytes into text and back.
struct TIniCodec {
    std::function<QString(const QByteArray &)> decode;
    std::function<QByteArray(const QString &)> encode;
    // Valid UTF-8 is read and written as without a codec, and only other
    // bytes go through it: a code page that stands in for Latin-1.
    bool eightBitOnly = false;
};

class TIniFile
{
public:
    using Codec = TIniCodec;

    enum class LoadStatus {
        Loaded,  // read whole, or built from text or bytes
        Missing, // no such file: reads as empty, UpdateFile creates it
        Failed   // exists but could not be read: reads as empty, see LoadError
    };

    // Larger files are refused with a sentence: nothing the suite writes comes
    // near it (a project of 10,000 radiators is under 1 MB), and reading stays quick.
    static constexpr qsizetype MaxFileBytes = qsizetype(64) << 20;
    // Files with more names (sections and keys, each counted once) are refused
    // too: indexing takes time and memory for each, and a project of 10,000
    // radiators has 60,000. At this limit a file still opens within a second.
    static constexpr std::int32_t MaxNames = std::int32_t(1) << 20;

    TIniFile();
    explicit TIniFile(const QString &fileName, Codec codec = {});
    static TIniFile FromText(const QString &text);
    static TIniFile FromBytes(const QByteArray &bytes, Codec codec = {});

    const QString &FileName() const { return fileName_; }
    LoadStatus Status() const { return status_; }
    const QString &LoadError() const { return loadError_; }
    bool HasByteOrderMark() const { return bom_; }
    // "\r\n" or "\r" when the text's first line ends so, otherwise "\n".
    QString LineEnd() const { return eol_; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    std::int32_t ReadInteger(const QString &section, const QString &key, std::int32_t defaultValue) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const; // key names, first spelling, in file order
    QStringList ReadSections() const;                      // section names, first spelling, in file order

    // False, with nothing changed, when a name is empty after trimming or a
    // name or value cannot stand on one line of the file (line breaks, a key
    // with "=" or beginning with ";" or "[").
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, std::int32_t value);

    // Removes a key: its line, and the lines of later keys of that name in the
    // section, which reading passed over. False when there is no such key.
    bool DeleteKey(const QString &section, const QString &key);
    // Removes a section: its header and every line up to the next header, and
    // so every later section of that name too. False when there is none.
    bool EraseSection(const QString &section);

    QString ToText() const;     // the whole file as text, without the byte-order mark
    QByteArray ToBytes() const; // the bytes UpdateFile writes

    // Writes the file through WriteIniBytes: afterwards it is either the old
    // one or the complete new one. On failure returns false and puts the
    // system's reason into *error.
    bool UpdateFile(QString *error = nullptr) const;

private:
    // The loaded text stays in the file's own bytes where it can (UTF-8 or
    // Latin-1), so a file costs its size plus a few bytes per name: no
    // per-name allocation. Names and values are found again in the text
    // when asked for; only what writes add is held as QString.
    struct LoadedSection {
        std::int32_t at = 0;       // the "[" of its header line
        std::int32_t firstKey = 0; // its keys: [firstKey, the next section's firstKey)
    };
    struct AddedSection {
        QString name;
    };
    struct AddedKey {
        QString name;
        QString value;
        std::int32_t section = 0;
        std::int32_t next = -1; // the section's next added key
    };
    struct AddedChain {
        std::int32_t first = -1;
        std::int32_t last = -1;
    };
    struct Range {
        std::int32_t start = 0;
        std::int32_t end = 0;
    };
    // Open addressing over item numbers; each slot holds item + 1 and a few
    // bits of the name's hash, so most probes never touch the text.
    struct NameTable {
        NameTable() = default;
        NameTable(const NameTable &other);
        NameTable(NameTable &&other) noexcept;
        NameTable &operator=(NameTable other);
        // Zeroed pages straight from the system: a table sized for every line
        // of a file costs memory only where names land.
        struct Free {
            void operator()(std::uint32_t *cells) const;
        };
        std::unique_ptr<std::uint32_t[], Free> cells;
        std::size_t capacity = 0; // a power of two, or 0
        std::int32_t count = 0;
    };

    void Load(QByteArray bytes);
    void SetText(QByteArray text, bool latin1);
    bool Parse();

    std::int32_t LoadedKeyCount() const { return std::int32_t(keyAt_.size()); }
    std::int32_t LoadedSectionCount() const { return std::int32_t(sections_.size()); }
    std::int32_t SectionEnd(std::int32_t section) const;
    Range SectionNameRange(std::int32_t section) const;
    Range KeyNameRange(std::int32_t key) const;
    Range KeyValueRange(std::int32_t key) const;
    QString Decode(Range range) const;
    QString SectionName(std::int32_t section) const;
    QString KeyName(std::int32_t key) const;
    QString KeyValue(std::int32_t key) const;

    std::uint64_t TextNameHash(Range range) const;
    std::uint64_t SectionHash(std::int32_t section) const;
    bool SectionNamed(std::int32_t section, QStringView name) const;
    bool SectionNamed(std::int32_t section, Range name) const;
    bool KeyNamed(std::int32_t key, QStringView name) const;
    bool KeyNamed(std::int32_t key, Range name) const;
    std::int32_t FindSection(QStringView name) const;
    std::int32_t FindKey(std::int32_t section, QStringView name) const;
    template <class Named>
    std::int32_t Find(const NameTable &table, std::uint64_t hash, Named named) const;
    void Insert(NameTable &table, std::uint64_t hash, std::int32_t item);
    void Rebuild(NameTable &table, std::size_t capacity);
    std::int32_t InsertAt(std::int32_t section) const;

    template <class Visit>
    void ForEachLine(std::int32_t from, Visit visit) const;
    template <class Original, class Added>
    void Emit(Original original, Added added) const;
    QByteArray NativeBytes(bool *readsBack) const;

    QString fileName_;
    Codec codec_;
    enum class Encoding { Utf8, Latin1, Utf16Le, Utf16Be };
    Encoding encoding_ = Encoding::Utf8; // Utf8 also stands for the caller's codec
    bool bom_ = false;
    QString eol_ = QStringLiteral("\n");
    LoadStatus status_ = LoadStatus::Loaded;
    QString loadError_;

    QByteArray text_; // the loaded text: UTF-8 (lone surrogates too), or Latin-1 when latin1_
    bool latin1_ = false;
    bool decodedByCodec_ = false;
    bool surrogates_ = false;         // text_ holds a lone surrogate, so Qt's UTF-8 decoder would not do
    std::vector<std::int32_t> keyAt_; // loaded key -> where its name starts
    std::vector<LoadedSection> sections_;
    std::vector<AddedSection> addedSections_; // section LoadedSectionCount() + i
    std::vector<AddedKey> addedKeys_;         // key LoadedKeyCount() + i
    QHash<std::int32_t, QString> changed_;    // loaded key -> value written since
    QHash<std::int32_t, AddedChain> added_;   // section -> keys added to it
    std::vector<Range> erased_;               // lines of the loaded text left out when written
    QSet<std::int32_t> erasedSections_;       // loaded or added sections removed since
    QSet<std::int32_t> erasedKeys_;           // loaded or added keys removed since
    NameTable sectionTable_;
    NameTable keyTable_;
};

// Writes an INI file's bytes through WriteFileAtomically, unless they are more
// than TIniFile reads (MaxFileBytes): nothing is written that would not open
// again. False, the file left as it was, with the reason in *error.
bool WriteIniBytes(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);
