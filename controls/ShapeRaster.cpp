/*
 * Fills rectangles, ellipses, rounded rectangles and polygons in a QImage without blending, one
 * row at a time. Each fill works out the columns of a row that lie inside and passes them to
 * FillSpan, which clips them to the image and writes the solid or pattern colour in the image's
 * pixel format. ShapeRowSpan holds the geometry of FillShape and touches no image, so it can also
 * be asked on its own.
 */
#include "controls/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Guards the floor and ceiling of exact insets against rounding noise.
constexpr double Epsilon = 1e-9;

QRgb PatternPixel(const QImage &pattern, int x, int y)
{
    const int w = pattern.width();
    const int h = pattern.height();
    // The remainder of a negative number is negative in C++, hence the second step: x = -3 with w
    // = 8 gives 5. Tiles start at the image's origin, so neighbouring fills line up.
    const int px = ((x % w) + w) % w;
    const int py = ((y % h) + h) % h;
    if (pattern.format() == QImage::Format_RGB16)
        return FromRgb565(reinterpret_cast<const quint16 *>(pattern.constScanLine(py))[px]);
    if (pattern.depth() == 32)
        return reinterpret_cast<const QRgb *>(pattern.constScanLine(py))[px] | 0xFF000000u;
    return pattern.pixel(px, py);
}

// Both x0 and x1 belong to the span. Callers may pass columns outside the image, since clipping
// happens here.
void FillSpan(QImage &image, int y, int x0, int x1, const RasterBrush &brush)
{
    if (y < 0 || y >= image.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width() - 1);
    if (x0 > x1)
        return;
    // A null pattern image counts as none, which also keeps PatternPixel from dividing by a width
    // of 0.
    const bool pattern = brush.Pattern && !brush.Pattern->isNull();
    if (image.format() == QImage::Format_RGB16) {
        auto *row = reinterpret_cast<quint16 *>(image.scanLine(y));
        const quint16 solid = ToRgb565(brush.Color);
        for (int x = x0; x <= x1; ++x)
            row[x] = pattern ? ToRgb565(PatternPixel(*brush.Pattern, x, y)) : solid;
        return;
    }
    if (image.depth() == 32) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const QRgb solid = brush.Color | 0xFF000000u;
        for (int x = x0; x <= x1; ++x)
            row[x] = pattern ? PatternPixel(*brush.Pattern, x, y) : solid;
        return;
    }
    for (int x = x0; x <= x1; ++x)
        image.setPixel(x, y, pattern ? PatternPixel(*brush.Pattern, x, y) : brush.Color | 0xFF000000u);
}

} // namespace

quint16 ToRgb565(QRgb color)
{
    // The low bits of each channel are dropped: red 255, green 128, blue 64 becomes 0xFC08.
    return quint16(((qRed(color) >> 3) << 11) | ((qGreen(color) >> 2) << 5) | (qBlue(color) >> 3));
}

