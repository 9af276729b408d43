/*
 * Implements a two-state push button that renders its face into an image and reuses it between
 * paints. Setters store a value and mark the face dirty; Paint calls RebuildFace when needed,
 * draws the result and puts numbers, lock mark and focus frame on top. Mouse presses pass a time
 * gate shared by all buttons before they reach SetIsDown, which also releases other buttons of the
 * same group. Caption and font colour mirror the text and colour of the current state, and changes
 * run in both directions, so FIsDown must be right before either is touched.
 */
#include "controls/TButtonComp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>

#include "controls/ButtonFace.h"
#include "controls/ControlLibrary.h"
#include "controls/OSVersion.h"
#include "controls/Overlays.h"
#include "controls/TickCount.h"
#include "platform/Rounding.h"

namespace {

// Corners read from a record are stored as they come; drawing treats any
// corner beyond this as this, which no button can tell apart.
int DrawableCorner(int corner)
{
    return std::clamp(corner, -PixelLimit, PixelLimit);
}

// Shared by all buttons: a press within the gate of the last accepted press
// on any button is ignored, and so is its click.
bool GateClickAccepted = false;
// MouseDown stores the gate's answer in GateClickAccepted and Click reads it later, so the two
// variables belong together. The flag starts as false.
TPressGate PressGate(TButtonComp::PressGateMs);

// Returns the character after the first single ampersand, or a null QChar. In "Save && E&xit" the
// pair is skipped and x is found; an ampersand at the very end has nothing after it and is
// ignored.
QChar AcceleratorOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1];
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

// Turns pure white into full transparency wherever it occurs in the face, be it background,
// picture or text. A near-white such as 0xFEFFFF stays opaque. The copy needs a format with alpha,
// which the RGB32 face lacks.
QImage SeeThroughImage(const QImage &face)
{
    QImage display = face.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < display.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(display.scanLine(y));
        for (int x = 0; x < display.width(); ++x) {
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                row[x] = 0;
        }
    }
    return display;
}

} // namespace

TButtonComp::TButtonComp(QWidget *owner) : TPanelGraphicControl(owner)
{
    FDoubleClicks = false;
    SetCanSetFocus(true);
    resize(80, 40);
    SetFontColor(clBlue);
    FAccelerator = new QShortcut(this);
    FAccelerator->setContext(Qt::WindowShortcut);
    // The handlers read FCaption when they fire, so a new caption needs just a new key in
    // SetCaption, not a new connection.
    connect(FAccelerator, &QShortcut::activated, this, [this] { CMDialogChar(AcceleratorOf(FCaption)); });
    // Qt gives a key that several buttons share to none of them; the first
    // button of the window that handles it takes it instead.
    connect(FAccelerator, &QShortcut::activatedAmbiguously, this,
            [this] { DispatchDialogChar(*window(), AcceleratorOf(FCaption)); });
    // Comes after the shortcut is created, so that SetCaption can give it the key from the initial
    // text.
    SetCaption(FText1);
}

TButtonComp::~TButtonComp() = default;

void TButtonComp::InvalidateFace()
{
    FFaceDirty = true;
    update();
}

void TButtonComp::SetIsDown(bool value)
{
    if (value == FIsDown)
        return;
    // Must change before the calls below: SetCaption leads to CMTextChanged, which stores the
    // caption in the text slot that FIsDown selects. With the old value, the new state's text
    // would overwrite the other one.
    FIsDown = value;
    SetFontColor(TextColor(value));
    SetCaption(Text(value));
    InvalidateFace();
    // An inert button changes its own look but does not release its group neighbours.
    if (Inert)
        return;
    if (QWidget *parent = parentWidget()) {
        // Iterates over a copy of the list, so changes to the parent's children during the calls
        // do not disturb the loop.
        const QObjectList siblings = parent->children();
        for (QObject *child : siblings) {
            if (auto *button = qobject_cast<TButtonComp *>(child))
                button->CMGroupDown(this);
        }
    }
}

// Releases this button when another one in its non-zero group has gone down. The SetIsDown(false)
// here notifies the siblings again, but then the sender is up and the condition fails, which ends
// the chain.
void TButtonComp::CMGroupDown(TButtonComp *sender)
{
    if (sender && sender != this && FGroup != 0 && FGroup == sender->FGroup && sender->FIsDown && FIsDown)
        SetIsDown(false);
}

