// The victory condition's set-up at the game start: per condition the countdown, the victory
// counters and the trigger appended (the count kept by the conditions without one, never lowered
// by condition 0, nothing written into a full table); the race units and the flags placed across
// two machines; and the free-cell search every placement uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "campaign/trigger_table.h"
#include "campaign/unit_placement.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "frontend/game_lifecycle.h"
#include "frontend/start_placement.h"
#include "frontend/victory_setup.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/creation_commands.h"
#include "platform/byte_io.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "ui/game_screen.h"
#include "world/building.h"
#include "world/demo_set_fixture.h"
#include "world/figures/figure.h"
#include "world/path_finder.h"
#include "world/path_fixture.h"
#include "world/unit_services.h"

namespace {

using campaign::Trigger;
using campaign::TriggerTable;
using rules::makeTypeCode;

// Runs the table through writeTriggerTable into a fresh buffer, so a test can compare two states
// of the table as one vector instead of field by field.
std::vector<uint8_t> tableBytes(const TriggerTable& table) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    campaign::writeTriggerTable(out, table);
    return bytes;
}

// A trigger the scenario brought, in use.
Trigger scenarioTrigger(int number) {
    // The number goes into both the value and the name, so neighbouring entries differ and an
    // entry that was moved or overwritten shows up in a comparison.
    Trigger t;
    t.condition = 1;
    t.value = static_cast<int16_t>(number);
    t.inUse = 1;
    // Numbers from 26 on run past the letters; in a table filled that far the value still tells
    // the entries apart.
    t.name[0] = static_cast<char>('A' + number);
    // One action in use gives the rewrite of trigger 0 something to remove: the tests of a victory
    // trigger expect its actions to be all unused.
    t.actions[0].inUse = 1;
    t.actions[0].type = 5;
    return t;
}

// The set-up works on process-wide state: the trigger table, the game screen with its timer, and
// the setup records. Both SetUp and TearDown reset all three, so a test neither inherits nor
// leaves a countdown, a counter or a trigger.
class VictorySetup : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        ui::resetGameScreen();
        campaign::clearTriggerTable(campaign::triggerTable());
        // Gives three kinds of side: 0 and 1 play, 3 is active but out, and 2, 4 and 5 take no
        // part. The flags must come after the resets above, which would otherwise run over them.
        for (int side : {0, 1, 3}) game::playerHeader(side).active = 1;
        game::sideGameState(3).out = 1;
    }
    void TearDown() override {
        campaign::clearTriggerTable(campaign::triggerTable());
        ui::resetGameScreen();
        game::resetGameSetup();
        core::setRevision(core::RevisionId::Current);
    }
    // Writes straight into the live table without a bounds check, so the count must lie between 0
    // and kTriggerCount. Entries from the count on keep what they held; clear the table first when
    // they have to be blank.
    static void fillTable(int count) {
        TriggerTable& table = campaign::triggerTable();
        for (int i = 0; i < count; ++i) table.triggers[i] = scenarioTrigger(i);
        table.count = static_cast<int16_t>(count);
    }
};

