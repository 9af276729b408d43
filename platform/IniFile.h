#pragma once
// An INI file with the semantics of the Windows profile functions, held whole
// in memory. Section and key names match without regard to case, blanks
// around names and values are ignored, and the first of several equal names
// wins. Writing changes a key's value where it stands, appends a new key after
// the last key line of its section and a new section at the end of the file;
// nothing is ever deleted, and every other line (comments, blank lines, text
// that is neither a section nor a key) is kept byte for byte, line ends too.
//
// Text is decoded as UTF-8, or as Latin-1 when the bytes are not valid UTF-8,
// so that a file in an 8-bit code page survives an update unchanged; a caller
// that knows the file's code page passes its own codec. A UTF-8 byte-order
// mark is accepted and written back. Without a codec, a UTF-16 byte-order
// mark (either byte order) makes the file read and written in UTF-16.
//
// Reading a value drops one pair of matching quotes around it ("x" or 'x'),
// as the profile functions do.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/NumberText.h" // ParseIniInteger, the rule of ReadInteger

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>


class TIniFile
{
public:
    struct Codec {
        std::function<QString(const QByteArray &)> decode;
        std::function<QByteArray(const QString &)> encode;
    };

    enum class LoadStatus {
        Loaded,  // read whole, or built from text or bytes
        Missing, // no such file: reads as empty, UpdateFile creates it
        Failed   // exists but could not be read: reads as empty, see LoadError
    };

    // Larger files are refused with a sentence: nothing the suite writes comes
    // near it (a project of 10,000 radiators is under 1 MB), and reading stays quick.
    static constexpr qsizetype MaxFileBytes = qsizetype(64) << 20;

    TIniFile();
    explicit TIniFile(const QString &fileName, Codec codec = {});
    static TIniFile FromText(const QString &text);
    static TIniFile FromBytes(const QByteArray &bytes, Codec codec = {});

    const QString &FileName() const { return fileName_; }
    LoadStatus Status() const { return status_; }
    const QString &LoadError() const { return loadError_; }
    bool HasByteOrderMark() const { return bom_; }
    // "\r\n" when the text's first line ends so, otherwise "\n".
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

    QString ToText() const;     // the whole file as text, without the byte-order mark
    QByteArray ToBytes() const; // the bytes UpdateFile writes

    // Writes the file through WriteFileAtomically: afterwards it is either the old
    // one or the complete new one. On failure returns false and puts the
    // system's reason into *error.
    bool UpdateFile(QString *error = nullptr) const;

private:
    struct Span {
        std::int32_t start = 0;
        std::int32_t length = 0;
    };
    // Only the first of several equal sections, and the first of several
    // equal keys in it, is ever read or written, so only they get a record.
    struct Section {
        Span name;
        std::int32_t firstKey = 0; // keys read from the file: [firstKey, firstKey + keyCount)
        std::int32_t keyCount = 0;
        std::int32_t insertAt = -1; // text offset where new keys go; -1 for a section added by a write
        std::int32_t firstNew = -1; // keys added by writes, linked through Key::nextNew
        std::int32_t lastNew = -1;
    };
    struct Key {
        Span name;
        Span value;    // the current value in store_
        Span original; // where the value stood in the loaded text
        std::int32_t section = 0;
        std::int32_t nextNew = -1;
    };
    // Names as the index holds them: case-folded, with the section a key
    // belongs to (-1 for a section's own name).
    struct NameKey {
        QString folded;
        std::int32_t section = -1;
        friend bool operator==(const NameKey &, const NameKey &) = default;
        friend size_t qHash(const NameKey &key, size_t seed) { return qHashMulti(seed, key.folded, key.section); }
    };
    using NameIndex = QHash<NameKey, std::int32_t>; // name -> item number

    void Load(QByteArray bytes);
    void SetText(QString text);
    void Parse();
    QStringView View(Span span) const;
    std::int32_t FindSection(QStringView name) const;
    std::int32_t FindKey(std::int32_t section, QStringView name) const;
    bool Append(QStringView text, Span &span);

    // The item of that name, or newItem after adding it.
    static std::int32_t FindOrAdd(NameIndex &index, QStringView name, std::int32_t section, std::int32_t newItem);

    QString fileName_;
    Codec codec_;
    enum class Encoding { Utf8, Latin1, Utf16Le, Utf16Be };
    Encoding encoding_ = Encoding::Utf8; // Utf8 also stands for the caller's codec
    bool bom_ = false;
    QString eol_ = QStringLiteral("\n");
    LoadStatus status_ = LoadStatus::Loaded;
    QString loadError_;

    QString store_;            // the loaded text, followed by every name and value written since
    std::int32_t textEnd_ = 0; // end of the loaded text in store_
    std::vector<Section> sections_;
    std::vector<Key> keys_;
    std::int32_t loadedSections_ = 0;
    std::int32_t loadedKeys_ = 0;
    NameIndex sectionIndex_;
    NameIndex keyIndex_;
};
