/*
 * Draws a bevelled panel whose face can carry a tiled wallpaper or show the parent's drawing, and
 * rescales child widgets when the panel's size changes. Painting runs from paintEvent through
 * Paint: PaintPanel lays down bevels, border, fill and caption, and the wallpaper or the parent's
 * picture then goes on top. Scaling depends on Loaded having stored the panel size and the child
 * rectangles once; resizeEvent calls Resize, which hands that record to ScaleChildAxis. Records
 * and children are paired by list position, so the child list must keep its order between the two
 * calls.
 */
#include "controls/TAutoPanel.h"

#include <algorithm>

#include "controls/ChildScaling.h"

namespace {

// One-pixel bevel lines of width rings; rect shrinks by width on every side.
void Frame3D(QPainter &canvas, QRect &rect, const QColor &topColor, const QColor &bottomColor, int width)
{
    // The loop ends early once the rectangle is used up, so a width larger than the panel does no
    // harm. A 10 x 10 rectangle with width 2 gets two rings and leaves 6 x 6 at offset 2.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left();
        const int t = rect.top();
        const int r = rect.left() + rect.width() - 1;
        const int b = rect.top() + rect.height() - 1;
        canvas.fillRect(QRect(l, t, r - l, 1), topColor);     // top, without the last column
        canvas.fillRect(QRect(l, t + 1, 1, b - t), topColor); // left, below the top row
        canvas.fillRect(QRect(r, t, 1, b - t), bottomColor);  // right, above the bottom row
        // Drawn last because it spans the full width: it overwrites the bottom-left pixel that the
        // left line has just painted, so that corner takes bottomColor, as the top-right one does.
        canvas.fillRect(QRect(l, b, r - l + 1, 1), bottomColor);
        rect.adjust(1, 1, -1, -1);
    }
}

// A value other than bvLowered gets the raised colours, bvSpace included; callers filter out
// bvNone beforehand.
void BevelColors(TPanelBevel bevel, QColor &top, QColor &bottom)
{
    top = ToQColor(bevel == TPanelBevel::bvLowered ? clBtnShadow : clBtnHighlight);
    bottom = ToQColor(bevel == TPanelBevel::bvLowered ? clBtnHighlight : clBtnShadow);
}

} // namespace

TAutoPanel::TAutoPanel(QWidget *owner) : QWidget(owner)
{
    // Qt then skips erasing the background before a paint event, so PaintPanel has to cover the
    // whole widget with its rings and the final fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAutoPanel::SetWallpaper(const QImage &picture)
{
    FWallpaper = picture;
    update();
}

void TAutoPanel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    update();
}

void TAutoPanel::SetColor(TColor value)
{
    FColor = value;
    update();
}

void TAutoPanel::SetBevelOuter(TPanelBevel value)
{
    FBevelOuter = value;
    update();
}

void TAutoPanel::SetBevelInner(TPanelBevel value)
{
    FBevelInner = value;
    update();
}

void TAutoPanel::SetBevelWidth(int value)
{
    // A bevel is switched off through bvNone, not through its width, so the width stays at 1 or
    // more. Paint adds the same width when it works out the wallpaper area.
    FBevelWidth = std::max(value, 1);
    update();
}

void TAutoPanel::SetBorderWidth(int value)
{
    FBorderWidth = std::max(value, 0);
    update();
}

void TAutoPanel::SetCaption(const QString &value)
{
    FCaption = value;
    update();
}

void TAutoPanel::SetAlignment(Qt::Alignment value)
{
    FAlignment = value;
    update();
}

// Keeps the order of QObject::children(), which Loaded and Resize depend on to match a child with
// its record. Child windows such as dialogs are left out, as their positions are not relative to
// the panel.
QList<QWidget *> TAutoPanel::Children() const
{
    QList<QWidget *> result;
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow())
            result.append(widget);
    }
    return result;
}

void TAutoPanel::Loaded()
{
    // -1 marks a size not yet recorded. After the first call both fields hold real sizes, so later
    // calls leave the design geometry as it is.
    if (FDesignWidth != -1 || FDesignHeight != -1)
        return;
    FChildGeometry.clear();
    for (QWidget *child : Children())
        FChildGeometry.append({child->x(), child->y(), child->width(), child->height()});
    FDesignWidth = width();
    FDesignHeight = height();
}

void TAutoPanel::Resize()
{
    // Emitted ahead of the early returns, so listeners hear of a resize even when no scaling flag
    // is set or Loaded has not run.
    emit OnResize();
    if (!FAutoChildPosLeft && !FAutoChildPosTop && !FAutoChildWidth && !FAutoChildHeight)
        return;
    if (FDesignWidth == -1 || FDesignHeight == -1)
        return;
    const QList<QWidget *> children = Children();
    // Children appended after Loaded have no record and keep their geometry; if children have
    // gone, the surplus records are ignored.
    const qsizetype count = std::min(children.size(), FChildGeometry.size());
    for (qsizetype i = 0; i < count; ++i) {
        QWidget *child = children[i];
        const TChildGeometry &g = FChildGeometry[i];
        const TAxisPlacement h = ScaleChildAxis(FAutoChildPosLeft, FAutoChildWidth, {g.Left, g.Width},
                                                {child->x(), child->width()}, width(), FDesignWidth);
        const TAxisPlacement v = ScaleChildAxis(FAutoChildPosTop, FAutoChildHeight, {g.Top, g.Height},
                                                {child->y(), child->height()}, height(), FDesignHeight);
        child->setGeometry(h.Pos, v.Pos, std::max(h.Size, 0), std::max(v.Size, 0));
    }
}

void TAutoPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void TAutoPanel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    Paint(canvas);
}

// Works from the outside in: each Frame3D call shrinks rect, so the order of the calls decides the
// nesting. With both bevels on, bevel width 1 and border width 3, the rings take 5 pixels per
// side, and a 100 x 40 panel keeps 90 x 30 for fill and caption.
void TAutoPanel::PaintPanel(QPainter &canvas)
{
    QRect rect = this->rect();
    QColor top;
    QColor bottom;
    if (FBevelOuter != TPanelBevel::bvNone) {
        BevelColors(FBevelOuter, top, bottom);
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    const QColor color = ToQColor(FColor);
    Frame3D(canvas, rect, color, color, FBorderWidth);
    if (FBevelInner != TPanelBevel::bvNone) {
        BevelColors(FBevelInner, top, bottom);
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    canvas.fillRect(rect, color);
    if (!FCaption.isEmpty()) {
        canvas.setPen(palette().color(QPalette::WindowText));
        canvas.setFont(font());
        // Just the horizontal part of FAlignment is used; the caption is one line, centred
        // vertically.
        canvas.drawText(rect, int((FAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine),
                        FCaption);
    }
}

void TAutoPanel::Paint(QPainter &canvas)
{
    PaintPanel(canvas);
    // A wallpaper takes precedence over transparency. Without one, the parent's picture is drawn
    // over the whole panel, including what PaintPanel has just painted.
    if (FWallpaper.isNull() && FTransparent) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        // A new QImage holds undefined pixels, so it is filled first; places that neither the
        // parent nor a sibling draws then show the background colour.
        image.fill(parentWidget() ? parentWidget()->palette().color(parentWidget()->backgroundRole())
                                  : palette().color(backgroundRole()));
        {
            // The enclosing block ends this painter before the image is drawn onto the canvas.
            QPainter imageCanvas(&image);
            DrawParentBackground(this, imageCanvas);
        }
        canvas.drawImage(0, 0, image);
        return;
    }
    const int pw = FWallpaper.width();
    const int ph = FWallpaper.height();
    if (FWallpaper.isNull() || pw <= 0 || ph <= 0)
        return;
    // The same total inset that PaintPanel's rings take, so the tiles start where its fill starts.
    int b = FBorderWidth;
    if (FBevelOuter != TPanelBevel::bvNone)
        b += FBevelWidth;
    if (FBevelInner != TPanelBevel::bvNone)
        b += FBevelWidth;
    const QRect inner = rect().adjusted(b, b, -b, -b);
    const int nx = (width() - 2 * b) / pw;
    const int ny = (height() - 2 * b) / ph;
    if (nx < 0 || ny < 0 || inner.isEmpty())
        return;
    canvas.save();
    canvas.setClipRect(inner);
    // The loops include nx and ny to cover the remainder, and the clip cuts what sticks out. An
    // inner width of 90 with 40-pixel tiles gives nx = 2: tiles at 0, 40 and 80, the last showing
    // 10 columns.
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j)
            canvas.drawImage(inner.left() + i * pw, inner.top() + j * ph, FWallpaper);
    }
    canvas.restore();
}

void TAutoPanel::DrawParentBackground(QWidget *control, QPainter &canvas)
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    canvas.save();
    // Moves the canvas into the parent's coordinates: for a control at (30, 20), the parent's
    // pixel (30, 20) lands on canvas (0, 0).
    canvas.translate(-control->x(), -control->y());
    canvas.setClipRect(parent->rect(), Qt::IntersectClip);
    // The parent's own drawing: its background and paint handler, then the
    // controls stacked beneath this one, bottom first. Qt places the top-left
    // corner of the rendered region, not the parent's origin, at the offset.
    const QRect area = control->geometry() & parent->rect();
    if (!area.isEmpty())
        parent->render(&canvas, area.topLeft(), QRegion(area), QWidget::DrawWindowBackground);
    // The child list runs from bottom to top, so stopping at the control leaves out both the
    // control and what lies above it. The parent was rendered without DrawChildren for the same
    // reason: otherwise the control would be asked to paint itself again.
    for (QObject *object : parent->children()) {
        if (object == control)
            break;
        auto *sibling = qobject_cast<QWidget *>(object);
        if (!sibling || sibling->isWindow() || !sibling->isVisibleTo(parent) ||
            !sibling->geometry().intersects(control->geometry()))
            continue;
        sibling->render(&canvas, sibling->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    canvas.restore();
}
