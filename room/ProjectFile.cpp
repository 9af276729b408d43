#include "room/ProjectFile.h"
#include "room/ReceptionSection.h"
#include "room/ReportFields.h"
#include "room/VenueSection.h"

#include "platform/FileAccess.h"

#include "platform/NumberText.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <numbers>
#include <optional>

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

// The sections this suite adds to the room's file, each with what writes it
// from the room; a room without one writes nothing of it. Unlike the room's
// own sections, they are written as the room holds them (see WriteProject):
// a new section joins this table.
struct AddedSection {
    const char *name;
    bool (*write)(TIniFile &ini, const RoomState &room, const QString &projectFileName);
};

const AddedSection AddedSections[] = {
    {"Cabling", [](TIniFile &ini, const RoomState &room,
                   const QString &) { return !room.Cabling || WriteCablingPlan(ini, *room.Cabling); }},
    {"Report", [](TIniFile &ini, const RoomState &room,
                  const QString &) { return !room.Report || WriteReportFields(ini, *room.Report); }},
    {"Reception", [](TIniFile &ini, const RoomState &room,
                     const QString &) { return !room.Reception || WriteReceptionSettings(ini, *room.Reception); }},
    // A plan naming no file writes no section of it.
    {"FloorPlan",
     [](TIniFile &ini, const RoomState &room, const QString &projectFileName) {
         return !room.Plan || WriteFloorPlanSettings(ini, *room.Plan, projectFileName);
     }},
    {"Reception", [](TIniFile &ini, const RoomState &room,
                     const QString &) { return !room.Reception || WriteReceptionSettings(ini, *room.Reception); }},
    {"Venue",
     [](TIniFile &ini, const RoomState &room, const QString &) { return !room.Venue || WriteVenue(ini, *room.Venue); }},
};

// Makes the file's section hold what the room holds: saved over another
// project, none of that project's cabling, title block or plan may stay.
// A key the room holds is one its writer gives, into an empty file or into
// one that already has the section's keys (a writer may keep a key that
// reads the same either way only where the file has it).
bool WriteAddedSection(TIniFile &ini, const AddedSection &section, const RoomState &room,
                       const QString &projectFileName)
{
    const QString name = QString::fromLatin1(section.name);
    const QStringList present = ini.ReadSection(name);
    TIniFile fresh, seen;
    // A value no writer gives, so that the writer rewrites every key it keeps.
    const QString stale = QStringLiteral("\x01");
    for (const QString &key : present)
        seen.WriteString(name, key, stale);
    if (!section.write(fresh, room, projectFileName) || !section.write(seen, room, projectFileName))
        return false;
    QSet<QString> keep;
    for (const QString &key : fresh.ReadSection(name))
        keep.insert(key.trimmed().toLower());
    for (const QString &key : seen.ReadSection(name))
        if (seen.ReadString(name, key, stale) != stale)
            keep.insert(key.trimmed().toLower());
    if (!fresh.SectionExists(name) && keep.isEmpty()) {
        ini.EraseSection(name);
        return true;
    }
    for (const QString &key : present) {
        if (!keep.contains(key.trimmed().toLower()))
            ini.DeleteKey(name, key);
    }
    // Written again rather than copied: values keep exactly what the writer gave them, quotes too.
    return section.write(ini, room, projectFileName);
}

// The radiator count as the file spells it; none when it names more than
// any 32-bit count. Such a spelling (1e5, 2147483648, 0x100000000) names too
// many radiators as plainly as 10001 does and must not open as an empty room;
// a hexadecimal count has no sign bit. Text that is no number reads as 0.
std::optional<std::int32_t> RadiatorCount(const TIniFile &ini)
{
    const QString text = ini.ReadString(RoomSection, QStringLiteral("RadiatorCnt"), QString()).trimmed();
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.mid(1);
    const bool hex = digits.startsWith(u'$') || digits.startsWith(u"0x") || digits.startsWith(u"0X");
    if (const auto count = ParseIniInteger(text)) {
        if (hex && !negative && *count < 0)
            return std::nullopt;
        return *count;
    }
    if (negative)
        return 0;
    const QStringView body = hex ? digits.mid(digits.startsWith(u'$') ? 1 : 2) : digits;
    const bool allDigits = !body.isEmpty() && std::all_of(body.begin(), body.end(), [hex](QChar c) {
        return c.isDigit() || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    });
    if (allDigits)
        return std::nullopt;
    if (const auto real = ParseProjectReal(text, QLocale().decimalPoint()); real && *real > MaxRoomRadiators)
        return std::nullopt;
    return 0;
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
    const std::optional<std::int32_t> counted = RadiatorCount(ini);
    if (!counted || *counted > MaxRoomRadiators)
        return ProjectReadResult::TooManyRadiators;
    const std::int32_t count = *counted;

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
    const QString planBase = projectFileName.isEmpty() ? ini.FileName() : projectFileName;
    for (const AddedSection &section : AddedSections) {
        if (ok)
            ok = WriteAddedSection(ini, section, room, planBase);
    }
    return ok;
}

bool WriteProjectFile(const QString &path, const RoomState &room, QString *error)
{
    // After a save that was killed half way the file cannot be read; the
    // content from before that save is where this one starts from.
    const QString interrupted = InterruptedWriteBackup(path);
    TIniFile ini(interrupted.isEmpty() ? path : interrupted);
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
    return WriteIniBytes(path, update ? ini.ToBytes() : fresh.ToBytes(), error);
}
