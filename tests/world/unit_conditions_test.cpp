// Unit conditions: the class resistance by kind flags, conditions from the effect engine, the
// condition state taken from other machines, fear, critical effects and mana.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "unit_test_support.h"
#include "world/unit_conditions.h"
#include "world/unit_critical_effects.h"
#include "world/unit_mana.h"

using namespace world;

namespace {

// Stands in for the game's services and writes down what the effect code asks of them, so a test
// can compare whole lists afterwards. A row of timed holds kind, strength and end; a trailing plus
// in effectsShown marks a visual attached to the unit.
class EffectServices : public testsupport::FakeUnitServices {
public:
    void addTimedEffect(Unit&, int kind, int strength, int32_t end) override { timed.push_back({kind, strength, end}); }
    void addTimedEffectWithVisual(Unit& u, int kind, int strength, int32_t end, const char* visual) override {
        addTimedEffect(u, kind, strength, end);
        effectsShown.push_back(std::string(visual) + "+");
    }
    void showUnitEffect(Unit&, const char* effect, bool attach) override {
        effectsShown.push_back(std::string(effect) + (attach ? "+" : ""));
    }
    void unitGroundLight(Unit&, int radius) override { lights.push_back(radius); }
    bool controlsUnit(const Unit&) override { return controls; }
    int bonusSum(int, int kind) override { return kind == 36 ? heroReduction : 0; }

    std::vector<std::array<int, 3>> timed;
    std::vector<std::string> effectsShown;
    std::vector<int> lights;
    bool controls = true;
    int heroReduction = 0;
};

// Turns flag numbers into the mask kept in kindFlags: bits({3, 8}) is 8 + 256 = 264. The numbers
// must lie in 0 to 31, and the unsigned 1u keeps the shift for flag 31 well defined.
uint32_t bits(std::initializer_list<int> list) {
    uint32_t out = 0;
    for (int b : list) out |= 1u << b;
    return out;
}

class UnitConditionsTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&fx);
        openMap(24, 24);
    }
    // Puts successive units on neighbouring tiles of row 4 from x = 2, so that no two share a
    // tile. The 24-tile map has room for 22 of them in a test.
    Unit& soldier(const char* code = "AFOO", int16_t side = 0, bool hero = false) {
        UnitStats stats;
        stats.hero = hero ? 1 : 0;
        return placeUnit(armyType(code, 1, 0), 2 + placed_++, 4, side, stats);
    }

    EffectServices fx;
    int placed_ = 0;
};

// The order of the flag checks depends on the condition. For condition 5, flag 24 alone answers 2
// but flags 4 and 24 together answer 4, so 4 is looked at before 24. For condition 6 the same flag
// 24 gives 0.
TEST_F(UnitConditionsTest, ResistanceAnswersTheFirstKindFlagOfTheConditionsOrder) {
    struct Case {
        int condition;
        uint32_t flags;
        int answer;
    };
    const Case cases[] = {
        {1, bits({3, 8}), 16},  {1, bits({3, 4}), 1},  {1, bits({23}), 2},     {1, bits({10}), 0},
        {2, bits({31}), 2},     {2, bits({11, 2}), 2}, {3, bits({5, 23}), 32}, {4, bits({7}), 34},
        {4, bits({10}), 2},     {5, bits({8}), 1},     {5, bits({3, 4}), 8},   {5, bits({4, 24}), 4},
        {5, bits({24}), 2},     {6, bits({24}), 0},    {6, bits({1}), 2},      {5, 0, 0},
        {1, bits({14}), 1},     {5, bits({14}), 1},
        // Conditions outside 1-6 have no table: no answer, whatever the flags.
        {0, bits({8}), 0},      {7, bits({8, 14}), 0}, {-1, bits({2}), 0},     {300, bits({2}), 0},
    };
    Unit& u = soldier();
    for (const Case& c : cases) {
        u.kindFlags = c.flags;
        EXPECT_EQ(conditionResistance(u, c.condition), c.answer) << c.condition << " flags " << c.flags;
    }
}

