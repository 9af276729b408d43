/*
 * Checks the byte record that TButtonComp writes and reads: a base of two numbers, a block for the
 * up state, a block for the down state, and a tail with shape, corners, font and the remaining
 * fields. Record and Load carry a button to bytes and back; the tests compare bytes and properties
 * after such a trip, or patch a record and look at what the button makes of it. The patches rely
 * on offsets that hold only while the texts in front have the expected byte lengths. The rest
 * covers code pages, older streams and records that are cut or damaged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <QBuffer>

#include "controls/CodePage.h"
#include "controls/ControlStream.h"
#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

QByteArray Record(TButtonComp &button)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    button.WriteToStream(buffer);
    return bytes;
}

// A field read with the wrong length can still give a plausible button, so the position after the
// read is checked as well.
void Load(TButtonComp &button, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    button.ReadFromStream(buffer);
    EXPECT_TRUE(buffer.atEnd()) << "the record was not read to its end";
}

// The rectangular button of the golden record below.
void SetUpGolden(TButtonComp &b)
{
    b.ControlNumber = 5;
    b.FeedbackAddress = 9;
    b.SetBackColor1(clBtnFace);
    b.SetBackColor2(RGBColor(1, 2, 3));
    b.SetBorderStyle(TButtonBorderStyle::bs3D);
    b.SetBorderWidth1(2);
    b.SetBorderContrast(60);
    b.SetText1(QStringLiteral("Go"));
    b.SetText2(QString());
    b.SetTextColor2(clBlue);
    b.SetFontColor(clRed); // the font colour is the up state's text colour
    b.SetTextHorz(THAlign::haLeft);
    b.SetTextVert(TVAlign::vaTop);
    b.DeviceOption = true;
    b.SubPageLink = QStringLiteral("P");
    b.SetFrameWidth(2);
    // 513 is 0x0201, so its bytes 01 02 00 00 make the byte order visible; the scale 0.5 likewise
    // ends the record as 00 00 00 3f.
    b.DeviceNumber = 513;
    b.SetBorderScale(0.5f);
}

// Written by hand from the record's field tables.
const QByteArray Golden = QByteArray::fromHex("05000000"
                                              "09000000" // base: control number, feedback address
                                              // up block
                                              "0f0000ff" // background: the button-face code, not RGB
                                              "01000000"
                                              "02000000"
                                              "3c000000"
                                              "00000000"   // 3D, width 2, contrast 60, reserved
                                              "0200476f00" // "Go"
                                              "ff000000"
                                              "00"
                                              "00" // red, left, top
                                              "01" // no picture
                                              "00000000"
                                              "00000000"
                                              "00000000"
                                              "00000000"
                                              "01"
                                              "02"
                                              "01"
                                              "00"
                                              // down block
                                              "01020300"
                                              "01000000"
                                              "01000000"
                                              "3c000000"
                                              "00000000"
                                              "000000" // empty text
                                              "0000ff00"
                                              "00"
                                              "00"
                                              "01"
                                              "00000000"
                                              "00000000"
                                              "00000000"
                                              "00000000"
                                              "01"
                                              "02"
                                              "01"
                                              "00"
                                              // button fields
                                              "00"
                                              "1e000000"
                                              "1e000000" // rectangle, corners 30
                                              "0600"
                                              "5461686f6d61"
                                              "00"
                                              "09000000"
                                              "0000"
                                              "ff000000"
                                              "0100" // Tahoma 9, red, default charset
                                              "05000000"
                                              "00000000"
                                              "00"
                                              "01" // control number again, group, lock, device option
                                              "0100"
                                              "50"
                                              "00" // sub-page link "P"
                                              "00"
                                              "00000000"
                                              "02"
                                              "00000000" // same setup, reserved, frame 2, black
                                              "01020000"
                                              "00"
                                              "0000003f"); // device number 513, not transparent, scale 0.5

// One pixel differs from the fill, so a picture restored as a flat area or with its rows upside
// down does not compare equal to its source.
TBitmap Picture(int w, int h, QRgb color, int bpp)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    return TBitmap(image, bpp);
}

} // namespace

// Writing and reading are both checked against the hand-written bytes, since a writer and a reader
// that share a mistake would still agree with each other.
TEST(ButtonRecord, GoldenBytesOfARectangularButton)
{
    TButtonComp b;
    SetUpGolden(b);
    EXPECT_EQ(Record(b).toHex(), Golden.toHex());

    TButtonComp read;
    Load(read, Golden);
    EXPECT_EQ(Record(read).toHex(), Golden.toHex());
    EXPECT_EQ(read.BackColor1(), clBtnFace);
    EXPECT_EQ(read.TextColor1(), clRed);
    EXPECT_EQ(read.TextColor2(), clBlue);
    EXPECT_EQ(read.BorderWidth1(), 2);
    EXPECT_EQ(read.BorderWidth2(), 1);
    EXPECT_EQ(read.SubPageLink, QStringLiteral("P"));
    EXPECT_EQ(read.DeviceNumber, 513);
}

TEST(ButtonRecord, EveryPropertyRoundTrips)
{
    SystemScope system(osWinxp);
    TButtonComp a;
    a.resize(120, 60);
    a.ControlNumber = -17;
    a.FeedbackAddress = 123456;
    a.SetBackColor1(RGBColor(10, 20, 30));
    a.SetBackColor2(clHighlight);
    a.SetBorderStyle(TButtonBorderStyle::bsShaded);
    a.SetBorderWidth1(9);
    a.SetBorderContrast(33);
    a.SetText1(QStringLiteral("Calculate\rDelay"));
    a.SetText2(QStringLiteral("Café down"));
    a.SetTextColor2(clGreen);
    a.SetTextHorz(THAlign::haRight);
    a.SetTextVert(TVAlign::vaBottom);
    a.SetBitmap1(Picture(7, 5, qRgb(255, 255, 255), 8));
    a.SetBitmap2(Picture(3, 9, qRgb(0, 128, 255), 24));
    a.SetBitmapLeft(4);
    // The picture shown in the up state is 5 high, so -3 is exactly the lowest top allowed, 2 - 5.
    a.SetBitmapTop(-3);
    a.SetBitmapTransParent(true);
    a.SetShape(TButtonShape::shRoundRect);
    a.SetXCorner(44);
    a.SetYCorner(12);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(13);
    font.setBold(true);
    font.setStrikeOut(true);
    a.setFont(font);
    // Has to follow setFont, because a font change hands the font's colour to the up text. The
    // maroon is expected below as TextColor1 although SetTextColor1 is not called.
    a.SetFontColor(clMaroon);
    a.SetLock(true);
    a.DeviceOption = true;
    a.SubPageLink = QStringLiteral("Second page");
    a.SetFrameWidth(3);
    a.SetFrameColor(clBackground);
    a.DeviceNumber = -2;
    a.SetTransParent(true);
    a.SetBorderScale(2.25f);
    a.SetBitmapWidth(11);
    a.SetSameSetup(false);
    const QByteArray first = Record(a);

    TButtonComp b;
    Load(b, first);
    // Equal bytes cannot reveal a field that is left out both when writing and when reading, so
    // properties are compared one by one as well.
    EXPECT_EQ(Record(b), first);
    EXPECT_EQ(b.ControlNumber, -17);
    EXPECT_EQ(b.FeedbackAddress, 123456);
    EXPECT_EQ(b.BackColor2(), clHighlight);
    EXPECT_EQ(b.BorderWidth1(), 9);
    EXPECT_EQ(b.BorderWidth2(), 5);
    EXPECT_EQ(b.Text1(), QStringLiteral("Calculate\rDelay"));
    EXPECT_EQ(b.Text2(), QStringLiteral("Café down"));
    EXPECT_EQ(b.TextColor1(), clMaroon);
    EXPECT_EQ(b.TextColor2(), clGreen);
    EXPECT_EQ(b.FontColor(), clMaroon);
    EXPECT_TRUE(b.Bitmap1() == a.Bitmap1());
    EXPECT_TRUE(b.Bitmap2() == a.Bitmap2());
    EXPECT_EQ(b.Bitmap2().BitsPerPixel(), 24);
    EXPECT_FALSE(b.BitmapAutoSize());
    EXPECT_EQ(b.BitmapWidth(), 11);
    EXPECT_EQ(b.XCorner(), 44);
    EXPECT_TRUE(b.font().bold());
    EXPECT_TRUE(b.font().strikeOut());
    EXPECT_EQ(b.font().pointSize(), 13);
    EXPECT_TRUE(b.Lock());
    EXPECT_EQ(b.SubPageLink, QStringLiteral("Second page"));
    EXPECT_EQ(b.FrameWidth(), 3);
    EXPECT_EQ(b.FrameColor(), clBackground);
    EXPECT_TRUE(b.TransParent());
    EXPECT_EQ(b.BorderScale(), 2.25f);
    EXPECT_EQ(b.Caption(), QStringLiteral("Calculate\rDelay"));
    EXPECT_FALSE(b.Loading());
    EXPECT_FALSE(b.Face().isNull()) << "painted at once";
}

// Offsets in the record of a new button whose texts are two bytes each
// (base 8, then each block 50 bytes plus its text).
constexpr int BlockSize = 50 + 2;
// With two-byte texts a block is 52 bytes long, so the up block starts at 8, the down block at 60
// and the tail at 112. Inside a block the style is at 4, the border width at 8, the contrast at
// 12, the text length at 20 and the text alignments at 29 and 30; a longer text moves what stands
// behind it.
constexpr int UpBlock = 8;
constexpr int DownBlock = UpBlock + BlockSize;
constexpr int Tail = DownBlock + BlockSize;
constexpr int FontSizeAt = Tail + 9 + 9; // after shape, corners and the name "Tahoma"

// Lowest byte first, whatever the machine's own order: 300 gives 2c 01 00 00 and -12 gives f4 ff
// ff ff. The cast to unsigned keeps the sign out of the shifts.
QByteArray Le32(std::int32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
    return b;
}

// Both texts are set to two bytes because the offsets above count on it; with other lengths the
// patches would land in the wrong fields.
QByteArray NewButtonRecord()
{
    TButtonComp source;
    source.SetText1(QStringLiteral("Go"));
    source.SetText2(QStringLiteral("Go"));
    return Record(source);
}

// A patch has the same length as the bytes it replaces, so the rest of the record stays in place.
// Reading does not follow one rule: some fields are limited as in their setters, others are stored
// raw, such as corner 500 and group 300, which SetXCorner and SetGroup would have cut.
TEST(ButtonRecord, ReadingRulesOfSingleFields)
{
    const QByteArray plain = NewButtonRecord();
    struct Case {
        const char *name;
        int at;
        QByteArray bytes;
        std::function<void(TButtonComp &)> check;
    };
    // The text alignment exists once on the button but stands in both blocks. The down block is
    // read later, so its value wins: 2 at 60 + 29 gives haRight although the up block says centre.
    const Case cases[] = {
        {"the second block's alignment remains", DownBlock + 29, QByteArray(1, char(2)),
         [](TButtonComp &b) { EXPECT_EQ(b.TextHorz(), THAlign::haRight); }},
        {"border width clamped, no derived down width", UpBlock + 8, Le32(70),
         [](TButtonComp &b) {
             // 70 is limited to 50, but the down width stays at the 3 found in the down block
             // instead of the 25 that SetBorderWidth1 would derive.
             EXPECT_EQ(b.BorderWidth1(), 50);
             EXPECT_EQ(b.BorderWidth2(), 3);
         }},
        {"contrast through its setter", DownBlock + 12, Le32(150),
         [](TButtonComp &b) { EXPECT_EQ(b.BorderContrast(), 100); }},
        {"corner stored without clamping", Tail + 1, Le32(500), [](TButtonComp &b) { EXPECT_EQ(b.XCorner(), 500); }},
        {"group stored without clamping, lock untouched", Tail + 9 + 21 + 4, Le32(300),
         [](TButtonComp &b) {
             EXPECT_EQ(b.Group(), 300);
             EXPECT_FALSE(b.Lock());
         }},
        {"frame width through its setter", Tail + 9 + 21 + 4 + 4 + 1 + 1 + 3 + 1 + 4, QByteArray(1, char(25)),
         [](TButtonComp &b) { EXPECT_EQ(b.FrameWidth(), 20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = plain;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        TButtonComp b;
        Load(b, bytes);
        c.check(b);
    }

    // The border scale goes through its setter: not a number becomes 0.
    QByteArray nan = plain;
    const float q = std::numeric_limits<float>::quiet_NaN();
    nan.replace(nan.size() - 4, 4, QByteArray(reinterpret_cast<const char *>(&q), 4));
    TButtonComp scaled;
    Load(scaled, nan);
    EXPECT_EQ(scaled.BorderScale(), 0.0f);
}

TEST(ButtonRecord, ValuesBeyondTheNamesAreKeptDrawnAsANewButtonAndWrittenBack)
{
    SystemScope system(osWinxp);
    const QByteArray plain = NewButtonRecord();
    TButtonComp reference;
    Load(reference, plain);
    const QImage newLook = reference.grab().toImage();

    // Fields that exist once are in both state blocks; the record holds them alike.
    struct Case {
        const char *name;
        int at;
        QByteArray bytes;
        std::function<void(TButtonComp &)> check;
    };
    const Case cases[] = {
        {"border style 3", 4, Le32(3), [](TButtonComp &b) { EXPECT_EQ(int(b.BorderStyle()), 3); }},
        {"text alignments 4 and 200", 29, QByteArray("\x04\xc8", 2),
         [](TButtonComp &b) {
             EXPECT_EQ(int(b.TextHorz()), 4);
             EXPECT_EQ(int(b.TextVert()), 200);
         }},
        {"picture alignments 9 and 255", 48, QByteArray("\x09\xff", 2),
         [](TButtonComp &b) {
             EXPECT_EQ(int(b.BitmapHAlign()), 9);
             EXPECT_EQ(int(b.BitmapVAlign()), 255);
         }},
        {"shape 3", -1, QByteArray(1, char(3)), [](TButtonComp &b) { EXPECT_EQ(int(b.Shape()), 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = plain;
        // A negative position marks the one field of the tail. The others are patched in both
        // blocks, because the button writes its single value to both and the byte comparison below
        // would fail if just one were changed.
        if (c.at < 0) {
            bytes.replace(Tail, c.bytes.size(), c.bytes);
        } else {
            for (int block : {UpBlock, DownBlock})
                bytes.replace(block + c.at, c.bytes.size(), c.bytes);
        }
        TButtonComp b;
        Load(b, bytes);
        c.check(b);
        // The unnamed number has to survive in the property while the drawing treats it like a new
        // button's value, so code that switches on these enums needs a branch for values without a
        // name.
        EXPECT_EQ(Record(b).toHex(), bytes.toHex());
        EXPECT_EQ(b.grab().toImage(), newLook);
    }
}

TEST(ButtonRecord, FontSizesOutsideThePointRangeAreKeptAndDrawnWithinLimits)
{
    const QByteArray plain = NewButtonRecord();
    for (const std::int32_t size : {0, -12, 1001, 123456, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(size);
        QByteArray bytes = plain;
        bytes.replace(FontSizeAt, 4, Le32(size));
        TButtonComp b;
        Load(b, bytes);
        EXPECT_EQ(Record(b).toHex(), bytes.toHex());
        const QFont drawn = b.font();
        // QFont reports -1 for the unit that was not used to set its size, so at most one half of
        // this condition can hold. The stored size must live apart from the drawn font, since the
        // bytes come back unchanged while the font is limited.
        EXPECT_TRUE((drawn.pointSize() >= 1 && drawn.pointSize() <= MaxDrawnFontPoints) ||
                    (drawn.pixelSize() >= 1 && drawn.pixelSize() <= MaxDrawnFontPixels));
        EXPECT_EQ(b.grab().size(), QSize(80, 40));
        EXPECT_FALSE(b.TextRect().Right - b.TextRect().Left <= 0) << "the text is laid out";
    }
}

// A record whose texts hold bytes of any code page, as another writer left them.
struct EightBitCase {
    const char *Label;
    const char *Caption;  // hex bytes of the up text
    const char *Down;     // of the down text
    const char *Link;     // of the sub-page link
    const char *FontName; // of the font's name
};

class EightBitTexts : public ::testing::TestWithParam<EightBitCase>
{
};

TEST_P(EightBitTexts, ComeBackByteForByteInEitherCodePage)
{
    const EightBitCase &c = GetParam();
    TButtonComp source;
    // The texts start as markers that are later swapped for raw bytes, because a text set as a
    // string goes through the code page and could not produce broken sequences.
    source.SetText1(QStringLiteral("@1@"));
    source.SetText2(QStringLiteral("@2@"));
    source.SubPageLink = QStringLiteral("@3@");
    TFont font = source.ControlFont();
    font.Font.setFamily(QStringLiteral("@4@"));
    source.SetControlFont(font);
    QByteArray bytes = Record(source);
    // Finds the length 3 followed by the marker and puts the new length and bytes in their place,
    // leaving the closing zero: b0b4c5a5 becomes 04 00 b0 b4 c5 a5. Just the low byte of the
    // length is filled, so a text must stay below 256 bytes. A failed ASSERT leaves only the
    // lambda, and the test goes on.
    const auto put = [&bytes](const char *marker, const char *hex) {
        const QByteArray text = QByteArray::fromHex(hex);
        QByteArray field(2, '\0');
        field[0] = char(text.size());
        const qsizetype at = bytes.indexOf(QByteArray("\x03\x00", 2) + marker);
        ASSERT_GE(at, 0) << marker;
        bytes.replace(at, 2 + 3, field + text);
    };
    put("@1@", c.Caption);
    put("@2@", c.Down);
    put("@3@", c.Link);
    put("@4@", c.FontName);

    // Bytes that a code page cannot decode, such as a lone a1 in GBK, still have to be written
    // back as they were. Encoding the shown string again would lose them, so the stored bytes must
    // be kept until the program sets a new text.
    for (TCodePage page : {TCodePage::Windows1252, TCodePage::GBK}) {
        CodePageScope codePage(page);
        TButtonComp b;
        Load(b, bytes);
        EXPECT_EQ(Record(b).toHex(), bytes.toHex()) << int(page);
        EXPECT_EQ(b.Caption(), FromCodePage(QByteArray::fromHex(c.Caption)));
        EXPECT_EQ(b.font().family(), FromCodePage(QByteArray::fromHex(c.FontName)));
    }
}

INSTANTIATE_TEST_SUITE_P(Records, EightBitTexts,
                         ::testing::Values(EightBitCase{"Gbk", "b0b4c5a5", "bbf9b1be", "d2b3", "cbcecce5"},
                                           EightBitCase{"Latin1", "436166e9", "4e61ef7665", "50e2", "41726961ec"},
                                           EightBitCase{"NoValidGbk", "ff80", "a1", "81", "b0"},
                                           EightBitCase{"Empty", "", "", "", ""}),
                         [](const ::testing::TestParamInfo<EightBitCase> &info) {
                             return std::string(info.param.Label);
                         });

TEST(ButtonRecord, TextsAreShownAndWrittenInTheLibrarysCodePage)
{
    const QByteArray gbkCaption = QByteArray::fromHex("b0b4c5a5");
    const QByteArray cafe = QByteArray::fromHex("436166e9");
    QByteArray bytes = NewButtonRecord();
    // Swaps the length and "Go" for a new length and four bytes, so the record grows by two. The
    // length counts bytes, not characters: two Chinese characters are stored as 04 00.
    bytes.replace(UpBlock + 20, 2 + 2, QByteArray("\x04\x00", 2) + gbkCaption);
    {
        CodePageScope codePage(TCodePage::GBK);
        TButtonComp b;
        Load(b, bytes);
        EXPECT_EQ(b.Text1(), QStringLiteral("按钮"));
        EXPECT_EQ(b.Caption(), QStringLiteral("按钮"));
        // A text the program sets is stored in the code page.
        b.SetText2(QStringLiteral("计算"));
        EXPECT_TRUE(Record(b).contains(QByteArray::fromHex("04"
                                                           "00"
                                                           "bcc6cbe3"
                                                           "00")));
    }
    TButtonComp latin;
    Load(latin, bytes.replace(UpBlock + 20, 2 + 4, QByteArray("\x04\x00", 2) + cafe));
    EXPECT_EQ(latin.Text1(), QStringLiteral("Café")) << "Windows-1252 by default";
    latin.SetText1(QStringLiteral("Go"));
    EXPECT_TRUE(Record(latin).contains(QByteArray::fromHex("02"
                                                           "00"
                                                           "476f"
                                                           "00")))
        << "ASCII stays ASCII";
}

TEST(ButtonRecord, SameSetupIsStoredAndCopiesNothing)
{
    TButtonComp a;
    a.SetText1(QStringLiteral("Up"));
    a.SetSameSetup(true);
    a.SetText2(QStringLiteral("Up"));
    a.SetSameSetup(false);
    a.SetText2(QStringLiteral("Down"));
    QByteArray bytes = Record(a);
    // Set the same-setup byte of the record by hand.
    // Base 8, blocks of 50 bytes plus their texts, then shape, corners, font, numbers, flags, link.
    const int sameSetupAt = 8 + (50 + 2) + (50 + 4) + 1 + 8 + 21 + 4 + 4 + 1 + 1 + 3;
    // The sum is 157, with 2 bytes for "Up" and 4 for "Down". Checking for 0 first helps to notice
    // a changed layout before the patch overwrites some other field.
    ASSERT_EQ(bytes[sameSetupAt], 0);
    bytes[sameSetupAt] = 1;
    TButtonComp b;
    Load(b, bytes);
    EXPECT_TRUE(b.SameSetup());
    EXPECT_EQ(b.Text1(), QStringLiteral("Up"));
    EXPECT_EQ(b.Text2(), QStringLiteral("Down"));
}

TEST(ButtonRecord, ReadingIntoAButtonThatIsNotNewGivesTheStoredTexts)
{
    TButtonComp a;
    a.SetText1(QStringLiteral("First"));
    a.SetText2(QStringLiteral("Second"));
    a.SetTextColor1(clRed);
    a.SetFontColor(clRed);
    const QByteArray bytes = Record(a);

    TButtonComp down;
    down.SetIsDown(true);
    // With the flag on, a text setter writes both states, so "Second" would overwrite "First" if
    // the old flag were still in force while the texts are read.
    down.SetSameSetup(true);
    Load(down, bytes);
    EXPECT_EQ(down.Text1(), QStringLiteral("First"));
    EXPECT_EQ(down.Text2(), QStringLiteral("Second"));
    // After loading, the caption is the up text even though the button is down, whereas
    // SetIsDown(true) on a button that was up would bring in the down text.
    EXPECT_EQ(down.Caption(), QStringLiteral("First"));
    EXPECT_TRUE(down.IsDown()) << "the record does not hold the down state";
    EXPECT_FALSE(down.SameSetup()) << "as stored";
}

TEST(ButtonRecord, OlderStreamsCarryNoBaseRecord)
{
    TButtonComp a;
    a.ControlNumber = 77;
    // Cuts off the 8 bytes of the base. The control number is stored again in the tail and so
    // comes back as 77, while the feedback address stands in the base alone and stays 0.
    const QByteArray bytes = Record(a).mid(8);
    TButtonComp b;
    // Must be set before loading, as it decides whether the reader expects the base.
    b.StreamVersion = QStringLiteral("1.0.0.0");
    Load(b, bytes);
    EXPECT_EQ(b.ControlNumber, 77) << "the button record's control number";
    EXPECT_EQ(b.FeedbackAddress, 0);
}

TEST(ButtonRecord, DamagedRecordsRaiseAndLeaveTheButtonUsable)
{
    SystemScope system(osWinxp);
    TButtonComp a;
    a.SetBitmap1(Picture(6, 4, qRgb(9, 9, 9), 8));
    a.SetBitmap2(Picture(2, 2, qRgb(9, 9, 9), 32));
    const QByteArray bytes = Record(a);
    // Every cut of the record.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        // The lengths run from an empty stream to one byte short of the whole record, and a fresh
        // button for each keeps remains of the cut before out of the result. The throw must still
        // end the loading state and leave the face marked for a rebuild, so that the next paint
        // gives a full face.
        TButtonComp b;
        QBuffer buffer;
        buffer.setData(bytes.left(n));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(b.ReadFromStream(buffer), EStreamError) << n;
        EXPECT_FALSE(b.Loading());
        EXPECT_TRUE(b.FaceDirty());
        b.grab();
        EXPECT_EQ(b.Face().size(), QSize(80, 40)) << n;
    }
    // A picture that is no BMP.
    QByteArray damaged = bytes;
    // A BMP starts with the letters BM. Changing one of them keeps the record's length right, so
    // the error has to come from the picture's content and not from running out of data.
    const qsizetype picture = damaged.indexOf("BM");
    ASSERT_GT(picture, 0);
    damaged[picture] = 'X';
    TButtonComp b;
    QBuffer buffer;
    buffer.setData(damaged);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(b.ReadFromStream(buffer), EStreamError);
    EXPECT_FALSE(b.Loading());
}
