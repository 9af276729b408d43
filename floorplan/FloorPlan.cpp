/*
 * Wraps a plan in one of three forms, a stack of picture levels, an SVG renderer or a DXF drawing,
 * and paints it through a single Draw. The factories take over the source and set FBounds, the
 * rectangle in plan coordinates into which pictures and SVG are drawn. For pictures, DrawPicture
 * picks the level by the scale at which the plan reaches the device. PlacementOf stands apart from
 * drawing and relates plan coordinates to the room.
 */
#include "floorplan/FloorPlan.h"

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlanSettings.h"

#include <QPainter>
#include <QSvgRenderer>

#include <atomic>
#include <cmath>

namespace {

// Atomic because plans may be made on loading threads; counting from 1 leaves 0 free for
// FloorPlanCache to mean no plan.
std::atomic<std::uint64_t> NextSerial{1};

// Levels stop halving below this many pixels.
constexpr qint64 SmallestLevelPixels = qint64(512) * 512;

} // namespace

FloorPlan::FloorPlan(Kind kind) : FKind(kind), FSerial(NextSerial++) {}

// Defined here because the unique_ptr members need QSvgRenderer and DxfDrawing complete to delete
// them.
FloorPlan::~FloorPlan() = default;

std::unique_ptr<FloorPlan> FloorPlan::FromImage(Kind kind, QImage image, QSizeF planSize)
{
    std::unique_ptr<FloorPlan> plan(new FloorPlan(kind));
    plan->FBounds = QRectF(QPointF(0, 0), planSize);
    // Halved copies let a plan seen small be drawn from a small picture:
    // a repaint then reads few pixels and minification does not alias.
    plan->FLevels.push_back(std::move(image));
    // A 4000 x 3000 picture gets further levels of 2000 x 1500, 1000 x 750 and 500 x 375, where
    // 187,500 pixels end the loop.
    while (qint64(plan->FLevels.back().width()) * plan->FLevels.back().height() > SmallestLevelPixels) {
        const QImage &last = plan->FLevels.back();
        QImage half = last.scaled(std::max(1, last.width() / 2), std::max(1, last.height() / 2), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
        // Without memory for a smaller copy the levels made so far still serve.
        if (half.isNull())
            break;
        plan->FLevels.push_back(std::move(half));
    }
    return plan;
}

std::unique_ptr<FloorPlan> FloorPlan::FromSvg(std::unique_ptr<QSvgRenderer> renderer)
{
    std::unique_ptr<FloorPlan> plan(new FloorPlan(Kind::Svg));
    QRectF box = renderer->viewBoxF();
    if (box.isEmpty())
        box = QRectF(QPointF(0, 0), QSizeF(renderer->defaultSize()));
    plan->FBounds = box;
    plan->FSvg = std::move(renderer);
    return plan;
}

std::unique_ptr<FloorPlan> FloorPlan::FromDxf(std::unique_ptr<DxfDrawing> drawing)
{
    std::unique_ptr<FloorPlan> plan(new FloorPlan(Kind::Dxf));
    plan->FBounds = drawing->Bounds();
    plan->FDxf = std::move(drawing);
    return plan;
}

std::optional<double> FloorPlan::MetresPerUnit() const
{
    return FDxf ? FDxf->MetresPerUnit() : std::nullopt;
}

QStringList FloorPlan::Layers() const
{
    QStringList names;
    if (FDxf) {
        for (const DxfDrawing::Layer &layer : FDxf->Layers())
            names.append(layer.Name);
    }
    return names;
}

void FloorPlan::Draw(QPainter &painter, const FloorPlanView &view) const
{
    // Written as a negation so that a NaN opacity also draws nothing.
    if (!view.PlanToDevice.isInvertible() || !(view.Opacity > 0))
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(1.0, view.Opacity));
    switch (FKind) {
    case Kind::Raster:
    case Kind::Pdf:
        DrawPicture(painter, view.PlanToDevice);
        break;
    case Kind::Svg:
        painter.setTransform(view.PlanToDevice, true);
        FSvg->render(&painter, FBounds);
        break;
    case Kind::Dxf:
        FDxf->Draw(painter, view.PlanToDevice, view.Layers, view.LineWidth);
        break;
    }
    painter.restore();
}

void FloorPlan::DrawPicture(QPainter &painter, const QTransform &planToDevice) const
{
    if (FLevels.empty() || FLevels.front().isNull() || FBounds.isEmpty())
        return;
    // Device pixels per plan unit, the painter's own transform included.
    const QTransform toDevice = planToDevice * painter.deviceTransform();
    // The root of the area scale, so rotation and mirroring do not change the choice of level.
    const double devicePerUnit = std::sqrt(std::abs(toDevice.determinant()));
    const double fullPerUnit = FLevels.front().width() / FBounds.width();
    // The smallest level that still has a pixel for every device pixel.
    std::size_t level = 0;
    double levelPerUnit = fullPerUnit;
    // With 1 picture pixel and 0.3 device pixels per unit, level 1 at 0.5 is taken; level 2 at
    // 0.25 would be too coarse.
    while (level + 1 < FLevels.size() && levelPerUnit / 2 >= devicePerUnit) {
        ++level;
        // Taken from the real width, since halving odd sizes rounds down.
        levelPerUnit = FLevels[level].width() / FBounds.width();
    }
    const QImage &image = FLevels[level];
    painter.setTransform(planToDevice, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(FBounds, image, QRectF(image.rect()));
}

std::optional<PlanPlacement> PlacementOf(const FloorPlan &plan, const std::optional<FloorPlanCalibration> &calibration)
{
    if (calibration) {
        if (auto placement = CalibratePlan(plan.Axis(), calibration->Image1, calibration->Room1, calibration->Image2,
                                           calibration->Room2))
            return placement;
    }
    if (const auto unit = plan.MetresPerUnit())
        return UnitPlacement(plan.Axis(), *unit);
    return std::nullopt;
}