// An answer of 1 makes applyCondition refuse the condition. The flags of the raging unit and the
// ghoul are cleared, so their answers must come from the running rage and the type code, not from
// a kind flag.
TEST_F(UnitConditionsTest, RagingSummonedAndCreatureUnitsAreImmuneAndSomeCodesToDisease) {
    Unit& raging = soldier();
    raging.kindFlags = 0;
    raging.timedStateOn = 1;
    Unit& summoned = soldier("ATAX");
    Unit& creature = soldier("ACCA");
    Unit& ghoul = soldier("AGGX");
    ghoul.kindFlags = 0;
    for (int condition = 1; condition <= 6; ++condition) {
        EXPECT_EQ(conditionResistance(raging, condition), 1) << condition;
        EXPECT_EQ(conditionResistance(summoned, condition), 1) << condition;
        EXPECT_EQ(conditionResistance(creature, condition), 1) << condition;
        EXPECT_EQ(conditionResistance(ghoul, condition), condition == 6 ? 1 : 0) << condition;
    }
    // The range check outweighs the immunity: condition 9 has no table, so even a raging unit
    // answers 0.
    EXPECT_EQ(conditionResistance(raging, 9), 0);
}

// Answer bits 16 and 32 stretch the countdown: mask 1 lasts 45 without them, 90 with 32 and 135
// with 16. Answer 1 refuses the condition and changes nothing. Masks 3, 16 and 0 return true
// although nothing is set, so true means not refused, which is not the same as applied.
TEST_F(UnitConditionsTest, ApplyConditionSetsTheBitAndCountdownUnlessImmune) {
    struct Case {
        int mask;
        int answer;
        bool result;
        uint16_t status;
        int timer;
    };
    const Case cases[] = {
        {1, 0, true, 1, 45},  {1, 16, true, 1, 135}, {1, 32, true, 1, 90},  {2, 0, true, 2, 15},
        {2, 32, true, 2, 30}, {4, 48, true, 4, 90},  {8, 16, true, 8, 90},  {8, 1, false, 0, 0},
        {3, 0, true, 0, 0},   {16, 0, true, 0, 0},   {0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        Unit& u = soldier();
        u.inspired = 1;
        u.inspireTimer = 7;
        fx.conditionAnswer = c.answer;
        EXPECT_EQ(applyCondition(u, c.mask), c.result) << c.mask;
        EXPECT_EQ(u.stats.condition, c.status) << c.mask;
        EXPECT_EQ(u.auraTimer, c.timer) << c.mask;
        // A condition that takes hold ends the inspiration; a refused mask, or one that sets
        // nothing, leaves it running.
        EXPECT_EQ(u.inspired, c.status ? 0 : 1) << c.mask;
    }
}

TEST_F(UnitConditionsTest, PanicFromTheEffectEngineEndsTheOrders) {
    Unit& u = soldier();
    ASSERT_TRUE(u.orderMoveTo(15, 15, 0, 0, false, kPlaceReplace));
    // Makes sure there is an order to lose, or the check after the panic would prove nothing.
    ASSERT_FALSE(u.orders.empty());
    ASSERT_TRUE(applyCondition(u, 2));
    EXPECT_TRUE(u.orders.empty());
    EXPECT_EQ(u.autoTargetId, -1);
}

TEST_F(UnitConditionsTest, ConditionStateRoundTripsAndIsTakenOnlyWhenLater) {
    Unit& sender = soldier();
    sender.conditionBlock[1] = 3;
    sender.conditionBlock[2] = 1;
    sender.conditionBlock[8] = 1;
    sender.conditionBlock[15] = 9;
    sender.auraTimer = 44;
    sender.stats.condition = kConditionNoRange;
    const auto bytes = packConditionState(sender, 0x1000);
    const auto state = unpackConditionState(bytes.data(), bytes.size());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->id, sender.id);
    EXPECT_EQ(state->side, sender.side);
    EXPECT_EQ(state->stamp, 0x1000u);
    // A buffer one byte short is refused as a whole, so a cut-off message is not applied in part.
    EXPECT_FALSE(unpackConditionState(bytes.data(), bytes.size() - 1));

    // (stamp, taken): a unit without a stamp takes the first state, whatever its stamp; then
    // only later ones, counted across the wrap of the millisecond clock. A stamp of 0 is none.
    struct Step {
        uint32_t stamp;
        bool taken;
    };
    // In the first run 0x80000002 lies more than half the 32-bit range ahead of 1, so it is read
    // as earlier. In the second, 0x10 comes 32 ms after 0xFFFFFFF0 across the wrap, and 0xFFFFFFF8
    // is then 24 ms in the past. The third shows that an equal stamp is not later.
    const std::vector<std::vector<Step>> runs = {
        {{0, true}, {0, true}, {1, true}, {0x80000002u, false}},
        {{0xFFFFFFF0u, true}, {0xFFFFFF00u, false}, {0x10, true}, {0xFFFFFFF8u, false}},
        {{0x5000, true}, {0x4FFF, false}, {0x5000, false}, {0x5001, true}},
    };
    for (const auto& run : runs) {
        Unit& u = soldier();
        uint8_t marker = 0;
        for (const Step& step : run) {
            ConditionRecord record = state->record;
            // Gives the step a timer value of its own, so the unit holds it afterwards only if
            // this very state was taken; a refused one leaves an earlier number.
            record.auraTimer = ++marker;
            applyConditionState(u, record, step.stamp);
            EXPECT_EQ(u.auraTimer == marker, step.taken) << step.stamp;
        }
        EXPECT_EQ(u.stats.condition, kConditionNoRange);
        // The test never sets these marks on the sender or the receiver, so they must come out of
        // the condition block.
        EXPECT_EQ(u.poisoned, 1);
        EXPECT_EQ(u.diseased, 1);
        EXPECT_TRUE(std::equal(std::begin(u.conditionBlock), std::end(u.conditionBlock), sender.conditionBlock));
    }
}

