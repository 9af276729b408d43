#include "controls/TButtonComp.h"

#include "controls/ControlStream.h"

// The button's own record and its device image follow the base record.

void TButtonComp::WriteToStream(QIODevice &stream)
{
    TPanelGraphicControl::WriteToStream(stream);
}

void TButtonComp::ReadFromStream(QIODevice &stream)
{
    TPanelGraphicControl::ReadFromStream(stream);
}

void TButtonComp::WriteDeviceImage(QIODevice &)
{
    throw EStreamError("device image not written yet");
}
