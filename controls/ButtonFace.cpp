/*
 * Paints a button's look in layers on one 32-bit image in which pure white means see-through.
 * PaintShadedShape has to come first, because it fills the whole face before drawing frame, bevel
 * rings and interior from the outside in; picture and text go on top. For a picture, PlacePicture
 * yields the rectangle that PaintPicture stretches into. For text, the size from MeasureText goes
 * into LayoutText, whose rectangles and flags PaintText draws with, so measuring and drawing must
 * agree on font, flags and line pitch. The gradient of shaped bevels lives in one static image
 * that successive paints overwrite.
 */
#include "controls/ButtonFace.h"

#include <algorithm>
#include <limits>

#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QStringList>

#include "controls/ShapeRaster.h"
#include "platform/Rounding.h"

namespace {

// The mark is a colour, not an alpha value, so anything painted in pure white would vanish. Frame
// and text colours therefore pass through AvoidKeyColor first.
constexpr QRgb SeeThrough = 0xFFFFFFFFu;

TShapeKind KindOf(TButtonShape shape)
{
    switch (shape) {
    case TButtonShape::shOval:
        return TShapeKind::Ellipse;
    case TButtonShape::shRoundRect:
        return TShapeKind::RoundRect;
    default:
        return TShapeKind::Rectangle;
    }
}

QRgb ToQRgbColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

RasterBrush Solid(QRgb color)
{
    return RasterBrush{color, nullptr};
}

// The gradient of one ring: colour a in the top-left part, b in the
// bottom-right part, with an eased band about `steps` pixels wide between.
void PaintGradient(QImage &gradient, const TShadedShapeInput &in, const TColorParts &a, const TColorParts &b, int steps)
{
    const int W = in.Width;
    const int H = in.Height;
    // fill() takes a raw pixel value here, so the 16-bit image needs the colour already packed as
    // 5-6-5.
    gradient.fill(gradient.format() == QImage::Format_RGB16 ? uint(ToRgb565(ToQRgb(b))) : uint(ToQRgb(b)));
    const int s = steps / 2;
    const int m = std::min(W, H) / 2;
    // Widest polygon first: each later one ends a pixel earlier and leaves a thin strip of the one
    // before showing. With steps = 40 the top edge runs from W + 19 down to W - 20, which centres
    // the band on the corner. Counting upwards would leave just the widest polygon visible.
    for (int n = steps - 1; n >= 0; --n) {
        QList<QPoint> polygon;
        // An oval's band follows the line between the top-right and bottom-left corners. Other
        // shapes leave those corners at 45 degrees: for 100 x 40, m is 20 and the line runs
        // (100,0), (80,20), (20,20), (0,40).
        if (in.Shape == TButtonShape::shOval && H < W)
            polygon = {{0, 0}, {W - s + n, 0}, {n - s, H}};
        else if (in.Shape == TButtonShape::shOval)
            polygon = {{0, 0}, {W, n - s}, {0, H - s + n}};
        else
            polygon = {{0, 0}, {W - s + n, 0}, {W - m, m}, {m, H - m}, {0, H - s + n}};
        FillPolygon(gradient, polygon, Solid(ToQRgb(BlendColor(a, b, n, steps))));
    }
}

} // namespace

// Channels outside 0 to 255 wrap instead of saturating: 256 becomes 0.
QRgb ToQRgb(const TColorParts &parts)
{
    return qRgb(parts.R & 0xFF, parts.G & 0xFF, parts.B & 0xFF);
}

// A 100 x 40 face gives 4000 / 100 = 40 steps. As a round rectangle with corners of 30 it is cut
// to 30, and very small corners still leave 2.
int GradientSteps(int width, int height, TButtonShape shape, int xCorner, int yCorner)
{
    const long long area = (long long)width * height;
    int steps = int(std::clamp<long long>(area / 100, 18, 80));
    const int corner = std::max(xCorner, yCorner);
    if (shape == TButtonShape::shRoundRect && steps > corner)
        steps = std::max(2, corner);
    return steps;
}

