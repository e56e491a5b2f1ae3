// The spell routines' common frame: radius, duration and value limits, the target forms and the
// two row shapes.
#include <gtest/gtest.h>

#include "spell_routine_fixture.h"

namespace {

using spells::EffectCommand;
using testsupport::SpellRoutineTest;

// Checks the numbers a cast is built from and the two ways a row becomes a request. Level, caster
// bonuses and row columns go through SpellCast, which yields radius, duration and power;
// plainRequest and summonRequest write these into an EffectCommand, and castSummon also sends one.
// Bonuses come from the fixture's services, so a test sets them there before it asks. Numbers past
// a field's range are held at its limit, and duration kinds such as 8 or -1 last 0 ms.
TEST(SpellDurations, EachKindLastsItsStepsFromTheLevel) {
    struct Case {
        int kind, n;
        int64_t ms;
    } cases[] = {{0, 0, 60000}, {1, 2, 15000}, {2, 0, 120000}, {5, 1, 180000}, {3, 0, 600000},
                 {4, 1, 1200000}, {6, 0, 30000}, {7, 2, 360000}, {8, 0, 0}, {-1, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(world::durationByKind(c.kind, c.n), c.ms) << c.kind << " at " << c.n;
}

TEST_F(SpellRoutineTest, QuantitiesStayWithinTheirFields) {
    spells::SpellCast cast(caster(), 1);
    EXPECT_EQ(cast.r0(), 8);
    EXPECT_EQ(cast.rl(), 8);
    // The cast above already exists, so r0() has to look the bonus up when asked: 8 * 1.2 = 9.6,
    // cut to 9. The entry stays set and adds to the radius sums below.
    services.effects[{&caster(), 32}] = 20;  // +20 % radius
    EXPECT_EQ(cast.r0(), 9);
    // Level 30 widens by 1450 %: 8 + 116 = 124 within the 8-bit radius; 600 levels would be past it.
    EXPECT_EQ(spells::SpellCast(caster(), 30).rl(), 8 + 8 * (50 * 29 + 20) / 100);
    // 8 + 8 * (50 * 599 + 20) / 100 = 2405, far past 255, so the radius is held at its top.
    EXPECT_EQ(spells::SpellCast(caster(), 600).rl(), 255);
    EXPECT_EQ(spells::SpellCast(caster(), 30000).rl(), 255) << "no wrap of a peer's huge level";
    services.effects[{&caster(), 35}] = 50;  // +50 % duration
    // Kind 0 gives 60 s a level: 120000 ms at level 2, and half as much again makes 180000.
    EXPECT_EQ(spells::SpellCast(caster(), 2).duration(0), 180000u);
    EXPECT_EQ(spells::SpellCast(caster(), 2).duration(9), 0u);
    // A heal that would not fit 16 bits stays the largest one instead of turning into damage.
    EXPECT_EQ(cast.spellPower(40000), 32767);
    EXPECT_EQ(cast.spellPower(-40000), -32768);
}

TEST_F(SpellRoutineTest, RowsFillTheRequestTheirColumnsGive) {
    spells::PlainSpell row;
    row.action = 2;
    row.valueCount = 2;
    // The pair is an amount per level and a constant: 50 * 5 + 0 = 250 at level 5.
    row.values[0] = {spells::ValueRule::SpellPowerHeal, {50, 0}};
    row.values[1] = {spells::ValueRule::RadiusR0, {}};
    row.targets = spells::RowTargets::Search;
    row.filter = {spells::kFriends, spells::kUnits, true, spells::kWounded, 0x4, 0x20000};
    row.records[0] = {7, {1, 1, 4}};
    row.durationKind = 0;
    row.casterVisual = rules::makeTypeCode("EZ11");
    row.key = 4;
    row.sound = 11;
    const EffectCommand c = spells::plainRequest(row, spells::SpellCast(caster(), 5));
    EXPECT_EQ(c.casterId, caster().id);
    EXPECT_EQ(c.casterSide, 0);
    EXPECT_EQ(c.resolveOnHost, 1);
    EXPECT_EQ(c.action, 2);
    EXPECT_EQ(c.values[0], 250);
    EXPECT_EQ(c.values[1], 8);
    EXPECT_EQ(c.radius, 8);
    EXPECT_EQ(c.sideFilter, spells::kFriends);
    EXPECT_EQ(c.includeCaster, 1);
    EXPECT_EQ(c.hpFilter, spells::kWounded);
    EXPECT_EQ(c.excludeFlags, 0x4u);
    EXPECT_EQ(c.requireFlags, 0x20000u);
    EXPECT_EQ(c.recordCount, 1);
    EXPECT_EQ(c.records[0].kind, 7);
    EXPECT_EQ(c.records[0].strength, 4);  // L + 1, at most 4
    EXPECT_EQ(c.duration, 300000u);
    EXPECT_EQ(c.tint, spells::kNoTint);
    EXPECT_EQ(c.spellKey, 4);
    EXPECT_EQ(c.soundNumber, 11);

    // Self when R0 is 0: a caster without sight.
    row.targets = spells::RowTargets::SelfWhenR0Zero;
    EXPECT_EQ(spells::plainRequest(row, spells::SpellCast(caster(), 1)).radius, 8);
}

TEST_F(SpellRoutineTest, SummonsFillAtMost24PlacementsAndNeedRoom) {
    const_cast<rules::ArmyType&>(striker("AVBX")).size = 1;
    spells::SummonSpell row;
    row.type = rules::makeTypeCode("AVBX");
    row.count = {2, 4};
    row.experience = {20, -20};
    world::SpellTarget target;
    target.tileX = 7;
    target.tileY = 9;
    const EffectCommand c = spells::summonRequest(row, spells::SpellCast(caster(), 30, target));
    // 2 * 30 + 4 = 64 units asked, held at 24 placements; the experience below is 20 * 30 - 20 =
    // 580.
    EXPECT_EQ(c.values[0], 24);
    EXPECT_EQ(c.values[1], 580);
    EXPECT_EQ(c.values[2], 1);
    EXPECT_EQ(c.targetX[23], 7);
    EXPECT_EQ(c.targetY[23], 9);
    EXPECT_EQ(c.targetCount, 0);

    services.sentToHost.clear();
    EXPECT_TRUE(spells::castSummon(row, spells::SpellCast(caster(), 1, target)));
    EXPECT_EQ(requests().size(), 1u);
    // With the army full the cast returns false, and the count of requests stays at the one sent
    // before.
    registry().armySize[0] = registry().armyLimit[0];
    EXPECT_FALSE(spells::castSummon(row, spells::SpellCast(caster(), 1, target)));
    EXPECT_EQ(requests().size(), 1u);
}

}  // namespace