void TButtonComp::SetSameSetup(bool value)
{
    // Set before the copying below, so outside loading the setters write state 1's values to both
    // slots. While loading they write just the second slot, which gives the same outcome.
    FSameSetup = value;
    if (!value)
        return;
    SetBackColorFor(true, FBackColor1);
    SetTextFor(true, FText1);
    SetTextColorFor(true, FTextColor1);
    FBitmap2 = FBitmap1;
    InvalidateFace();
}

// Picture 1 decides the stored size, picture 2 serves when the first is empty, and with both empty
// the old size stays.
void TButtonComp::AutoSizePicture()
{
    if (!FBitmap1.Empty()) {
        FBitmapWidth = FBitmap1.Width();
        FBitmapHeight = FBitmap1.Height();
    } else if (!FBitmap2.Empty()) {
        FBitmapWidth = FBitmap2.Width();
        FBitmapHeight = FBitmap2.Height();
    }
}

void TButtonComp::SetBitmap1(const TBitmap &value)
{
    FBitmap1 = value;
    if (FSameSetup)
        FBitmap2 = value;
    // Runs after both slots are stored, because AutoSizePicture looks at the two of them.
    if (FBitmapAutoSize)
        AutoSizePicture();
    InvalidateFace();
}

void TButtonComp::SetBitmap2(const TBitmap &value)
{
    FBitmap2 = value;
    if (FSameSetup)
        FBitmap1 = value;
    if (FBitmapAutoSize)
        AutoSizePicture();
    InvalidateFace();
}

void TButtonComp::SetBitmapTransParent(bool value)
{
    FBitmapTransParent = value;
    InvalidateFace();
}

void TButtonComp::SetBitmapHAlign(THAlign value)
{
    FBitmapHAlign = value;
    // The offset has a meaning for custom alignment alone, so choosing another alignment resets
    // it.
    if (value != THAlign::haCustom)
        FBitmapLeft = 0;
    InvalidateFace();
}

void TButtonComp::SetBitmapVAlign(TVAlign value)
{
    FBitmapVAlign = value;
    if (value != TVAlign::vaCustom)
        FBitmapTop = 0;
    InvalidateFace();
}

