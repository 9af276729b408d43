/*
 * Pins down the byte format of the control streams by comparing written bytes with hex strings and
 * by reading prepared bytes back. Numbers are stored low byte first, and a string is a 16-bit byte
 * count, the encoded text and one terminator byte. Streams that end early or cannot be written
 * must raise EStreamError. Text passes through a library-wide code page, which CodePageScope
 * changes for a scope and then sets back to Windows-1252. Font records build on these primitives
 * and must come back byte for byte, even where the drawn font differs from the stored values.
 */
#include <gtest/gtest.h>

#include "tests/support/SequentialBytes.h"

#include <cmath>
#include <functional>
#include <limits>

#include <QBuffer>
#include <QProcess>

#include "controls/CodePage.h"
#include "controls/ControlStream.h"
#include "tests/controls/ControlsTestSupport.h"

using testing_controls::CodePageScope;

namespace {

QByteArray Written(const std::function<void(QIODevice &)> &write)
{
    // The buffer writes into this array by address, so the array is declared first and outlives
    // it.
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
    struct Case {
        const char *name;
        std::function<void(QIODevice &)> write;
        const char *hex;
    };
    // The smallint 0x12345 is cut to 0x2345 and stored as 45 23. "AB" becomes the count 02 00, the
    // bytes 41 42 and the terminator 00; an empty string still has its count and terminator. The é
    // of "Café" is the single byte e9 in the default code page, so the count is 4.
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
        {"8-bit string", [](QIODevice &s) { WriteStr(s, QStringLiteral("Café")); }, "0400436166e900"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Written(c.write).toHex(), QByteArray(c.hex)) << c.name;
}

TEST(StreamPrimitives, RoundTripOfEveryWidth)
{
    // The stream holds no type marks, so the reads below must follow the order of these writes
    // exactly. The values are mostly the ends of their ranges, where a wrong width or a lost sign
    // would show.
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
    // Reaching the end shows that the readers took exactly as many bytes as were written, the
    // string's terminator included.
    EXPECT_TRUE(buffer.atEnd());
}

TEST(StreamPrimitives, ReaderSkipsWhateverTheTerminatorHolds)
{
    QBuffer buffer;
    // Length 1, the letter A, then 7a where a zero would normally stand, then 05. The terminator
    // is consumed without being checked, so the next read must give 5.
    buffer.setData(Hex("0100417a05"));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadStr(buffer), QStringLiteral("A"));
    EXPECT_EQ(ReadByte(buffer), 5);
}

