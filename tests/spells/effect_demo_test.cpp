// On the demo data set, a guest's hero healed through the effect command on both machines: by
// the level-up's heal of the missing hit points and by a healing potion.
#include <gtest/gtest.h>

#include "effect_fixture.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "ui/inventory_window.h"
#include "world/demo_set_fixture.h"

namespace {

using testsupport::WorldMachine;

constexpr int32_t kHero = 2010;
constexpr int kSide = 1;

class EffectDemo : public testsupport::EffectMachinesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo_.load());
        const rules::ArmyType* type = rules::findUnitType(rules::makeTypeCode("ADHX"));
        ASSERT_NE(type, nullptr);  // the dwarves' hero
        savedHero_ = rules::currentHero();
        savedRecord_ = rules::sideHeroRecord(kSide);
        // The side's hero record at level 2, and its hero at half its hit points.
        rules::sideHeroRecord(kSide) = rules::SideHeroRecord{};
        rules::sideHeroRecord(kSide).level = 2;
        rules::setSideHero(nullptr, kSide, true);
        maxHp_ = rules::sideHeroRecord(kSide).maxHitPoints;
        ASSERT_GT(maxHp_, 120);
        unit(kHero, kSide, 12, 12, maxHp_ / 2, maxHp_, rules::makeTypeCode("ADHX"));
        for (int m = 0; m < machines.size(); ++m) {
            world::Unit* hero = machines[m].findUnit(kHero);
            hero->stats.hero = 1;
            machines[m].registry().sideHero[kSide] = hero;
        }
    }
    void TearDown() override {
        for (int m = 0; m < machines.size(); ++m) machines[m].registry().sideHero[kSide] = nullptr;
        rules::currentHero() = savedHero_;
        rules::sideHeroRecord(kSide) = savedRecord_;
        demo_.unload();
    }

    testsupport::DemoSetGame demo_;
    rules::HeroRecord savedHero_;
    rules::SideHeroRecord savedRecord_;
    int maxHp_ = 0;
};

TEST_F(EffectDemo, TheLevelUpAndAPotionHealTheHeroOnBothMachines) {
    // A potion: the hero at half its hit points gains the potion's amount.
    int amount = 0;
    machines.asMachine(guest, [&] {
        rules::sideHeroRecord(kSide).healingPotionCount = 1;
        amount = ui::healingPotionAmount(0);
        ASSERT_TRUE(ui::drinkHealingPotion(kSide));
    });
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) EXPECT_EQ(hp(*m, kHero), maxHp_ / 2 + amount) << m->name;
    EXPECT_TRUE(machines.digestsAgree());

    // The level-up heals what is missing.
    machines.advance(100);
    machines.asMachine(guest, [&] {
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setLevel(2);
        hero.setExperience(50);
        hero.setNextLevelExperience(rules::experienceForLevel(3));
        rules::sideHeroRecord(kSide).level = 2;
        ui::ControlPanel panel;
        ASSERT_TRUE(ui::checkHeroLevelUp(panel));
    });
    machines.pumpAll();
    // The heal of what the guest saw missing (the level's new maximum reaches the hero after it).
    ASSERT_EQ(resolved().size(), 2u);
    EXPECT_EQ(resolved()[1].action, spells::kEffectHeal);
    for (WorldMachine* m : {&host, &guest}) {
        const world::Unit* hero = m->findUnit(kHero);
        EXPECT_GE(hero->hitPoints(), hero->maxHitPoints(1) - 10) << m->name;
        EXPECT_GT(hero->hitPoints(), maxHp_ / 2 + amount) << m->name;
    }
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