TEST_F(UnitConditionsTest, NewlyPanickedUnitOfThisMachineDropsItsOrders) {
    struct Case {
        bool controls;
        uint16_t before;
        bool dropped;
    };
    // The orders go when the panic is new and this machine controls the unit. In the third row the
    // unit was already in panic, so a repeated state does not wipe an order given since.
    const Case cases[] = {{true, 0, true}, {false, 0, false}, {true, kConditionPanic, false}};
    for (const Case& c : cases) {
        Unit& u = soldier();
        u.stats.condition = c.before;
        fx.controls = c.controls;
        ASSERT_TRUE(u.orderMoveTo(15, 15, 0, 0, false, kPlaceReplace));
        ConditionRecord record;
        record.auraStatus = kConditionPanic;
        applyConditionState(u, record, 5);
        EXPECT_EQ(u.orders.empty(), c.dropped) << c.controls << " " << c.before;
    }
}

TEST_F(UnitConditionsTest, SetFearValueStoresItAndSendsTheState) {
    Unit& u = soldier();
    setFearValue(u, 6);
    EXPECT_EQ(u.conditionBlock[1], 6);
    ASSERT_EQ(fx.codesSent(kConditionStateCode), 1);
    // Fear is slot 1 of the condition block, and the block begins at byte 6 of the payload.
    EXPECT_EQ(fx.sent.back().second[6 + 1], 6);
}

// A level replaces the running fear only if it is higher. It lasts 15, 60 or 180 seconds for
// levels 0, 1 and 2, counted from the moment it starts or is raised.
TEST_F(UnitConditionsTest, FearKeepsTheStrongerLevelAndShowsItsVisualOnce) {
    struct Step {
        int level;
        uint8_t value;
        int32_t ms;  // until the end; 0: unchanged from the step before
    };
    Unit& u = soldier();
    u.profile = 3;
    // Level 1, level 1 again (nothing), level 2 (raised, no new visual), level 0 (nothing), and
    // levels outside 0-2 (nothing).
    const Step steps[] = {{1, 5, 60000}, {1, 5, 0}, {2, 1, 180000}, {0, 1, 0}, {3, 1, 0}, {-1, 1, 0}};
    int32_t end = 0;
    for (const Step& s : steps) {
        fx.time += 10;
        startProfileEffect(u, s.level);
        if (s.ms) end = fx.time + s.ms;
        EXPECT_EQ(u.profileEffectValue, s.value) << s.level;
        EXPECT_EQ(u.profileEffectEnd, end) << s.level;
        EXPECT_EQ(u.profile, 4);
    }
    EXPECT_EQ(u.profileEffectLevel, 2);
    // Raising the level while the profile is already 4 must not save that 4, or the unit could not
    // return to its own profile 3.
    EXPECT_EQ(u.savedProfile, 3);
    EXPECT_EQ(std::count(fx.effectsShown.begin(), fx.effectsShown.end(), "EF04+"), 1);
    EXPECT_EQ(fx.lights, std::vector<int>{6});

    Unit& fallen = soldier();
    fallen.stats.hitPoints = 0;
    startProfileEffect(fallen, 0);
    EXPECT_EQ(fallen.profileEffectActive, 0);
    Unit& scared = soldier();
    startProfileEffect(scared, 0);
    EXPECT_EQ(scared.profileEffectEnd, fx.time + 15000);
    EXPECT_EQ(fx.messages.back(), 1177);
}