// Keeps opposite bevels from crossing in the middle: a 40 x 20 face with frame 1 and border 12
// gets 20 / 2 - 1 = 9.
int EffectiveBevel(int borderWidth, int width, int height, int frameWidth, TButtonBorderStyle style)
{
    if (style == TButtonBorderStyle::bs2D)
        return 0;
    return std::min(borderWidth, std::min(width, height) / 2 - frameWidth);
}

// Dividing from 1 upwards and multiplying below keeps this thickness from exceeding the bevel
// itself: 6 becomes 3 at scale 0.5 and at scale 2 alike. Scale 0 leaves these sides without a
// bevel.
int ScaledBevel(int bevel, float borderScale)
{
    const long double scale = borderScale;
    return RoundToIntSaturated(scale >= 1 ? bevel / scale : bevel * scale);
}

// The contents last until the next shaped bevel is painted, so don't keep a reference to the
// pixels across paints.
QImage &GradientImage()
{
    static QImage image;
    return image;
}

void PaintShadedShape(QImage &face, const TShadedShapeInput &in)
{
    const int W = in.Width;
    const int H = in.Height;
    const int F = in.FrameWidth;
    const TShapeKind kind = KindOf(in.Shape);
    const bool shaped = in.Shape != TButtonShape::shRectangle;

    const TColor base = ShiftColor(in.BackColor, 0, true);
    const TColorParts B = SplitRGB(base);
    // Edge A goes to the top and left, edge B to the bottom and right. IsDown swaps which of them
    // is lightened, and that turns a raised bevel into a sunken one.
    const TColorParts edgeA = EdgeColor(B, !in.IsDown, in.BorderContrast);
    const TColorParts edgeB = EdgeColor(B, in.IsDown, in.BorderContrast);
    const int bw = EffectiveBevel(in.BorderWidth, W, H, F, in.BorderStyle);
    const int steps = GradientSteps(W, H, in.Shape, in.XCorner, in.YCorner);
    int bw2 = ScaledBevel(bw, in.BorderScale);
    const long double scale = in.BorderScale;

    face.fill(SeeThrough);

    const RasterBrush frame = Solid(ToQRgbColor(AvoidKeyColor(in.FrameColor)));
    // Each pass fills a whole shape one pixel further in, with corner radii reduced to match.
    // FillShape gets right and bottom bounds one larger than FillRect does for the same inset.
    for (int t = 0; t < F; ++t)
        FillShape(face, kind, {t, t, W - t + 1, H - t + 1}, in.XCorner - t, in.YCorner - t, frame);

    if (!in.TransParent && in.BorderStyle != TButtonBorderStyle::bs2D) {
        QImage &gradient = GradientImage();
        // Without width or height the image is null, and the rings below then stay in the plain
        // colour cB.
        if (shaped)
            gradient = QImage(std::max(W, 0), std::max(H, 0),
                              in.ProjectMode != 1 ? QImage::Format_RGB16 : QImage::Format_RGB32);
        // The shaded style draws one ring per bevel pixel, blending from the edge colour towards
        // the base. Other bevelled styles draw a single ring at blend step 0, and the interior
        // later covers all of it but the bevel width.
        const int rings = in.BorderStyle == TButtonBorderStyle::bsShaded ? bw : 1;
        for (int i = 0; i < rings; ++i) {
            const int E = F + i;
            const TColorParts cA = BlendColor(edgeA, B, i, bw);
            const TColorParts cB = BlendColor(edgeB, B, i, bw);
            if (shaped) {
                RasterBrush ring = Solid(ToQRgb(cB));
                if (in.OSVersion >= osWinnt4 && !gradient.isNull()) {
                    PaintGradient(gradient, in, cA, cB, steps);
                    // Borrows the shared image, which the next ring repaints, so this ring must be
                    // filled before the loop goes on.
                    ring.Pattern = &gradient;
                }
                FillShape(face, kind, {E, E, W - E + 1, H - E + 1}, in.XCorner - E, in.YCorner - E, ring);
            } else if (scale < 1) {
                // Below 1 the left and right sides are the thin ones: at scale 0.5, ring 4 starts
                // F + 2 from the left but F + 4 from the top. The polygon passes through the
                // interior's lower-left and upper-right corners, which mitres the joints; the
                // rectangle under it shows at the bottom and right.
                const int Q = F + RoundToIntSaturated(i * scale);
                FillRect(face, {Q, E, W - Q, H - E}, Solid(ToQRgb(cB)));
                FillPolygon(face, {{Q, E}, {Q, H - E}, {bw2 + F, H - bw - F}, {W - bw2 - F, bw + F}, {W - Q, E}},
                            Solid(ToQRgb(cA)));
            } else {
                // From 1 upwards the top and bottom are the thin sides: at scale 2, ring 4 starts
                // F + 4 from the left and F + 2 from the top.
                const int Q = F + RoundToIntSaturated(i / scale);
                FillRect(face, {E, Q, W - E, H - Q}, Solid(ToQRgb(cB)));
                FillPolygon(face, {{E, Q}, {E, H - Q}, {bw + F, H - bw2 - F}, {W - bw - F, bw2 + F}, {W - E - 1, Q}},
                            Solid(ToQRgb(cA)));
            }
        }
    }

    int inner = bw + F;
    RasterBrush interior = Solid(ToQRgbColor(base));
    // A transparent button keeps just its frame: the bevel was skipped above, and the interior
    // goes back to see-through white right up to the frame.
    if (in.TransParent) {
        interior = Solid(SeeThrough);
        inner = F;
        bw2 = 0;
    }
    switch (in.Shape) {
    case TButtonShape::shRectangle:
        if (scale < 1)
            FillRect(face, {bw2 + F, inner, W - bw2 - F, H - inner}, interior);
        else
            FillRect(face, {inner, bw2 + F, W - inner, H - bw2 - F}, interior);
        break;
    case TButtonShape::shOval:
        FillShape(face, kind, {inner, inner, W - inner + 1, H - inner + 1}, 0, 0, interior);
        break;
    case TButtonShape::shRoundRect:
        // The bounds cannot turn inside out on a small face, and the radii keep at least a quarter
        // of their outer value: XCorner 30 gives 23 for inner 7, but 7 for inner 25.
        FillShape(face, kind, {inner, inner, std::max(W - inner + 1, inner), std::max(H - inner + 1, inner)},
                  std::max(in.XCorner - inner, in.XCorner / 4), std::max(in.YCorner - inner, in.YCorner / 4), interior);
        break;
    }
}

