// A battle of the demo installation that ends with the retinue looked over: the local side's
// members (one of them fallen) and its veterans reach the hero and the candidates before the
// world is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/retinue.h"
#include "game/game_in_play.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "rules/hero_record.h"
#include "rules/type_records.h"
#include "support/game_start_harness.h"
#include "view/game_view.h"
#include "world/experience.h"
#include "world/unit.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace {

using frontend::RetinueUnit;

// Fixture for a full battle: the test body changes process-wide state (a lifecycle hook, the
// retinue state, the current hero, the running game), and TearDown puts it back so that a
// following test doesn't inherit it.
class RetinueBattle : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test body early. The harness is a local of the body, so it
    // is already destroyed by then.
    void TearDown() override {
        frontend::lifecycleHooks().collectVeterans = nullptr;
        frontend::retinueState() = frontend::RetinueState{};
        rules::currentHero().clear();
        frontend::resetGameLifecycle();
    }
};

TEST_F(RetinueBattle, TheEndOfABattleKeepsTheSurvivorsAndBuriesTheFallen) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    harness.fillRecords(testsupport::GameStartHarness::battleOf(2));
    ASSERT_TRUE(frontend::startScenarioGame("Six Crowns"));
    harness.run(2000);  // the units the start asked for are made

    const int side = net::localSide();
    world::Unit* first = nullptr;
    // Stops at the first match through the !first condition. The kind check has to come before the
    // casts, and a unit without an army type is passed over because its type is dereferenced
    // below.
    for (world::GameObject* o = world::objectRegistry()->sideList(side); o && !first; o = o->sideNext)
        if (o->kind == world::kUnit && !static_cast<world::Unit*>(o)->isHero() && static_cast<world::Unit*>(o)->armyType())
            first = static_cast<world::Unit*>(o);
    ASSERT_NE(first, nullptr) << "the scenario gives the local side a unit";
    const rules::TypeCode code = first->armyType()->code;
    // The flag sits on the shared type record, not on this unit, so it also covers the three units
    // created below with the same code.
    const_cast<rules::ArmyType*>(first->armyType())->restat = 1;  // its type may join a retinue

    // Two members came into the battle from slots 0 and 5, and an ordinary unit fought beside them.
    rules::HeroRecord& hero = rules::currentHero();
    // A slot of -1 stands for a unit outside the retinue; level is the number of levelUp calls its
    // fresh stats receive.
    struct Created {
        int16_t slot;
        int level;
    } created[] = {{0, 1}, {5, 1}, {-1, 3}};
    int dx = 2;
    for (const Created& c : created) {
        world::UnitStats stats;
        world::initUnitStats(side, code, stats);
        for (int i = 0; i < c.level; ++i) world::levelUp(code, stats);
        if (c.slot >= 0) {
            RetinueUnit member = frontend::emptyRetinueUnit();
            member.inUse = 1;
            member.battles = 2;
            member.unitCode = code;
            member.stats = stats;
            frontend::writeRetinueUnit(hero, c.slot, member);
        }
        net::CreateUnitRequest request;
        request.command.side = side;
        request.command.code = code;
        int px = 0, py = 0;
        // The command takes pixels, so the tile is converted. With dx at 2, 4 and 6 the three
        // units are placed on different tiles of the first unit's row.
        view::GameView::tileCentrePixel(first->tileX() + dx, first->tileY(), px, py);
        dx += 2;
        request.command.x = static_cast<int16_t>(px);
        request.command.y = static_cast<int16_t>(py);
        request.command.stats = stats;
        request.command.retinue = c.slot >= 0 ? 1 : 0;
        request.command.retinueSlot = c.slot;
        request.skipFill = true;
        net::sendCreateUnit(request);
    }
    // The units are looked for after another run, since the loop above sends commands instead of
    // making units itself.
    harness.run(500);
    world::Unit* survivor = nullptr;
    world::Unit* fallen = nullptr;
    world::Unit* veteran = nullptr;
    for (world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext) {
        if (o->kind != world::kUnit) continue;
        auto* u = static_cast<world::Unit*>(o);
        // Members are recognised by flag and slot; the ordinary unit has no slot to go by, so its
        // level of 3 identifies it.
        if (u->retinueFlag && u->retinueSlot == 0) survivor = u;
        if (u->retinueFlag && u->retinueSlot == 5) fallen = u;
        if (!u->retinueFlag && u->stats.level == 3) veteran = u;
    }
    ASSERT_TRUE(survivor && fallen && veteran) << "the three units are made";
    survivor->stats.level = 4;  // it rose three levels in the battle
    // The template argument is spelled out because int16_t and the int literal 8 would not deduce
    // to one type.
    veteran->stats.combat = std::max<int16_t>(veteran->stats.combat, 8);
    // The member of slot 5 dies: its death marks its slot of the hero's retinue.
    fallen->killObject(true);
    EXPECT_EQ(frontend::readRetinueUnit(hero, 5).fallen, 1);
    EXPECT_EQ(frontend::readRetinueUnit(hero, 5).reserved4, -1) << "no unit killed it";

    // Copied before endGame, so the comparison with the burial place does not depend on what the
    // end of the game leaves behind.
    const std::string title = game::currentMapTitle();
    EXPECT_FALSE(title.empty());
    frontend::retinueState().candidateCount = 5;  // what an earlier battle left
    // The local side is asked for when the hook runs, not when it is set.
    frontend::lifecycleHooks().collectVeterans = [] { frontend::collectVeterans(net::localSide()); };
    frontend::endGame(0);

    const frontend::FallenUnit buried = frontend::readFallenUnit(hero, 0);
    EXPECT_EQ(buried.inUse, 1);
    EXPECT_EQ(std::string(buried.place), title);
    // The battle just ended is counted: the 2 battles written to slot 5 become 3.
    EXPECT_EQ(buried.battles, 3);
    EXPECT_EQ(buried.age, 1);
    EXPECT_EQ(frontend::readRetinueUnit(hero, 5).inUse, 0) << "the fallen member's slot is free";

    const RetinueUnit kept = frontend::readRetinueUnit(hero, 0);
    EXPECT_EQ(kept.inUse, 1);
    EXPECT_EQ(kept.battles, 3);
    EXPECT_EQ(kept.unitCode, code);
    // The live unit's stats replace the stored ones: slot 0 was written at level 1 and comes back
    // at level 4.
    EXPECT_EQ(kept.stats.level, 4);

    const frontend::RetinueState& state = frontend::retinueState();
    // An ASSERT, because the lines below read candidates[0]. The count of 5 set before the end
    // must not survive.
    ASSERT_EQ(state.candidateCount, 1) << "the pass starts from an empty list; a short battle brings no recruit";
    EXPECT_EQ(state.candidates[0].unitCode, code);
    EXPECT_EQ(state.candidates[0].stats.level, 3);
    EXPECT_NE(state.candidates[0].stats.name[0], 0) << "a candidate is named";
}

}  // namespace
