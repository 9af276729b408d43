#include "room/ProjectFile.h"
#include "room/ReceptionSection.h"
#include "room/ReportFields.h"
#include "room/VenueSection.h"

#include "platform/FileAccess.h"

#include "platform/NumberText.h"

#include <QLocale>

#include <numbers>

namespace {

const QString RoomSection = QStringLiteral("Room");
const QString RadiatorSection = QStringLiteral("Radiators");

double ReadReal(const TIniFile &ini, const QString &section, const QString &key, double defaultValue,
                const QString &regionalSeparator)
{
    return ParseProjectReal(ini.ReadString(section, key, QString()), regionalSeparator).value_or(defaultValue);
}

QString Numbered(const char *name, std::int32_t n)
{
    return QLatin1String(name) + QString::number(n);
}

double DegreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

double RadiansToDegrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

bool IsProject(const TIniFile &ini)
{
    if (!ini.SectionExists(RoomSection))
        return false;
    for (const char *key : {"RoomLength", "RoomWidth", "RoomHeight", "Channels", "RadiatorCnt"})
        if (ini.ValueExists(RoomSection, QString::fromLatin1(key)))
            return true;
    return false;
}

ProjectReadResult ReadProject(const TIniFile &ini, RoomState &room)
{
    return ReadProject(ini, room, nullptr);
}

ProjectReadResult ReadProject(const TIniFile &ini, RoomState &room, QString *error)
{
    if (ini.Status() == TIniFile::LoadStatus::Failed)
        return ProjectReadResult::CannotRead;

    // Some keys missing is a project written by hand; no key of a room at
    // all is some other text (a README that mentions "[Room]"), which must
    // not replace the room.
    if (!IsProject(ini))
        return ProjectReadResult::NotAProject;

    const QString separator = QLocale().decimalPoint();
    const auto real = [&](const QString &section, const QString &key, double defaultValue) {
        return ReadReal(ini, section, key, defaultValue, separator);
    };
    RoomState read;
    read.RoomLength = real(RoomSection, QStringLiteral("RoomLength"), 40);
    read.RoomWidth = real(RoomSection, QStringLiteral("RoomWidth"), 30);
    read.RoomHeight = real(RoomSection, QStringLiteral("RoomHeight"), 10);
    read.Channels = ini.ReadInteger(RoomSection, QStringLiteral("Channels"), 4);
    const std::int32_t count = ini.ReadInteger(RoomSection, QStringLiteral("RadiatorCnt"), 0);
    if (count > MaxProjectRadiators)
        return ProjectReadResult::TooManyRadiators;

    // The defaults of a missing key are not those of a radiator the program makes.
    for (std::int32_t n = 1; n <= count; ++n) {
        auto radiator = std::make_unique<TRadiatorInfo>();
        radiator->RType = ini.ReadInteger(RadiatorSection, Numbered("RType", n), 1);
        radiator->RHeight = real(RadiatorSection, Numbered("RHeight", n), 5);
        radiator->PosX = real(RadiatorSection, Numbered("PosX", n), 0);
        radiator->PosY = real(RadiatorSection, Numbered("PosY", n), 10);
        radiator->Alpha = DegreesToRadians(real(RadiatorSection, Numbered("Alpha", n), 30));
        radiator->Beta = DegreesToRadians(real(RadiatorSection, Numbered("Beta", n), 0));
        read.RadiatorList.push_back(std::move(radiator));
    }
    if (read.Channels < 1 || read.Channels > 32)
        read.Channels = 4;
    read.Cabling = ReadCablingPlan(ini, count);
    read.Reception = ReadReceptionSettings(ini);
    VenueRead venue = ReadVenue(ini, separator);
    if (!venue.Error.isEmpty()) {
        if (error)
            *error = venue.Error;
        return ProjectReadResult::CannotRead;
    }
    read.Venue = std::move(venue.Read);
    if (ini.SectionExists(QStringLiteral("Report")))
        read.Report = ReadReportFields(ini);
    // The plan's keys are read even when the plan cannot be: a save writes them back.
    if (ini.SectionExists(QStringLiteral("FloorPlan")))
        read.Plan = ReadFloorPlanSettings(ini, ini.FileName());
    read.ParamsSaved = true;
    room = std::move(read);
    return ProjectReadResult::Ok;
}

ProjectReadResult ReadProjectBytes(const QByteArray &bytes, RoomState &room)
{
    return ReadProject(TIniFile::FromBytes(bytes), room);
}

ProjectReadResult ReadProjectFile(const QString &path, RoomState &room, QString *error)
{
    const TIniFile ini(path);
    if (ini.Status() != TIniFile::LoadStatus::Loaded) {
        if (error)
            *error = ini.LoadError();
        return ProjectReadResult::CannotRead;
    }
    return ReadProject(ini, room, error);
}

bool WriteProject(TIniFile &ini, const RoomState &room, const QString &projectFileName)
{
    const auto real = [](double value) { return FormatProjectReal(value); };
    bool ok = ini.WriteString(RoomSection, QStringLiteral("RoomLength"), real(room.RoomLength)) &&
              ini.WriteString(RoomSection, QStringLiteral("RoomWidth"), real(room.RoomWidth)) &&
              ini.WriteString(RoomSection, QStringLiteral("RoomHeight"), real(room.RoomHeight)) &&
              ini.WriteInteger(RoomSection, QStringLiteral("Channels"), room.Channels) &&
              ini.WriteInteger(RoomSection, QStringLiteral("RadiatorCnt"), std::int32_t(room.RadiatorList.size()));
    std::int32_t n = 0;
    for (const auto &radiator : room.RadiatorList) {
        if (!ok)
            break;
        ++n;
        ok = ini.WriteInteger(RadiatorSection, Numbered("RType", n), radiator->RType) &&
             ini.WriteString(RadiatorSection, Numbered("RHeight", n), real(radiator->RHeight)) &&
             ini.WriteString(RadiatorSection, Numbered("PosX", n), real(radiator->PosX)) &&
             ini.WriteString(RadiatorSection, Numbered("PosY", n), real(radiator->PosY)) &&
             ini.WriteString(RadiatorSection, Numbered("Alpha", n), real(RadiansToDegrees(radiator->Alpha))) &&
             ini.WriteString(RadiatorSection, Numbered("Beta", n), real(RadiansToDegrees(radiator->Beta)));
    }
    // A room never cabled writes no section of it: the file stays as it was.
    if (ok && room.Cabling)
        ok = WriteCablingPlan(ini, *room.Cabling);
    if (ok && room.Report)
        ok = WriteReportFields(ini, *room.Report);
    if (ok && room.Reception)
        ok = WriteReceptionSettings(ini, *room.Reception);
    if (ok && room.Venue)
        ok = WriteVenue(ini, *room.Venue);
    // A plan taken away leaves its section naming no file: INI writes delete nothing.
    if (ok && (room.Plan || ini.SectionExists(QStringLiteral("FloorPlan"))))
        ok = WriteFloorPlanSettings(ini, room.Plan.value_or(FloorPlanSettings{}),
                                    projectFileName.isEmpty() ? ini.FileName() : projectFileName);
    return ok;
}

bool WriteProjectFile(const QString &path, const RoomState &room, QString *error)
{
    TIniFile ini(path);
    if (ini.Status() == TIniFile::LoadStatus::Failed) {
        // Writing without having read would drop the file's other content.
        if (error)
            *error = ini.LoadError();
        return false;
    }
    // A project keeps its other content; any other file the user chose to
    // replace (a picture, a text) is replaced, not appended to.
    const bool update = ini.Status() == TIniFile::LoadStatus::Loaded && IsProject(ini);
    TIniFile fresh;
    TIniFile &target = update ? ini : fresh;
    if (!WriteProject(target, room, path)) {
        if (error)
            *error = QStringLiteral("The project is too large to be written.");
        return false;
    }
    return update ? ini.UpdateFile(error) : WriteFileAtomically(path, fresh.ToBytes(), error);
}