// The result is cut to the area inside the inset, and since the picture is stretched into it, one
// that is too large shrinks instead of being cropped. With Width 100 and inset 6, a centred
// picture 200 wide starts at x = -50 and ends up from 6 to 94.
TRect PlacePicture(const TPictureInput &in)
{
    // Offsets and sizes read from a record may be any integer: work in 64 bits.
    long long inset = in.FrameWidth;
    if (in.BorderStyle != TButtonBorderStyle::bs2D && !in.TransParent)
        inset += std::min(5, in.BorderWidth1);
    const long long W = in.Width;
    const long long H = in.Height;
    const long long w = in.PictureWidth;
    const long long h = in.PictureHeight;
    long long x = 0;
    switch (in.HAlign) {
    case THAlign::haLeft:
        x = inset;
        break;
    case THAlign::haCenter:
        x = (W - w) / 2;
        break;
    case THAlign::haRight:
        x = W - w - inset;
        break;
    case THAlign::haCustom:
        x = inset + in.Left;
        break;
    }
    long long y = 0;
    switch (in.VAlign) {
    case TVAlign::vaTop:
        y = inset;
        break;
    case TVAlign::vaCenter:
        y = (H - h) / 2;
        break;
    case TVAlign::vaBottom:
        y = H - h - inset;
        break;
    case TVAlign::vaCustom:
        y = inset + in.Top;
        break;
    }
    const long long left = std::max(x, inset);
    const long long top = std::max(y, inset);
    // Right and bottom are held at or beyond left and top, so a lack of room gives an empty
    // rectangle, which PaintPicture skips.
    const long long right = std::max(std::min(x + w, W - inset), left);
    const long long bottom = std::max(std::min(y + h, H - inset), top);
    const auto fit = [](long long v) {
        return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return {fit(left), fit(top), fit(right), fit(bottom)};
}

void PaintPicture(QImage &face, const TBitmap &picture, const TRect &r, bool transparent)
{
    if (picture.Empty() || r.Width() <= 0 || r.Height() <= 0)
        return;
    PaintStretchedPicture(face, picture.ScaledRGB32(r.Width(), r.Height()), r, transparent);
}

void PaintStretchedPicture(QImage &face, const QImage &stretched, const TRect &r, bool transparent)
{
    // A picture of another size is ignored, not rescaled, because the copy below maps pixels one
    // to one.
    if (stretched.isNull() || stretched.size() != QSize(r.Width(), r.Height()))
        return;
    const QRgb key = stretched.pixel(0, stretched.height() - 1);
    for (int y = 0; y < stretched.height(); ++y) {
        const int fy = r.Top + y;
        if (fy < 0 || fy >= face.height())
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(stretched.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(face.scanLine(fy));
        for (int x = 0; x < stretched.width(); ++x) {
            const int fx = r.Left + x;
            if (fx >= 0 && fx < face.width() && !(transparent && src[x] == key))
                dst[fx] = src[x];
        }
    }
    // Inside the picture nothing may stay see-through.
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, face.height()); ++y) {
        // Also covers background pixels that showed through the key colour. It has to follow the
        // copy, since the picture may bring pure white of its own.
        auto *row = reinterpret_cast<QRgb *>(face.scanLine(y));
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, face.width()); ++x)
            row[x] =
                qRgb(std::min(qRed(row[x]), KeyCap), std::min(qGreen(row[x]), KeyCap), std::min(qBlue(row[x]), KeyCap));
    }
}

