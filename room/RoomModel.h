#pragma once
// The room as roomspan edits it: every change of the room (a row of Setup, a
// room box, a gesture on the plot, Add, Delete, Open) is one of these
// operations, each an undo command on one stack. After each it sends one
// Changed notification that names what changed, so views follow the room
// instead of comparing it with a copy.
//
// Saved or not is derived: the room is saved while its revision is the one
// last opened or saved, so undoing back to it makes the room saved again.

#include <QObject>
#include <QUndoStack>

#include <cstdint>

#include "room/RoomState.h"

// What one operation changed.
struct RoomChange {
    enum Kind {
        Radiator,  // the record at Index
        List,      // a radiator inserted or removed at Index (Delta +1 or -1)
        Room,      // size, height or channels
        Reset,     // all of it (Open)
        Cabling,   // the cabling plan: transmitter, cables, settings
        Plan,      // the floor plan's settings
        Reception, // the carriers' frequencies and the ambient factor
        Venue      // the outline, areas, obstacles, seats and receivers
    } kind = List;
    int Index = -1;
    int Delta = 0;
    // Typed into a box: the view that typed it repaints after its own delay.
    bool Typed = false;
};

// The room's size and channels, as the room boxes set them together.
struct RoomDimensions {
    double RoomLength = 40;
    double RoomWidth = 30;
    double RoomHeight = 10;
    std::int32_t Channels = 4;
    friend bool operator==(const RoomDimensions &, const RoomDimensions &) = default;
};

class RoomModel : public QObject
{
    Q_OBJECT
public:
    explicit RoomModel(RoomState &room, QObject *parent = nullptr);
    ~RoomModel() override;

    const RoomState &State() const { return FRoom; }
    QUndoStack &UndoStack() { return FUndo; }
    // Changes with every step, undo and redo: what a cache keyed on the room compares.
    std::uint64_t Revision() const { return FRevision; }
    bool IsSaved() const { return FRoom.ParamsSaved; }
    int Count() const { return int(FRoom.RadiatorList.size()); }
    const TRadiatorInfo &At(int index) const { return *FRoom.RadiatorList[std::size_t(index)]; }
    RoomDimensions Dimensions() const;

    // The room as it is now is the one on disk (after Save).
    void MarkSaved();

    // Appends a radiator; false, with nothing changed, when the room is full.
    bool AddRadiator(const TRadiatorInfo &radiator);
    void DeleteRadiator(int index);
    // Sets every field of the record at index. Edits that carry the same
    // non-zero mergeKey one after the other are one undo step (a run of
    // typing in one box, one drag).
    void EditRadiator(int index, const TRadiatorInfo &radiator, int mergeKey = 0, bool typed = false);
    void SetDimensions(const RoomDimensions &dimensions, int mergeKey = 0, bool typed = false);
    // The plan report's title block. Not part of the plot: no Changed.
    void SetReportFields(const ReportFields &fields);
    // The room's cabling becomes plan, one entry per radiator; a room without
    // a section gets one, and undo takes it away again. Merges as an edit does.
    void SetCabling(const CablingPlan &plan, int mergeKey = 0, bool typed = false);
    // The floor plan under the room (none = no plan), one undo step.
    void SetFloorPlan(const std::optional<FloorPlanSettings> &plan);
    // The carriers and the ambient factor; a room without the section gets
    // one, and undo takes it away again. Merges as an edit does.
    void SetReception(const ReceptionSettings &settings, int mergeKey = 0, bool typed = false);
    // The venue (none = no section): one undo step named by text, or a run
    // of steps carrying the same non-zero mergeKey (one drag of a corner).
    void SetVenue(const std::optional<::Venue> &venue, const QString &text, int mergeKey = 0);
    // Open: the room becomes the one given, saved, and the history is cleared.
    void ReplaceAll(RoomState room);

    // A key no edit has carried yet.
    int NewMergeKey() { return ++FLastMergeKey; }

    // A view that delays its repaint (a row's timer) asks for it here.
    void RequestRepaint() { emit RepaintWanted(); }

signals:
    void Changed(const RoomChange &change);
    void RepaintWanted();
    void SavedChanged(bool saved);

private:
    class Command;
    class ListCommand;
    class CablingCommand;
    template <typename Value>
    class ValueCommand;

    // Moves to a revision and derives the saved state from it.
    void SetRevision(std::uint64_t revision);
    std::uint64_t NextRevision() { return ++FLastRevision; }
    void Notify(const RoomChange &change) { emit Changed(change); }

    RoomState &FRoom;
    QUndoStack FUndo;
    std::uint64_t FRevision = 0;
    std::uint64_t FLastRevision = 0;
    std::uint64_t FSavedRevision = 0;
    int FLastMergeKey = 0;
};
