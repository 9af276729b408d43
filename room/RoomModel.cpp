#include "room/RoomModel.h"

#include <utility>

namespace {

// QUndoStack merges a command only into one of the same id: one id per kind
// of value, so that a run of typing never merges into a step of another kind.
enum class MergeId : int { Radiator = 1, Room, Cabling, TitleBlock, FloorPlan, Reception, Venue };

} // namespace

// One step of the history. The revisions before and after it are fixed at its
// first run, so that undo and redo land on the same revisions every time.
class RoomModel::Command : public QUndoCommand
{
public:
    explicit Command(RoomModel &model) : FModel(model) {}

    void redo() override
    {
        if (FAfter == 0) {
            FBefore = FModel.FRevision;
            FAfter = FModel.NextRevision();
        }
        Apply(!FRedone);
        FRedone = true;
        FModel.SetRevision(FAfter);
    }

    void undo() override
    {
        Revert();
        FModel.SetRevision(FBefore);
    }

protected:
    // first: the run that pushed the command, as against a later redo.
    virtual void Apply(bool first) = 0;
    virtual void Revert() = 0;

    RoomModel &FModel;
    std::uint64_t FBefore = 0;
    std::uint64_t FAfter = 0;

private:
    bool FRedone = false;
};

// A part of the room set to a new value; the way back sets the old one.
// Commands with the same merge key (and radiator) run together as one step:
// a run of typing in one box.
template <typename Value>
class RoomModel::ValueCommand : public Command
{
public:
    using Setter = void (*)(RoomModel &, int index, const Value &, bool typed);

    ValueCommand(RoomModel &model, const QString &text, MergeId id, int index, Value before, Value after, Setter set,
                 int mergeKey = 0, bool typed = false)
        : Command(model), FId(id), FIndex(index), FOld(std::move(before)), FNew(std::move(after)), FSet(set),
          FMergeKey(mergeKey), FTyped(typed)
    {
        setText(text);
    }

    int id() const override { return FMergeKey ? int(FId) : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const ValueCommand *>(other);
        if (edit->FMergeKey != FMergeKey || edit->FIndex != FIndex)
            return false;
        FNew = edit->FNew;
        FAfter = edit->FAfter;
        return true;
    }

protected:
    void Apply(bool first) override { FSet(FModel, FIndex, FNew, first && FTyped); }
    void Revert() override { FSet(FModel, FIndex, FOld, false); }

private:
    MergeId FId;
    int FIndex; // the radiator, or -1
    Value FOld, FNew;
    Setter FSet;
    int FMergeKey;
    bool FTyped;
};

// Add (a record inserted) or Delete (one removed); each is the other's undo.
class RoomModel::ListCommand : public Command
{
public:
    ListCommand(RoomModel &model, int index, const TRadiatorInfo &radiator, bool insert)
        : Command(model), FIndex(index), FRadiator(radiator), FInsert(insert)
    {
        setText(insert ? QStringLiteral("Add radiator") : QStringLiteral("Delete radiator %1").arg(index + 1));
    }

protected:
    void Apply(bool) override { FInsert ? Insert() : Remove(); }
    void Revert() override { FInsert ? Remove() : Insert(); }

private:
    void Insert()
    {
        TRadiatorList &list = FModel.FRoom.RadiatorList;
        // The radiator's cable and switch come back with it, at its number.
        if (FModel.FRoom.Cabling)
            InsertCablingEntry(*FModel.FRoom.Cabling, std::size_t(FIndex), FCabling);
        list.insert(list.begin() + FIndex, std::make_unique<TRadiatorInfo>(FRadiator));
        FModel.Notify({RoomChange::List, FIndex, +1, false});
    }
    void Remove()
    {
        TRadiatorList &list = FModel.FRoom.RadiatorList;
        if (FModel.FRoom.Cabling)
            FCabling = TakeCablingEntry(*FModel.FRoom.Cabling, std::size_t(FIndex));
        list.erase(list.begin() + FIndex);
        FModel.Notify({RoomChange::List, FIndex, -1, false});
    }

    int FIndex;
    TRadiatorInfo FRadiator; // every field, exact, for the way back
    CablingEntry FCabling;   // its cable and switch, likewise
    bool FInsert;
};

// A change of the cabling holds what it changed, not the plans before and
// after: at 10,000 radiators those are half a megabyte a step.
class RoomModel::CablingCommand : public Command
{
public:
    CablingCommand(RoomModel &model, CablingPlanChange change, int mergeKey, bool typed)
        : Command(model), FChange(std::move(change)), FMergeKey(mergeKey), FTyped(typed)
    {
        setText(QStringLiteral("Cabling"));
    }

    int id() const override { return FMergeKey ? int(MergeId::Cabling) : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const CablingCommand *>(other);
        if (edit->FMergeKey != FMergeKey)
            return false;
        FChange.Append(edit->FChange);
        FAfter = edit->FAfter;
        return true;
    }

protected:
    void Apply(bool first) override
    {
        FChange.Redo(FModel.FRoom.Cabling);
        FModel.Notify({RoomChange::Cabling, -1, 0, first && FTyped});
    }
    void Revert() override
    {
        FChange.Undo(FModel.FRoom.Cabling);
        FModel.Notify({RoomChange::Cabling, -1, 0, false});
    }

private:
    CablingPlanChange FChange;
    int FMergeKey;
    bool FTyped;
};

RoomModel::RoomModel(RoomState &room, QObject *parent) : QObject(parent), FRoom(room)
{
    FRoom.ParamsSaved = true;
}