// Vertical alignment stays at the top because LayoutText has already placed the block; haCustom
// falls back to left.
int TextFormatFor(THAlign horz)
{
    int align = Qt::AlignLeft;
    if (horz == THAlign::haCenter)
        align = Qt::AlignHCenter;
    else if (horz == THAlign::haRight)
        align = Qt::AlignRight;
    return align | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextShowMnemonic;
}

// With Width 100, frame 1 and a border of 6, the inset is 2 + 5 = 7, and a right-aligned text 40
// wide starts at 100 - 40 - 7 - 1 = 52. A centred text wider than the face gets a negative left,
// and the clip rectangle cuts it.
TTextLayout LayoutText(const TTextInput &in, int tw, int th)
{
    const int W = in.Width;
    const int H = in.Height;
    const int F = in.FrameWidth;
    int inset = F + 1;
    if (in.BorderStyle != TButtonBorderStyle::bs2D && !in.TransParent)
        inset += std::min(5, in.BorderWidth1);

    TTextLayout out;
    out.Format = TextFormatFor(in.Horz);
    int left = inset;
    if (in.Horz == THAlign::haCenter)
        left = (W - tw) / 2;
    else if (in.Horz == THAlign::haRight)
        left = W - tw - inset - 1;
    int top = inset;
    if (in.Vert == TVAlign::vaCenter)
        top = (H - th) / 2;
    else if (in.Vert == TVAlign::vaBottom)
        top = H - th - inset - 1;
    out.TextRect = {left, top, left + tw, top + th};

    const int c = F + 1; // the bevel does not count here
    TRect clip{std::max(c, left), std::max(c, top), std::min(std::max(W - c - 1, 0), out.TextRect.Right),
               std::min(std::max(H - c - 1, 0), out.TextRect.Bottom)};
    clip.Right = std::max(clip.Right, clip.Left);
    clip.Bottom = std::max(clip.Bottom, clip.Top);
    out.ClipRect = clip;

    // Pressed text moves 2 down, and 2 right unless the scale is below 0.5. Text and clip move
    // together, so the same part of the text stays visible.
    if (in.IsDown && (!in.SameSetup || in.Shape != TButtonShape::shRectangle)) {
        const int dx = in.BorderScale >= 0.5f ? 2 : 0;
        for (TRect *r : {&out.TextRect, &out.ClipRect}) {
            r->Left += dx;
            r->Right += dx;
            r->Top += 2;
            r->Bottom += 2;
        }
    }
    return out;
}

