#include "controls/ControlStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr qint64 ReadChunk = 64 * 1024;

template <typename T>
T ReadLittle(QIODevice &stream)
{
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

QByteArray ReadExact(QIODevice &stream, qint64 n)
{
    if (n < 0)
        throw EStreamError("negative read length");
    QByteArray result;
    while (result.size() < n) {
        const qint64 want = std::min(ReadChunk, n - result.size());
        const QByteArray chunk = stream.read(want);
        if (chunk.isEmpty())
            throw EStreamError("stream ended early");
        result += chunk;
    }
    return result;
}

void WriteExact(QIODevice &stream, const char *data, qint64 n)
{
    if (n > 0 && stream.write(data, n) != n)
        throw EStreamError("stream write failed");
}

bool ReadBool(QIODevice &stream) { return ReadLittle<std::uint8_t>(stream) != 0; }
void WriteBool(QIODevice &stream, bool value) { WriteLittle<std::uint8_t>(stream, value ? 1 : 0); }
std::uint8_t ReadByte(QIODevice &stream) { return ReadLittle<std::uint8_t>(stream); }
void WriteByte(QIODevice &stream, std::uint8_t value) { WriteLittle(stream, value); }
std::int16_t ReadSmallint(QIODevice &stream) { return ReadLittle<std::int16_t>(stream); }
void WriteSmallint(QIODevice &stream, int value) { WriteLittle(stream, std::uint16_t(unsigned(value) & 0xFFFFu)); }
std::uint16_t ReadWord(QIODevice &stream) { return ReadLittle<std::uint16_t>(stream); }
std::int32_t ReadInt(QIODevice &stream) { return ReadLittle<std::int32_t>(stream); }
void WriteInt(QIODevice &stream, std::int32_t value) { WriteLittle(stream, value); }

float ReadSingle(QIODevice &stream)
{
    return std::bit_cast<float>(ReadLittle<std::uint32_t>(stream));
}

void WriteSingle(QIODevice &stream, float value)
{
    WriteLittle(stream, std::bit_cast<std::uint32_t>(value));
}

QString ReadStr(QIODevice &stream)
{
    const std::uint16_t length = ReadWord(stream);
    const QByteArray bytes = ReadExact(stream, length);
    ReadByte(stream); // the terminating 0, whatever it holds
    return QString::fromUtf8(bytes);
}

void WriteStr(QIODevice &stream, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxStrBytes) {
        qsizetype cut = MaxStrBytes;
        while (cut > 0 && (std::uint8_t(bytes[cut]) & 0xC0) == 0x80)
            --cut; // never split a UTF-8 sequence
        bytes.truncate(cut);
    }
    WriteSmallint(stream, int(bytes.size()));
    WriteExact(stream, bytes);
    WriteByte(stream, 0);
}

void ReadFont(QIODevice &stream, TFont &font)
{
    const QString name = ReadStr(stream);
    const std::int32_t size = ReadInt(stream);
    const std::uint16_t style = ReadWord(stream);
    const TColor color = ReadInt(stream);
    const std::uint16_t charset = ReadWord(stream);
    if (size < 1 || size > MaxFontSize)
        throw EStreamError("font size out of range");
    font.Font.setFamily(name);
    font.SetSize(size);
    font.Font.setItalic(style & StyleItalic);
    font.Font.setBold(style & StyleBold);
    font.Font.setUnderline(style & StyleUnderline);
    font.Font.setStrikeOut(style & StyleStrikeOut);
    font.Color = color;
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
    WriteStr(stream, font.Font.family());
    WriteInt(stream, font.Size());
    WriteSmallint(stream, style);
    WriteInt(stream, font.Color);
    WriteSmallint(stream, font.Charset);
}