// Each condition's countdown, counters and appended trigger; the counters show 0 for a side in
// the game and -1 for a side that is out or takes no part.
TEST_F(VictorySetup, EachConditionsCountdownCountersAndTrigger) {
    struct Case {
        int16_t condition;
        int32_t countdown;  // 0: not armed
        bool counters;
        int triggerCondition;  // -1: nothing appended
        // What the appended trigger must hold. In the rows below the time repeats the countdown,
        // and the value is 0 except for condition 8 with its 2500. Conditions 1 to 8 map to
        // trigger conditions 12 to 19, and 12 maps to 30.
        int16_t value, time;
    } cases[] = {
        {1, 300, false, 12, 0, 300},   {2, 300, false, 13, 0, 300},    {3, 0, false, 14, 0, 0},
        {4, 1800, true, 15, 0, 1800},  {5, 1800, true, 16, 0, 1800},   {6, 300, false, 17, 0, 300},
        {7, 0, true, 18, 0, 0},        {8, 0, true, 19, 2500, 0},      {9, 0, false, -1, 0, 0},
        {10, 0, false, -1, 0, 0},      {11, 0, false, -1, 0, 0},       {12, 0, true, 30, 0, 0},
        {13, 0, false, -1, 0, 0},      {-1, 0, false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // The fixture's own steps are run by hand between rows, because one test body covers all
        // conditions and a timer armed for condition 6 would otherwise still be armed when
        // condition 7 expects none.
        TearDown();
        SetUp();
        // Three scenario triggers are in place, so an appended one has to land at index 3 and
        // raise the count to 4.
        fillTable(3);
        // A leftover value for side 1. It has to read 0 after the set-up in every row, including
        // the conditions that show no counters.
        game::gameSetupValues().victoryCounters[1] = 9;
        game::gameOptions().victoryCondition = c.condition;
        // A copy, not a reference: triggerTable() hands out the live table, which the set-up is
        // about to change.
        const TriggerTable before = campaign::triggerTable();

        frontend::setUpVictoryCondition();

        EXPECT_EQ(frontend::victoryCounter(1), 0);
        EXPECT_EQ(ui::isGameTimerArmed(), c.countdown > 0);
        // The seconds are compared just for an armed timer; for the other rows the check above
        // already says all there is to say.
        if (c.countdown > 0) {
            EXPECT_EQ(ui::gameTimerSeconds(), c.countdown);
        }
        for (int side = 0; side < 6; ++side) {
            const game::VictoryCounter& counter = game::sideGameState(side).victory;
            EXPECT_EQ(counter.shown, c.counters ? 1 : 0) << side;
            if (c.counters) {
                // The condition of the ternary is the whole "side == 0 || side == 1". Side 3 is
                // active yet gets -1 because it is out, the same as sides 2, 4 and 5, which are
                // not active.
                EXPECT_EQ(counter.count, side == 0 || side == 1 ? 0 : -1) << side;
            }
        }

        const TriggerTable& after = campaign::triggerTable();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(after.triggers[i], before.triggers[i]) << i;
        if (c.triggerCondition < 0) {
            EXPECT_EQ(after.count, 3);
            EXPECT_EQ(tableBytes(after), tableBytes(before));  // nothing prepared at index 3 either
            continue;
        }
        // Stops the test here if nothing was appended, since the checks below would then describe
        // a blank entry instead of a victory trigger.
        ASSERT_EQ(after.count, 4);
        const Trigger& t = after.triggers[3];
        EXPECT_EQ(t.condition, c.triggerCondition);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.time, c.time);
        EXPECT_EQ(t.player, campaign::kEveryPlayer);
        EXPECT_EQ(t.parameter, 0);
        EXPECT_EQ(t.requiredSwitches, 0);
        EXPECT_EQ(t.areaSize, 1);
        // The code marks a trigger appended by the victory set-up; the standard trigger that
        // condition 0 writes carries 0 here instead.
        EXPECT_EQ(t.code, campaign::kVictoryTriggerCode);
        EXPECT_EQ(t.firedCount, 1);
        EXPECT_EQ(t.maximum, 1);
        EXPECT_EQ(t.conditional, 0);
        EXPECT_EQ(t.name[0], 0);
        EXPECT_EQ(t.done, 0);
        EXPECT_EQ(t.areaX, -1);
        EXPECT_EQ(t.areaY, -1);
        EXPECT_EQ(t.inUse, 1);
        for (const campaign::TriggerAction& action : t.actions) EXPECT_EQ(action.inUse, 0);
    }
}

// Condition 0 makes trigger 0 the standard trigger and raises a count of 0 to 1, never lowering
// a larger one; the scenario's other triggers stay.
TEST_F(VictorySetup, ConditionZeroRewritesTriggerZeroAndNeverLowersTheCount) {
    // The counts cover the empty table, where 0 rises to 1, the table holding just the entry that
    // is rewritten, one with further entries, and the full one. A full table does not hinder
    // condition 0, as it reuses entry 0 and needs no new place.
    for (int count : {0, 1, 5, campaign::kTriggerCount}) {
        SCOPED_TRACE(count);
        campaign::clearTriggerTable(campaign::triggerTable());
        // Needs the clearing above, because fillTable leaves the entries beyond its count
        // untouched.
        fillTable(count);
        const TriggerTable before = campaign::triggerTable();
        game::gameOptions().victoryCondition = 0;
        frontend::setUpVictoryCondition();
        const TriggerTable& after = campaign::triggerTable();
        EXPECT_EQ(after.count, count == 0 ? 1 : count);
        // For counts from 1 on this entry was scenarioTrigger(0), with condition 1, the name "A"
        // and an action in use. The checks below therefore prove that the old contents are wiped
        // and not merely that some fields are set.
        const Trigger& t = after.triggers[0];
        EXPECT_EQ(t.player, campaign::kEveryPlayer);
        EXPECT_EQ(t.condition, 10);
        EXPECT_EQ(t.value, 0);
        EXPECT_EQ(t.areaSize, 1);
        EXPECT_EQ(t.code, 0);
        EXPECT_EQ(t.firedCount, 1);
        EXPECT_EQ(t.maximum, 1);
        EXPECT_EQ(t.time, 0);
        EXPECT_EQ(t.name[0], 0);
        EXPECT_EQ(t.areaX, -1);
        EXPECT_EQ(t.inUse, 1);
        for (const campaign::TriggerAction& action : t.actions) EXPECT_EQ(action.inUse, 0);
        // Runs over the whole table and not just up to the count, so a write into an entry that is
        // not counted would be noticed too.
        for (int i = 1; i < campaign::kTriggerCount; ++i) EXPECT_EQ(after.triggers[i], before.triggers[i]) << i;
        EXPECT_FALSE(ui::isGameTimerArmed());
    }
}

