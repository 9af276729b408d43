/*
 * Works out what to order for a room and writes it as lines of text. ComputeBillOfMaterials fills
 * the counts and the typed and estimated metres; the totals are worked out from these when
 * BillLines asks for them. The spare percentage comes in from the caller, who can get it with
 * ReadSparePercentFile, which has ParseSparePercent check the text.
 */
#include "room/BillOfMaterials.h"

#include <cmath>
#include <map>

#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "room/CablingInput.h"
#include "room/PlanReport.h"

BillOfMaterials ComputeBillOfMaterials(const RoomState &room, double sparePercent)
{
    BillOfMaterials bill;
    bill.SparePercent = sparePercent;
    // A map, so that Models comes out ordered by type whatever the order of the radiators in the
    // room.
    std::map<std::int32_t, int> counts;
    for (const auto &r : room.RadiatorList)
        ++counts[r->RType];
    for (const auto &[rType, count] : counts)
        bill.Models.push_back({rType, ModelName(rType), count});
    bill.Radiators = int(room.RadiatorList.size());
    // Without cabling the transmitter and the cable figures keep their zeros.
    if (!room.Cabling)
        return bill;
    bill.Transmitters = 1;
    for (const CableLength &cable : RadiatorCables(room, *room.Cabling)) {
        // Tested before the cable's kind, since one NaN added to a sum would turn every total into
        // NaN.
        if (!std::isfinite(cable.Metres)) {
            ++bill.UnknownCables;
        } else if (cable.Estimated) {
            bill.EstimatedMetres += cable.Metres;
            ++bill.EstimatedCables;
        } else {
            bill.TypedMetres += cable.Metres;
            ++bill.TypedCables;
        }
    }
    return bill;
}

std::optional<double> ParseSparePercent(const QString &text)
{
    // Both separators, whatever the region: a planner types the figure.
    const auto value = ParseProjectReal(text.trimmed(), u",");
    // The range test is negated so that a NaN fails it. 7,5 gives 7.5; 0 and 1000 pass, -1 does
    // not.
    if (!value || !(*value >= 0 && *value <= MaxSparePercent))
        return std::nullopt;
    return value;
}

std::optional<double> ReadSparePercentFile(const QString &projectFile, QString *error)
{
    if (projectFile.isEmpty())
        return std::nullopt;
    const TIniFile ini(projectFile);
    const QString section = QStringLiteral("Materials"), key = QStringLiteral("SparePercent");
    // A missing key and a refused value both return none and differ only in *error, which stays
    // untouched here. A caller has to pass it in empty to tell them apart.
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    const QString text = ini.ReadString(section, key, QString());
    const auto value = ParseSparePercent(text);
    if (!value && error)
        *error = QStringLiteral("its spare allowance \"%1\" is not a percentage from 0 to %2")
                     .arg(text.left(40))
                     .arg(MaxSparePercent);
    return value;
}

namespace {

// Two decimals and a dot whatever the locale: 12.5 gives 12.50.
QString Metres(double metres)
{
    return QString::number(metres, 'f', 2);
}

QString Cables(int count)
{
    return count == 1 ? QStringLiteral("1 cable") : QStringLiteral("%1 cables").arg(count);
}

} // namespace

std::vector<BillLine> BillLines(const BillOfMaterials &bill)
{
    const QString pcs = QStringLiteral("pcs"), m = QStringLiteral("m");
    std::vector<BillLine> lines;
    for (const auto &model : bill.Models)
        lines.push_back({QStringLiteral("Radiator %1").arg(model.Model), QString::number(model.Count), pcs});
    lines.push_back({QStringLiteral("Radiators in all"), QString::number(bill.Radiators), pcs});
    lines.push_back({QStringLiteral("Transmitter"), QString::number(bill.Transmitters), pcs});
    lines.push_back({QStringLiteral("Cable typed (%1)").arg(Cables(bill.TypedCables)), Metres(bill.TypedMetres), m});
    lines.push_back(
        {QStringLiteral("Cable estimated (%1)").arg(Cables(bill.EstimatedCables)), Metres(bill.EstimatedMetres), m});
    // Each figure is rounded by itself, so 1.004 typed and 1.004 estimated show as 1.00 and 1.00
    // but 2.01 in all.
    lines.push_back({QStringLiteral("Cable in all"), Metres(bill.TotalMetres()), m});
    // For 50 m in all and 10 % this line says 5.00 and the next 55.00.
    lines.push_back({QStringLiteral("Spare allowance (%1 %)").arg(FormatProjectReal(bill.SparePercent, u'.')),
                     Metres(bill.SpareMetres()), m});
    lines.push_back({QStringLiteral("Cable to order"), Metres(bill.OrderMetres()), m});
    // These cables are missing from the metres to order, so the bill says how many there are.
    if (bill.UnknownCables > 0)
        lines.push_back({QStringLiteral("Cables without a length"), QString::number(bill.UnknownCables), pcs});
    return lines;
}
