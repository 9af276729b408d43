/*
 * Keeps one finished picture of the plan and redraws it only when the plan's serial, the view, the
 * background or the image's size or format changes; otherwise Paint copies the kept rows into the
 * caller's image.
 */
#include "floorplan/FloorPlanCache.h"

#include <QPainter>

#include <cstring>

namespace {

void CopyPixels(QImage &to, const QImage &from)
{
    // Only the pixels of a row are copied, as the two images may pad their lines differently; both
    // must share size and format.
    const std::size_t row = std::size_t(from.width()) * std::size_t(from.depth() / 8);
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), row);
}

} // namespace

void FloorPlanCache::Paint(QImage &image, const FloorPlan *plan, const FloorPlanView &view, QRgb background)
{
    if (image.isNull())
        return;
    if (!plan) {
        image.fill(background);
        return;
    }
    const bool same = !FKept.isNull() && FSerial == plan->Serial() && FKept.size() == image.size() &&
                      FKept.format() == image.format() && FBackground == background && FView == view;
    if (!same) {
        FKept = QImage(image.size(), image.format());
        if (FKept.isNull()) {
            // No memory for a copy: draw straight into the image.
            image.fill(background);
            QPainter painter(&image);
            plan->Draw(painter, view);
            return;
        }
        FKept.fill(background);
        {
            // This painter must end before the kept pixels are read.
            QPainter painter(&FKept);
            plan->Draw(painter, view);
        }
        FSerial = plan->Serial();
        FView = view;
        FBackground = background;
        ++FDraws;
    }
    CopyPixels(image, FKept);
}

void FloorPlanCache::Clear()
{
    FKept = QImage();
    FSerial = 0;
}
