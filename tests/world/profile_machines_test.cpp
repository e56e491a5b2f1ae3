// A guest's unit follows a behaviour profile of its own in a game of two machines: the guest
// alone decides (its wandering draws on its own dice) and the host sees the unit walk through the
// unit's steps; once the unit rests, both worlds agree. A guest's healer on the profile that
// uses abilities heals its wounded neighbours by itself, and both worlds agree on their health.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ai/unit_profiles.h"
#include "battle_scripts.h"
#include "demo_set_fixture.h"
#include "gfx/frame_rate.h"
#include "support/world_machines.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/unit.h"

namespace {

using testsupport::BattleWorld;
using testsupport::kEveryMachine;

constexpr int32_t kWanderer = 2010;
constexpr int32_t kBystander = 10;
constexpr int16_t kWanderProfile = 5;  // wanders over the whole map
constexpr int16_t kAbilityProfile = 9;  // uses the unit's abilities, then attacks round about
constexpr int32_t kHealer = 2020, kWounded[] = {2021, 2022};

class ProfileMachines : public ::testing::Test {
protected:
    void SetUp() override {
        world::resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        ASSERT_TRUE(demo_.load());
        // Allies: nobody picks a fight, the wandering alone moves the world.
        world::setAllianceForTest(0, 1, true);
        world::setAllianceForTest(1, 0, true);
    }
    void TearDown() override {
        ai::resetProfileGameState();
        demo_.unload();
        world::resetGameServicesForTest();
    }

    testsupport::DemoSetGame demo_;
};

TEST_F(ProfileMachines, AGuestsWanderingUnitEndsAlikeOnBothMachines) {
    testsupport::WorldMachines machines(2);
    testsupport::WorldMachine& host = machines.host();
    testsupport::WorldMachine& guest = machines.guest();
    const testsupport::BattleScript script = {
        {0, kEveryMachine, "a unit of each side takes the field",
         [](BattleWorld& field) {
             field.placeUnit(kBystander, 0, "AHFM", 6, 6);
             field.placeUnit(kWanderer, 1, "ADFM", 16, 12);
         }},
        {100, 1, "the guest's unit starts wandering",
         [](BattleWorld& field) { ai::setUnitProfile(*field.unit(kWanderer), kWanderProfile, -1); }},
        {12000, 1, "the guest's unit is left to its orders, which ends its walk",
         [](BattleWorld& field) { ai::setUnitProfile(*field.unit(kWanderer), testsupport::kBattleProfile, -1); }},
    };
    std::set<std::pair<int, int>> seenOnHost;
    {
        testsupport::InProcessBattle battle(machines);
        for (int32_t at = 500; at <= 12000; at += 500) {
            battle.run(script, at);
            const world::Unit* u = host.findUnit(kWanderer);
            ASSERT_NE(u, nullptr);
            seenOnHost.insert({u->figure->tileX, u->figure->tileY});
            // The host gives the guest's unit no orders of its own.
            EXPECT_TRUE(u->orders.empty()) << at;
        }
        battle.run(script, 20000);
        EXPECT_EQ(guest.findUnit(kWanderer)->profile, testsupport::kBattleProfile);
    }
    EXPECT_GT(seenOnHost.size(), 3u) << "the host saw the unit walk";
    EXPECT_EQ(host.findUnit(kBystander)->figure->tileX, 6) << "the bystander stayed";
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(ProfileMachines, AGuestsHealerOnTheAbilityProfileHealsAndBothMachinesAgree) {
    testsupport::WorldMachines machines(2);
    testsupport::WorldMachine& host = machines.host();
    testsupport::WorldMachine& guest = machines.guest();
    const testsupport::BattleScript script = {
        {0, kEveryMachine, "the guest's healer and two wounded fighters take the field",
         [](BattleWorld& field) {
             // The ability's count of wounded neighbours reads the figure rows, where the battle
             // driver does not put the units it places.
             world::Unit* healer = field.placeUnit(kHealer, 1, "AEDX", 16, 12);
             healer->maxMana = healer->mana = 100;
             world::figureMap()->insertFigureInRow(healer->figure);
             for (int i = 0; i < 2; ++i) {
                 world::Unit* u = field.placeUnit(kWounded[i], 1, "ADFM", 15 + 2 * i, 13);
                 u->stats.hitPoints = static_cast<int16_t>(u->stats.maxHitPoints / 4);
                 world::figureMap()->insertFigureInRow(u->figure);
             }
         }},
        {100, 1, "the healer takes the profile that uses abilities",
         [](BattleWorld& field) { ai::setUnitProfile(*field.unit(kHealer), kAbilityProfile, -1); }},
    };
    int16_t woundedAtStart = 0;
    {
        testsupport::InProcessBattle battle(machines);
        battle.run(script, 100);
        woundedAtStart = host.findUnit(kWounded[0])->stats.hitPoints;
        battle.run(script, 8000);
    }
    for (testsupport::WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        EXPECT_LT(m->findUnit(kHealer)->mana, 100) << "the healer cast";
        EXPECT_GT(m->findUnit(kWounded[0])->stats.hitPoints, woundedAtStart) << "the wounded were healed";
    }
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
