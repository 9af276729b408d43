// The room model: every operation undone and redone exactly, one notification
// each, runs of edits merged into one step, and "saved" derived from the
// revision, so undoing back to the saved room makes it saved again.
#include "room/RoomModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace {

TRadiatorInfo Radiator(std::int32_t type, double height, double x, double y, double alpha, double beta)
{
    return TRadiatorInfo{type, height, x, y, alpha, beta};
}

// Field by field and bit for bit, so NaN and -0 count as themselves.
bool Same(const TRadiatorInfo &a, const TRadiatorInfo &b)
{
    const double fa[] = {a.RHeight, a.PosX, a.PosY, a.Alpha, a.Beta};
    const double fb[] = {b.RHeight, b.PosX, b.PosY, b.Alpha, b.Beta};
    return a.RType == b.RType && std::memcmp(fa, fb, sizeof fa) == 0;
}

std::vector<TRadiatorInfo> Copy(const RoomState &room)
{
    std::vector<TRadiatorInfo> copy;
    for (const auto &r : room.RadiatorList)
        copy.push_back(*r);
    return copy;
}

bool SameRoom(const RoomState &room, const std::vector<TRadiatorInfo> &radiators, const RoomDimensions &dimensions)
{
    if (room.RadiatorList.size() != radiators.size())
        return false;
    for (std::size_t i = 0; i < radiators.size(); ++i)
        if (!Same(*room.RadiatorList[i], radiators[i]))
            return false;
    return RoomDimensions{room.RoomLength, room.RoomWidth, room.RoomHeight, room.Channels} == dimensions;
}

class RoomModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RoomState start = MakeStartupRoomState();
        // A record with values no box shows, to see them come back exact.
        *start.RadiatorList[2] =
            Radiator(2, 5.25, std::numeric_limits<double>::quiet_NaN(), -0.0, 4.71238898038469, 1e-300);
        model.ReplaceAll(std::move(start));
        QObject::connect(&model, &RoomModel::Changed, [this](const RoomChange &c) { changes.push_back(c); });
    }

    RoomState room;
    RoomModel model{room};
    std::vector<RoomChange> changes;
};

TEST_F(RoomModelTest, EveryOperationUndoesAndRedoesExactly)
{
    struct Case {
        const char *name;
        std::function<void(RoomModel &)> run;
        RoomChange::Kind kind;
        int index, delta;
    };
    const Case cases[] = {
        {"add", [](RoomModel &m) { m.AddRadiator(*MakeDefaultRadiator(3)); }, RoomChange::List, 5, +1},
        {"delete the odd one", [](RoomModel &m) { m.DeleteRadiator(2); }, RoomChange::List, 2, -1},
        {"delete the first", [](RoomModel &m) { m.DeleteRadiator(0); }, RoomChange::List, 0, -1},
        {"edit", [](RoomModel &m) { m.EditRadiator(4, Radiator(1, 3, 7, 8, 1, 0.5)); }, RoomChange::Radiator, 4, 0},
        {"room",
         [](RoomModel &m) {
             m.SetDimensions({12, 9, 4, 32});
         },
         RoomChange::Room, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Copy(room);
        const RoomDimensions dimensionsBefore = model.Dimensions();
        changes.clear();
        c.run(model);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].kind, c.kind);
        EXPECT_EQ(changes[0].Index, c.index);
        EXPECT_EQ(changes[0].Delta, c.delta);
        const auto after = Copy(room);
        const RoomDimensions dimensionsAfter = model.Dimensions();
        EXPECT_FALSE(room.ParamsSaved);

        model.UndoStack().undo();
        EXPECT_TRUE(SameRoom(room, before, dimensionsBefore));
        EXPECT_TRUE(room.ParamsSaved) << "back to the room as opened";
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[1].Delta, -c.delta);
        EXPECT_FALSE(changes[1].Typed);

        model.UndoStack().redo();
        EXPECT_TRUE(SameRoom(room, after, dimensionsAfter));
        EXPECT_FALSE(room.ParamsSaved);
        model.UndoStack().undo();
    }
}

TEST_F(RoomModelTest, SavedFollowsTheRevisionThatWasSaved)
{
    EXPECT_TRUE(model.IsSaved());
    model.EditRadiator(0, Radiator(1, 6, 1, 10, 0, 0.5));
    model.EditRadiator(0, Radiator(1, 6, 2, 10, 0, 0.5));
    EXPECT_FALSE(model.IsSaved());
    model.MarkSaved(); // saved with X 2
    EXPECT_TRUE(model.IsSaved());
    model.UndoStack().undo();
    EXPECT_FALSE(model.IsSaved());
    model.UndoStack().redo();
    EXPECT_TRUE(model.IsSaved());
    model.UndoStack().undo();
    model.UndoStack().undo();
    EXPECT_FALSE(model.IsSaved()) << "the room as opened is no longer the one on disk";
    // A new step after undo drops the saved revision from reach.
    model.EditRadiator(0, Radiator(1, 6, 2, 10, 0, 0.5));
    EXPECT_FALSE(model.IsSaved());
}