TEST_F(UnitConditionsTest, SlowAndStunAreTimedEffects) {
    Unit& u = soldier();
    iceEffect(u);
    stunEffect(u, 3);
    // The rows hold kind, strength and end. A stun of 3 ends 3000 ms from now; the slow takes no
    // length and ends after 8000.
    const std::vector<std::array<int, 3>> expected = {{48, 6, fx.time + 8000}, {70, 10, fx.time + 3000}};
    EXPECT_EQ(fx.timed, expected);
    EXPECT_EQ(fx.effectsShown, (std::vector<std::string>{"EZ64", "EZ10+", "EZ63"})) << "the stun's visual is its timed effect's";
    u.stats.hitPoints = 0;
    iceEffect(u);
    EXPECT_EQ(fx.timed.size(), 2u);
}

// Ordinary units lose experience from their own statistics, 30 - 12 = 18, and a drain larger than
// the rest stops at 0. A hero's experience lies in the hero record instead, and draining another
// player's hero changes neither the current hero nor the side record.
TEST_F(UnitConditionsTest, DrainsStopAtZeroAndSpareOtherPlayersHeroes) {
    Unit& ordinary = soldier();
    ordinary.stats.experience = 30;
    ordinary.maxMana = 50;
    ordinary.mana = 20;
    experienceDrain(ordinary, 12);
    EXPECT_EQ(ordinary.stats.experience, 18);
    experienceDrain(ordinary, 100);
    EXPECT_EQ(ordinary.stats.experience, 0);
    manaDrain(ordinary, 25);
    EXPECT_EQ(ordinary.mana, 0);

    Unit& own = soldier("AFOO", 0, true);
    Unit& other = soldier("AFOO", 1, true);
    rules::currentHero().setExperience(100);
    rules::sideHeroRecord(1).experience = 100;
    experienceDrain(other, 40);
    EXPECT_EQ(rules::currentHero().experience(), 100);
    EXPECT_EQ(rules::sideHeroRecord(1).experience, 100);
    experienceDrain(own, 40);
    EXPECT_EQ(rules::currentHero().experience(), 60);
    experienceDrain(own, 70);
    EXPECT_EQ(rules::currentHero().experience(), 0);
    // The side records outlive the test, so the 100 written above is taken back.
    rules::sideHeroRecord(1).experience = 0;

    fx.heroManaValue = 10;
    manaDrain(own, 4);
    EXPECT_EQ(fx.heroManaValue, 6);

    armourPenalty(ordinary, 3);
    armourPenalty(ordinary, 2);
    EXPECT_EQ(ordinary.armourPenalty, 5);
}

// The reduction is a percentage capped at 75: 100 at 90 still costs 25, and 40 at 200 costs 10. A
// negative one raises the price: 50 at -20 costs 50 * 120 / 100 = 60.
TEST_F(UnitConditionsTest, ManaCostReductionsStopAtThreeQuarters) {
    struct Case {
        int base, reduction, cost;
    };
    const Case cases[] = {{100, 0, 100}, {100, 30, 70}, {100, 75, 25}, {100, 90, 25}, {40, 200, 10}, {50, -20, 60}};
    for (const Case& c : cases) EXPECT_EQ(reducedManaCost(c.base, c.reduction), c.cost) << c.reduction;
}

// With true the maximum grows along with the mana, 10 + 15 = 25; with false it stays, and the mana
// ends at 5 + 15 + 3 = 23. A hero's amount goes to the value held by the services, and the unit's
// own field stays 0.
TEST_F(UnitConditionsTest, AddManaGoesToTheHeroRecordOrTheUnit) {
    Unit& u = soldier();
    u.mana = 5;
    u.maxMana = 10;
    addMana(u, 15, true);
    addMana(u, 3, false);
    EXPECT_EQ(u.mana, 23);
    EXPECT_EQ(u.maxMana, 25);

    Unit& hero = soldier("AFOO", 0, true);
    fx.heroManaValue = 2;
    addMana(hero, 15, false);
    EXPECT_EQ(fx.heroManaValue, 17);
    EXPECT_EQ(hero.mana, 0);
}

}  // namespace
