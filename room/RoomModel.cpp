#include "room/RoomModel.h"

#include <utility>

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

class RoomModel::EditCommand : public Command
{
public:
    EditCommand(RoomModel &model, int index, const TRadiatorInfo &after, int mergeKey, bool typed)
        : Command(model), FIndex(index), FOld(model.At(index)), FNew(after), FMergeKey(mergeKey),
          FTyped(typed)
    {
        setText(QStringLiteral("Edit radiator %1").arg(index + 1));
    }

    int id() const override { return FMergeKey ? 1 : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const EditCommand *>(other);
        if (edit->FMergeKey != FMergeKey || edit->FIndex != FIndex)
            return false;
        FNew = edit->FNew;
        FAfter = edit->FAfter;
        return true;
    }

protected:
    void Apply(bool first) override { Set(FNew, first && FTyped); }
    void Revert() override { Set(FOld, false); }

private:
    void Set(const TRadiatorInfo &value, bool typed)
    {
        *FModel.FRoom.RadiatorList[std::size_t(FIndex)] = value;
        FModel.Notify({RoomChange::Radiator, FIndex, 0, typed});
    }

    int FIndex;
    TRadiatorInfo FOld, FNew;
    int FMergeKey;
    bool FTyped;
};

class RoomModel::DimensionsCommand : public Command
{
public:
    DimensionsCommand(RoomModel &model, const RoomDimensions &after, int mergeKey, bool typed)
        : Command(model), FOld(model.Dimensions()), FNew(after), FMergeKey(mergeKey), FTyped(typed)
    {
        setText(QStringLiteral("Room"));
    }

    int id() const override { return FMergeKey ? 2 : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const DimensionsCommand *>(other);
        if (edit->FMergeKey != FMergeKey)
            return false;
        FNew = edit->FNew;
        FAfter = edit->FAfter;
        return true;
    }

protected:
    void Apply(bool first) override { Set(FNew, first && FTyped); }
    void Revert() override { Set(FOld, false); }

private:
    void Set(const RoomDimensions &value, bool typed)
    {
        RoomState &room = FModel.FRoom;
        room.RoomLength = value.RoomLength;
        room.RoomWidth = value.RoomWidth;
        room.RoomHeight = value.RoomHeight;
        room.Channels = value.Channels;
        FModel.Notify({RoomChange::Room, -1, 0, typed});
    }

    RoomDimensions FOld, FNew;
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

class RoomModel::ReportFieldsCommand : public Command
{
public:
    ReportFieldsCommand(RoomModel &model, const ReportFields &after)
        : Command(model), FOld(model.FRoom.Report), FNew(after)
    {
        setText(QStringLiteral("Title block"));
    }

protected:
    void Apply(bool) override { FModel.FRoom.Report = FNew; }
    void Revert() override { FModel.FRoom.Report = FOld; }

private:
    std::optional<ReportFields> FOld; // none: the file had no section of it
    ReportFields FNew;
};

class RoomModel::CablingCommand : public Command
{
public:
    CablingCommand(RoomModel &model, CablingPlan after, int mergeKey, bool typed)
        : Command(model), FOld(model.FRoom.Cabling), FNew(std::move(after)), FMergeKey(mergeKey), FTyped(typed)
    {
        setText(QStringLiteral("Cabling"));
    }

    int id() const override { return FMergeKey ? 3 : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const CablingCommand *>(other);
        if (edit->FMergeKey != FMergeKey)
            return false;
        FNew = edit->FNew;
        FAfter = edit->FAfter;
        return true;
    }

protected:
    void Apply(bool first) override { Set(FNew, first && FTyped); }
    void Revert() override { Set(FOld, false); }

private:
    void Set(const std::optional<CablingPlan> &value, bool typed)
    {
        FModel.FRoom.Cabling = value;
        FModel.Notify({RoomChange::Cabling, -1, 0, typed});
    }

    std::optional<CablingPlan> FOld; // none: the room had no section
    std::optional<CablingPlan> FNew;
    int FMergeKey;
    bool FTyped;
};

class RoomModel::PlanCommand : public Command
{
public:
    PlanCommand(RoomModel &model, const std::optional<FloorPlanSettings> &after)
        : Command(model), FOld(model.FRoom.Plan), FNew(after)
    {
        setText(QStringLiteral("Floor plan"));
    }

protected:
    void Apply(bool) override { Set(FNew); }
    void Revert() override { Set(FOld); }

private:
    void Set(const std::optional<FloorPlanSettings> &value)
    {
        FModel.FRoom.Plan = value;
        FModel.Notify({RoomChange::Plan, -1, 0, false});
    }

    std::optional<FloorPlanSettings> FOld, FNew;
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
    FUndo.push(new ReportFieldsCommand(*this, fields));
}

bool RoomModel::AddRadiator(const TRadiatorInfo &radiator)
{
    if (Count() >= MaxRadiators)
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
    FUndo.push(new EditCommand(*this, index, radiator, mergeKey, typed));
}

void RoomModel::SetDimensions(const RoomDimensions &dimensions, int mergeKey, bool typed)
{
    FUndo.push(new DimensionsCommand(*this, dimensions, mergeKey, typed));
}

void RoomModel::SetCabling(const CablingPlan &plan, int mergeKey, bool typed)
{
    CablingPlan sized = plan;
    sized.Radiators.resize(std::size_t(Count()));
    if (FRoom.Cabling && *FRoom.Cabling == sized)
        return;
    FUndo.push(new CablingCommand(*this, std::move(sized), mergeKey, typed));
}

void RoomModel::SetFloorPlan(const std::optional<FloorPlanSettings> &plan)
{
    if (plan == FRoom.Plan)
        return;
    FUndo.push(new PlanCommand(*this, plan));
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