void TButtonComp::SetBitmapLeft(int value)
{
    // Assigning the present value leaves the alignment alone; a different one switches it to
    // custom below. With a picture 32 wide the lowest value is 2 - 32 = -30, so -100 is stored as
    // -30.
    if (value == FBitmapLeft)
        return;
    // At least two picture columns stay inside the button.
    FBitmapLeft = int(std::clamp<long long>(std::max<long long>(value, 2LL - FBitmapWidth),
                                            std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    FBitmapHAlign = THAlign::haCustom;
    InvalidateFace();
}

void TButtonComp::SetBitmapTop(int value)
{
    if (value == FBitmapTop)
        return;
    FBitmapTop = int(std::clamp<long long>(std::max<long long>(value, 2LL - FBitmapHeight),
                                           std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    FBitmapVAlign = TVAlign::vaCustom;
    InvalidateFace();
}

void TButtonComp::SetBitmapAutoSize(bool value)
{
    FBitmapAutoSize = value;
    AutoSizePicture();
    InvalidateFace();
}

// With automatic sizing the width follows the picture of the current state, so it can change when
// the button goes down. If that state has no picture, the stored width applies.
int TButtonComp::BitmapWidth() const
{
    const TBitmap &current = Bitmap(FIsDown);
    return FBitmapAutoSize && !current.Empty() ? current.Width() : FBitmapWidth;
}

void TButtonComp::SetBitmapWidth(int value)
{
    // Zero and negative sizes are ignored and leave automatic sizing on; a valid one turns it off.
    if (value <= 0)
        return;
    FBitmapWidth = value;
    FBitmapAutoSize = false;
    InvalidateFace();
}

int TButtonComp::BitmapHeight() const
{
    const TBitmap &current = Bitmap(FIsDown);
    return FBitmapAutoSize && !current.Empty() ? current.Height() : FBitmapHeight;
}

void TButtonComp::SetBitmapHeight(int value)
{
    if (value <= 0)
        return;
    FBitmapHeight = value;
    FBitmapAutoSize = false;
    InvalidateFace();
}

void TButtonComp::SetBackColor1(TColor value)
{
    FBackColor1 = value;
    InvalidateFace();
}

void TButtonComp::SetBackColor2(TColor value)
{
    FBackColor2 = value;
    InvalidateFace();
}

void TButtonComp::SetBorderContrast(int value)
{
    FBorderContrast = std::clamp(value, 0, 100);
    InvalidateFace();
}

void TButtonComp::SetBorderStyle(TButtonBorderStyle value)
{
    FBorderStyle = value;
    InvalidateFace();
}

void TButtonComp::SetBorderWidth1(int value)
{
    FBorderWidth1 = std::clamp(value, 0, 50);
    // The second width is about half the first: before rounding, 5 gives 2.7 and 4 gives 2.2. The
    // added 0.2 keeps odd widths away from an exact half, so the result does not hang on how ties
    // are rounded.
    FBorderWidth2 = RoundToIntSaturated(FBorderWidth1 * 0.5L + 0.2L);
    InvalidateFace();
}

void TButtonComp::SetBorderScale(float value)
{
    // NaN compares false with everything, so it would slip through the range checks without its
    // own test.
    if (std::isnan(value) || value < 0)
        value = 0;
    FBorderScale = std::min(value, 10.0f);
    InvalidateFace();
}

void TButtonComp::SetText1(const QString &value)
{
    FText1 = value;
    InvalidateFace();
}

void TButtonComp::SetText2(const QString &value)
{
    FText2 = value;
    InvalidateFace();
}

void TButtonComp::SetTextColor1(TColor value)
{
    FTextColor1 = value;
    InvalidateFace();
}

void TButtonComp::SetTextColor2(TColor value)
{
    FTextColor2 = value;
    InvalidateFace();
}

void TButtonComp::SetTextHorz(THAlign value)
{
    FTextHorz = value;
    InvalidateFace();
}

void TButtonComp::SetTextVert(TVAlign value)
{
    FTextVert = value;
    InvalidateFace();
}

void TButtonComp::SetGroup(int value)
{
    FGroup = std::clamp(value, 0, 255);
    // Group and lock exclude each other: a non-zero group clears the lock and the sub-page link,
    // and SetLock(true) sets the group back to 0.
    if (FGroup != 0) {
        FLock = false;
        SubPageLink.clear();
    }
}

void TButtonComp::SetLock(bool value)
{
    FLock = value;
    if (value)
        FGroup = 0;
}

void TButtonComp::SetShape(TButtonShape value)
{
    if (value == FShape)
        return;
    FShape = value;
    InvalidateFace();
}

void TButtonComp::SetXCorner(int value)
{
    // The limit is the width at the time of the call, so set the size before the corners. A later
    // resize does not clamp them again.
    FXCorner = std::clamp(value, 0, std::max(width(), 0));
    InvalidateFace();
}

void TButtonComp::SetYCorner(int value)
{
    FYCorner = std::clamp(value, 0, std::max(height(), 0));
    InvalidateFace();
}

void TButtonComp::SetFrameWidth(int value)
{
    FFrameWidth = std::clamp(value, 0, 20);
    InvalidateFace();
}

void TButtonComp::SetFrameColor(TColor value)
{
    FFrameColor = value;
    InvalidateFace();
}

void TButtonComp::SetTransParent(bool value)
{
    FTransParent = value;
    InvalidateFace();
}

// Here and in the two methods below, s = true means the down state, held in the fields ending in
// 2. With the same setup for both states one call writes both, except while loading, when the
// slots are filled separately.
void TButtonComp::SetBackColorFor(bool s, TColor color)
{
    if (FSameSetup && !FLoading) {
        SetBackColor1(color);
        SetBackColor2(color);
    } else if (s) {
        SetBackColor2(color);
    } else {
        SetBackColor1(color);
    }
}

void TButtonComp::SetTextFor(bool s, const QString &text)
{
    if (FSameSetup && !FLoading) {
        SetText1(text);
        SetText2(text);
    } else if (s) {
        SetText2(text);
    } else {
        SetText1(text);
    }
    // The caption shows the current state's text, so it follows when that text changes.
    if (s == FIsDown)
        SetCaption(text);
}

void TButtonComp::SetTextColorFor(bool s, TColor color)
{
    if (FSameSetup && !FLoading) {
        SetTextColor1(color);
        SetTextColor2(color);
    } else if (s) {
        SetTextColor2(color);
    } else {
        SetTextColor1(color);
    }
    if (s == FIsDown)
        SetFontColor(color);
}

void TButtonComp::SetCaption(const QString &value)
{
    // This test also ends the loop between SetCaption, CMTextChanged and SetTextFor: the second
    // time round the caption already matches.
    if (value == FCaption)
        return;
    FCaption = value;
    if (FAccelerator)
        FAccelerator->setKey(QKeySequence::mnemonic(value));
    CMTextChanged();
}

void TButtonComp::CMTextChanged()
{
    // While a record is read the texts come from the record alone.
    if (FLoading)
        return;
    SetTextFor(FIsDown, FCaption);
    if (FSameSetup)
        SetTextFor(!FIsDown, FCaption);
}

bool TButtonComp::DispatchDialogChar(QWidget &root, QChar key)
{
    // As the platform lists a parent's controls: its windowless controls
    // first, then the windowed ones, each of which offers the key to its own.
    QList<QWidget *> containers;
    for (QObject *child : root.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || !widget->isVisibleTo(&root))
            continue;
        if (auto *button = qobject_cast<TButtonComp *>(widget)) {
            if (button->CMDialogChar(key))
                return true;
        } else if (!qobject_cast<TPanelGraphicControl *>(widget)) {
            // Held back until the buttons directly under root have been asked. Other
            // TPanelGraphicControl widgets are neither asked nor searched.
            containers.append(widget);
        }
    }
    for (QWidget *container : containers) {
        if (DispatchDialogChar(*container, key))
            return true;
    }
    return false;
}

// Compares without regard to case. A disabled button answers false, so the search goes on to the
// next one with that key; a match answers true even if Click holds the click back.
bool TButtonComp::CMDialogChar(QChar key)
{
    const QChar accelerator = AcceleratorOf(FCaption);
    if (accelerator.isNull() || key.toUpper() != accelerator.toUpper() || !isEnabled())
        return false;
    Click();
    return true;
}

// Carries a new font colour back into the text colour of the current state, or of both states when
// they share a setup, so that SetIsDown finds it again later.
void TButtonComp::FontChanged()
{
    if (FSameSetup && !FLoading) {
        SetTextColor1(FontColor());
        SetTextColor2(FontColor());
    }
    if (FIsDown)
        SetTextColor2(FontColor());
    else
        SetTextColor1(FontColor());
    TPanelGraphicControl::FontChanged();
}

void TButtonComp::EnabledChanged()
{
    TPanelGraphicControl::EnabledChanged();
    InvalidateFace();
}

bool TButtonComp::ApplyFeedback(std::uint8_t kind, std::int32_t address, const QVariant &value)
{
    const bool result = TPanelGraphicControl::ApplyFeedback(kind, address, value);
    // Acts after the base class has accepted the value. Non-zero means down; a value that does not
    // convert to a number reads as 0 and releases the button.
    if (result && kind == 0)
        SetIsDown(value.toDouble() != 0);
    return result;
}

bool TButtonComp::ClickAccepted()
{
    return GateClickAccepted;
}

std::uint32_t TButtonComp::LastMouseDownTick()
{
    return PressGate.LastAccepted();
}

void TButtonComp::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!Inert) {
        // The gate counts a press of whichever mouse button, while the state below changes for the
        // left one alone. A refused press returns before the base class hears of it.
        GateClickAccepted = PressGate.Accept(GetTickCount());
        if (!GateClickAccepted)
            return;
    }
    // A locking button toggles on the press and ignores the release. Others go down here; MouseUp
    // raises them again unless they belong to a group, where a neighbour's press does it.
    if (!Inert && button == Qt::LeftButton)
        SetIsDown(FLock ? !FIsDown : true);
    TPanelGraphicControl::MouseDown(button, shift, x, y);
}

void TButtonComp::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!Inert && FGroup == 0 && !FLock)
        SetIsDown(false);
    TPanelGraphicControl::MouseUp(button, shift, x, y);
}