TEST(StreamPrimitives, ShortStreamsRaiseTheStreamError)
{
    struct Case {
        const char *name;
        const char *hex;
        std::function<void(QIODevice &)> read;
    };
    // Each stream stops at a different point of a value. The string cases end inside the text and
    // just before the terminator. The font case holds an empty name (count 00 00, terminator 00)
    // and then one of the four bytes of the size.
    const Case cases[] = {
        {"bool from nothing", "", [](QIODevice &s) { ReadBool(s); }},
        {"smallint from one byte", "01", [](QIODevice &s) { ReadSmallint(s); }},
        {"int from three bytes", "010203", [](QIODevice &s) { ReadInt(s); }},
        {"single from two bytes", "0102", [](QIODevice &s) { ReadSingle(s); }},
        {"string shorter than its length", "ffff4142", [](QIODevice &s) { ReadStr(s); }},
        {"string without its terminator", "02004142", [](QIODevice &s) { ReadStr(s); }},
        {"font cut inside the size", "00000009",
         [](QIODevice &s) {
             TFont f;
             ReadFont(s, f);
         }},
    };
    for (const Case &c : cases) {
        // A new buffer per case keeps the read position of a failed read out of the next one.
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
    // At no more than 65536 bytes a read, 150000 bytes take at least three reads, so this length
    // shows that large requests are split.
    SequentialBytes big(QByteArray(200000, 'x'));
    EXPECT_EQ(ReadExact(big, 150000).size(), 150000);
    EXPECT_LE(big.LargestRead, 64 * 1024);
    // After the first 150000 of 200000 bytes only 50000 are left, so the read fails although data
    // is still there.
    EXPECT_THROW(ReadExact(big, 60000), EStreamError);
}

TEST(StreamPrimitives, OverlongTextIsCutAtACharacterBoundary)
{
    // One character more than the 16-bit length holds, in one- and two-byte code pages.
    struct Case {
        const char *label;
        TCodePage codePage;
        QChar c;
        int bytesPerChar;
    };
    for (const Case &c : {Case{"Windows-1252", TCodePage::Windows1252, QChar(0x00E9), 1},
                          Case{"GBK", TCodePage::GBK, QChar(0x6309), 2}}) {
        SCOPED_TRACE(c.label);
        CodePageScope codePage(c.codePage);
        // One-byte characters fit 65535 times. Two-byte ones fit 32767 times and take 65534 bytes;
        // the last byte of the range stays unused, since half a character could not be decoded.
        const int fits = 0xFFFF / c.bytesPerChar;
        const QString text(fits + 1, c.c);
        const QByteArray bytes = Written([&](QIODevice &s) { WriteStr(s, text); });
        // Two bytes of length, the text that fits and the terminator: 65538 bytes for Windows-1252
        // and 65537 for GBK.
        EXPECT_EQ(bytes.size(), 2 + fits * c.bytesPerChar + 1);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadStr(buffer), QString(fits, c.c));
        // The stored count must be that of the shortened text; otherwise the reader would stop
        // early or run past the end.
        EXPECT_TRUE(buffer.atEnd());
    }
}

struct CodePageCase {
    const char *Label;
    TCodePage CodePage;
    const char *Hex;
    const char16_t *Text;
};

// Adds nothing to the gtest base; it ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class TextCodePages : public ::testing::TestWithParam<CodePageCase>
{
};

// Checks the conversions with the code page passed in first, then the same text through WriteStr
// and ReadStr, which take the page from the library-wide setting.
TEST_P(TextCodePages, DecodeAndEncodeEachOther)
{
    const CodePageCase &c = GetParam();
    const QByteArray bytes = Hex(c.Hex);
    const QString text = QString::fromUtf16(c.Text);
    EXPECT_EQ(FromCodePage(bytes, c.CodePage), text);
    EXPECT_EQ(ToCodePage(text, c.CodePage).toHex(), bytes.toHex());

    // The library-wide setting decides what the stream readers and writers do.
    CodePageScope codePage(c.CodePage);
    QBuffer buffer;
    buffer.setData(Written([&](QIODevice &s) { WriteStr(s, text); }));
    // Skipping two bytes passes over the length, and taking just the size of the expected bytes
    // leaves out the terminator.
    EXPECT_EQ(buffer.data().mid(2, bytes.size()).toHex(), bytes.toHex());
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadStr(buffer), text);
}

// The label becomes part of the test's name, so labels must be unique and hold only letters,
// digits or underscores. Byte 81 has no character in Windows-1252 and maps to U+0081, so that it
// can be written back.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCodePages,
    ::testing::Values(CodePageCase{"AsciiIn1252", TCodePage::Windows1252, "476f2021", u"Go !"},
                      CodePageCase{"AsciiInGbk", TCodePage::GBK, "476f2021", u"Go !"},
                      CodePageCase{"LatinCafe", TCodePage::Windows1252, "436166e9", u"Café"},
                      CodePageCase{"EuroAndQuotes", TCodePage::Windows1252, "809394", u"€“”"},
                      CodePageCase{"UnassignedByteKeepsItsControlCharacter", TCodePage::Windows1252, "81", u"\u0081"},
                      CodePageCase{"GbkCaption", TCodePage::GBK, "b0b4c5a5", u"按钮"},
                      CodePageCase{"GbkFontName", TCodePage::GBK, "cbcecce5", u"宋体"}),
    [](const ::testing::TestParamInfo<CodePageCase> &info) { return std::string(info.param.Label); });