TEST_F(RoomModelTest, ARunOfEditsWithOneKeyIsOneStep)
{
    const int key = model.NewMergeKey();
    for (double x : {1.0, 1.5, 2.0, 2.5})
        model.EditRadiator(1, Radiator(1, 6, x, 12, 0, 0.5), key, true);
    EXPECT_EQ(model.UndoStack().count(), 1);
    EXPECT_TRUE(changes.back().Typed);
    // Another key, another radiator, or no key at all: steps of their own.
    model.EditRadiator(1, Radiator(1, 6, 3, 12, 0, 0.5), model.NewMergeKey());
    model.EditRadiator(0, Radiator(1, 6, 3, 12, 0, 0.5), key);
    model.EditRadiator(0, Radiator(1, 6, 4, 12, 0, 0.5));
    model.EditRadiator(0, Radiator(1, 6, 5, 12, 0, 0.5));
    EXPECT_EQ(model.UndoStack().count(), 5);
    for (int i = 0; i < 4; ++i)
        model.UndoStack().undo();
    EXPECT_EQ(room.RadiatorList[1]->PosX, 2.5);
    model.UndoStack().undo();
    EXPECT_EQ(room.RadiatorList[1]->PosX, 0);
    EXPECT_TRUE(model.IsSaved());
    // Room boxes merge the same way.
    const int boxKey = model.NewMergeKey();
    model.SetDimensions({41, 30, 10, 4}, boxKey, true);
    model.SetDimensions({412, 30, 10, 4}, boxKey, true);
    EXPECT_EQ(model.UndoStack().index(), 1);
    model.UndoStack().undo();
    EXPECT_EQ(room.RoomLength, 40);
}

TEST_F(RoomModelTest, OpenStartsANewHistory)
{
    model.DeleteRadiator(0);
    changes.clear();
    RoomState other;
    other.RoomLength = 12;
    other.RadiatorList.push_back(MakeDefaultRadiator(1));
    model.ReplaceAll(std::move(other));
    EXPECT_EQ(model.UndoStack().count(), 0);
    EXPECT_TRUE(model.IsSaved());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, RoomChange::Reset);
    EXPECT_EQ(room.RoomLength, 12);
    EXPECT_EQ(model.Count(), 1);
}

