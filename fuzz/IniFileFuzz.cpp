// Feeds any bytes to the INI reader, then checks what must hold for every
// file: unchanged text is written back byte for byte, a write changes only
// its own key, and a removal only its own key or section.

#include "fuzz/FuzzChecks.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Key = std::pair<QString, QString>; // section, key

// The reader's own rule: simple case folding, one UTF-16 unit at a time.
bool SameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (QChar::toCaseFolded(char32_t(a[i].unicode())) != QChar::toCaseFolded(char32_t(b[i].unicode())))
            return false;
    }
    return true;
}

QString SwapAsciiCase(QString s)
{
    for (QChar &c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return s;
}

bool Writable(const Key &key)
{
    return !key.first.isEmpty() && !key.first.contains(u'\r') && !key.second.contains(u'\r');
}

// Printable ASCII from the input, so that names and values fit on a line.
QString Name(const std::uint8_t *data, std::size_t size, std::size_t from, std::size_t length)
{
    QString name;
    for (std::size_t i = from; i < from + length && i < size; ++i)
        name += QChar(u'a' + data[i] % 26);
    return name.isEmpty() ? QStringLiteral("k") : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TIniFile ini = TIniFile::FromBytes(bytes);
    Check(ini.ToBytes() == bytes);

    // Everything readable before the writes, by the names the file spells.
    std::vector<Key> keys;
    std::vector<QString> values;
    const QStringList sections = ini.ReadSections();
    for (const QString &section : sections) {
        Check(ini.SectionExists(SwapAsciiCase(section)));
        for (const QString &key : ini.ReadSection(section)) {
            Check(ini.ValueExists(section, SwapAsciiCase(key)));
            keys.emplace_back(section, key);
            values.push_back(ini.ReadString(section, key, QString()));
            ini.ReadInteger(section, key, 0);
        }
    }

    // An existing key, a new key in an existing section, and a new section.
    std::vector<std::pair<Key, QString>> writes;
    if (!keys.empty() && Writable(keys[size % keys.size()]))
        writes.push_back({keys[size % keys.size()], Name(data, size, 0, 3)});
    if (!sections.isEmpty() && Writable({sections.front(), QString()}))
        writes.push_back({{sections.front(), QStringLiteral("Fuzz") + Name(data, size, 3, 4)}, QStringLiteral("1")});
    writes.push_back(
        {{QStringLiteral("Fuzz Section ") + Name(data, size, 7, 5), QStringLiteral("x")}, QStringLiteral("2")});
    for (const auto &[where, value] : writes)
        Check(ini.WriteString(where.first, where.second, value));

    // A write may make 8-bit bytes valid UTF-8 or UTF-16; read again as a
    // program would, they must still give the text that was written.
    const TIniFile reread = TIniFile::FromBytes(ini.ToBytes());
    Check(reread.ToText() == ini.ToText());
    const auto written = [&](const Key &key) -> const QString * {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
            if (SameName(it->first.first, key.first) && SameName(it->first.second, key.second))
                return &it->second;
        }
        return nullptr;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QString *value = written(keys[i]);
        Check(reread.ReadString(keys[i].first, keys[i].second, QStringLiteral("\n")) == (value ? *value : values[i]));
    }
    for (const auto &[where, value] : writes) {
        Check(ini.ReadString(where.first, where.second, QString()) == *written(where));
        Check(reread.ReadString(where.first, where.second, QString()) == *written(where));
    }

    // A removed key and a removed section are gone, read again too; every
    // other key reads as before.
    if (!keys.empty()) {
        TIniFile removing = TIniFile::FromBytes(bytes);
        const Key gone = keys[(size / 3) % keys.size()];
        const QString goneSection = sections[qsizetype((size / 7) % std::size_t(sections.size()))];
        Check(removing.DeleteKey(gone.first, gone.second));
        removing.EraseSection(goneSection);
        const TIniFile after = TIniFile::FromBytes(removing.ToBytes());
        Check(after.ToText() == removing.ToText());
        Check(!after.ValueExists(gone.first, gone.second));
        Check(!after.SectionExists(goneSection));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (SameName(keys[i].first, goneSection) ||
                (SameName(keys[i].first, gone.first) && SameName(keys[i].second, gone.second)))
                continue;
            Check(after.ReadString(keys[i].first, keys[i].second, QStringLiteral("\n")) == values[i]);
        }
    }
    return 0;
}
