/*
 * Holds one process-wide version code that stays osUnknown until set.
 */
#include "controls/OSVersion.h"

namespace {
TOSVersion ReportedVersion = osUnknown;
}

TOSVersion GetOSVersion()
{
    return ReportedVersion;
}

void SetReportedOSVersion(TOSVersion version)
{
    ReportedVersion = version;
}