TEST_F(RoomModelTest, ARoomHoldsAtMostTenThousandRadiators)
{
    while (model.Count() < MaxRoomRadiators)
        room.RadiatorList.push_back(MakeDefaultRadiator());
    changes.clear();
    EXPECT_FALSE(model.AddRadiator(*MakeDefaultRadiator()));
    EXPECT_EQ(model.Count(), MaxRoomRadiators);
    EXPECT_TRUE(changes.empty());
    // Out-of-range positions change nothing either.
    model.DeleteRadiator(-1);
    model.DeleteRadiator(MaxRoomRadiators);
    model.EditRadiator(MaxRoomRadiators, Radiator(1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(model.UndoStack().count(), 0);
}

} // namespace

namespace {

// Cable lengths and switch settings belong to their radiators: they move up
// with a Delete, come back with its undo, and an added radiator has none.
TEST_F(RoomModelTest, CablingEntriesFollowTheirRadiators)
{
    CablingPlan plan;
    for (int n = 1; n <= 5; ++n)
        plan.Radiators.push_back({10.0 * n, n});
    room.Cabling = plan;
    const auto cableOf = [&](std::size_t i) { return CablingEntryAt(*room.Cabling, i).CableLength.value_or(-1); };

    model.DeleteRadiator(1);
    EXPECT_EQ(cableOf(1), 30);
    EXPECT_EQ(room.Cabling->Radiators.size(), 4u);
    model.AddRadiator(*MakeDefaultRadiator());
    EXPECT_EQ(cableOf(4), -1) << "a new radiator's cable is estimated";
    model.UndoStack().undo();
    model.UndoStack().undo();
    ASSERT_EQ(room.Cabling->Radiators.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(cableOf(i), 10.0 * double(i + 1));
        EXPECT_EQ(room.Cabling->Radiators[i].Switch, int(i + 1));
    }
    model.UndoStack().redo();
    EXPECT_EQ(cableOf(1), 30);
}

// A cabling plan for n radiators with a cable and a switch on every third.
CablingPlan PlanFor(std::size_t n)
{
    CablingPlan plan;
    plan.TransmitterX = 3;
    plan.Radiators.resize(n);
    for (std::size_t i = 0; i < n; i += 3)
        plan.Radiators[i] = {20.0 + double(i), std::int32_t(i % 100)};
    return plan;
}

// Every cabling edit undoes and redoes to the exact plan, the section's
// presence and the number of entries included, alone and merged into runs.
TEST_F(RoomModelTest, CablingEditsUndoAndRedoExactly)
{
    using Edit = std::function<void(RoomModel &, RoomState &)>;
    const auto setSwitch = [](std::size_t at, std::int32_t value, int key = 0) -> Edit {
        return [=](RoomModel &m, RoomState &r) {
            CablingPlan plan = r.Cabling.value_or(CablingPlan{});
            plan.Radiators.resize(r.RadiatorList.size());
            plan.Radiators[at].Switch = value;
            m.SetCabling(plan, key);
        };
    };
    const auto setHeader = [](double delay, int key = 0) -> Edit {
        return [=](RoomModel &m, RoomState &r) {
            CablingPlan plan = r.Cabling.value_or(CablingPlan{});
            plan.DelayPerMeter = delay;
            m.SetCabling(plan, key);
        };
    };
    struct Case {
        const char *name;
        std::optional<CablingPlan> start;
        std::vector<Edit> edits;
        std::size_t steps; // on the undo stack after the edits
    };
    CablingPlan shortPlan = PlanFor(5);
    shortPlan.Radiators.resize(3); // fewer entries than radiators, as a file may hold
    const Case cases[] = {
        {"a first edit creates the section", std::nullopt, {setSwitch(2, 7)}, 1},
        {"one switch", PlanFor(5), {setSwitch(4, 9)}, 1},
        {"a setting of the section", PlanFor(5), {setHeader(7.5)}, 1},
        {"entries filled up to the radiators", shortPlan, {setSwitch(0, 42)}, 1},
        {"separate steps", PlanFor(5), {setSwitch(1, 1), setHeader(4), setSwitch(1, 2)}, 3},
        {"a run of typing", PlanFor(5), {setSwitch(1, 1, 7), setSwitch(1, 12, 7), setSwitch(3, 5, 7)}, 1},
        {"typed back to where it was", PlanFor(5), {setSwitch(0, 50, 8), setSwitch(0, 0, 8)}, 1},
        {"a run that creates the section", std::nullopt, {setSwitch(0, 1, 9), setHeader(6, 9)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        room.Cabling = c.start;
        model.UndoStack().clear();
        for (const Edit &edit : c.edits)
            edit(model, room);
        const std::optional<CablingPlan> after = room.Cabling;
        ASSERT_EQ(model.UndoStack().count(), int(c.steps));
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < c.steps; ++i)
                model.UndoStack().undo();
            EXPECT_EQ(room.Cabling, c.start);
            for (std::size_t i = 0; i < c.steps; ++i)
                model.UndoStack().redo();
            EXPECT_EQ(room.Cabling, after);
        }
    }
}

// A step holds what the edit changed, not two whole plans: a switch and a
// cable of 10,000 radiators are two entries.
TEST_F(RoomModelTest, ACablingStepKeepsOnlyTheEntriesItChanged)
{
    const CablingPlan before = PlanFor(10000);
    CablingPlan after = before;
    after.Radiators[9999].Switch = 3;
    after.Radiators[18].CableLength.reset();
    const CablingPlanChange change = CablingPlanChange::Between(before, after);
    ASSERT_EQ(change.Entries.size(), 2u);
    EXPECT_TRUE(change.Before.Radiators.empty());
    EXPECT_TRUE(change.After.Radiators.empty());

    // Created from none: only the entries that hold something.
    const CablingPlanChange created = CablingPlanChange::Between(std::nullopt, before);
    EXPECT_EQ(created.Entries.size(), (10000u + 2) / 3);
    std::optional<CablingPlan> plan;
    created.Redo(plan);
    EXPECT_EQ(plan, before);
    change.Redo(plan);
    EXPECT_EQ(plan, after);
    change.Undo(plan);
    created.Undo(plan);
    EXPECT_FALSE(plan.has_value());
}

} // namespace

// The title block is an edit like any other: unsaved until saved, undone
// exactly (back to no section at all), and setting nothing new is no step.
TEST_F(RoomModelTest, TitleBlockIsOneUndoableStep)
{
    ASSERT_FALSE(room.Report.has_value());
    model.SetReportFields({});
    EXPECT_EQ(model.UndoStack().count(), 0) << "empty fields on a room without them change nothing";

    const ReportFields hall{QStringLiteral("Hall 3"), QStringLiteral("Fair"), {}, QStringLiteral("B")};
    model.SetReportFields(hall);
    EXPECT_FALSE(model.IsSaved());
    ASSERT_TRUE(room.Report.has_value());
    EXPECT_EQ(*room.Report, hall);
    EXPECT_TRUE(changes.empty()) << "the plot does not show it";
    model.SetReportFields(hall);
    EXPECT_EQ(model.UndoStack().count(), 1);

    model.UndoStack().undo();
    EXPECT_FALSE(room.Report.has_value());
    EXPECT_TRUE(model.IsSaved());
    model.UndoStack().redo();
    EXPECT_EQ(room.Report.value_or(ReportFields{}), hall);
}