void TButtonComp::Click()
{
    // Looks at the outcome of the latest press on whichever button, and applies to clicks from
    // CMDialogChar as well.
    if (!Inert && GateClickAccepted)
        TPanelGraphicControl::Click();
}

void TButtonComp::resizeEvent(QResizeEvent *event)
{
    // Qt may repeat a resize of a hidden widget; only a new size dirties the face.
    if (event->size() != FFace.size())
        FFaceDirty = true;
    TPanelGraphicControl::resizeEvent(event);
}

void TButtonComp::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    Paint(canvas);
}

// Paints in layers into FFace: shape, then picture, then text, each over the one before. FDisplay
// is derived last, so that white from every layer becomes see-through.
void TButtonComp::RebuildFace()
{
    const int W = width();
    const int H = height();
    FFace = QImage(std::max(W, 0), std::max(H, 0), QImage::Format_RGB32);
    // A button without area gives a null image; FDisplay is cleared too, or Paint would go on
    // showing the previous face.
    if (FFace.isNull()) {
        FDisplay = QImage();
        return;
    }

    TShadedShapeInput shape;
    shape.Width = W;
    shape.Height = H;
    shape.Shape = DrawnShape();
    shape.BorderStyle = DrawnBorderStyle();
    shape.BackColor = BackColor(FIsDown);
    shape.IsDown = FIsDown;
    shape.BorderContrast = FBorderContrast;
    shape.BorderWidth = BorderWidth(FIsDown);
    shape.XCorner = DrawableCorner(FXCorner);
    shape.YCorner = DrawableCorner(FYCorner);
    shape.FrameWidth = FFrameWidth;
    shape.FrameColor = FFrameColor;
    shape.TransParent = FTransParent;
    shape.BorderScale = FBorderScale;
    shape.OSVersion = GetOSVersion();
    shape.ProjectMode = ProjectInfo.ProjectMode;
    PaintShadedShape(FFace, shape);

    const TFaceFrame frame{W, H, FFrameWidth, DrawnBorderStyle(), FTransParent, FBorderWidth1};
    const TBitmap &picture = Bitmap(FIsDown);
    if (!picture.Empty()) {
        TPictureInput place;
        // Copies just the shared frame fields into the larger input struct; the picture's own
        // fields follow.
        static_cast<TFaceFrame &>(place) = frame;
        place.PictureWidth = BitmapWidth();
        place.PictureHeight = BitmapHeight();
        place.HAlign = DrawnBitmapHAlign();
        place.VAlign = DrawnBitmapVAlign();
        place.Left = FBitmapLeft;
        place.Top = FBitmapTop;
        FPictureRect = PlacePicture(place);
        PaintStretchedPicture(FFace, StretchedPicture(FIsDown, FPictureRect), FPictureRect, FBitmapTransParent);
    }

    TTextInput text;
    static_cast<TFaceFrame &>(text) = frame;
    text.Horz = DrawnTextHorz();
    text.Vert = DrawnTextVert();
    text.IsDown = FIsDown;
    text.SameSetup = FSameSetup;
    text.Shape = DrawnShape();
    text.BorderScale = FBorderScale;
    const int format = TextFormatFor(DrawnTextHorz());
    // The text is measured with the format of its horizontal alignment, and LayoutText turns that
    // size into the rectangles and the final format that PaintText uses.
    const QSize measured = MeasureText(FFace, Text(FIsDown), font(), format);
    const TTextLayout layout = LayoutText(text, measured.width(), measured.height());
    FTextRect = layout.TextRect;
    FTextClipRect = layout.ClipRect;
    FTextFormat = layout.Format;
    PaintText(FFace, Text(FIsDown), font(), TextColor(FIsDown), isEnabled(), layout);

    FDisplay = SeeThroughImage(FFace);
}

