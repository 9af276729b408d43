/*
 * Reads and writes the library's binary values on a QIODevice. Integers go through ReadLittle and
 * WriteLittle, which build on ReadExact and WriteExact, so a short read or write surfaces as
 * EStreamError from whichever value was in progress. Strings and fonts are composed of those
 * primitives, and their fields must be read in the order they were written.
 */
#include "controls/ControlStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "controls/CodePage.h"

namespace {

constexpr qint64 ReadChunk = 64 * 1024;

template <typename T>
T ReadLittle(QIODevice &stream)
{
    // Each byte passes through an unsigned type before the shift, since a negative char would
    // spread ones over the higher bytes.
    const QByteArray bytes = ReadExact(stream, sizeof(T));
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::make_unsigned_t<T>(std::uint8_t(bytes[qsizetype(i)])) << (8 * i);
    return T(value);
}

template <typename T>
void WriteLittle(QIODevice &stream, T value)
{
    char bytes[sizeof(T)];
    const auto bits = std::make_unsigned_t<T>(value);
    // The lowest byte goes first, whatever the machine's own order: 0x1234 is written as 34 12.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xFF);
    WriteExact(stream, bytes, sizeof(T));
}

// Style bits of the font record: italic before bold, unlike the VCL's set.
constexpr std::uint16_t StyleItalic = 1;
constexpr std::uint16_t StyleBold = 2;
constexpr std::uint16_t StyleUnderline = 4;
constexpr std::uint16_t StyleStrikeOut = 8;

} // namespace

// Appends in chunks and tracks the arrived bytes in have, because the buffer may be larger than
// that while reading. On failure the array gets its old length back, so the caller's earlier bytes
// survive.
void AppendExact(QIODevice &stream, qint64 n, QByteArray &into)
{
    if (n < 0)
        throw EStreamError("negative read length");
    const qint64 start = into.size();
    qint64 have = 0;
    while (have < n) {
        // With full reads and a large n the buffer grows to 64, 128, 256 KiB and so on. The limit
        // at n makes the final size exact, so nothing has to be trimmed.
        const qint64 want = std::min(ReadChunk, n - have);
        // Grow geometrically for speed, but only with what has arrived: a
        // hostile length costs at most twice what the stream really holds.
        if (into.size() < start + have + want)
            into.resize(qsizetype(start + std::min(n, std::max(have + want, 2 * have))));
        const qint64 got = stream.read(into.data() + start + have, want);
        // A read of 0 bytes counts as the end, also on a device that merely has no data yet.
        if (got <= 0) {
            into.resize(qsizetype(start));
            throw EStreamError("stream ended early");
        }
        have += got;
    }
}

QByteArray ReadExact(QIODevice &stream, qint64 n)
{
    QByteArray result;
    AppendExact(stream, n, result);
    return result;
}

void WriteExact(QIODevice &stream, const char *data, qint64 n)
{
    // A partial write is an error too, but the bytes already accepted stay in the stream.
    if (n > 0 && stream.write(data, n) != n)
        throw EStreamError("stream write failed");
}

bool ReadBool(QIODevice &stream)
{
    return ReadLittle<std::uint8_t>(stream) != 0;
}
void WriteBool(QIODevice &stream, bool value)
{
    WriteLittle<std::uint8_t>(stream, value ? 1 : 0);
}
std::uint8_t ReadByte(QIODevice &stream)
{
    return ReadLittle<std::uint8_t>(stream);
}
void WriteByte(QIODevice &stream, std::uint8_t value)
{
    WriteLittle(stream, value);
}
std::int16_t ReadSmallint(QIODevice &stream)
{
    return ReadLittle<std::int16_t>(stream);
}
void WriteSmallint(QIODevice &stream, int value)
{
    // -1 is stored as FF FF, which ReadSmallint returns as -1 and ReadWord as 65535.
    WriteLittle(stream, std::uint16_t(unsigned(value) & 0xFFFFu));
}
std::uint16_t ReadWord(QIODevice &stream)
{
    return ReadLittle<std::uint16_t>(stream);
}
std::int32_t ReadInt(QIODevice &stream)
{
    return ReadLittle<std::int32_t>(stream);
}
void WriteInt(QIODevice &stream, std::int32_t value)
{
    WriteLittle(stream, value);
}

