/*
 * Maps the reception settings to keys of the project file and back. Loading and saving share
 * ReadValue, so the writer judges a key by what the loader would make of it.
 */
#include "room/ReceptionSection.h"

#include "platform/NumberText.h"

namespace {

const QString ReceptionSectionName = QStringLiteral("Reception");
const QString AmbientKey = QStringLiteral("Ambient");

QString CarrierKey(std::size_t k)
{
    // Numbers start at 1 in the file and at 0 in the array: Carrier1 is CarrierMHz[0].
    return QStringLiteral("Carrier") + QString::number(k);
}

std::optional<double> ReadValue(const TIniFile &ini, const QString &key)
{
    const auto value = ParseProjectReal(ini.ReadString(ReceptionSectionName, key, QString()));
    if (value && IsReceptionValue(*value))
        return value;
    return std::nullopt;
}

} // namespace

std::optional<ReceptionSettings> ReadReceptionSettings(const TIniFile &ini)
{
    if (!ini.SectionExists(ReceptionSectionName))
        return std::nullopt;
    ReceptionSettings settings;
    for (std::size_t k = 1; k <= settings.CarrierMHz.size(); ++k)
        settings.CarrierMHz[k - 1] = ReadValue(ini, CarrierKey(k));
    settings.Ambient = ReadValue(ini, AmbientKey);
    return settings;
}

bool WriteReceptionSettings(TIniFile &ini, const ReceptionSettings &settings)
{
    // A key that already reads as the value stays as typed ("4.0" is not
    // rewritten as "4"), so a file saved unchanged keeps its bytes.
    const auto write = [&](const QString &key, const std::optional<double> &value) {
        // An unset value also matches a key whose text reads as unset, so such text stays; a
        // missing key is written even when unset, as an empty value.
        if (ini.ValueExists(ReceptionSectionName, key) && ReadValue(ini, key) == value)
            return true;
        return ini.WriteString(ReceptionSectionName, key, value ? FormatProjectReal(*value) : QString());
    };
    bool ok = true;
    // The first refusal ends the loop; keys written before it stay changed in ini.
    for (std::size_t k = 1; ok && k <= settings.CarrierMHz.size(); ++k)
        ok = write(CarrierKey(k), settings.CarrierMHz[k - 1]);
    return ok && write(AmbientKey, settings.Ambient);
}