// A full table takes no trigger from any condition; the rest of the set-up still happens.
TEST_F(VictorySetup, AFullTableGetsNothing) {
    // Conditions 9, 10 and 11 append nothing to a table with room either; for the others the full
    // table is the reason that nothing is added.
    for (int16_t condition = 1; condition <= 12; ++condition) {
        SCOPED_TRACE(condition);
        ui::resetGameScreen();
        campaign::clearTriggerTable(campaign::triggerTable());
        fillTable(campaign::kTriggerCount);
        // Taken after the filling and before the set-up, so the comparison covers the entries as
        // well as the count.
        const std::vector<uint8_t> before = tableBytes(campaign::triggerTable());
        game::gameOptions().victoryCondition = condition;
        frontend::setUpVictoryCondition();
        EXPECT_EQ(campaign::triggerTable().count, campaign::kTriggerCount);
        EXPECT_EQ(tableBytes(campaign::triggerTable()), before);
    }
    EXPECT_TRUE(game::sideGameState(0).victory.shown);  // condition 12's counters
}

TEST(VictoryUnitCodes, ByRaceAndRevision) {
    // Races 16 and 19 have a unit in the Current revision alone, while 20 and -1 lie outside the
    // races of both revisions. Having no unit is reported as code 0.
    struct Case {
        int race;
        const char* current;
        const char* earlier;  // nullptr: none
    } cases[] = {{0, "ATHX", "ATHX"}, {1, "ATDX", "ATDX"}, {4, "ATMX", "ATMX"}, {15, "ATGX", "ATGX"},
                 {16, "ATJX", nullptr}, {19, "ATMX", nullptr}, {20, nullptr, nullptr}, {-1, nullptr, nullptr}};
    for (const Case& c : cases) {
        core::setRevision(core::RevisionId::Current);
        EXPECT_EQ(frontend::victoryUnitCode(c.race), c.current ? makeTypeCode(c.current) : 0u) << c.race;
        core::setRevision(core::RevisionId::Earlier);
        EXPECT_EQ(frontend::victoryUnitCode(c.race), c.earlier ? makeTypeCode(c.earlier) : 0u) << c.race;
    }
    // The revision is process-wide and this test has no fixture to put it back, so later tests
    // depend on this line.
    core::setRevision(core::RevisionId::Current);
}

// ---- objects on two machines of the demo set