const QImage &TButtonComp::StretchedPicture(bool s, const TRect &r)
{
    // A face is rebuilt at every paint on some systems: stretching a large
    // picture each time would cost its full size in time and memory.
    TStretchedPicture &cache = FStretched[s ? 1 : 0];
    const TBitmap &picture = Bitmap(s);
    const QSize size(r.Width(), r.Height());
    // QImage's cacheKey changes when the pixels change, so a new picture or a new target size
    // causes a fresh stretch. Each state has its own entry, so going down and up does not throw
    // away the other's. A null result is tried again next time.
    if (cache.Key != picture.Image().cacheKey() || cache.Image.size() != size || cache.Image.isNull()) {
        cache.Image = picture.ScaledRGB32(size.width(), size.height());
        cache.Key = picture.Image().cacheKey();
    }
    return cache.Image;
}

void TButtonComp::Paint(QPainter &canvas)
{
    try {
        if (FFaceDirty || FFace.size() != size()) {
            // Set before rebuilding because RebuildFace gives FFace its new size at the start. If
            // it then throws, the size test would pass next time, and this flag is what makes the
            // next paint try again.
            FFaceDirty = true;
            RebuildFace();
        }
        // An inert button skips its face but still gets the overlays below.
        if (!Inert && !FDisplay.isNull())
            canvas.drawImage(0, 0, FDisplay);
        FFaceDirty = false;
        // Systems below code 5 keep no cache: every paint rebuilds the face.
        if (GetOSVersion() < osWinnt4) {
            FFace = QImage();
            FDisplay = QImage();
            FFaceDirty = true;
        }
        PaintOverlays(canvas);
        if (IsFocused() && ShowFocusFrame)
            PaintFocusFrame(canvas);
    } catch (...) {
        // A failed paint shows what was drawn so far; the next paint tries again.
    }
}