TEST(TextCodePage, EveryByteOf1252ComesBackAndMissingCharactersBecomeQuestionMarks)
{
    // The unassigned bytes are included, so the round trip fails if even one of the 256 values is
    // lost or shared.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToCodePage(FromCodePage(all, TCodePage::Windows1252), TCodePage::Windows1252), all);
    EXPECT_EQ(ToCodePage(QStringLiteral("按钮"), TCodePage::Windows1252), QByteArray("??"));
    // The character outside the basic plane takes two UTF-16 units but must give one question
    // mark, not two.
    EXPECT_EQ(ToCodePage(QString::fromUtf16(u"a\U0001F600b"), TCodePage::Windows1252), QByteArray("a?b"));
    // This also relies on earlier tests having restored the setting, which CodePageScope does when
    // it is destroyed.
    EXPECT_EQ(TextCodePage(), TCodePage::Windows1252) << "the default";
}

TEST(TextCodePage, StoredTextKeepsTheBytesReadWhileTheTextIsUnchanged)
{
    // A lone GBK lead byte decodes to a replacement character: only the kept
    // bytes can bring it back.
    CodePageScope codePage(TCodePage::GBK);
    const QByteArray read = Hex("b0b4ff");
    const QString shown = FromCodePage(read);
    EXPECT_EQ(StoredText(shown, read), read);
    // Without its last character the text no longer matches what the kept bytes decode to, so the
    // ff must not be written again.
    EXPECT_EQ(StoredText(QStringLiteral("按"), read), Hex("b0b4")) << "a changed text is encoded";
    EXPECT_EQ(StoredText(QStringLiteral("按"), QByteArray()), Hex("b0b4")) << "a text the program set";
    // An empty text with empty kept bytes stays empty.
    EXPECT_EQ(StoredText(QString(), QByteArray("")), QByteArray(""));
}

TEST(StreamPrimitives, WritingToAClosedStreamRaises)
{
    // The buffer is never opened, so the write fails on the device itself, and that failure has to
    // surface as the stream error.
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
    // Bold adds 2 and underline adds 4, which gives the style 06 00. Italic has its own bit and
    // must stay clear.
    font.Font.setUnderline(true);
    // The system colour's own code is stored, 0f0000ff with the low byte first, and not the RGB it
    // currently stands for. The reader can therefore return clBtnFace itself.
    font.Color = clBtnFace;
    font.Charset = 134;
    const QByteArray bytes = Written([&](QIODevice &s) { WriteFont(s, font); });
    // name, size 14, style: bold (bit 1) and underline (bit 2), the colour code, charset.
    EXPECT_EQ(bytes.toHex(),
              QByteArray("0600") + QByteArray("Tahoma").toHex() + "00" + "0e000000" + "0600" + "0f0000ff" + "8600");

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
    // Counted from the end, because the default family's name has no fixed length: style 2, colour
    // 4 and charset 2 bytes make 8.
    const qsizetype style = bytes.size() - 8;
    EXPECT_EQ(std::uint8_t(bytes[style]), 1 | 8);
    EXPECT_EQ(std::uint8_t(bytes[style + 1]), 0);
}

TEST(FontRecord, ReaderUsesTheLowByteOfTheCharset)
{
    QBuffer buffer;
    // The name A, size 9, no style, a colour with ff in its lowest byte, which is red, and the
    // charset bytes cc 12. The 12 is the high byte and is dropped.
    buffer.setData(Hex("01004100"
                       "09000000"
                       "0000"
                       "ff000000"
                       "cc12"));
    buffer.open(QIODevice::ReadOnly);
    TFont font;
    ReadFont(buffer, font);
    EXPECT_EQ(font.Charset, 0xCC);
    EXPECT_EQ(font.Color, clRed);
}

