// Feeds any bytes to the project reader: it must neither crash nor run away
// (whatever "RadiatorCnt" says), must leave the room alone when it refuses
// the file, and what it read (the floor plan's keys too) must come back the
// same through a save.

#include "fuzz/FuzzChecks.h"
#include "platform/NumberText.h"
#include "room/ProjectFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RoomState room = MakeStartupRoomState();
    room.ParamsSaved = false;
    const ProjectReadResult result = ReadProjectBytes(bytes, room);
    if (result != ProjectReadResult::Ok) {
        Check(room.RadiatorList.size() == 5 && room.RoomLength == 40 && !room.ParamsSaved);
        return 0;
    }
    Check(room.ParamsSaved);
    Check(room.Channels >= 1 && room.Channels <= 32);
    Check(room.RadiatorList.size() <= std::size_t(MaxProjectRadiators));

    TIniFile ini = TIniFile::FromBytes(bytes);
    Check(WriteProject(ini, room));
    RoomState back;
    Check(ReadProjectBytes(ini.ToBytes(), back) == ProjectReadResult::Ok);
    Check(back.RadiatorList.size() == room.RadiatorList.size());
    Check(back.Channels == room.Channels);
    Check(SameReal(back.RoomLength, room.RoomLength) && SameReal(back.RoomWidth, room.RoomWidth) &&
          SameReal(back.RoomHeight, room.RoomHeight));
    for (std::size_t i = 0; i < room.RadiatorList.size(); ++i) {
        const TRadiatorInfo &a = *room.RadiatorList[i];
        const TRadiatorInfo &b = *back.RadiatorList[i];
        Check(a.RType == b.RType && SameReal(a.RHeight, b.RHeight) && SameReal(a.PosX, b.PosX) &&
              SameReal(a.PosY, b.PosY));
    }
    // So do the reception settings: a key is written only where it reads otherwise.
    Check(back.Reception == room.Reception);
    // The floor plan's keys come back as read.
    Check(bool(back.Plan) == bool(room.Plan));
    if (room.Plan) {
        const FloorPlanSettings &a = *room.Plan, &b = *back.Plan;
        Check(a.Page == b.Page && a.Opacity == b.Opacity && a.Visible == b.Visible && a.Layers == b.Layers);
        Check(bool(a.Calibration) == bool(b.Calibration));
        if (a.Calibration)
            Check(SameReal(a.Calibration->Image1.x(), b.Calibration->Image1.x()) &&
                  SameReal(a.Calibration->Room2.y(), b.Calibration->Room2.y()));
    }
    return 0;
}