// Draws on the canvas rather than into the face, so a changed number or lock mark needs no
// rebuild.
void TButtonComp::PaintOverlays(QPainter &canvas)
{
    const int W = width();
    const int H = height();
    if (ShowNumbers()) {
        DrawNumberRight(canvas, 0, 0, W, H, ControlNumber, clBlue, false);
        if (ProjectInfo.ProjectMode != 0)
            DrawNumberLeft(canvas, 0, 0, W, H, FeedbackAddress, clBlue);
        if (LinkedPages) {
            for (const TLinkedPage &page : *LinkedPages) {
                if (!page.Image || page.Image->isNull())
                    continue;
                // Writes the numbers into the linked page's own image as well, at the button's
                // position instead of at the origin.
                QPainter pageCanvas(page.Image);
                const auto raised = [&page](std::int32_t n) {
                    // Zero stays zero whatever the offset; with an offset of 100, 12 becomes 112.
                    // The unsigned sum wraps around on overflow, which a signed one may not do.
                    return n == 0 ? 0 : int(std::uint32_t(n) + std::uint32_t(page.NumberOffset));
                };
                DrawNumberRight(pageCanvas, x(), y(), W, H, raised(ControlNumber), clBlue, false);
                if (ProjectInfo.ProjectMode != 0)
                    DrawNumberLeft(pageCanvas, x(), y(), W, H, raised(FeedbackAddress), clBlue);
            }
        }
    }
    if (PositionLocked && ShowLockMark)
        DrawLockMark(canvas, W, H);
}

void TButtonComp::PaintFocusFrame(QPainter &canvas)
{
    const int W = width();
    const int H = height();
    int x = 2;
    int y = 2;
    if (DrawnBorderStyle() != TButtonBorderStyle::bs2D) {
        // The frame sits one pixel inside border and frame: widths 3 and 1 give an inset of 5. If
        // that passes the middle, a smaller one is used: with W = 20 and an inset of 15 it becomes
        // 20 / 2 - 4 = 6, with W = 6 it is 0, and 10 is the most.
        x = y = FBorderWidth1 + FFrameWidth + 1;
        if (W / 2 < x)
            x = std::max(0, std::min(W / 2 - 4, 10));
        if (H / 2 < y)
            y = std::max(0, std::min(H / 2 - 4, 10));
    }
    // An outline of the box (x, y, W - x, H - y): its last column is W - x - 1.
    const QRect box(x, y, W - 2 * x - 1, H - 2 * y - 1);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    // White dots over a solid black line leave both colours in the outline, so it shows on dark
    // and light faces alike. Width 0 is Qt's one-pixel cosmetic pen.
    for (const QPen &pen : {QPen(Qt::black, 0, Qt::SolidLine), QPen(Qt::white, 0, Qt::DotLine)}) {
        canvas.setPen(pen);
        switch (DrawnShape()) {
        case TButtonShape::shRectangle:
            canvas.drawRect(box);
            break;
        case TButtonShape::shOval:
            canvas.drawEllipse(box);
            break;
        case TButtonShape::shRoundRect:
            // Qt wants radii, while the corner fields hold full ellipse sizes, hence the halving.
            // The inset comes off first to follow the outer curve: corner 20 with inset 2 gives
            // radius 9, and a corner smaller than the inset gives a square one.
            canvas.drawRoundedRect(box, std::max(DrawableCorner(FXCorner) - x, 0) / 2.0,
                                   std::max(DrawableCorner(FYCorner) - y, 0) / 2.0);
            break;
        }
    }
    canvas.restore();
}