TEST(FontRecord, EveryStoredSizeIsReadDrawnWithinLimitsAndWrittenBack)
{
    struct Case {
        const char *label;
        std::int32_t size;
        int points;
        int pixels;
    };
    // A positive size is in points and a negative one is a pixel height. Qt reports -1 for the
    // unit that was not set, hence the -1 entries. The smallest 32-bit value has no positive
    // counterpart in 32 bits, so it has to be limited without a plain negation.
    const Case cases[] = {
        {"ordinary points", 9, 9, -1},
        {"largest drawn points", 1000, 1000, -1},
        {"points beyond the limit", 1001, 1000, -1},
        {"largest stored value", std::numeric_limits<std::int32_t>::max(), 1000, -1},
        {"a pixel height", -20, -1, 20},
        {"pixels beyond the limit", -5000, -1, MaxDrawnFontPixels},
        {"smallest stored value", std::numeric_limits<std::int32_t>::min(), -1, MaxDrawnFontPixels},
        {"zero: the default size", 0, 9, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray size(4, '\0');
        // Low byte first, through an unsigned value: -20 becomes ec ff ff ff.
        for (int i = 0; i < 4; ++i)
            size[i] = char((std::uint32_t(c.size) >> (8 * i)) & 0xFF);
        const QByteArray record = Hex("01004100") + size +
                                  Hex("0200"
                                      "ff000000"
                                      "0100");
        QBuffer buffer;
        buffer.setData(record);
        buffer.open(QIODevice::ReadOnly);
        TFont font;
        ASSERT_NO_THROW(ReadFont(buffer, font));
        // Size() gives the stored number even when the font is drawn differently: 1001 is drawn at
        // 1000 points and 0 at 9, yet 1001 and 0 are written back.
        EXPECT_EQ(font.Size(), c.size);
        EXPECT_EQ(font.Font.pointSize(), c.points);
        EXPECT_EQ(font.Font.pixelSize(), c.pixels);
        EXPECT_TRUE(font.Font.bold());
        EXPECT_EQ(Written([&](QIODevice &s) { WriteFont(s, font); }).toHex(), record.toHex());

        // A size set afterwards is the one written.
        font.Font.setPointSize(12);
        // The size kept from the stream must give way once the font's own size changes; otherwise
        // the old value would be saved again.
        EXPECT_EQ(font.Size(), 12);
    }
}

TEST(FontRecord, NameKeepsItsBytesInEitherCodePage)
{
    // "宋体" in GBK, and a name whose bytes GBK cannot decode.
    for (const char *name : {"cbcecce5", "41ff"}) {
        for (TCodePage page : {TCodePage::Windows1252, TCodePage::GBK}) {
            CodePageScope codePage(page);
            const QByteArray bytes = Hex(name);
            // The count is built as one hex digit after a 0, so 4 bytes give 0400. This works for
            // names of up to nine bytes.
            const QByteArray record = Hex("0" + QByteArray::number(bytes.size()) + "00") + bytes +
                                      Hex("00"
                                          "09000000"
                                          "0000"
                                          "00000000"
                                          "8600");
            QBuffer buffer;
            buffer.setData(record);
            buffer.open(QIODevice::ReadOnly);
            TFont font;
            ReadFont(buffer, font);
            // The family shown depends on the code page in force, but the record written below
            // must be the same bytes in both.
            EXPECT_EQ(font.Font.family(), FromCodePage(bytes));
            EXPECT_EQ(Written([&](QIODevice &s) { WriteFont(s, font); }).toHex(), record.toHex()) << name;
        }
    }
    // The scopes inside the loop have ended and left Windows-1252 set, so GBK is chosen again to
    // check the decoded name itself.
    CodePageScope codePage(TCodePage::GBK);
    QBuffer buffer;
    buffer.setData(Hex("0400cbcecce500"
                       "09000000"
                       "0000"
                       "00000000"
                       "8600"));
    buffer.open(QIODevice::ReadOnly);
    TFont font;
    ReadFont(buffer, font);
    EXPECT_EQ(font.Font.family(), QStringLiteral("宋体"));
}
