#include <gtest/gtest.h>

#include "tests/support/SequentialBytes.h"

#include <cmath>
#include <functional>
#include <limits>

#include <QBuffer>
#include <QProcess>

#include "controls/ControlStream.h"

namespace {

QByteArray Written(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

TEST(StreamPrimitives, LittleEndianLayout)
{
    struct Case { const char *name; std::function<void(QIODevice &)> write; const char *hex; };
    const Case cases[] = {
        {"bool false", [](QIODevice &s) { WriteBool(s, false); }, "00"},
        {"bool true", [](QIODevice &s) { WriteBool(s, true); }, "01"},
        {"byte", [](QIODevice &s) { WriteByte(s, 0xAB); }, "ab"},
        {"smallint", [](QIODevice &s) { WriteSmallint(s, -2); }, "feff"},
        {"smallint keeps the low 16 bits", [](QIODevice &s) { WriteSmallint(s, 0x12345); }, "4523"},
        {"int", [](QIODevice &s) { WriteInt(s, 0x01020304); }, "04030201"},
        {"negative int", [](QIODevice &s) { WriteInt(s, -1); }, "ffffffff"},
        {"single", [](QIODevice &s) { WriteSingle(s, 1.0f); }, "0000803f"},
        {"string", [](QIODevice &s) { WriteStr(s, QStringLiteral("AB")); }, "0200414200"},
        {"empty string", [](QIODevice &s) { WriteStr(s, QString()); }, "000000"},
        {"utf-8 string", [](QIODevice &s) { WriteStr(s, QStringLiteral("按钮")); }, "0600e68c89e992ae00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Written(c.write).toHex(), QByteArray(c.hex)) << c.name;
}

TEST(StreamPrimitives, RoundTripOfEveryWidth)
{
    const QByteArray bytes = Written([](QIODevice &s) {
        WriteBool(s, true);
        WriteBool(s, false);
        WriteByte(s, 255);
        WriteSmallint(s, -32768);
        WriteSmallint(s, 32767);
        WriteInt(s, std::numeric_limits<std::int32_t>::min());
        WriteInt(s, std::numeric_limits<std::int32_t>::max());
        WriteSingle(s, -2.5f);
        WriteSingle(s, std::numeric_limits<float>::infinity());
        WriteStr(s, QStringLiteral("Calculate\rDelay\rSwitch"));
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(ReadBool(buffer));
    EXPECT_FALSE(ReadBool(buffer));
    EXPECT_EQ(ReadByte(buffer), 255);
    EXPECT_EQ(ReadSmallint(buffer), -32768);
    EXPECT_EQ(ReadSmallint(buffer), 32767);
    EXPECT_EQ(ReadInt(buffer), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ReadInt(buffer), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ReadSingle(buffer), -2.5f);
    EXPECT_EQ(ReadSingle(buffer), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadStr(buffer), QStringLiteral("Calculate\rDelay\rSwitch"));
    EXPECT_TRUE(buffer.atEnd());
}

TEST(StreamPrimitives, ReaderSkipsWhateverTheTerminatorHolds)
{
    QBuffer buffer;
    buffer.setData(Hex("0100417a05"));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadStr(buffer), QStringLiteral("A"));
    EXPECT_EQ(ReadByte(buffer), 5);
}

TEST(StreamPrimitives, ShortStreamsRaiseTheStreamError)
{
    struct Case { const char *name; const char *hex; std::function<void(QIODevice &)> read; };
    const Case cases[] = {
        {"bool from nothing", "", [](QIODevice &s) { ReadBool(s); }},
        {"smallint from one byte", "01", [](QIODevice &s) { ReadSmallint(s); }},
        {"int from three bytes", "010203", [](QIODevice &s) { ReadInt(s); }},
        {"single from two bytes", "0102", [](QIODevice &s) { ReadSingle(s); }},
        {"string shorter than its length", "ffff4142", [](QIODevice &s) { ReadStr(s); }},
        {"string without its terminator", "02004142", [](QIODevice &s) { ReadStr(s); }},
        {"font cut inside the size", "00000009", [](QIODevice &s) { TFont f; ReadFont(s, f); }},
    };
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.setData(Hex(c.hex));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(c.read(buffer), EStreamError) << c.name;
    }
}

TEST(StreamPrimitives, HostileLengthsCostOnlyWhatTheStreamHolds)
{
    // A string that claims 65535 bytes on a pipe holding four.
    SequentialBytes pipe(Hex("ffff41424344"));
    EXPECT_THROW(ReadStr(pipe), EStreamError);
    EXPECT_LE(pipe.LargestRead, 64 * 1024);
    SequentialBytes big(QByteArray(200000, 'x'));
    EXPECT_EQ(ReadExact(big, 150000).size(), 150000);
    EXPECT_LE(big.LargestRead, 64 * 1024);
    EXPECT_THROW(ReadExact(big, 60000), EStreamError);
}

TEST(StreamPrimitives, OverlongTextIsCutAtACharacterBoundary)
{
    // 32768 two-byte characters: 65536 bytes, one more than the length holds.
    const QString text(32768, QChar(0x00E9));
    const QByteArray bytes = Written([&](QIODevice &s) { WriteStr(s, text); });
    EXPECT_EQ(bytes.size(), 2 + 65534 + 1);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadStr(buffer), QString(32767, QChar(0x00E9)));
    EXPECT_TRUE(buffer.atEnd());
}

TEST(StreamPrimitives, WritingToAClosedStreamRaises)
{
    QBuffer closed;
    EXPECT_THROW(WriteInt(closed, 1), EStreamError);
}

TEST(FontRecord, BoldWithoutItalicKeepsItsBitsAndItsColourCode)
{
    TFont font;
    font.Font = QFont(QStringLiteral("Tahoma"));
    font.Font.setPointSize(14);
    font.Font.setBold(true);
    font.Font.setItalic(false);
    font.Font.setUnderline(true);
    font.Color = clBtnFace;
    font.Charset = 134;
    const QByteArray bytes = Written([&](QIODevice &s) { WriteFont(s, font); });
    // name, size 14, style: bold (bit 1) and underline (bit 2), the colour code, charset.
    EXPECT_EQ(bytes.toHex(), QByteArray("0600") + QByteArray("Tahoma").toHex() + "00" + "0e000000" + "0600"
                                 + "0f0000ff" + "8600");

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TFont read;
    ReadFont(buffer, read);
    EXPECT_EQ(read.Font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(read.Size(), 14);
    EXPECT_TRUE(read.Font.bold());
    EXPECT_FALSE(read.Font.italic());
    EXPECT_TRUE(read.Font.underline());
    EXPECT_FALSE(read.Font.strikeOut());
    EXPECT_EQ(read.Color, clBtnFace);
    EXPECT_EQ(read.Charset, 134);
}

TEST(FontRecord, ItalicIsBitZero)
{
    TFont font;
    font.Font.setPointSize(9);
    font.Font.setItalic(true);
    font.Font.setStrikeOut(true);
    const QByteArray bytes = Written([&](QIODevice &s) { WriteFont(s, font); });
    const qsizetype style = bytes.size() - 8;
    EXPECT_EQ(std::uint8_t(bytes[style]), 1 | 8);
    EXPECT_EQ(std::uint8_t(bytes[style + 1]), 0);
}

TEST(FontRecord, ReaderUsesTheLowByteOfTheCharsetAndRefusesDamagedSizes)
{
    QBuffer buffer;
    buffer.setData(Hex("01004100" "09000000" "0000" "ff000000" "cc12"));
    buffer.open(QIODevice::ReadOnly);
    TFont font;
    ReadFont(buffer, font);
    EXPECT_EQ(font.Charset, 0xCC);
    EXPECT_EQ(font.Color, clRed);

    for (const char *size : {"00000000", "ffffffff", "e9030000"}) {
        QBuffer damaged;
        damaged.setData(Hex("01004100") + Hex(size) + Hex("0000ff000000cc00"));
        damaged.open(QIODevice::ReadOnly);
        TFont untouched;
        untouched.Font.setPointSize(9);
        EXPECT_THROW(ReadFont(damaged, untouched), EStreamError) << size;
        EXPECT_EQ(untouched.Size(), 9);
    }
}