QString NormalizeLineBreaks(const QString &text)
{
    QString result = text;
    // Pairs go first; otherwise CR LF would turn into two line breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

QFont FaceFont(const QFont &font)
{
    QFont aliased = font;
    aliased.setStyleStrategy(QFont::NoAntialias);
    return aliased;
}

namespace {

// Font tables are big-endian. The casts to unsigned keep bytes above 127 from sign-extending, and
// the caller must ensure that at + 1 lies within the table.
std::uint16_t TableWord(const QByteArray &table, int at)
{
    return std::uint16_t((std::uint8_t(table[at]) << 8) | std::uint8_t(table[at + 1]));
}

} // namespace

int LinePitch(const QFont &font, const QPaintDevice *device)
{
    const QFontMetrics metrics(FaceFont(font), device);
    // Qt takes the line height of some faces (Tahoma among them) from metrics
    // that leave no room for descenders and accents, so successive lines touch;
    // Windows spaces lines by the face's own ascent and descent for Windows.
    const QRawFont raw = QRawFont::fromFont(FaceFont(font));
    const QByteArray head = raw.fontTable("head");
    const QByteArray os2 = raw.fontTable("OS/2");
    // These sizes cover the last words read below, at 18 and 76. A missing or short table falls
    // back to Qt's spacing.
    if (head.size() < 20 || os2.size() < 78)
        return metrics.lineSpacing();
    const int unitsPerEm = TableWord(head, 18);
    if (unitsPerEm == 0)
        return metrics.lineSpacing();
    const qreal scale = raw.pixelSize() / unitsPerEm;
    // Design units scale to pixels: at 16 pixels and 2048 units per em, 2050 and 420 give 16 + 3 =
    // 19.
    const int windows = qRound(TableWord(os2, 74) * scale) + qRound(TableWord(os2, 76) * scale);
    return std::max(metrics.lineSpacing(), windows);
}

QSize MeasureText(const QImage &face, const QString &text, const QFont &font, int format)
{
    const QFontMetrics metrics(FaceFont(font), &face);
    const QString normalized = NormalizeLineBreaks(text);
    const QRect area(0, 0, face.width(), face.height());
    const QStringList lines = normalized.split(u'\n');
    if (lines.size() == 1)
        return metrics.boundingRect(area, format, normalized).size();
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.boundingRect(area, format, line).width());
    // Matches PaintText, which puts lines one pitch apart and gives the last its plain height: 3
    // lines at pitch 19 and height 17 take 2 * 19 + 17 = 55.
    return {width, int(lines.size() - 1) * LinePitch(font, &face) + metrics.height()};
}

void PaintText(QImage &face, const QString &text, const QFont &font, TColor color, bool enabled,
               const TTextLayout &layout)
{
    const TRect &clip = layout.ClipRect;
    if (clip.Width() <= 0 || clip.Height() <= 0 || text.isEmpty())
        return;
    const QString lines = NormalizeLineBreaks(text);
    const TRect &t = layout.TextRect;
    const QRect textRect(t.Left, t.Top, t.Width(), t.Height());
    QPainter painter(&face);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(FaceFont(font));
    painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
    // Each line on its own, one line pitch below the one before.
    const auto draw = [&](const QRect &rect) {
        const QStringList each = lines.split(u'\n');
        if (each.size() == 1) {
            painter.drawText(rect, layout.Format, lines);
            return;
        }
        const int pitch = LinePitch(font, &face);
        const int height = painter.fontMetrics().height();
        for (int i = 0; i < each.size(); ++i)
            painter.drawText(QRect(rect.left(), rect.top() + i * pitch, rect.width(), height), layout.Format, each[i]);
    };
    if (enabled) {
        painter.setPen(QColor(ToQRgbColor(AvoidKeyColor(color))));
        draw(textRect);
    } else {
        // Disabled text looks engraved: a light copy one pixel down and right, then the dark text
        // over it. The order matters, as the light copy would otherwise cover the dark strokes.
        painter.setPen(QColor(192, 192, 192));
        draw(textRect.translated(1, 1));
        painter.setPen(QColor(96, 96, 96));
        draw(textRect);
    }
}
