// Config.ini and a language file from arbitrary bytes, split at the first NUL:
// decoding, INI reading, the text table, the Chinese test and writing back.

#include "calculator/DisplayText.h"
#include "calculator/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    static const bool prepared = QDir(folder.path()).mkpath(QStringLiteral("Language"));
    if (!prepared)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray config = split < 0 ? bytes : bytes.left(split);
    const QByteArray language = split < 0 ? bytes : bytes.mid(split + 1);
    const QDir dir(folder.path());

    const DecodedText decoded = DecodeText(bytes);
    (void)EncodeText(decoded.text, decoded.encoding);

    // Whatever Config.ini holds: read it, load what it names, write it back.
    WriteFile(dir.filePath(QStringLiteral("Config.ini")), config);
    DisplayText fromConfig(folder.path());
    fromConfig.ReadConfig();
    fromConfig.LoadLanguage();
    (void)fromConfig.IsChineseLanguage();
    fromConfig.WriteConfig();

    // Whatever a language file holds, under a fixed name.
    WriteFile(dir.filePath(QStringLiteral("Config.ini")), "[General Option]\nLanguage=Fuzz\n");
    WriteFile(dir.filePath(QStringLiteral("Language/Fuzz.ini")), language);
    DisplayText texts(folder.path());
    texts.ReadConfig();
    texts.LoadLanguage();
    for (const TextDefault &entry : TextDefaults)
        (void)texts.Text(entry.key);
    return 0;
}
