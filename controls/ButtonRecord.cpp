/*
 * Saves and loads the button's record and produces its image for the device. WriteToStream and
 * ReadFromStream mirror each other field by field, so a change in one needs the same change at the
 * same place in the other. Both loop over the released and then the pressed state; settings the
 * states share are stored twice, and on reading the second copy wins. WriteDeviceImage works
 * through the painting code: it sets FIsDown, calls PaintNow, then uses the rectangles and face
 * that painting left behind, and finally puts the former state back.
 */
#include "controls/TButtonComp.h"

#include <algorithm>

#include "controls/BmpFile.h"
#include "controls/CodePage.h"
#include "controls/ColorMath.h"
#include "controls/ControlLibrary.h"
#include "controls/ControlStream.h"
#include "controls/DeviceImage.h"

// The button's binary record (after the base record) and its device image.

namespace {

// Enumerations are stored as the record holds them, also values beyond the
// last name; painting shows such a value as the new button's look.
template <typename Enum>
Enum StoredOrdinal(std::uint8_t value)
{
    return Enum(value);
}

// The control number of the host's start page, which links no sub-page.
constexpr std::int32_t StartPageControl = 60000;

// Control characters count as blank, and so does an empty text; a no-break space counts as text.
bool BlankText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

// Top and height keep their low byte alone, so 260 is written as 4.
void WritePlace(QIODevice &stream, int left, int top, int width, int height)
{
    WriteSmallint(stream, left);
    WriteByte(stream, std::uint8_t(top & 0xFF));
    WriteSmallint(stream, width);
    WriteByte(stream, std::uint8_t(height & 0xFF));
}

} // namespace

void TButtonComp::WriteToStream(QIODevice &stream)
{
    TPanelGraphicControl::WriteToStream(stream);
    for (const bool s : {false, true}) {
        WriteInt(stream, BackColor(s));
        WriteInt(stream, std::int32_t(FBorderStyle));
        WriteInt(stream, BorderWidth(s));
        WriteInt(stream, FBorderContrast);
        // Holds a place in the record; ReadFromStream reads and drops the value at the same point.
        WriteInt(stream, 0);
        WriteStrBytes(stream, StoredText(Text(s), s ? FText2AsRead : FText1AsRead));
        WriteInt(stream, TextColor(s));
        WriteByte(stream, std::uint8_t(FTextHorz));
        WriteByte(stream, std::uint8_t(FTextVert));
        // True means no picture. The BMP data follows without a length of its own, because its
        // file header announces the size.
        WriteBool(stream, Bitmap(s).Empty());
        if (!Bitmap(s).Empty())
            WriteExact(stream, EncodeBmp(Bitmap(s)));
        WriteInt(stream, FBitmapLeft);
        WriteInt(stream, FBitmapTop);
        WriteInt(stream, FBitmapWidth);
        WriteInt(stream, FBitmapHeight);
        WriteByte(stream, std::uint8_t(FBitmapHAlign));
        WriteByte(stream, std::uint8_t(FBitmapVAlign));
        WriteBool(stream, FBitmapAutoSize);
        WriteBool(stream, FBitmapTransParent);
    }
    WriteByte(stream, std::uint8_t(FShape));
    WriteInt(stream, FXCorner);
    WriteInt(stream, FYCorner);
    WriteFont(stream, ControlFont());
    WriteInt(stream, ControlNumber);
    WriteInt(stream, FGroup);
    WriteBool(stream, FLock);
    WriteBool(stream, DeviceOption);
    WriteStrBytes(stream, StoredText(SubPageLink, FSubPageLinkAsRead));
    WriteBool(stream, FSameSetup);
    WriteInt(stream, 0);
    WriteByte(stream, std::uint8_t(FFrameWidth));
    WriteInt(stream, FFrameColor);
    WriteInt(stream, DeviceNumber);
    WriteBool(stream, FTransParent);
    WriteSingle(stream, FBorderScale);
}

