#pragma once
// The project file's section "FloorPlan": which plan lies under the room and
// how. Keys:
//   File     the plan, relative to the project file's folder when it lies
//            there or below, else absolute
//   Page     PDF page number, from 1
//   ImageX1, ImageY1, RoomX1, RoomY1, ImageX2, ImageY2, RoomX2, RoomY2
//            the two calibration points: plan coordinates and room metres
//   Opacity  percent, default 35
//   Visible  0 or 1
//   Layers   DXF layers shown, comma-separated; empty = all
// Reals are written as the project's other reals. A key missing or holding
// no number reads as "not set" and is then not written back, so a save keeps
// it as it stands; a calibration the file holds whole and the room no longer
// has is written as eight empty keys, so that it stays removed. A project
// without a plan gets no section at all.

#include "platform/IniFile.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

struct FloorPlanCalibration {
    QPointF Image1, Room1, Image2, Room2;
    friend bool operator==(const FloorPlanCalibration &, const FloorPlanCalibration &) = default;
};

struct FloorPlanSettings {
    QString File; // absolute path; empty = no plan
    // "File" as read. Written back as it stands while it still names File
    // from the project being written, so that a save does not rewrite it.
    QString FileKey;
    int Page = 1;
    // All eight keys, or none: a partial set cannot place the plan.
    std::optional<FloorPlanCalibration> Calibration;
    int Opacity = 35; // percent, 0..100
    bool Visible = true;
    QStringList Layers; // empty = all
    // The same plan shown the same way; how "File" was spelled does not count.
    friend bool operator==(const FloorPlanSettings &a, const FloorPlanSettings &b)
    {
        return a.File == b.File && a.Page == b.Page && a.Calibration == b.Calibration && a.Opacity == b.Opacity &&
               a.Visible == b.Visible && a.Layers == b.Layers;
    }
};

inline constexpr int DefaultFloorPlanOpacity = 35;

// The section as read; File made absolute against the project's folder.
FloorPlanSettings ReadFloorPlanSettings(const TIniFile &ini, const QString &projectFileName);

// Writes the section when there is a plan or the file has the section
// already. A file name or layer list that cannot stand on one line (read
// with a lone carriage return in it) is left as it stands; false only when
// the INI refused a number, which it never does for a section and key of
// these names.
bool WriteFloorPlanSettings(TIniFile &ini, const FloorPlanSettings &settings, const QString &projectFileName);

// "File" as written: relative (with "/") when the plan lies in the project's
// folder or below it, else the absolute path.
QString FloorPlanFileKey(const QString &planFile, const QString &projectFileName);
// "File" as read, made absolute against the project's folder.
QString ResolveFloorPlanFile(const QString &key, const QString &projectFileName);
