// Feeds any bytes to the DXF reader and to the "FloorPlan" section of a
// project file. The reader must neither crash nor run away (whatever counts,
// nesting or numbers the text holds), keep to its limits, and give bounds
// that can be drawn; the keys must read within range and come back the same
// through a save.

#include "floorplan/DxfReader.h"
#include "floorplan/FloorPlanSettings.h"
#include "fuzz/FuzzChecks.h"
#include "platform/NumberText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool SamePoint(QPointF a, QPointF b)
{
    return SameReal(a.x(), b.x()) && SameReal(a.y(), b.y());
}

void FuzzDxf(const QByteArray &bytes)
{
    DxfLimits limits;
    limits.MaxEntities = 20'000;
    limits.MaxElements = 100'000;
    // Half the inputs go through the two readers of a large file.
    limits.SplitFromBytes = bytes.size() % 2 ? 0 : std::size_t(-1);
    const DxfReadResult result = ReadDxf(bytes, limits);
    if (!result.Drawing) {
        Check(!result.Error.isEmpty());
        return;
    }
    const DxfDrawing &drawing = *result.Drawing;
    Check(drawing.Entities() <= limits.MaxElements);
    const QRectF bounds = drawing.Bounds();
    Check(std::isfinite(bounds.left()) && std::isfinite(bounds.top()) && std::isfinite(bounds.width()) &&
          std::isfinite(bounds.height()));
    // The paths drawn fitted into a small image, as a first paint would.
    // Texts are only checked for where they stand: laying them out is Qt's
    // font code, whose caches the leak checker takes for leaks.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double scale = 60 / std::max({bounds.width(), bounds.height(), 1e-9});
    const QTransform toDevice = QTransform::fromTranslate(-bounds.left(), -bounds.bottom()) *
                                QTransform::fromScale(scale, -scale) * QTransform::fromTranslate(2, 2);
    painter.setTransform(toDevice);
    for (const DxfDrawing::Strokes &strokes : drawing.Paths()) {
        Check(strokes.Layer >= 0 && std::size_t(strokes.Layer) < drawing.Layers().size());
        painter.setPen(QPen(strokes.Colour, 0));
        painter.drawPath(strokes.Path);
    }
    for (const DxfDrawing::Strokes &fill : drawing.Fills()) {
        Check(fill.Layer >= 0 && std::size_t(fill.Layer) < drawing.Layers().size());
        painter.fillPath(fill.Path, fill.Colour);
    }
    for (const DxfDrawing::Text &text : drawing.Texts()) {
        Check(text.Layer >= 0 && std::size_t(text.Layer) < drawing.Layers().size());
        const QPointF at = text.Place.map(QPointF(0, 0));
        Check(std::isfinite(at.x()) && std::isfinite(at.y()) && std::isfinite(text.Height));
    }
}

void FuzzSettings(const QByteArray &bytes)
{
    const QString project = QStringLiteral("/srv/jobs/hall.ini");
    TIniFile ini = TIniFile::FromBytes(bytes);
    const FloorPlanSettings read = ReadFloorPlanSettings(ini, project);
    Check(read.Page >= 1);
    Check(read.Opacity >= 0 && read.Opacity <= 100);
    Check(read.File.isEmpty() || read.File.startsWith(u'/'));
    for (const QString &layer : read.Layers)
        Check(!layer.isEmpty() && !layer.contains(u','));

    Check(WriteFloorPlanSettings(ini, read, project));
    // TIniFile reads bytes that open with a UTF-16 mark but have an odd
    // length as 8-bit text; once a write makes the length even they read as
    // UTF-16. That is the INI module's rule, not these keys': not checked here.
    const bool ambiguous = bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE");
    if (ambiguous && !ini.HasByteOrderMark())
        return;
    const FloorPlanSettings back = ReadFloorPlanSettings(TIniFile::FromBytes(ini.ToBytes()), project);
    Check(back.File == read.File);
    Check(back.Page == read.Page && back.Opacity == read.Opacity && back.Visible == read.Visible);
    Check(back.Layers == read.Layers);
    Check(bool(back.Calibration) == bool(read.Calibration));
    if (read.Calibration) {
        const FloorPlanCalibration &a = *read.Calibration, &b = *back.Calibration;
        Check(SamePoint(a.Image1, b.Image1) && SamePoint(a.Room1, b.Room1) && SamePoint(a.Image2, b.Image2) &&
              SamePoint(a.Room2, b.Room2));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QPainter on an image wants a GUI application; a headless one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    FuzzDxf(bytes);
    FuzzSettings(bytes);
    return 0;
}
