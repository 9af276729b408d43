#pragma once
// One floor plan as read from its file, ready to draw under the room plot.
// Its own coordinates: the image's pixels (x right, y down) for PNG, JPEG,
// BMP and TIFF, counted in the file's full size even when the picture kept
// is smaller; user units of the viewBox (y down) for SVG; points (1/72 inch,
// y down) of the page for PDF; drawing units (y up) for DXF.
//
// A plan is made by LoadFloorPlan (FloorPlanLoad.h) and never changes, so
// that a loading thread can hand it to the window; drawing happens on one
// thread at a time.

#include "floorplan/PlanPlacement.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QSvgRenderer;
class DxfDrawing;

// How a plan is shown: where (plan coordinates to the device's pixels, see
// PlanToDevice), how strongly, and for DXF which layers (empty = all the
// drawing has switched on).
struct FloorPlanView {
    QTransform PlanToDevice;
    double Opacity = 0.35; // 0..1
    QStringList Layers;
    // The least width of a DXF's lines, in device pixels; 0 draws them one pixel wide.
    double LineWidth = 0;
    friend bool operator==(const FloorPlanView &, const FloorPlanView &) = default;
};

class FloorPlan
{
public:
    enum class Kind { Raster, Svg, Pdf, Dxf };

    ~FloorPlan();
    FloorPlan(const FloorPlan &) = delete;
    FloorPlan &operator=(const FloorPlan &) = delete;

    // A picture, with planSize its extent in plan coordinates (the image's
    // full size in pixels, or the page's size in points).
    static std::unique_ptr<FloorPlan> FromImage(Kind kind, QImage image, QSizeF planSize);
    static std::unique_ptr<FloorPlan> FromSvg(std::unique_ptr<QSvgRenderer> renderer);
    static std::unique_ptr<FloorPlan> FromDxf(std::unique_ptr<DxfDrawing> drawing);

    Kind Type() const { return FKind; }
    PlanAxis Axis() const { return FKind == Kind::Dxf ? PlanAxis::YUp : PlanAxis::YDown; }
    // What the plan covers, in its own coordinates.
    QRectF Bounds() const { return FBounds; }
    // Metres per drawing unit for a DXF that states its unit ($INSUNITS).
    std::optional<double> MetresPerUnit() const;
    // DXF layer names, in the file's order.
    QStringList Layers() const;

    // Set by the loader: the file, the PDF's page count, and what a user
    // should know about how the plan was read (reduced, cut short), if anything.
    QString FileName;
    int PageCount = 0;
    QString Note;

    // Distinct for every plan made in this process: a key for caches.
    std::uint64_t Serial() const { return FSerial; }

    // Draws the plan with the painter's own state below the view's
    // transform. SVG and DXF go out as vector paths (a QPdfWriter gets
    // paths); pictures as the level of detail the device needs.
    void Draw(QPainter &painter, const FloorPlanView &view) const;

    // The picture levels kept for a raster or PDF plan, largest first: tests.
    const std::vector<QImage> &Levels() const { return FLevels; }
    const DxfDrawing *Dxf() const { return FDxf.get(); }

private:
    explicit FloorPlan(Kind kind);
    void DrawPicture(QPainter &painter, const QTransform &planToDevice) const;

    Kind FKind;
    QRectF FBounds;
    std::uint64_t FSerial;
    std::vector<QImage> FLevels; // each half the size of the one before
    std::unique_ptr<QSvgRenderer> FSvg;
    std::unique_ptr<DxfDrawing> FDxf;
};

// The placement a plan takes from its settings' calibration (when given and
// not degenerate), else from its own unit (DXF with $INSUNITS); nullopt when
// neither places it.
struct FloorPlanCalibration;
std::optional<PlanPlacement> PlacementOf(const FloorPlan &plan, const std::optional<FloorPlanCalibration> &calibration);