class VictoryObjects : public ::testing::Test {
protected:
    // Both starts, (8, 9) and (30, 28), have to lie on a map of this size.
    static constexpr int kMapSize = 40;
    void SetUp() override {
        // A failed ASSERT in SetUp makes googletest skip the test body but still run TearDown,
        // which therefore has to cope with machines that were not yet created.
        ASSERT_TRUE(demo_.load());
        const std::string texts = datakit::gameTextFileContent(datakit::demoGameTexts(false));
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        campaign::clearTriggerTable(campaign::triggerTable());
        const int starts[2][2] = {{8, 9}, {30, 28}};
        for (int side : {0, 1}) {
            // The race is the same number as the side, which lets the unit check pick the expected
            // code from kDemoVictoryUnitCodes by the side.
            game::playerHeader(side).race = static_cast<int16_t>(side);
            game::playerHeader(side).startX = starts[side][0];
            game::playerHeader(side).startY = starts[side][1];
        }
        machines_ = std::make_unique<testsupport::WorldMachines>(2);
        machines_->separateGameValues();  // each machine keeps its own setup records
        for (int m = 0; m < 2; ++m) {
            testsupport::WorldMachine& machine = (*machines_)[m];
            // The maps and path contexts are held by pointer because the grid and the machine are
            // given raw addresses; these stay valid when the vectors grow for the second machine.
            maps_.push_back(std::make_unique<testsupport::AsciiMap>(testsupport::AsciiMap::filled(kMapSize, kMapSize)));
            ASSERT_TRUE(machine.world.grid().createMovementGrid(maps_.back().get(), kMapSize, kMapSize));
            // Comes after createMovementGrid, since the context is built on that grid and
            // rebuildPathGrid needs it to exist.
            paths_.push_back(std::make_unique<world::PathContext>(machine.world.grid()));
            paths_.back()->rebuildPathGrid();
            machine.pathContext = paths_.back().get();
        }
    }
    void TearDown() override {
        // The contexts were built on grids that live in the machines' worlds, so they go first.
        // The maps go last, together with the fixture.
        paths_.clear();
        machines_.reset();
        campaign::clearTriggerTable(campaign::triggerTable());
        core::freeGameText();
        ui::resetGameScreen();
        game::worldRunning() = 0;
        demo_.unload();
    }

    // Every machine runs the set-up, the commands travel, and the creations are made.
    void setUpEverywhere(int16_t condition) {
        for (int m = 0; m < 2; ++m)
            machines_->asMachine((*machines_)[m], [&] {
                // Set inside asMachine, because after separateGameValues each machine has its own
                // options and both need the condition.
                game::gameOptions().victoryCondition = condition;
                frontend::setUpVictoryCondition();
            });
        // Placement takes three steps: the set-up sends commands, the pump delivers them, and
        // runPendingCreations makes the objects. Looking for objects before the third step would
        // find none.
        machines_->pumpAll();
        for (int m = 0; m < 2; ++m) machines_->asMachine((*machines_)[m], [] { net::runPendingCreations(); });
    }
    // The objects of a side on a machine: code and tile.
    struct Placed {
        uint32_t code;
        int x, y;
        // The custom name of a building; empty for any other kind of object.
        std::string name;
    };
    // Follows the side's linked list while the given machine is the current one, and copies what
    // the checks need so that they can run afterwards outside asMachine.
    std::vector<Placed> objectsOf(testsupport::WorldMachine& machine, int side) {
        std::vector<Placed> found;
        machines_->asMachine(machine, [&] {
            for (world::GameObject* o = machine.registry().sideList(side); o; o = o->sideNext) {
                std::string name;
                // The cast to Building is valid just for this kind, so the kind is tested first.
                if (o->kind == world::kBuilding) name = static_cast<world::Building*>(o)->stats.customName;
                found.push_back({o->figure->code, o->figure->tileX, o->figure->tileY, name});
            }
        });
        return found;
    }

    testsupport::DemoSetGame demo_;
    std::unique_ptr<testsupport::WorldMachines> machines_;
    std::vector<std::unique_ptr<testsupport::AsciiMap>> maps_;
    std::vector<std::unique_ptr<world::PathContext>> paths_;
};

// Condition 10: each machine places the race unit of the side it plays at that side's start; both
// machines end with both units.
TEST_F(VictoryObjects, RaceUnitsAtEachSidesStart) {
    setUpEverywhere(10);
    const int starts[2][2] = {{8, 9}, {30, 28}};
    for (int m = 0; m < 2; ++m) {
        testsupport::WorldMachine& machine = (*machines_)[m];
        for (int side : {0, 1}) {
            const auto objects = objectsOf(machine, side);
            // Exactly one object per side: if both machines placed a unit for both sides, two
            // would stand here.
            ASSERT_EQ(objects.size(), 1u) << machine.name << " side " << side;
            EXPECT_EQ(objects[0].code, makeTypeCode(datakit::kDemoVictoryUnitCodes[side]));
            EXPECT_EQ(objects[0].x, starts[side][0]);
            EXPECT_EQ(objects[0].y, starts[side][1]);
        }
        machines_->asMachine(machine, [&] {
            // Machine m plays side m and marks that side's unit as placed. The other side's unit
            // is in its world as well, but came by command and leaves no such mark.
            EXPECT_TRUE(frontend::victoryUnitPlaced(m)) << machine.name;
            EXPECT_FALSE(frontend::victoryUnitPlaced(1 - m)) << machine.name;
        });
    }
    EXPECT_EQ(campaign::triggerTable().count, 0);
}

