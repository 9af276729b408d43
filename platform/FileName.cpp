/*
 * Converts file names between bytes and QString by giving each byte outside valid UTF-8 a lone
 * surrogate, and finds the real entry behind a name that Qt decoded with loss. DecodeFileName
 * steps through the bytes with SequenceLength, and EncodeFileName turns the lone surrogates back
 * into bytes. RecoverFileName builds a byte path part by part, so the folder it opens next is
 * named by parts already resolved.
 */
#include "platform/FileName.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <dirent.h>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at p, or 0.
int SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    int length = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end of the name is never read past
    // it.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // An overlong form is refused through min: E0 80 80 has the right shape but gives cp 0, below
    // 0x800. Encoded surrogates are refused too, so their bytes are escaped one by one.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString DecodeFileName(const QByteArray &bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            name += QChar(char16_t(*p++));
            continue;
        }
        const int length = SequenceLength(p, end);
        if (length == 0) {
            name += QChar(char16_t(EscapeBase + *p++));
            continue;
        }
        name += QString::fromUtf8(reinterpret_cast<const char *>(p), length);
        p += length;
    }
    return name;
}

QByteArray EncodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype plainFrom = 0;
    const auto flush = [&](qsizetype to) {
        if (to > plainFrom)
            bytes += QStringView(name).sliced(plainFrom, to - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // The low half of a real pair can fall in the escape range: U+1F480 is D83D DC80, and its
        // DC80 must not become the byte 0x80.
        const bool pairedLow = i > 0 && QChar::isHighSurrogate(name[i - 1].unicode());
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF && !pairedLow) {
            flush(i);
            bytes += char(c - EscapeBase);
            plainFrom = i + 1;
        }
    }
    flush(name.size());
    return bytes;
}

QString RecoverFileName(const QString &chosen)
{
    if (!chosen.contains(QChar(QChar::ReplacementCharacter)))
        return chosen;
    const QStringList parts = chosen.split(QLatin1Char('/'));
    QByteArray path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (i > 0)
            path += '/';
        if (!part.contains(QChar(QChar::ReplacementCharacter))) {
            path += EncodeFileName(part);
            continue;
        }
        // An empty path means a relative name, so "." is opened; after a trailing slash the added
        // "." names the same folder.
        DIR *folder = ::opendir(path.isEmpty() || path.endsWith('/') ? (path + ".").constData() : path.constData());
        if (!folder)
            return chosen;
        QByteArray match;
        int matches = 0;
        while (const dirent *entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (QFile::decodeName(name) == part) {
                match = name;
                ++matches;
            }
        }
        ::closedir(folder);
        // With two entries that decode to the same text there is no telling which was chosen.
        if (matches != 1)
            return chosen;
        path += match;
    }
    return DecodeFileName(path);
}
