#pragma once
// Binary stream primitives of the control library: little-endian integers,
// length-prefixed 8-bit strings and the font record. Every reader either
// delivers a complete value or raises EStreamError; none reads past the end
// of the stream or allocates more than the stream can still deliver.

#include <cstdint>
#include <stdexcept>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "controls/TFont.h"

class EStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads exactly n bytes, in bounded chunks so that a hostile length costs no
// more memory than the stream really holds.
QByteArray ReadExact(QIODevice &stream, qint64 n);
// The same, appended to into.
void AppendExact(QIODevice &stream, qint64 n, QByteArray &into);
void WriteExact(QIODevice &stream, const char *data, qint64 n);
inline void WriteExact(QIODevice &stream, const QByteArray &bytes)
{
    WriteExact(stream, bytes.constData(), bytes.size());
}

bool ReadBool(QIODevice &stream);
void WriteBool(QIODevice &stream, bool value);
std::uint8_t ReadByte(QIODevice &stream);
void WriteByte(QIODevice &stream, std::uint8_t value);
std::int16_t ReadSmallint(QIODevice &stream);
void WriteSmallint(QIODevice &stream, int value); // keeps the low 16 bits
std::uint16_t ReadWord(QIODevice &stream);        // the same two bytes, unsigned
std::int32_t ReadInt(QIODevice &stream);
void WriteInt(QIODevice &stream, std::int32_t value);
float ReadSingle(QIODevice &stream);
void WriteSingle(QIODevice &stream, float value);

// Texts are 8-bit: the bytes as stored, or decoded and encoded in the
// library's code page (CodePage.h). A text longer than the 16-bit length
// allows is cut at a character boundary, so the record stays readable.
constexpr int MaxStrBytes = 0xFFFF;
QByteArray ReadStrBytes(QIODevice &stream);
void WriteStrBytes(QIODevice &stream, const QByteArray &bytes);
QString ReadStr(QIODevice &stream);
void WriteStr(QIODevice &stream, const QString &text);

// Every stored size is accepted (TFont::SetSize); the name keeps its bytes.
void ReadFont(QIODevice &stream, TFont &font);
void WriteFont(QIODevice &stream, const TFont &font);