// Condition 12: the host raises a numbered flag for every side in the game; the guest counts the
// flags from the sides; no race unit is placed.
TEST_F(VictoryObjects, FlagsForEverySideFromTheHost) {
    setUpEverywhere(12);
    for (int m = 0; m < 2; ++m) {
        testsupport::WorldMachine& machine = (*machines_)[m];
        for (int side : {0, 1}) {
            const auto objects = objectsOf(machine, side);
            // One flag per side on both machines shows that the guest raises none of its own;
            // otherwise there would be two.
            ASSERT_EQ(objects.size(), 1u) << machine.name << " side " << side;
            EXPECT_EQ(objects[0].code, makeTypeCode(datakit::kDemoFlagCode));
            // The numbers on the flags start at 1, so side 0 owns "Flag 1".
            EXPECT_EQ(objects[0].name, "Flag " + std::to_string(side + 1));
        }
        machines_->asMachine(machine, [&] { EXPECT_EQ(frontend::flagBuildingCount(), 2) << machine.name; });
    }
    // Both machines appended the objectives trigger to their table (one table in this process).
    EXPECT_EQ(campaign::triggerTable().count, 2);
    EXPECT_EQ(campaign::triggerTable().triggers[0].condition, 30);
}

// ---- the free-cell search

class PlaceUnit : public testsupport::PathTest {};

TEST_F(PlaceUnit, FindsAFreeCellNearThePointOrNone) {
    // Both start at 0, so the -1 found after a failed search was written by placeUnit.
    int x = 0, y = 0;
    EXPECT_FALSE(campaign::placeUnit(3, 3, x, y, 0, 1));  // no grid yet
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    testsupport::AsciiMap map = testsupport::AsciiMap::filled(24, 24);
    for (int row = 10; row < 24; ++row)
        for (int col = 10; col < 24; ++col) map.set(col, row, '#');  // a corner nothing may walk on
    make(map);
    buildingAt(4, 4, 3, 3);  // a building over (4..6, 4..6)
    // The search works on the context registered here; the call above failed because none was
    // registered yet.
    world::setUnitPathContext(&context());
    struct Case {
        const char* what;
        int x, y, layer, footprint;
        bool found;
        int wantX, wantY;  // -1: any free cell within `near` of the point clamped onto the map
        int near;
    } cases[] = {
        {"free point", 8, 12, world::kMoveGround, 1, true, 8, 12, 0},
        {"clamped onto the map", -7, 100, world::kMoveGround, 1, true, -1, -1, 2},
        {"footprint -1 is 1", 2, 2, world::kMoveGround, -1, true, 2, 2, 0},
        {"beside the building", 5, 5, world::kMoveGround, 1, true, -1, -1, 2},
        {"flyers over the building", 5, 5, world::kMoveAir, 1, true, 5, 5, 0},
        {"deep in the blocked corner", 20, 20, world::kMoveGround, 1, false, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool found = campaign::placeUnit(c.x, c.y, x, y, c.layer, c.footprint);
        EXPECT_EQ(found, c.found);
        // The point (20, 20) lies 11 cells from column 9 and from row 9, the nearest open ones.
        // Expecting no place there shows that the search gives up instead of scanning the whole
        // map.
        if (!c.found) {
            EXPECT_EQ(x, -1);
            EXPECT_EQ(y, -1);
            continue;
        }
        if (c.wantX >= 0) {
            EXPECT_EQ(x, c.wantX);
            EXPECT_EQ(y, c.wantY);
        } else {
            // Measured from the clamped point: (-7, 100) becomes (0, 23), so with a reach of 2 the
            // result has x from 0 to 2 and y from 21 to 23.
            EXPECT_LE(std::abs(x - std::clamp(c.x, 0, 23)), c.near);
            EXPECT_LE(std::abs(y - std::clamp(c.y, 0, 23)), c.near);
            // Being near is not enough; the cell must also lie outside the building's 3 x 3 cells
            // and, by the next check, outside the blocked corner, where both coordinates are 10 or
            // more.
            EXPECT_FALSE(x >= 4 && x <= 6 && y >= 4 && y <= 6);
            EXPECT_TRUE(x < 10 || y < 10);
        }
    }
    // Unregisters the context before the fixture that owns it goes away. The loop above uses
    // EXPECT alone, so this line is reached even after a failed row.
    world::setUnitPathContext(nullptr);
}

}  // namespace