QRgb FromRgb565(quint16 pixel)
{
    const int r = (pixel >> 11) & 0x1F;
    const int g = (pixel >> 5) & 0x3F;
    const int b = pixel & 0x1F;
    // Repeating the top bits at the bottom maps 31 to 255 and 0 to 0, and ToRgb565 gets the same
    // pixel back.
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

bool ShapeRowSpan(TShapeKind kind, const TRect &box, int cornerWidth, int cornerHeight, int y, int &x0, int &x1)
{
    // A shape leaves out the last column and row of its box: edges 0 and 10 give n = 9, columns 0
    // to 8. FillRect would fill 0 to 9.
    const long long n = (long long)box.Right - 1 - box.Left;
    const long long m = (long long)box.Bottom - 1 - box.Top;
    // On this return x0 and x1 are left as they were.
    if (n <= 0 || m <= 0 || y < box.Top || y >= box.Top + m)
        return false;
    double ra = 0;
    double rb = 0;
    if (kind == TShapeKind::Ellipse) {
        ra = n / 2.0;
        rb = m / 2.0;
    } else if (kind == TShapeKind::RoundRect) {
        // The corner sizes are full diameters, so they are halved here; the clamp lets opposite
        // arcs meet but not overlap. If either is 0, the corners stay square.
        ra = std::clamp<long long>(cornerWidth, 0, n) / 2.0;
        rb = std::clamp<long long>(cornerHeight, 0, m) / 2.0;
    }
    double inset = 0;
    if (ra > 0 && rb > 0) {
        // Each row takes the width of its edge nearest the centre, so the
        // middle rows span the whole box and the outer rows are never empty.
        const double topCentre = box.Top + rb;
        const double bottomCentre = box.Top + m - rb;
        double dy = 0;
        if (y + 1 <= topCentre)
            dy = topCentre - (y + 1);
        else if (y >= bottomCentre)
            dy = y - bottomCentre;
        // For an ellipse in a box from 0 to 11 both radii are 5. Row 0 has dy = 4 and q = 0.8, so
        // the inset is 2 and columns 2 to 7 are filled.
        const double q = dy / rb;
        inset = ra * (1.0 - std::sqrt(std::max(0.0, 1.0 - q * q)));
    }
    const double left = std::floor(box.Left + inset + Epsilon);
    const double right = std::ceil(box.Left + n - inset - Epsilon) - 1;
    x0 = int(left);
    x1 = int(right);
    return x0 <= x1;
}

void FillRect(QImage &image, const TRect &rect, const RasterBrush &brush)
{
    const int top = std::max(rect.Top, 0);
    const int bottom = std::min(rect.Bottom, image.height());
    for (int y = top; y < bottom; ++y)
        FillSpan(image, y, rect.Left, rect.Right - 1, brush);
}

void FillShape(QImage &image, TShapeKind kind, const TRect &box, int cornerWidth, int cornerHeight,
               const RasterBrush &brush)
{
    const int top = std::max(box.Top, 0);
    // The loop covers just the rows inside the image, so a huge box costs no more than the visible
    // part.
    const int bottom = std::min(box.Bottom - 1, image.height());
    for (int y = top; y < bottom; ++y) {
        int x0 = 0;
        int x1 = 0;
        if (ShapeRowSpan(kind, box, cornerWidth, cornerHeight, y, x0, x1))
            FillSpan(image, y, x0, x1, brush);
    }
}

// Fills by the even-odd rule: on each row the crossings with the edges are sorted and the
// stretches between pairs are filled. The last point is joined to the first, so the caller need
// not repeat it.
void FillPolygon(QImage &image, const QList<QPoint> &points, const RasterBrush &brush)
{
    if (points.size() < 3)
        return;
    int minY = points[0].y();
    int maxY = minY;
    for (const QPoint &p : points) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    minY = std::max(minY, 0);
    maxY = std::min(maxY, image.height() - 1);
    std::vector<double> crossings;
    for (int y = minY; y <= maxY; ++y) {
        // Sampling at half rows never hits a vertex, as points have whole coordinates, so
        // crossings come in even numbers.
        const double sy = y + 0.5;
        crossings.clear();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPoint a = points[i];
            const QPoint b = points[(i + 1) % points.size()];
            if (a.y() == b.y())
                continue;
            const double ylo = std::min(a.y(), b.y());
            const double yhi = std::max(a.y(), b.y());
            if (sy < ylo || sy >= yhi)
                continue;
            // An edge from (0, 0) to (10, 4) is crossed at x = 3.75 on row 1, where sy is 1.5.
            crossings.push_back(a.x() + (sy - a.y()) * double(b.x() - a.x()) / double(b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // A pixel is filled if its centre is at or right of the left crossing and before the
            // right one. Crossings 3.75 and 7.5 give columns 4 to 6, and polygons sharing an edge
            // do not both fill a pixel there.
            const double x0 = std::ceil(crossings[k] - 0.5);
            const double x1 = std::ceil(crossings[k + 1] - 0.5) - 1;
            // Limiting to one column beyond either side keeps the conversion to int in range;
            // FillSpan trims the rest.
            const double clampedLeft = std::max(x0, -1.0);
            const double clampedRight = std::min(x1, double(image.width()));
            if (clampedLeft <= clampedRight)
                FillSpan(image, y, int(clampedLeft), int(clampedRight), brush);
        }
    }
}
