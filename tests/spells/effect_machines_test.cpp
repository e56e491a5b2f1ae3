// A game of two machines through a run of effects: heals, area damage, a summon another side's
// hero steals, timed effects, a teleport and a morph. Every machine ends with the host's world.
#include <gtest/gtest.h>

#include "effect_fixture.h"
#include "game/game_rules_state.h"
#include "rules/type_records.h"
#include "world/side_tick.h"

namespace {

using spells::EffectCommand;
using testsupport::addTarget;
using testsupport::effectRequest;
using testsupport::WorldMachine;

constexpr int32_t kCaster = 10;
constexpr int32_t kGuestHero = 2010;

// Each side's building gives its army ten places.
class ArmyPlaces : public world::SideServices {
public:
    int buildingArmyPlaces(const world::GameObject& building) override { return building.kind == world::kBuilding ? 10 : 0; }
};

class EffectGame : public testsupport::EffectMachinesTest {
protected:
    void SetUp() override {
        world::setSideServices(&places_);
        building(20, 0, 2, 2);
        building(2020, 1, 50, 50);
        ASSERT_TRUE(maps.lay(machines, 64, 64));
        rules::TypeTables& tables = rules::typeTables();
        armyCount_ = tables.armyCount;
        for (const char* code : {"AFOO", "ASUM", "AKIX"}) {
            rules::ArmyType& row = tables.armies[tables.armyCount++];
            row = rules::ArmyType{};
            row.code = rules::makeTypeCode(code);
            row.footprint.width = row.footprint.height = 1;
        }
        unit(kCaster, 0, 20, 30, 60, 100, rules::makeTypeCode("AFOO"));
        unit(11, 0, 21, 30, 5, 100, rules::makeTypeCode("AFOO"));
        unit(kGuestHero, 1, 40, 40, 100, 100, rules::makeTypeCode("AFOO"));
        unit(2011, 1, 23, 30, 100, 100, rules::makeTypeCode("AFOO"));
        unit(2012, 1, 24, 31, 100, 100, rules::makeTypeCode("AFOO"));
        for (int m = 0; m < machines.size(); ++m) {
            world::Unit* hero = machines[m].findUnit(kGuestHero);
            hero->stats.hero = 1;
            machines[m].registry().sideHero[1] = hero;
            for (int32_t id : {kCaster, 11, kGuestHero, 2011, 2012}) machines[m].findUnit(id)->markFootprint(0);
        }
        active_ = game::playerActive(1);
        game::playerActive(1) = 1;
    }
    void TearDown() override {
        world::setSideServices(nullptr);
        game::playerActive(1) = active_;
        rules::typeTables().armyCount = armyCount_;
    }
    ArmyPlaces places_;
    uint16_t armyCount_ = 0;
    uint8_t active_ = 0;
};

TEST_F(EffectGame, EveryMachineEndsWithTheHostsWorld) {
    // Heals around the caster.
    EffectCommand heal = effectRequest(kCaster, 0, spells::kEffectHeal);
    heal.radius = 2;
    heal.sideFilter = 1;
    heal.includeCaster = 1;
    heal.values[0] = 40;
    send(host, heal);
    EXPECT_EQ(hp(guest, 11), 45);
    EXPECT_TRUE(machines.digestsAgree());

    // Area damage on the hostile units near the caster, asked by the host.
    EffectCommand blast = effectRequest(kCaster, 0, spells::kEffectAreaDamage);
    blast.radius = 5;
    blast.sideFilter = 2;
    blast.values = {30, 2, 0};
    send(host, blast);
    EXPECT_LT(hp(guest, 2011), 100);
    EXPECT_EQ(hp(guest, 2011), hp(host, 2011));
    EXPECT_TRUE(machines.digestsAgree());

    // A summon of two: the guest's hero, with a summon-stealing effect of 50, takes the first.
    for (WorldMachine* m : {&host, &guest}) {
        world::Unit* hero = m->findUnit(kGuestHero);
        world::addTimedEffect(hero->timedEffects, world::newTimedEffect({40, 50}, world::kTimedEffectForever, hero, nullptr, 7));
    }
    rolls(host).script = {10, 90};
    EffectCommand summon = effectRequest(kCaster, 0, spells::kEffectSummon);
    summon.typeCode = rules::makeTypeCode("ASUM");
    summon.values[0] = 2;
    addTarget(summon, -1, 0, 30, 20);
    addTarget(summon, -1, 0, 31, 20);
    summon.targetCount = 0;
    send(host, summon);
    ASSERT_EQ(resolved().back().targetVisual, rules::makeTypeCode("ECHW"));
    int stolen = 0, own = 0;
    for (world::GameObject* o = guest.registry().sideList(1); o; o = o->sideNext)
        stolen += o->figure && o->figure->code == rules::makeTypeCode("ASUM") && o->id >= 2000 && o->id < 4000;
    for (world::GameObject* o = guest.registry().sideList(0); o; o = o->sideNext)
        own += o->figure && o->figure->code == rules::makeTypeCode("ASUM") && o->id < 2000;
    EXPECT_EQ(stolen, 1);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(machines.digestsAgree());

    // Timed effects from the guest on its own units, with a tint.
    EffectCommand bless = effectRequest(kGuestHero, 1, spells::kEffectPlain);
    addTarget(bless, 2011, 1, 23, 30);
    bless.recordCount = 1;
    bless.records[0] = {3, 2, 0, 0, 0, 0};
    bless.duration = 5000;
    bless.tint = 2;
    send(guest, bless);
    EXPECT_EQ(guest.findUnit(2011)->figure->flashPalette, 2);
    EXPECT_TRUE(machines.digestsAgree());

    // A teleport of the guest's unit to a free tile near the caster.
    EffectCommand jump = effectRequest(kGuestHero, 1, spells::kEffectTeleport);
    addTarget(jump, 2012, 1, 26, 35);
    send(guest, jump);
    for (WorldMachine* m : {&host, &guest}) {
        const world::Unit* jumped = m->findUnit(2012);
        ASSERT_NE(jumped, nullptr);
        EXPECT_EQ(jumped->figure->tileX, 26) << m->name;
        EXPECT_EQ(jumped->figure->tileY, 35) << m->name;
    }
    EXPECT_TRUE(machines.digestsAgree());

    // A morph of the caster's ally into the table's second type.
    EffectCommand morph = effectRequest(kCaster, 0, spells::kEffectMorph);
    addTarget(morph, 11, 0, 21, 30);
    morph.values = {1, 30};
    send(host, morph);
    for (WorldMachine* m : {&host, &guest}) {
        const world::Unit* old = m->findUnit(11);
        EXPECT_TRUE(!old || old->isDead()) << m->name;
        int morphed = 0;
        for (world::GameObject* o = m->registry().sideList(0); o; o = o->sideNext)
            morphed += o->figure && o->figure->code == rules::makeTypeCode("AKIX");
        EXPECT_EQ(morphed, 1) << m->name;
    }
    EXPECT_TRUE(machines.digestsAgree());
}

// A summon reads its placements from the 24 target entries: a count of 255 creates 24 units.
TEST_F(EffectGame, ASummonCreatesAtMost24Units) {
    EffectCommand summon = effectRequest(kCaster, 0, spells::kEffectSummon);
    summon.typeCode = rules::makeTypeCode("ASUM");
    summon.values[0] = 255;
    for (int i = 0; i < 24; ++i) addTarget(summon, -1, 0, 5 + i % 12, 50 + i / 12);
    summon.targetCount = 0;
    send(host, summon);
    EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(250), 24);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