RoomModel::~RoomModel()
{
    // The commands refer to this model; none may outlive it.
    FUndo.clear();
}

RoomDimensions RoomModel::Dimensions() const
{
    return {FRoom.RoomLength, FRoom.RoomWidth, FRoom.RoomHeight, FRoom.Channels};
}

void RoomModel::SetRevision(std::uint64_t revision)
{
    FRevision = revision;
    const bool saved = revision == FSavedRevision;
    if (saved != FRoom.ParamsSaved) {
        FRoom.ParamsSaved = saved;
        emit SavedChanged(saved);
    }
}

void RoomModel::MarkSaved()
{
    FSavedRevision = FRevision;
    SetRevision(FRevision);
}

void RoomModel::SetReportFields(const ReportFields &fields)
{
    if (FRoom.Report.value_or(ReportFields{}) == fields && (FRoom.Report || fields.IsEmpty()))
        return;
    FUndo.push(new ValueCommand<std::optional<ReportFields>>(
        *this, QStringLiteral("Title block"), MergeId::TitleBlock, -1, FRoom.Report, fields,
        [](RoomModel &model, int, const std::optional<ReportFields> &value, bool) { model.FRoom.Report = value; }));
}

bool RoomModel::AddRadiator(const TRadiatorInfo &radiator)
{
    if (Count() >= MaxRoomRadiators)
        return false;
    FUndo.push(new ListCommand(*this, Count(), radiator, true));
    return true;
}

void RoomModel::DeleteRadiator(int index)
{
    if (index < 0 || index >= Count())
        return;
    FUndo.push(new ListCommand(*this, index, At(index), false));
}

void RoomModel::EditRadiator(int index, const TRadiatorInfo &radiator, int mergeKey, bool typed)
{
    if (index < 0 || index >= Count())
        return;
    FUndo.push(new ValueCommand<TRadiatorInfo>(
        *this, QStringLiteral("Edit radiator %1").arg(index + 1), MergeId::Radiator, index, At(index), radiator,
        [](RoomModel &model, int at, const TRadiatorInfo &value, bool typed) {
            *model.FRoom.RadiatorList[std::size_t(at)] = value;
            model.Notify({RoomChange::Radiator, at, 0, typed});
        },
        mergeKey, typed));
}

void RoomModel::SetDimensions(const RoomDimensions &dimensions, int mergeKey, bool typed)
{
    FUndo.push(new ValueCommand<RoomDimensions>(
        *this, QStringLiteral("Room"), MergeId::Room, -1, Dimensions(), dimensions,
        [](RoomModel &model, int, const RoomDimensions &value, bool typed) {
            RoomState &room = model.FRoom;
            room.RoomLength = value.RoomLength;
            room.RoomWidth = value.RoomWidth;
            room.RoomHeight = value.RoomHeight;
            room.Channels = value.Channels;
            model.Notify({RoomChange::Room, -1, 0, typed});
        },
        mergeKey, typed));
}

void RoomModel::SetCabling(const CablingPlan &plan, int mergeKey, bool typed)
{
    CablingPlan sized = plan;
    sized.Radiators.resize(std::size_t(Count()));
    if (FRoom.Cabling && *FRoom.Cabling == sized)
        return;
    // Undo takes away a section the room did not have.
    FUndo.push(new CablingCommand(*this, CablingPlanChange::Between(FRoom.Cabling, sized), mergeKey, typed));
}

void RoomModel::SetFloorPlan(const std::optional<FloorPlanSettings> &plan)
{
    if (plan == FRoom.Plan)
        return;
    FUndo.push(new ValueCommand<std::optional<FloorPlanSettings>>(
        *this, QStringLiteral("Floor plan"), MergeId::FloorPlan, -1, FRoom.Plan, plan,
        [](RoomModel &model, int, const std::optional<FloorPlanSettings> &value, bool) {
            model.FRoom.Plan = value;
            model.Notify({RoomChange::Plan, -1, 0, false});
        }));
}

void RoomModel::SetReception(const ReceptionSettings &settings, int mergeKey, bool typed)
{
    if (FRoom.Reception ? *FRoom.Reception == settings : settings == ReceptionSettings{})
        return;
    FUndo.push(new ValueCommand<std::optional<ReceptionSettings>>(
        *this, QStringLiteral("Reception"), MergeId::Reception, -1, FRoom.Reception, settings,
        [](RoomModel &model, int, const std::optional<ReceptionSettings> &value, bool typed) {
            model.FRoom.Reception = value;
            model.Notify({RoomChange::Reception, -1, 0, typed});
        },
        mergeKey, typed));
}

void RoomModel::SetVenue(const std::optional<::Venue> &venue, const QString &text, int mergeKey)
{
    if (venue == FRoom.Venue)
        return;
    FUndo.push(new ValueCommand<std::optional<::Venue>>(
        *this, text, MergeId::Venue, -1, FRoom.Venue, venue,
        [](RoomModel &model, int, const std::optional<::Venue> &value, bool) {
            model.FRoom.Venue = value;
            model.Notify({RoomChange::Venue, -1, 0, false});
        },
        mergeKey));
}

void RoomModel::ReplaceAll(RoomState room)
{
    FUndo.clear();
    FRoom = std::move(room);
    FRevision = NextRevision();
    FSavedRevision = FRevision;
    FRoom.ParamsSaved = false; // so that SetRevision tells the views
    SetRevision(FRevision);
    Notify({RoomChange::Reset, -1, 0, false});
}