void TButtonComp::ReadFromStream(QIODevice &stream)
{
    TPanelGraphicControl::ReadFromStream(stream);
    // Whatever happens, the button leaves loading and repaints from what it holds.
    struct LoadingScope {
        TButtonComp &Button;
        explicit LoadingScope(TButtonComp &b) : Button(b) { Button.FLoading = true; }
        ~LoadingScope()
        {
            Button.FFaceDirty = true;
            Button.FLoading = false;
            Button.update();
        }
    } loading(*this);

    for (const bool s : {false, true}) {
        SetBackColorFor(s, ReadInt(stream));
        // Just the low byte counts: 257 is read as 1.
        FBorderStyle = StoredOrdinal<TButtonBorderStyle>(std::uint8_t(ReadInt(stream) & 0xFF));
        (s ? FBorderWidth2 : FBorderWidth1) = std::clamp(ReadInt(stream), 0, 50);
        SetBorderContrast(ReadInt(stream));
        ReadInt(stream);
        QByteArray &asRead = s ? FText2AsRead : FText1AsRead;
        // The undecoded bytes stay beside the text, and WriteToStream hands both to StoredText.
        asRead = ReadStrBytes(stream);
        SetTextFor(s, FromCodePage(asRead));
        SetTextColorFor(s, ReadInt(stream));
        FTextHorz = StoredOrdinal<THAlign>(ReadByte(stream));
        FTextVert = StoredOrdinal<TVAlign>(ReadByte(stream));
        TBitmap &picture = s ? FBitmap2 : FBitmap1;
        // If ReadBmp throws, this state keeps its previous picture, while fields read earlier keep
        // their new values.
        picture = ReadBool(stream) ? TBitmap() : ReadBmp(stream);
        FBitmapLeft = ReadInt(stream);
        FBitmapTop = ReadInt(stream);
        FBitmapWidth = ReadInt(stream);
        FBitmapHeight = ReadInt(stream);
        FBitmapHAlign = StoredOrdinal<THAlign>(ReadByte(stream));
        FBitmapVAlign = StoredOrdinal<TVAlign>(ReadByte(stream));
        FBitmapAutoSize = ReadBool(stream);
        FBitmapTransParent = ReadBool(stream);
    }
    FShape = StoredOrdinal<TButtonShape>(ReadByte(stream));
    FXCorner = ReadInt(stream);
    FYCorner = ReadInt(stream);
    // Reading into a copy leaves the control's font untouched if the stream fails halfway.
    TFont font = ControlFont();
    ReadFont(stream, font);
    SetControlFont(font);
    ControlNumber = ReadInt(stream);
    FGroup = ReadInt(stream);
    FLock = ReadBool(stream);
    DeviceOption = ReadBool(stream);
    FSubPageLinkAsRead = ReadStrBytes(stream);
    SubPageLink = FromCodePage(FSubPageLinkAsRead);
    FSameSetup = ReadBool(stream);
    ReadInt(stream);
    SetFrameWidth(ReadByte(stream));
    FFrameColor = ReadInt(stream);
    DeviceNumber = ReadInt(stream);
    SetTransParent(ReadBool(stream));
    SetBorderScale(ReadSingle(stream));

    SetCaption(FText1);
    FFaceDirty = true;
    // Cleared here as well, because the scope's destructor runs only after the PaintNow below.
    FLoading = false;
    if (!Inert)
        PaintNow();
}

// Paints before returning, which update() would not do; WriteDeviceImage relies on that to read
// the new layout straight away. The scratch surface is at least 1 x 1, since an empty QImage
// cannot be painted on.
void TButtonComp::PaintNow()
{
    if (isVisible()) {
        repaint();
        return;
    }
    // Not on screen: paint into a scratch surface, which lays out the face all the same.
    QImage scratch(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&scratch);
    Paint(canvas);
}

