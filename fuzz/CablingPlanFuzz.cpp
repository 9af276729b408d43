// Feeds any bytes to the reader of the "Cabling" section: it must neither
// crash nor run away (the radiator count comes from the bytes too), every
// value it keeps must be one the rest of the program can take, and what it
// read must come back the same through a write.

#include "fuzz/FuzzChecks.h"
#include "platform/NumberText.h"
#include "room/CablingPlan.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first two bytes: how many radiators the room has (the project's
    // count is checked before this reader runs, so at most 10,000).
    if (size < 2)
        return 0;
    const std::int32_t count = std::int32_t((data[0] | (data[1] << 8)) % 10001);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const TIniFile ini = TIniFile::FromBytes(bytes);
    const auto plan = ReadCablingPlan(ini, count);
    if (!plan)
        return 0;
    Check(plan->Radiators.size() == std::size_t(count));
    Check(std::isfinite(plan->MaxDelayDifference) && plan->MaxDelayDifference >= 0);
    for (const CablingEntry &entry : plan->Radiators) {
        Check(!entry.CableLength || (std::isfinite(*entry.CableLength) && *entry.CableLength > 0));
        Check(!entry.Switch || *entry.Switch >= 0);
    }

    TIniFile out = TIniFile::FromBytes(QByteArray());
    Check(WriteCablingPlan(out, *plan));
    const auto back = ReadCablingPlan(TIniFile::FromBytes(out.ToBytes()), count);
    Check(back.has_value());
    Check(SameReal(back->DelayPerMeter, plan->DelayPerMeter) && SameReal(back->TransmitterX, plan->TransmitterX) &&
          SameReal(back->TransmitterY, plan->TransmitterY) &&
          SameReal(back->MaxDelayDifference, plan->MaxDelayDifference));
    for (std::size_t n = 0; n < plan->Radiators.size(); ++n) {
        const CablingEntry &a = plan->Radiators[n], &b = back->Radiators[n];
        Check(a.Switch == b.Switch);
        Check(a.CableLength.has_value() == b.CableLength.has_value());
        if (a.CableLength)
            Check(SameReal(*a.CableLength, *b.CableLength));
    }
    return 0;
}
