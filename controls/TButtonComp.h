#pragma once
// A custom-drawn push button with an up look and a down look: per state a
// background colour, text, text colour, picture and border width; shaped as a
// rectangle, oval or rounded rectangle, with a flat, 3D or shaded bevel and a
// frame. Momentary, latching (Lock) or one of a radio group (Group). The look
// is cached in an off-screen face whose pure white is see-through.

#include <cstdint>

#include <QImage>
#include <QPainter>
#include <QString>

#include "controls/ControlTypes.h"
#include "controls/TBitmap.h"
#include "controls/TPanelGraphicControl.h"

class QShortcut;

class TButtonComp : public TPanelGraphicControl
{
    Q_OBJECT

public:
    explicit TButtonComp(QWidget *owner = nullptr);
    ~TButtonComp() override;

    bool IsDown() const { return FIsDown; }
    void SetIsDown(bool value);
    bool SameSetup() const { return FSameSetup; }
    void SetSameSetup(bool value);
    const TBitmap &Bitmap1() const { return FBitmap1; }
    void SetBitmap1(const TBitmap &value);
    const TBitmap &Bitmap2() const { return FBitmap2; }
    void SetBitmap2(const TBitmap &value);
    bool BitmapTransParent() const { return FBitmapTransParent; }
    void SetBitmapTransParent(bool value);
    THAlign BitmapHAlign() const { return FBitmapHAlign; }
    void SetBitmapHAlign(THAlign value);
    TVAlign BitmapVAlign() const { return FBitmapVAlign; }
    void SetBitmapVAlign(TVAlign value);
    int BitmapLeft() const { return FBitmapLeft; }
    void SetBitmapLeft(int value);
    int BitmapTop() const { return FBitmapTop; }
    void SetBitmapTop(int value);
    bool BitmapAutoSize() const { return FBitmapAutoSize; }
    void SetBitmapAutoSize(bool value);
    // The picture size: that of the current state's bitmap while auto-sizing,
    // else the stored size.
    int BitmapWidth() const;
    void SetBitmapWidth(int value);
    int BitmapHeight() const;
    void SetBitmapHeight(int value);
    TColor BackColor1() const { return FBackColor1; }
    void SetBackColor1(TColor value);
    TColor BackColor2() const { return FBackColor2; }
    void SetBackColor2(TColor value);
    int BorderContrast() const { return FBorderContrast; }
    void SetBorderContrast(int value);
    TButtonBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TButtonBorderStyle value);
    int BorderWidth1() const { return FBorderWidth1; }
    void SetBorderWidth1(int value);
    int BorderWidth2() const { return FBorderWidth2; }
    float BorderScale() const { return FBorderScale; }
    void SetBorderScale(float value);
    QString Text1() const { return FText1; }
    void SetText1(const QString &value);
    QString Text2() const { return FText2; }
    void SetText2(const QString &value);
    TColor TextColor1() const { return FTextColor1; }
    void SetTextColor1(TColor value);
    TColor TextColor2() const { return FTextColor2; }
    void SetTextColor2(TColor value);
    THAlign TextHorz() const { return FTextHorz; }
    void SetTextHorz(THAlign value);
    TVAlign TextVert() const { return FTextVert; }
    void SetTextVert(TVAlign value);
    int Group() const { return FGroup; }
    void SetGroup(int value);
    bool Lock() const { return FLock; }
    void SetLock(bool value);
    TButtonShape Shape() const { return FShape; }
    void SetShape(TButtonShape value);
    int XCorner() const { return FXCorner; }
    void SetXCorner(int value);
    int YCorner() const { return FYCorner; }
    void SetYCorner(int value);
    int FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(int value);
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor value);
    bool TransParent() const { return FTransParent; }
    void SetTransParent(bool value);

    // Plain published fields without behaviour: the button never takes the
    // keyboard focus.
    bool Cancel = false;
    int TabOrder = -1;
    bool TabStop = true;

    // Host fields carried by the record and the device image.
    QString SubPageLink;
    std::int32_t DeviceNumber = 0;
    bool DeviceOption = false;

    // Values of state s (false up, true down).
    TColor BackColor(bool s) const { return s ? FBackColor2 : FBackColor1; }
    QString Text(bool s) const { return s ? FText2 : FText1; }
    TColor TextColor(bool s) const { return s ? FTextColor2 : FTextColor1; }
    const TBitmap &Bitmap(bool s) const { return s ? FBitmap2 : FBitmap1; }
    int BorderWidth(bool s) const { return s ? FBorderWidth2 : FBorderWidth1; }
    // Set state s, or both states while SameSetup (except while loading).
    void SetBackColorFor(bool s, TColor color);
    void SetTextFor(bool s, const QString &text);
    void SetTextColorFor(bool s, TColor color);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    // An accelerator key: clicks when it is the caption's "&" character and
    // the button is enabled; true when handled.
    bool CMDialogChar(QChar key);
    // Offers the key to the buttons below root in the platform's order (a
    // parent's windowless controls, then its other children's) until one
    // handles it; true when one did.
    static bool DispatchDialogChar(QWidget &root, QChar key);
    // Sibling broadcast: sender went down; a down button of its group goes up.
    void CMGroupDown(TButtonComp *sender);

    bool ApplyFeedback(std::uint8_t kind, std::int32_t address, const QVariant &value) override;
    void WriteDeviceImage(QIODevice &stream) override;
    void ReadFromStream(QIODevice &stream) override;
    void WriteToStream(QIODevice &stream) override;

    // Draws the button as its paint handler does; errors end the painting quietly.
    void Paint(QPainter &canvas);

    const QImage &Face() const { return FFace; }
    bool FaceDirty() const { return FFaceDirty; }
    bool Loading() const { return FLoading; }
    TRect PictureRect() const { return FPictureRect; }
    TRect TextRect() const { return FTextRect; }
    TRect TextClipRect() const { return FTextClipRect; }
    int TextFormat() const { return FTextFormat; }

    // The press gate shared by all buttons.
    static bool ClickAccepted();
    static std::uint32_t LastMouseDownTick();
    static constexpr std::int32_t PressGateMs = 100;

    QSize sizeHint() const override { return {80, 40}; }

protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Click() override;
    void FontChanged() override;
    void EnabledChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Marks the face for a rebuild at the next paint, and asks for that paint.
    void InvalidateFace();
    // Paints at once: on screen when shown, else into a scratch surface.
    void PaintNow();
    void CMTextChanged();
    void AutoSizePicture();
    void RebuildFace();
    // Bitmap(s) stretched to r's size, kept until the picture or the size changes.
    const QImage &StretchedPicture(bool s, const TRect &r);
    void PaintFocusFrame(QPainter &canvas);
    void PaintOverlays(QPainter &canvas);
    // The looks that stored values draw: an unknown ordinal as the new button's.
    TButtonShape DrawnShape() const { return KnownOr(FShape, TButtonShape::shRoundRect, TButtonShape::shRectangle); }
    TButtonBorderStyle DrawnBorderStyle() const
    {
        return KnownOr(FBorderStyle, TButtonBorderStyle::bsShaded, TButtonBorderStyle::bsShaded);
    }
    THAlign DrawnTextHorz() const { return KnownOr(FTextHorz, THAlign::haCustom, THAlign::haCenter); }
    TVAlign DrawnTextVert() const { return KnownOr(FTextVert, TVAlign::vaCustom, TVAlign::vaCenter); }
    THAlign DrawnBitmapHAlign() const { return KnownOr(FBitmapHAlign, THAlign::haCustom, THAlign::haCenter); }
    TVAlign DrawnBitmapVAlign() const { return KnownOr(FBitmapVAlign, TVAlign::vaCustom, TVAlign::vaBottom); }

    bool FIsDown = false;
    bool FSameSetup = false;
    TBitmap FBitmap1;
    TBitmap FBitmap2;
    bool FBitmapTransParent = false;
    THAlign FBitmapHAlign = THAlign::haCenter;
    TVAlign FBitmapVAlign = TVAlign::vaBottom;
    int FBitmapLeft = 0;
    int FBitmapTop = 0;
    bool FBitmapAutoSize = true;
    int FBitmapWidth = 0;
    int FBitmapHeight = 0;
    TColor FBackColor1 = RGBColor(225, 225, 225);
    TColor FBackColor2 = RGBColor(225, 225, 225);
    int FBorderContrast = 75;
    TButtonBorderStyle FBorderStyle = TButtonBorderStyle::bsShaded;
    int FBorderWidth1 = 6;
    int FBorderWidth2 = 3;
    float FBorderScale = 0;
    QString FText1 = QStringLiteral("按钮");
    QString FText2 = QStringLiteral("按钮");
    TColor FTextColor1 = clBlue;
    TColor FTextColor2 = clBlue;
    THAlign FTextHorz = THAlign::haCenter;
    TVAlign FTextVert = TVAlign::vaCenter;
    int FGroup = 0;
    bool FLock = false;
    TButtonShape FShape = TButtonShape::shRectangle;
    int FXCorner = 30;
    int FYCorner = 30;
    int FFrameWidth = 1;
    TColor FFrameColor = clBlack;
    bool FTransParent = false;

    // The bytes a record held for the texts; written back while a text is unchanged.
    QByteArray FText1AsRead;
    QByteArray FText2AsRead;
    QByteArray FSubPageLinkAsRead;

    QString FCaption;
    QShortcut *FAccelerator = nullptr;
    struct TStretchedPicture {
        qint64 Key = 0;
        QImage Image;
    };
    TStretchedPicture FStretched[2];
    QImage FFace;
    QImage FDisplay; // the face with its white made see-through
    bool FFaceDirty = true;
    bool FLoading = false;
    TRect FPictureRect;
    TRect FTextRect;
    TRect FTextClipRect;
    int FTextFormat = 0;
};
