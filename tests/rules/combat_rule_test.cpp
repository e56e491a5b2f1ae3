#include "rules/combat_rule.h"
#include "fake_rule_services.h"

#include <gtest/gtest.h>

namespace {

using rules::AttackResult;
using rules::Combatant;

class CombatRuleTest : public rulestest::RuleServicesTest {
protected:
    Combatant unit(const char* code, int side, int rating, int damage = 10, int kind = rules::kSlashing) {
        Combatant c;
        c.code = rules::makeTypeCode(code);
        c.side = side;
        c.id = 100 + side;
        c.rating = static_cast<int16_t>(rating);
        c.attack.damage = static_cast<int16_t>(damage);
        c.attack.damageKind = static_cast<int16_t>(kind);
        return c;
    }
    AttackResult blow(const Combatant& a, const Combatant& t, int roll) {
        fake.dice = {roll};
        AttackResult result;
        rules::computeAttackResult(a, t, result);
        return result;
    }
};

struct RollCase {
    int attackerRating, targetRating, roll, damage, effectKind;
};

TEST_F(CombatRuleTest, HitClassesByRollWithForcedDice) {
    // Damage 10 of kind magic (no armour, critical kind 7); equal ratings give chance 50.
    const RollCase cases[] = {
        {20, 20, 1, 40, 7},  {20, 20, 4, 40, 7},  {20, 20, 5, 20, 7},   {20, 20, 8, 20, 7}, {20, 20, 9, 10, 0},
        {20, 20, 50, 10, 0}, {20, 20, 51, 5, 0},  {20, 20, 100, 5, 0},
        // Chance 2: roll 1 critical, 2 double, 3-4 graze, the rest miss (damage 1).
        {1, 49, 1, 40, 7},   {1, 49, 2, 20, 7},   {1, 49, 3, 5, 0},     {1, 49, 4, 5, 0},   {1, 49, 5, 1, 0},
        // Two ratings of 0 give chance 50 instead of a division by zero.
        {0, 0, 50, 10, 0},   {0, 0, 51, 5, 0},
    };
    for (const RollCase& c : cases) {
        const AttackResult r = blow(unit("AAAA", 0, c.attackerRating, 10, rules::kMagic), unit("ABBB", 1, c.targetRating), c.roll);
        EXPECT_EQ(r.damage, c.damage) << c.attackerRating << "/" << c.targetRating << " roll " << c.roll;
        EXPECT_EQ(r.effectKind, c.effectKind) << c.attackerRating << "/" << c.targetRating << " roll " << c.roll;
    }
    EXPECT_EQ(fake.rolls.back(), (std::pair<int, int>{1, 100}));
}

TEST(ArmourLadder, DamageTenAgainstArmour) {
    const std::pair<int, int> cases[] = {{40, 2}, {30, 2}, {20, 3}, {10, 5}, {9, 5}, {3, 8}, {0, 10}};
    for (auto [armour, expected] : cases) EXPECT_EQ(rules::armourLadder(10, armour), expected) << armour;
}

TEST_F(CombatRuleTest, ResistancePiercingDeathblowAndReach) {
    Combatant target = unit("ABBB", 1, 20);
    rules::applyKindGroup(target.defence, 7, 1);  // physical: slashing resisted
    EXPECT_EQ(blow(unit("AAAA", 0, 20), target, 20).damage, 5);
    rules::applyKindGroup(target.defence, 10, -1);
    EXPECT_EQ(blow(unit("AAAA", 0, 20), target, 20).damage, 15);
    // Full piercing of a summoned attacker ignores armour and resistance.
    rules::applyKindGroup(target.defence, 10, 1);
    target.defence.armour[rules::kSlashing] = 10;
    Combatant summoned = unit("AAAA", 0, 20);
    summoned.summoned = true;
    EXPECT_EQ(blow(summoned, target, 20).damage, 10);
    EXPECT_EQ(blow(unit("AAAA", 0, 20), target, 20).damage, 3);  // armour 10 halves to 5, resisted to 3
    // Deathblow sets 5000 before the ladder; a same-side target is never dealt one.
    Combatant killer = unit("AAAA", 0, 20);
    killer.deathblowChance = 30;
    Combatant plain = unit("ABBB", 1, 20);
    AttackResult r = blow(killer, plain, 20);
    EXPECT_EQ(r.damage, 5000);
    EXPECT_EQ(r.effectKind, 4);
    plain.side = 0;
    EXPECT_EQ(blow(killer, plain, 20).damage, 10);
    // Out of reach: the class becomes miss, the damage stays.
    Combatant far = unit("ABBB", 1, 20);
    far.tileX = 6;
    EXPECT_EQ(blow(unit("AAAA", 0, 20), far, 20).damage, 10);
    killer.tileX = 0;
    EXPECT_EQ(blow(killer, far, 20).damage, 10);  // a miss gets no deathblow
}

TEST_F(CombatRuleTest, CriticalEffectsByKindAndMultipliers) {
    const std::pair<int, std::pair<int, int>> kinds[] = {
        {rules::kFire, {1, 0}},      {rules::kFlaming, {1, 0}}, {rules::kIce, {6, 0}},      {rules::kElectricity, {9, 40}},
        {rules::kPiercing, {10, 0}}, {rules::kCrushing, {8, 5}}, {rules::kSlashing, {11, 40}}};
    for (auto [kind, effect] : kinds) {
        const AttackResult r = blow(unit("AAAA", 0, 20, 10, kind), unit("ABBB", 1, 20), 1);
        EXPECT_EQ(r.effectKind, effect.first) << kind;
        EXPECT_EQ(r.effectValue, effect.second) << kind;
    }
    // The wound strength is capped at 50.
    EXPECT_EQ(blow(unit("AAAA", 0, 20, 100), unit("ABBB", 1, 20), 1).effectValue, 50);
    fake.tutorial = true;
    EXPECT_EQ(blow(unit("AAAA", 0, 20), unit("ABBB", 1, 20), 1).effectKind, 0);
    fake.tutorial = false;
    // A building target: "AIGX" multiplies by 6; a forced roll of 10 for the named pairs.
    Combatant tower = unit("BTOW", 1, 20);
    tower.building = true;
    EXPECT_EQ(blow(unit("AIGX", 0, 20, 10), tower, 20).damage, 60);
    Combatant wall = unit("AOSX", 1, 20);
    EXPECT_EQ(blow(unit("ASGC", 0, 20, 10, rules::kMagic), wall, 99).damage, 10);  // forced 10: a hit
    // "AULX" with PTOR doubles, with PFAL against kind bit 0 triples.
    rules::researchState().switches[rules::kSwitchPTOR][0] = 1;
    EXPECT_EQ(blow(unit("AULX", 0, 20, 10, rules::kMagic), unit("ABBB", 1, 20), 20).damage, 20);
    rules::researchState().switches[rules::kSwitchPFAL][0] = 1;
    Combatant flagged = unit("ABBB", 1, 20);
    flagged.kindFlags = 1;
    EXPECT_EQ(blow(unit("AULX", 0, 20, 10, rules::kMagic), flagged, 20).damage, 30);
}

TEST(DamageAfterArmor, ScaleResistanceThenLadder) {
    rules::DefenceTable table;
    EXPECT_EQ(rules::damageAfterArmor(10, 0, rules::kFire, table), 40);
    EXPECT_EQ(rules::damageAfterArmor(10, 3, rules::kFire, table), 5);
    EXPECT_EQ(rules::damageAfterArmor(500, 4, rules::kFire, table), 1);
    rules::applyKindGroup(table, 9, 1);
    EXPECT_EQ(rules::damageAfterArmor(10, 2, rules::kFire, table), 5);
    // Flaming reads the fire entries rather than past the table.
    EXPECT_EQ(rules::damageAfterArmor(10, 2, rules::kFlaming, table), 5);
    table.armour[rules::kIce] = 10;
    EXPECT_EQ(rules::damageAfterArmor(10, 2, rules::kIce, table), 1);  // resisted to 5, then armour 10 gives 5 / 3
    EXPECT_EQ(rules::damageAfterArmor(10, 2, 99, table), 10);  // an unknown kind meets no armour
}

TEST(AttackResultRecord, TwentyBytesRoundTrip) {
    rules::AttackResult r{1, 2, 3, 4, -5, 6, 7};
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeAttackResult(out, r);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(rules::kAttackResultSize));
    rules::AttackResult back;
    platform::ByteReader in(bytes);
    ASSERT_TRUE(rules::readAttackResult(in, back));
    EXPECT_EQ(back.damage, -5);
    EXPECT_EQ(back.effectValue, 7);
}

}  // namespace
