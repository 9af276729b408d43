#include "floorplan/FloorPlanSettings.h"

#include "platform/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>

namespace {

const QString Section = QStringLiteral("FloorPlan");

const std::array<const char *, 8> CalibrationKeys = {"ImageX1", "ImageY1", "RoomX1", "RoomY1",
                                                     "ImageX2", "ImageY2", "RoomX2", "RoomY2"};

QString ProjectFolder(const QString &projectFileName)
{
    return QFileInfo(projectFileName).absolutePath();
}

// The text written for a value: a reader drops one pair of matching
// quotes around a value, so a value that has them gets another pair.
QString Kept(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return u'"' + value + u'"';
    return value;
}

// All eight keys hold numbers: the file calibrates the plan.
std::optional<FloorPlanCalibration> ReadCalibration(const TIniFile &ini)
{
    const QString separator = QLocale().decimalPoint();
    std::array<double, 8> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto value =
            ParseProjectReal(ini.ReadString(Section, QLatin1String(CalibrationKeys[i]), QString()), separator);
        if (!value)
            return std::nullopt;
        v[i] = *value;
    }
    return FloorPlanCalibration{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
}

bool HasCalibration(const TIniFile &ini)
{
    return ReadCalibration(ini).has_value();
}

} // namespace

QString FloorPlanFileKey(const QString &planFile, const QString &projectFileName)
{
    if (planFile.isEmpty())
        return QString();
    const QString plan = QDir::cleanPath(QFileInfo(planFile).absoluteFilePath());
    const QDir folder(ProjectFolder(projectFileName));
    const QString relative = folder.relativeFilePath(plan);
    // Above the project's folder the absolute path says more than "../..".
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || relative.startsWith(u'/'))
        return plan;
    return relative;
}

QString ResolveFloorPlanFile(const QString &key, const QString &projectFileName)
{
    const QString text = key.trimmed();
    if (text.isEmpty())
        return QString();
    // Not QDir::isAbsolutePath: it takes ":name" for one of Qt's resources.
    if (text.startsWith(u'/'))
        return QDir::cleanPath(text);
    return QDir::cleanPath(ProjectFolder(projectFileName) + u'/' + text);
}

FloorPlanSettings ReadFloorPlanSettings(const TIniFile &ini, const QString &projectFileName)
{
    FloorPlanSettings settings;
    if (!ini.SectionExists(Section))
        return settings;
    settings.FileKey = ini.ReadString(Section, QStringLiteral("File"), QString());
    settings.File = ResolveFloorPlanFile(settings.FileKey, projectFileName);
    settings.Page = std::max(1, ini.ReadInteger(Section, QStringLiteral("Page"), 1));
    settings.Opacity = std::clamp(ini.ReadInteger(Section, QStringLiteral("Opacity"), DefaultFloorPlanOpacity), 0, 100);
    settings.Visible = ini.ReadInteger(Section, QStringLiteral("Visible"), 1) != 0;
    const QStringList layers =
        ini.ReadString(Section, QStringLiteral("Layers"), QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString &layer : layers) {
        if (!layer.trimmed().isEmpty())
            settings.Layers.append(layer.trimmed());
    }

    settings.Calibration = ReadCalibration(ini);
    return settings;
}

bool WriteFloorPlanSettings(TIniFile &ini, const FloorPlanSettings &settings, const QString &projectFileName)
{
    if (settings.File.isEmpty() && !ini.SectionExists(Section))
        return true;
    // A name read with a lone carriage return in it cannot be written on
    // one line: TIniFile refuses it and the key stays as it stands.
    const bool keptKey =
        !settings.FileKey.isEmpty() && ResolveFloorPlanFile(settings.FileKey, projectFileName) == settings.File;
    ini.WriteString(Section, QStringLiteral("File"),
                    Kept(keptKey ? settings.FileKey : FloorPlanFileKey(settings.File, projectFileName)));
    bool ok = ini.WriteInteger(Section, QStringLiteral("Page"), std::max(1, settings.Page)) &&
              ini.WriteInteger(Section, QStringLiteral("Opacity"), std::clamp(settings.Opacity, 0, 100)) &&
              ini.WriteInteger(Section, QStringLiteral("Visible"), settings.Visible ? 1 : 0);
    ini.WriteString(Section, QStringLiteral("Layers"), Kept(settings.Layers.join(u',')));
    if (ok && settings.Calibration) {
        const FloorPlanCalibration &c = *settings.Calibration;
        const std::array<double, 8> v = {c.Image1.x(), c.Image1.y(), c.Room1.x(), c.Room1.y(),
                                         c.Image2.x(), c.Image2.y(), c.Room2.x(), c.Room2.y()};
        for (std::size_t i = 0; ok && i < v.size(); ++i)
            ok = ini.WriteString(Section, QLatin1String(CalibrationKeys[i]), FormatProjectReal(v[i]));
    } else if (ok && HasCalibration(ini)) {
        // The file places the plan and the room no longer does: the points
        // were taken away, and reopening must not bring them back. Keys
        // that never placed it (part of a set, no number) stay as they are.
        for (const char *key : CalibrationKeys)
            ok = ok && ini.WriteString(Section, QLatin1String(key), QString());
    }
    return ok;
}