float ReadSingle(QIODevice &stream)
{
    return std::bit_cast<float>(ReadLittle<std::uint32_t>(stream));
}

void WriteSingle(QIODevice &stream, float value)
{
    WriteLittle(stream, std::bit_cast<std::uint32_t>(value));
}

QByteArray ReadStrBytes(QIODevice &stream)
{
    const std::uint16_t length = ReadWord(stream);
    QByteArray bytes = ReadExact(stream, length);
    ReadByte(stream); // the terminating 0, whatever it holds
    // A length of 0 leaves a null array, which StoredText would take for a text the program set; a
    // non-null one marks it as read.
    return bytes.isNull() ? QByteArray("") : bytes;
}

void WriteStrBytes(QIODevice &stream, const QByteArray &bytes)
{
    // This cut counts bytes and may split a two-byte character, so WriteStr shortens its text
    // beforehand.
    const qsizetype n = std::min<qsizetype>(bytes.size(), MaxStrBytes);
    WriteSmallint(stream, int(n));
    WriteExact(stream, bytes.constData(), n);
    WriteByte(stream, 0);
}

QString ReadStr(QIODevice &stream)
{
    return FromCodePage(ReadStrBytes(stream));
}

void WriteStr(QIODevice &stream, const QString &text)
{
    QByteArray bytes = ToCodePage(text);
    if (bytes.size() > MaxStrBytes) {
        // The longest start of the text whose bytes fit: no character is split.
        qsizetype fits = 0;
        // Bisection: the first fits characters always fit and the first tooLong never do, so the
        // search ends when the two are neighbours.
        qsizetype tooLong = text.size();
        while (tooLong - fits > 1) {
            const qsizetype mid = fits + (tooLong - fits) / 2;
            if (ToCodePage(text.left(mid)).size() <= MaxStrBytes)
                fits = mid;
            else
                tooLong = mid;
        }
        // The cut may fall inside a surrogate pair; stepping back drops the half that would be
        // stored as a wrong character.
        if (fits > 0 && text[fits - 1].isHighSurrogate())
            --fits;
        bytes = ToCodePage(text.left(fits));
    }
    WriteStrBytes(stream, bytes);
}

void ReadFont(QIODevice &stream, TFont &font)
{
    // All fields are read before the font is touched, so a stream that ends early leaves it
    // unchanged.
    const QByteArray name = ReadStrBytes(stream);
    const std::int32_t size = ReadInt(stream);
    const std::uint16_t style = ReadWord(stream);
    const TColor color = ReadInt(stream);
    const std::uint16_t charset = ReadWord(stream);
    font.Font.setFamily(FromCodePage(name));
    font.NameAsRead = name;
    font.SetSize(size);
    font.Font.setItalic(style & StyleItalic);
    font.Font.setBold(style & StyleBold);
    font.Font.setUnderline(style & StyleUnderline);
    font.Font.setStrikeOut(style & StyleStrikeOut);
    font.Color = color;
    // The record holds 16 bits for the charset, of which only the low byte is kept.
    font.Charset = std::uint8_t(charset & 0xFF);
}

void WriteFont(QIODevice &stream, const TFont &font)
{
    std::uint16_t style = 0;
    if (font.Font.italic())
        style |= StyleItalic;
    if (font.Font.bold())
        style |= StyleBold;
    if (font.Font.underline())
        style |= StyleUnderline;
    if (font.Font.strikeOut())
        style |= StyleStrikeOut;
    WriteStrBytes(stream, font.NameBytes());
    WriteInt(stream, font.Size());
    WriteSmallint(stream, style);
    WriteInt(stream, font.Color);
    WriteSmallint(stream, font.Charset);
}
