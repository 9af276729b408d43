/*
 * Turns a model index into display text: 1 by name, others by number, marking those without
 * coefficients.
 */
#include "room/ModelName.h"

#include "footprint/ModelCoefficients.h"

QString ModelName(std::int32_t rType)
{
    if (rType == 1)
        return QString::fromLatin1(OfferedModelName);
    if (rType >= 0 && rType < std::int32_t(ModelCoefficients.size()))
        return QStringLiteral("Type %1").arg(rType);
    return QStringLiteral("Type %1 (no model)").arg(rType);
}
