#pragma once
// The shaded button's look as plain functions: the background with frame,
// bevel rings and interior; the placed picture; the placed text. They paint
// into the button's face image, whose pure white is see-through.

#include <cstdint>

#include <QFont>
#include <QImage>
#include <QString>

#include "controls/ColorMath.h"
#include "controls/ControlTypes.h"
#include "controls/OSVersion.h"
#include "controls/TBitmap.h"

struct TShadedShapeInput {
    int Width = 0;
    int Height = 0;
    TButtonShape Shape = TButtonShape::shRectangle;
    TButtonBorderStyle BorderStyle = TButtonBorderStyle::bsShaded;
    TColor BackColor = 0;
    bool IsDown = false;
    int BorderContrast = 75;
    int BorderWidth = 6; // of the state shown
    int XCorner = 30;
    int YCorner = 30;
    int FrameWidth = 1;
    TColor FrameColor = clBlack;
    bool TransParent = false;
    float BorderScale = 0;
    TOSVersion OSVersion = osUnknown;
    std::uint8_t ProjectMode = 0;
};

// Steps of the eased band of the gradient image of shaped buttons.
int GradientSteps(int width, int height, TButtonShape shape, int xCorner, int yCorner);
// The bevel width actually drawn: limited by the size and the frame, 0 when flat.
int EffectiveBevel(int borderWidth, int width, int height, int frameWidth, TButtonBorderStyle style);
// The thickness of the bevels on the rectangle's second pair of sides.
int ScaledBevel(int bevel, float borderScale);

// Scratch image of the gradient rings, shared by all buttons.
QImage &GradientImage();

void PaintShadedShape(QImage &face, const TShadedShapeInput &in);

// The face's size and the frame and border around its inside, which both the
// picture and the text are placed within.
struct TFaceFrame {
    int Width = 0;
    int Height = 0;
    int FrameWidth = 1;
    TButtonBorderStyle BorderStyle = TButtonBorderStyle::bsShaded;
    bool TransParent = false;
    int BorderWidth1 = 6;
};

struct TPictureInput : TFaceFrame {
    int PictureWidth = 0; // effective width and height of the picture
    int PictureHeight = 0;
    THAlign HAlign = THAlign::haCenter;
    TVAlign VAlign = TVAlign::vaBottom;
    int Left = 0;
    int Top = 0;
};

TRect PlacePicture(const TPictureInput &in);
// Draws the picture stretched into r; with transparent, its bottom-left pixel's
// colour is left out. No pixel inside r stays see-through white afterwards.
void PaintPicture(QImage &face, const TBitmap &picture, const TRect &r, bool transparent);
// The same with the picture already stretched to r's size (TBitmap::ScaledRGB32).
void PaintStretchedPicture(QImage &face, const QImage &stretched, const TRect &r, bool transparent);

struct TTextInput : TFaceFrame {
    THAlign Horz = THAlign::haCenter;
    TVAlign Vert = TVAlign::vaCenter;
    bool IsDown = false;
    bool SameSetup = false;
    TButtonShape Shape = TButtonShape::shRectangle;
    float BorderScale = 0;
};

struct TTextLayout {
    TRect TextRect;
    TRect ClipRect;
    int Format = 0; // Qt text flags
};

// Flags the text is measured and drawn with: the horizontal alignment, tabs
// expanded, "&" marking the accelerator; lines break only at line breaks.
int TextFormatFor(THAlign horz);
// Where a text block of tw x th pixels goes, and the part of it that is drawn.
TTextLayout LayoutText(const TTextInput &in, int tw, int th);
// Line breaks of any platform (CR, LF, CR LF) as Qt draws them.
QString NormalizeLineBreaks(const QString &text);
// The font the face is drawn with: aliased, so that no text pixel blends into
// the see-through white.
QFont FaceFont(const QFont &font);
// Baseline to baseline of a text's successive lines: the larger of Qt's line
// spacing and the face's Windows line height.
int LinePitch(const QFont &font, const QPaintDevice *device);
// Lines are placed LinePitch apart.
QSize MeasureText(const QImage &face, const QString &text, const QFont &font, int format);
void PaintText(QImage &face, const QString &text, const QFont &font, TColor color, bool enabled,
               const TTextLayout &layout);

QRgb ToQRgb(const TColorParts &parts);
