/*
 * Checks the binary image that a TButtonComp writes for the device. Export runs WriteDeviceImage
 * into memory, and Parse reads the bytes back in stream order into an Image with one or two Look
 * entries, which the tests compare with the button's settings. One test compares the raw bytes
 * instead, and the last two call EncodePicture and EncodeTextMask directly. The sub-page hook is
 * global and the reported system is set library-wide, so scope objects put them back after a test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include <QBuffer>
#include <QDataStream>

#include "controls/ButtonFace.h"
#include "controls/DeviceImage.h"
#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

// The device image read back field by field, following the layout tables.
struct Look {
    // When NoPicture or NoText is set, the stream leaves out the fields that belong to it, and
    // they keep the defaults given here.
    std::uint32_t Back = 0;
    bool NoPicture = true;
    int PlaceLeft = 0, PlaceTop = 0, PlaceWidth = 0, PlaceHeight = 0;
    int RowBytes = 0, Bpp = 0;
    QByteArray Rows;
    bool NoText = true;
    std::uint32_t TextColor = 0;
    int TextLeft = 0, TextTop = 0, TextWidth = 0, TextHeight = 0;
    int MaskRowBytes = 0;
    QByteArray Mask;
};

struct Image {
    int Left = 0, Top = 0, Width = 0, Height = 0, Kind = 0, DeviceNumber = 0, Reserved = 0, Group = 0, SubPage = 0;
    bool Shaped = false;
    int FrameWidth = 0;
    std::uint32_t FrameColor = 0;
    int Count[2] = {0, 0};
    // The first index is the state, 0 for up and 1 for down; the second is the ramp in stream
    // order. In the up state the light ramp comes first, in the down state the dark one.
    QList<std::uint32_t> Ramp[2][2];
    bool SameLook = false;
    QList<Look> Looks;
};

// A read past the end gives zeros and does not stop the parsing; the stream remembers the failure,
// and Ok() reports it once everything has been read.
class Reader
{
public:
    // QDataStream reads the high byte first unless told otherwise, while the image stores the low
    // byte first.
    explicit Reader(const QByteArray &bytes) : FStream(bytes) { FStream.setByteOrder(QDataStream::LittleEndian); }
    int U8()
    {
        quint8 v = 0;
        FStream >> v;
        return v;
    }
    int U16()
    {
        quint16 v = 0;
        FStream >> v;
        return v;
    }
    std::uint32_t U32()
    {
        quint32 v = 0;
        FStream >> v;
        return v;
    }
    QByteArray Bytes(qint64 n)
    {
        // The array has its full length, filled with zeros, before the read, so a short stream
        // still gives a result of the size asked for.
        QByteArray b(qsizetype(std::max<qint64>(n, 0)), '\0');
        FStream.readRawData(b.data(), int(b.size()));
        return b;
    }
    bool Ok() const { return FStream.status() == QDataStream::Ok; }
    bool AtEnd() const { return FStream.atEnd(); }

private:
    QDataStream FStream;
};

// The calls must stay in stream order, because later parts depend on counts and flags read before
// them.
Image Parse(const QByteArray &bytes)
{
    Reader r(bytes);
    Image image;
    image.Left = r.U16();
    // Horizontal positions and sizes take two bytes but vertical ones take one, so a top beyond
    // 255 comes back modulo 256.
    image.Top = r.U8();
    image.Width = r.U16();
    image.Height = r.U8();
    image.Kind = r.U8();
    image.DeviceNumber = r.U16();
    image.Reserved = r.U8();
    image.Group = r.U8();
    image.SubPage = r.U8();
    image.Shaped = r.U8() != 0;
    image.FrameWidth = r.U8();
    image.FrameColor = r.U32();
    // A state has one count, followed by two ramps of that many four-byte colours. A count of 2 is
    // followed by 16 bytes, a count of 0 by none.
    for (int s = 0; s < 2; ++s) {
        image.Count[s] = r.U8();
        for (int ramp = 0; ramp < 2; ++ramp) {
            for (int i = 0; i < image.Count[s]; ++i)
                image.Ramp[s][ramp].append(r.U32());
        }
    }
    image.SameLook = r.U8() != 0;
    // One look stands for both states when SameLook is set; trying to read a second would run past
    // the end.
    for (int s = 0; s < (image.SameLook ? 1 : 2); ++s) {
        Look look;
        look.Back = r.U32();
        look.NoPicture = r.U8() != 0;
        if (!look.NoPicture) {
            look.PlaceLeft = r.U16();
            look.PlaceTop = r.U8();
            look.PlaceWidth = r.U16();
            look.PlaceHeight = r.U8();
            look.RowBytes = r.U16();
            look.Bpp = r.U8();
            // Pictures with fewer bits have a colour table of four-byte entries before the rows,
            // 16 entries or 64 bytes at 4 bits. It is skipped here; 16-bit pictures have none.
            if (look.Bpp != 16)
                r.Bytes((qint64(1) << look.Bpp) * 4);
            look.Rows = r.Bytes(qint64(look.PlaceHeight) * look.RowBytes);
        }
        look.NoText = r.U8() != 0;
        if (!look.NoText) {
            look.TextColor = r.U32();
            look.TextLeft = r.U16();
            look.TextTop = r.U8();
            look.TextWidth = r.U16();
            look.TextHeight = r.U8();
            look.MaskRowBytes = r.U16();
            look.Mask = r.Bytes(qint64(look.TextHeight) * look.MaskRowBytes);
        }
        image.Looks.append(look);
    }
    // These two checks together tie Parse to the exact length of the image. They are EXPECTs
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(r.Ok()) << "the image ended early";
    EXPECT_TRUE(r.AtEnd()) << "bytes left over after the last look";
    return image;
}

QByteArray Export(TButtonComp &button)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    button.WriteDeviceImage(buffer);
    return bytes;
}

// Like Export, but for encoder functions that write to a device without a button.
QByteArray Encoded(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

std::uint32_t RgbOf(TColor c)
{
    // System colours are resolved to their RGB first, and the unsigned type matches what
    // Reader::U32 returns.
    return std::uint32_t(ColorToRGB(c));
}

// Restores the host hook after a test.
struct HookScope {
    // The hook is global, so without this reset a function installed by one test would still
    // answer in the next. The destructor also runs when an ASSERT leaves the test early.
    ~HookScope() { ResolveSubPage = nullptr; }
};

} // namespace

TEST(DeviceImage, GoldenBytesOfARectangularButton)
{
    QWidget parent;
    TButtonComp b(&parent);
    b.setGeometry(10, 300, 20, 10);
    b.SetBorderStyle(TButtonBorderStyle::bs3D);
    b.SetBorderWidth1(2);
    b.SetText1(QString());
    b.SetText2(QString());
    // 513 is 0x0201, so its bytes 01 02 show the order in which they are stored.
    b.DeviceNumber = 513;
    b.ControlNumber = 5;
    // e1 is the grey 225 of the face, and f6 and 4d are 246 and 77, its light and dark edge
    // colours at contrast 75. The rings of a 3D border share one colour, where a shaded border
    // would ease towards the face.
    const QByteArray expected = QByteArray::fromHex("0a00"
                                                    "2c"
                                                    "1400"
                                                    "0a" // left 10, top 300 mod 256, width 20, height 10
                                                    "03" // 3D rectangle, not latching
                                                    "0102"
                                                    "00"
                                                    "00"
                                                    "00" // device number 513, reserved, group, sub-page
                                                    "00"
                                                    "01"
                                                    "00000000" // not shaped, frame 1, black
                                                    "02"
                                                    "f6f6f600f6f6f600"
                                                    "4d4d4d004d4d4d00" // up: 2 rings, light then dark ramp
                                                    "01"
                                                    "4d4d4d00"
                                                    "f6f6f600" // down: 1 ring, dark then light
                                                    "00"       // two looks
                                                    "e1e1e100"
                                                    "01"
                                                    "01" // up: grey, no picture, no text
                                                    "e1e1e100"
                                                    "01"
                                                    "01"); // down
    // Comparing hex text makes a failure show the differing bytes in readable form.
    EXPECT_EQ(Export(b).toHex(), expected.toHex());
}

TEST(DeviceImage, PositionAndKindFlags)
{
    QWidget parent;
    TButtonComp b(&parent);
    // 700 needs both bytes of the left position, 300 wraps to 44 in the single byte of the top,
    // and 233 still fits the byte of the height.
    b.setGeometry(700, 300, 105, 233);
    Image image = Parse(Export(b));
    EXPECT_EQ(image.Left, 700);
    EXPECT_EQ(image.Top, 44);
    EXPECT_EQ(image.Width, 105);
    EXPECT_EQ(image.Height, 233);
    EXPECT_EQ(image.Kind, 2) << "momentary, shaded";

    // Latching clears the bit worth 2, the device option sets the one worth 4, and a 3D border
    // sets the one worth 1, which gives 5. Changing the shape to an oval takes only the 1 away.
    b.SetLock(true);
    b.DeviceOption = true;
    b.SetBorderStyle(TButtonBorderStyle::bs3D);
    image = Parse(Export(b));
    EXPECT_EQ(image.Kind, 1 | 4) << "latching: bit 1 clear";
    b.SetShape(TButtonShape::shOval);
    EXPECT_EQ(Parse(Export(b)).Kind, 4) << "3D only counts on rectangles";
}

TEST(DeviceImage, SubPageIndexComesFromTheHost)
{
    HookScope hook;
    TButtonComp b;
    b.SubPageLink = QStringLiteral("Menu");
    EXPECT_EQ(Parse(Export(b)).SubPage, 0) << "no hook installed";
    // The function answers 9 for this one name and 1 for others, so the 9 shows that the button's
    // link name reached it.
    ResolveSubPage = [](const QString &name) { return std::uint8_t(name == QStringLiteral("Menu") ? 9 : 1); };
    EXPECT_EQ(Parse(Export(b)).SubPage, 9);
    // The link and the hook are both still set, so the 0 can only come from the control number.
    b.ControlNumber = 60000;
    EXPECT_EQ(Parse(Export(b)).SubPage, 0) << "the start page links nothing";
}

TEST(DeviceImage, RampsOfAShadedRectangle)
{
    TButtonComp b;
    b.SetBackColor2(clLime);
    const Image image = Parse(Export(b));
    // The counts are asserted first, because the loops below index the ramps by them. The down
    // state has half as many rings as the up state.
    ASSERT_EQ(image.Count[0], 6);
    ASSERT_EQ(image.Count[1], 3);
    const TColorParts grey{225, 225, 225};
    // The ramps start from the colour capped at 251 per channel, although the look further down
    // keeps the full 255.
    const TColorParts lime{0, 251, 0};
    // BlendColor eases from the edge colour at step 0 towards the face colour, so the first
    // entries are close to the light or dark edge and the later ones close to the face.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(image.Ramp[0][0][i], std::uint32_t(JoinRGB(BlendColor(EdgeColor(grey, true, 75), grey, i, 6))));
        EXPECT_EQ(image.Ramp[0][1][i], std::uint32_t(JoinRGB(BlendColor(EdgeColor(grey, false, 75), grey, i, 6))));
    }
    for (int i = 0; i < 3; ++i) {
        // Light and dark swap places against the up state, which makes the pressed button look
        // sunken.
        EXPECT_EQ(image.Ramp[1][0][i], std::uint32_t(JoinRGB(BlendColor(EdgeColor(lime, false, 75), lime, i, 3))));
        EXPECT_EQ(image.Ramp[1][1][i], std::uint32_t(JoinRGB(BlendColor(EdgeColor(lime, true, 75), lime, i, 3))));
    }
    EXPECT_EQ(image.Looks[1].Back, RgbOf(RGBColor(0, 255, 0))) << "the look keeps the colour uncapped";
}

TEST(DeviceImage, TinyButtonWithAWideFrameWritesNoRamps)
{
    TButtonComp b;
    b.resize(10, 10);
    // The frame is wider than the whole button, so no room is left for rings. The count is a
    // single byte, so a negative number would read back as a large one.
    b.SetFrameWidth(20);
    const Image image = Parse(Export(b));
    EXPECT_EQ(image.Count[0], 0);
    EXPECT_EQ(image.Count[1], 0);
}

TEST(DeviceImage, ShapedButtonsExportSnapshotsAndNoTextOrRamps)
{
    for (TButtonShape shape : {TButtonShape::shRoundRect, TButtonShape::shOval}) {
        QWidget parent;
        TButtonComp b(&parent);
        b.setGeometry(30, 20, 40, 30);
        b.SetShape(shape);
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(qRgb(0, 0, 255));
        // This is the button's top left corner in page coordinates, which a rounded or oval face
        // leaves uncovered. Finding it first in the snapshot shows that the page is taken at the
        // button's own position and not mirrored or shifted.
        page.setPixel(30, 20, qRgb(255, 0, 0));
        b.PageCanvas = &page;
        const Image image = Parse(Export(b));
        EXPECT_TRUE(image.Shaped);
        // The frame is already among the snapshot's pixels, so a frame width would have the device
        // draw it a second time.
        EXPECT_EQ(image.FrameWidth, 0);
        EXPECT_EQ(image.Count[0], 0);
        EXPECT_EQ(image.Count[1], 0);
        ASSERT_EQ(image.Looks.size(), 2);
        for (const Look &look : image.Looks) {
            EXPECT_FALSE(look.NoPicture);
            EXPECT_TRUE(look.NoText);
            EXPECT_EQ(look.PlaceLeft, 0);
            EXPECT_EQ(look.PlaceTop, 0);
            EXPECT_EQ(look.PlaceWidth, 40);
            EXPECT_EQ(look.PlaceHeight, 30);
            EXPECT_EQ(look.Bpp, 16);
            // 40 pixels of two bytes make 80, already a multiple of four, so the rows have no
            // padding.
            EXPECT_EQ(look.RowBytes, 80);
            // The size must be right before single bytes of the rows are read.
            ASSERT_EQ(look.Rows.size(), 80 * 30);
            // Top row first: the page's red pixel at the button's corner, then blue.
            EXPECT_EQ(std::uint8_t(look.Rows[0]) | (std::uint8_t(look.Rows[1]) << 8), 0xF800);
            EXPECT_EQ(std::uint8_t(look.Rows[2]) | (std::uint8_t(look.Rows[3]) << 8), 0x001F);
        }
    }
}

TEST(DeviceImage, ShapedSnapshotsShowEachStatesFaceOverThePage)
{
    // On systems that keep the face between paints and on those that do not.
    for (TOSVersion version : {osWinxp, osUnknown}) {
        SCOPED_TRACE(int(version));
        SystemScope system(version);
        QWidget parent;
        TButtonComp b(&parent);
        b.setGeometry(30, 20, 40, 30);
        b.SetShape(TButtonShape::shOval);
        // Without text the pixel in the middle of the oval shows the plain face colour.
        b.SetText1(QString());
        b.SetText2(QString());
        b.SetBackColor1(RGBColor(200, 0, 0));
        b.SetBackColor2(RGBColor(0, 200, 0));
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(qRgb(0, 0, 255));
        b.PageCanvas = &page;
        const Image image = Parse(Export(b));
        ASSERT_EQ(image.Looks.size(), 2);
        const auto pixel = [](const Look &look, int x, int y) {
            // Two bytes per pixel, low byte first: the pixel at (20, 15) starts at 15 * 80 + 40 =
            // 1240.
            const qsizetype at = qsizetype(y) * look.RowBytes + 2 * x;
            return std::uint8_t(look.Rows[at]) | (std::uint8_t(look.Rows[at + 1]) << 8);
        };
        const Look &up = image.Looks[0];
        const Look &down = image.Looks[1];
        EXPECT_NE(up.Rows, down.Rows);
        // In 5-6-5, red 200 becomes 25 in the top five bits, 0xC800. For the down state, green 200
        // becomes 50 in the middle six bits, 0x0640.
        EXPECT_EQ(pixel(up, 20, 15), 0xC800) << "the up colour, 5-6-5";
        EXPECT_EQ(pixel(down, 20, 15), 0x0640) << "the down colour, 5-6-5";
        EXPECT_EQ(pixel(up, 20, 0), 0x0000) << "the black frame at the top";
        for (const Look *look : {&up, &down})
            EXPECT_EQ(pixel(*look, 1, 1), 0x001F) << "the page outside the oval";
    }
}

TEST(DeviceImage, SameSetupLooks)
{
    struct Case {
        TButtonShape shape;
        TButtonBorderStyle style;
        int looks;
    };
    // A rectangle sends its border as ramps, apart from the look, so one look serves both states.
    // A shaped button has the border in its snapshot, and since shaded and 3D borders change when
    // pressed, it needs two; a 2D border does not, so one is enough.
    for (const Case &c : {Case{TButtonShape::shRectangle, TButtonBorderStyle::bsShaded, 1},
                          Case{TButtonShape::shRoundRect, TButtonBorderStyle::bsShaded, 2},
                          Case{TButtonShape::shOval, TButtonBorderStyle::bs3D, 2},
                          Case{TButtonShape::shOval, TButtonBorderStyle::bs2D, 1}}) {
        TButtonComp b;
        b.SetShape(c.shape);
        b.SetBorderStyle(c.style);
        b.SetSameSetup(true);
        const Image image = Parse(Export(b));
        EXPECT_EQ(image.SameLook, c.looks == 1);
        EXPECT_EQ(image.Looks.size(), c.looks) << int(c.shape) << "," << int(c.style);
    }
}

TEST(DeviceImage, TextLooks)
{
    TButtonComp b;
    // Blanks and tabs would give an empty mask, so such a text counts as none. The second text is
    // visible, which shows that the two states are judged separately.
    b.SetText1(QStringLiteral("  \t "));
    b.SetText2(QStringLiteral("Go"));
    b.SetTextColor2(clBtnText);
    const Image image = Parse(Export(b));
    EXPECT_TRUE(image.Looks[0].NoText) << "only blanks";
    const Look &down = image.Looks[1];
    ASSERT_FALSE(down.NoText);
    EXPECT_EQ(down.TextColor, RgbOf(clBtnText));
    EXPECT_EQ(down.TextLeft, b.TextClipRect().Left) << "laid out for the down state";
    // One bit per pixel, with rows rounded up to whole groups of 32 bits: a width of 40 takes 8
    // bytes.
    EXPECT_EQ(down.MaskRowBytes, ((down.TextWidth + 31) / 32) * 4);
    EXPECT_EQ(down.Mask.size(), down.MaskRowBytes * down.TextHeight);
    int set = 0;
    // The right size alone would also fit a blank mask, so the set bits are counted.
    for (char byte : down.Mask)
        set += std::popcount(std::uint8_t(byte));
    EXPECT_GT(set, 0);
}

TEST(DeviceImage, TextMasksCoverExactlyTheTextOfTheFace)
{
    // The mask's set bits are the text's pixels on the face, in the clip
    // rectangle's coordinates; down, the text sits lower and further right.
    SystemScope system(osWinxp);
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "up");
        TButtonComp b;
        b.resize(90, 40);
        b.SetText1(QStringLiteral("Go"));
        b.SetText2(QStringLiteral("Go 2"));
        // Both states use one colour that differs from the face, so a pixel of that colour can be
        // taken as text. The two captions differ, so a mask made from the wrong state's text would
        // not match.
        b.SetTextColor1(RGBColor(200, 0, 0));
        b.SetTextColor2(RGBColor(200, 0, 0));
        b.SetTextHorz(down ? THAlign::haRight : THAlign::haLeft);
        b.SetBorderScale(1);
        // The button is put into the state under test before the export and stays in it, so
        // TextClipRect and Face describe the same layout as the look being compared.
        b.SetIsDown(down);
        const Image image = Parse(Export(b));
        const Look &look = image.Looks[down ? 1 : 0];
        ASSERT_FALSE(look.NoText);
        const TRect clip = b.TextClipRect();
        EXPECT_EQ(look.TextLeft, clip.Left);
        EXPECT_EQ(look.TextTop, clip.Top);
        const QImage face = b.Face(); // the state the button kept, laid out as exported
        int set = 0;
        for (int y = 0; y < look.TextHeight; ++y) {
            for (int x = 0; x < look.TextWidth; ++x) {
                // The leftmost pixel is the highest bit of a byte: x = 10 is in byte 1, shifted
                // right by 5.
                const bool bit = (std::uint8_t(look.Mask[y * look.MaskRowBytes + x / 8]) >> (7 - x % 8)) & 1;
                const bool text = face.pixel(clip.Left + x, clip.Top + y) == qRgb(200, 0, 0);
                EXPECT_EQ(bit, text) << "at " << x << "," << y;
                set += bit;
            }
        }
        // Mask and face would also agree if both were blank, so a minimum of text pixels is
        // required.
        EXPECT_GT(set, 20);
    }
}

TEST(DeviceImage, PictureLooks)
{
    QImage source(4, 2, QImage::Format_Indexed8);
    source.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    // The upper row holds the indices 0 1 2 3 and the lower one 3 2 1 0, so swapped rows or
    // swapped nibbles would both show.
    for (int x = 0; x < 4; ++x) {
        source.scanLine(0)[x] = uchar(x);
        source.scanLine(1)[x] = uchar(3 - x);
    }
    TButtonComp b;
    b.SetBitmap1(TBitmap(source, 4));
    b.SetText1(QString());
    const Image image = Parse(Export(b));
    const Look &up = image.Looks[0];
    ASSERT_FALSE(up.NoPicture);
    EXPECT_EQ(up.PlaceWidth, 4);
    EXPECT_EQ(up.PlaceHeight, 2);
    EXPECT_EQ(up.PlaceLeft, 38);
    EXPECT_EQ(up.PlaceTop, 40 - 2 - 6);
    EXPECT_EQ(up.Bpp, 4);
    // Four pixels of 4 bits fill two bytes, and the row is padded to four, hence the 0000 after
    // 0123.
    EXPECT_EQ(up.RowBytes, 4);
    EXPECT_EQ(up.Rows.toHex(), QByteArray("01230000"
                                          "32100000"))
        << "top row first, high nibble first";
    // A picture was set for the up state alone, and it must not appear in the other one.
    EXPECT_TRUE(image.Looks[1].NoPicture);
}

TEST(DeviceImage, TheDownStateIsKept)
{
    for (bool down : {false, true}) {
        QWidget parent;
        // The parent deletes both buttons when it goes out of scope at the end of the round.
        auto *b = new TButtonComp(&parent);
        auto *sibling = new TButtonComp(&parent);
        b->SetText1(QStringLiteral("Up"));
        b->SetText2(QStringLiteral("Down"));
        b->SetGroup(1);
        sibling->SetGroup(1);
        // One of the two buttons in the group is down in either round. The export has to produce
        // both states' looks, and if it switched the button through the group's normal handling,
        // the sibling could change as well.
        sibling->SetIsDown(!down);
        b->SetIsDown(down);
        Export(*b);
        EXPECT_EQ(b->IsDown(), down);
        EXPECT_EQ(b->Caption(), down ? QStringLiteral("Down") : QStringLiteral("Up"));
        EXPECT_EQ(sibling->IsDown(), !down) << "the export disturbs no group member";
    }
}

TEST(EncodePicture, StretchesToTheTargetKeepingIndexedDepths)
{
    QImage mono(2, 1, QImage::Format_Indexed8);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.scanLine(0)[0] = 1;
    mono.scanLine(0)[1] = 0;
    // Two pixels become four and one row becomes two. White, white, black, black is 1100, or c0,
    // in the top bits, followed by padding up to four bytes. The depth of 1 bit is kept, so the
    // table has two entries.
    const QByteArray bytes = Encoded([&](QIODevice &s) { EncodePicture(s, TBitmap(mono, 1), 4, 2, false); });
    // Row bytes 4, 1 bit, table of two, then two rows: 1100 in the top bits.
    EXPECT_EQ(bytes.toHex(), QByteArray("0400"
                                        "01"
                                        "00000000"
                                        "ffffff00"
                                        "c0000000"
                                        "c0000000"));

    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 0, 255));
    // The three columns take the source pixels red, red and blue. Six bytes are padded to 8, and
    // the 16-bit format has no colour table before the rows.
    const QByteArray wide = Encoded([&](QIODevice &s) { EncodePicture(s, TBitmap(rgb), 3, 1, false); });
    EXPECT_EQ(wide.toHex(), QByteArray("0800"
                                       "10"
                                       "00f8"
                                       "00f8"
                                       "1f00"
                                       "0000"));
}

TEST(EncodeTextMask, OneBitRowsWithTheLeftmostPixelHighest)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    const int flags = TextFormatFor(THAlign::haLeft);
    const QByteArray empty = Encoded([&](QIODevice &s) {
        EncodeTextMask(s, QString(), font, flags, 3, 40, {0, 0, 40, 3});
    });
    // Even without text the mask has its full size: 40 columns need 8 bytes a row, and three rows
    // make 24 zero bytes, or 48 hex digits.
    EXPECT_EQ(empty.toHex(), QByteArray("0800") + QByteArray(48, '0'));

    // Only the text's rectangle moves; the mask keeps its 24 rows of 40 columns, so the two
    // results can be compared byte by byte.
    const auto mask = [&](int shift) {
        return Encoded([&](QIODevice &s) {
            EncodeTextMask(s, QStringLiteral("I"), font, flags, 24, 40, {shift, 0, 40 + shift, 24});
        });
    };
    const QByteArray at0 = mask(0);
    const QByteArray at8 = mask(8);
    ASSERT_EQ(at0.size(), 2 + 8 * 24);
    int set = 0;
    for (int row = 0; row < 24; ++row) {
        // The first two bytes hold the row length, so row 1 starts at byte 10.
        const qsizetype at = 2 + row * 8;
        // Moving the text 8 pixels right moves every row one byte right.
        EXPECT_EQ(at8[at], 0) << row;
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(at8[at + k + 1], at0[at + k]) << row << "," << k;
        // Byte 5 holds columns 40 to 47, which are padding behind the 40 columns of the mask.
        EXPECT_EQ(std::uint8_t(at0[at + 5]) & 0xFF, 0) << "columns 40 and beyond stay 0";
        for (int k = 0; k < 8; ++k)
            set += std::popcount(std::uint8_t(at0[at + k]));
    }
    // The shifted comparison would also hold for two empty masks, so the letter must have left
    // some bits set.
    EXPECT_GT(set, 0);
}