void TButtonComp::WriteDeviceImage(QIODevice &stream)
{
    const bool remembered = FIsDown;
    const bool shaped = DrawnShape() != TButtonShape::shRectangle;
    const TButtonBorderStyle style = DrawnBorderStyle();
    const int W = width();
    const int H = height();
    QImage snapshot;
    if (shaped) {
        snapshot = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB16);
    }

    WriteSmallint(stream, x());
    WriteByte(stream, std::uint8_t(y() & 0xFF));
    WriteSmallint(stream, W);
    WriteByte(stream, std::uint8_t(H & 0xFF));
    // One bit per property: an unlocked 3D rectangle without DeviceOption gives 1 + 2 = 3.
    std::uint8_t kind = 0;
    if (style == TButtonBorderStyle::bs3D && !shaped)
        kind |= 1;
    if (!FLock)
        kind |= 2;
    if (DeviceOption)
        kind |= 4;
    WriteByte(stream, kind);
    WriteSmallint(stream, DeviceNumber);
    WriteBool(stream, false);
    WriteByte(stream, std::uint8_t(FGroup & 0xFF));
    // Stays 0 for the start page, and also when no resolver is set.
    std::uint8_t subPage = 0;
    if (ControlNumber != StartPageControl && ResolveSubPage)
        subPage = ResolveSubPage(SubPageLink);
    WriteByte(stream, subPage);
    WriteBool(stream, shaped);
    WriteByte(stream, std::uint8_t(shaped ? 0 : FFrameWidth));
    WriteInt(stream, ColorToRGB(FFrameColor));

    for (const bool s : {false, true}) {
        int n = 0;
        // The same limit as EffectiveBevel, held to what one byte can carry. A 100 x 40 face with
        // frame 1 and border 6 gives min(6, 19) = 6, followed by two runs of 6 colours; shaped or
        // flat buttons write 0 and no colours.
        if (!shaped && style != TButtonBorderStyle::bs2D)
            n = std::clamp(std::min(BorderWidth(s), std::min(W, H) / 2 - FFrameWidth), 0, 255);
        WriteByte(stream, std::uint8_t(n));
        if (n == 0)
            continue;
        const TColorParts base = SplitRGB(AvoidKeyColor(BackColor(s)));
        // The top and left edge comes first, as in PaintShadedShape: lightened when released,
        // darkened when pressed.
        for (const bool lighten : {!s, s}) {
            const TColorParts edge = EdgeColor(base, lighten, FBorderContrast);
            for (int i = 0; i < n; ++i) {
                const TColorParts c = style == TButtonBorderStyle::bs3D ? edge : BlendColor(edge, base, i, n);
                WriteInt(stream, JoinRGB(c));
            }
        }
    }

    // A rectangle's bevel colours were written for both states above, so one look can serve both.
    // A shaped button's bevel exists just in its picture, so it needs two unless it is flat.
    const bool sameLook = FSameSetup && (!shaped || style == TButtonBorderStyle::bs2D);
    WriteBool(stream, sameLook);

    for (const bool s : {false, true}) {
        if (s && sameLook)
            break;
        // The face must be marked dirty and painted before anything below is written, because the
        // picture and text rectangles and FDisplay come from that paint.
        FIsDown = s;
        FFaceDirty = true;
        PaintNow();
        WriteInt(stream, ColorToRGB(BackColor(s)));
        const bool noPicture = !shaped && Bitmap(s).Empty();
        WriteBool(stream, noPicture);
        if (!noPicture) {
            if (shaped) {
                WritePlace(stream, 0, 0, W, H);
                // The page under the button, then this state's face over it;
                // the face's see-through white keeps the page outside the shape.
                snapshot.fill(Qt::white);
                if (FDisplay.isNull())
                    RebuildFace(); // systems that keep no face between paints
                QPainter copy(&snapshot);
                // The button's own area of the page is copied to the snapshot's origin; without a
                // page canvas the background stays white.
                if (PageCanvas && !PageCanvas->isNull())
                    copy.drawImage(QPoint(0, 0), *PageCanvas, QRect(x(), y(), W, H));
                copy.drawImage(QPoint(0, 0), FDisplay);
                copy.end();
                EncodePicture(stream, TBitmap(snapshot, 16), W, H, true);
            } else {
                WritePlace(stream, FPictureRect.Left, FPictureRect.Top, FPictureRect.Width(), FPictureRect.Height());
                EncodePicture(stream, Bitmap(s), FPictureRect.Width(), FPictureRect.Height(), false);
            }
        }
        // A shaped button sends its whole face as a picture, so no separate text follows.
        const bool noText = shaped || BlankText(Text(s));
        WriteBool(stream, noText);
        if (!noText) {
            WriteInt(stream, ColorToRGB(TextColor(s)));
            const TRect &clip = FTextClipRect;
            WritePlace(stream, clip.Left, clip.Top, clip.Width(), clip.Height());
            // The mask is as large as the clip, so the text rectangle is given relative to it:
            // text left -10 with clip left 2 becomes -12.
            const TRect moved{FTextRect.Left - clip.Left, FTextRect.Top - clip.Top, FTextRect.Right - clip.Left,
                              FTextRect.Bottom - clip.Top};
            EncodeTextMask(stream, Text(s), font(), FTextFormat, clip.Height(), clip.Width(), moved);
        }
    }

    // FIsDown now holds the state painted last. If that is the former state, the face already fits
    // and needs no further paint.
    if (FIsDown != remembered) {
        SetIsDown(remembered);
        PaintNow();
    }
}
