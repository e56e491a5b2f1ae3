// The blow of a unit's current step, the missile's critical effect and the conversion values.
#include <gtest/gtest.h>

#include <vector>

#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "unit_test_support.h"
#include "world/unit_shooting.h"

namespace {

using namespace world;
using rules::makeTypeCode;

// Puts units on a 40 by 40 map and hands the attacker a ready-made step, so that shoot can be
// tested without queueing orders or planning a path.
class ShootTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it installs the service double that units use, and openMap
        // then adds the path context.
        UnitTest::SetUp();
        openMap(40, 40);
    }
    Unit& enemy(const char* code, int x, int y, int w = 1, int h = 1, int16_t side = 1) {
        Unit& u = placeUnit(striker(code), x, y, side);
        // placeUnit sets the figure's tile but does not mark the grid. The footprint is marked
        // here with its own width and height, so a unit can cover several cells although its type
        // row keeps size 1.
        grid().markUnitFootprint(u, x, y, w, h, 0);
        return u;
    }
    // The current step: a blow of `damage` at the target.
    void aim(Unit& u, const Unit& target, int damage, int range) {
        u.pendingStep.kind = kStepAct;
        u.pendingStep.damage = static_cast<int16_t>(damage);
        u.pendingStep.range = static_cast<int16_t>(range);
        // The step names its target by id and side, not by pointer, so both must match the unit
        // that is to be struck.
        u.pendingStep.targetId = static_cast<int16_t>(target.id);
        u.pendingStep.targetSide = target.side;
    }
};

// A blow of 7 leaves 93 of 100 hit points. The 2 by 2 unit would drop to 86 if it were struck once
// for each of its cells beside the target. The unit two tiles away and the attacker's own side
// must keep 100.
TEST_F(ShootTest, SplashStrikesEachEnemyAroundTheTargetOnce) {
    Unit& target = enemy("AFOO", 20, 20);
    Unit& near = enemy("AFOO", 21, 21);
    Unit& big = enemy("AFOO", 19, 21, 2, 2);  // two of its cells lie around the target
    Unit& far = enemy("AFOO", 22, 20);
    Unit& own = enemy("AFOO", 19, 19, 1, 1, 0);
    // Either the summoned mark or the code ASLC is enough to spread the blow; AFOO without the
    // mark hits only its target.
    struct Case {
        const char* code;
        bool summoned;
        int aroundHit;  // hit points of the neighbours afterwards
    } cases[] = {
        {"AFOO", true, 93},
        {"ASLC", false, 93},
        {"AFOO", false, 100},  // a plain melee blow strikes the target alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The struck units are shared by the cases, so their health is restored before each blow.
        for (Unit* u : {&target, &near, &big, &far, &own}) u->stats.hitPoints = 100;
        Unit& attacker = placeUnit(striker(c.code), 18, 20, 0);
        attacker.summoned = c.summoned;
        aim(attacker, target, 7, 0);
        attacker.shoot(kFigureAttack);
        EXPECT_EQ(target.hitPoints(), 93);
        EXPECT_EQ(near.hitPoints(), c.aroundHit);
        EXPECT_EQ(big.hitPoints(), c.aroundHit);
        EXPECT_EQ(far.hitPoints(), 100);
        EXPECT_EQ(own.hitPoints(), 100);
    }
}

TEST_F(ShootTest, HerdersStrikeTheirCreaturesForAHundredAndBombsBlowUp) {
    Unit& sheep = enemy("ACSH", 20, 20);
    Unit& herder = placeUnit(striker("AMIX"), 22, 20, 0);
    // The step carries damage 3, which would leave 97; the herder's blow takes 100 instead. It
    // also lands at once despite the range of 4, unlike the archer's shot below.
    aim(herder, sheep, 3, 4);
    herder.shoot(kFigureAttack);
    EXPECT_EQ(sheep.hitPoints(), 0);

    Unit& other = enemy("AFOO", 10, 10);
    Unit& archer = placeUnit(striker("AFOO"), 14, 10, 0);
    aim(archer, other, 3, 4);
    archer.shoot(kFigureAttack);  // a missile shot: nothing is struck at the blow
    EXPECT_EQ(other.hitPoints(), 100);

    // With range 0 the blow falls at once, but on the bomb itself: its hit points go to 0 while
    // the neighbour does not even lose the step's 3.
    Unit& bomb = placeUnit(striker("AGSP"), 11, 10, 0);
    aim(bomb, other, 3, 0);
    bomb.shoot(kFigureAttack);
    EXPECT_EQ(bomb.hitPoints(), 0);
    EXPECT_EQ(other.hitPoints(), 100);
}

// The values of units in play: the side's living hero's conversion level shortens the time.
TEST_F(ShootTest, ConversionLevelsOfUnitsInPlay) {
    Unit& plain = placeUnit(striker("AFOO"), 5, 5, 3);
    int time = 0, radius = 0;
    // Time and radius are filled in even when the answer is false, so a caller has to look at the
    // returned value to know whether the unit converts.
    EXPECT_FALSE(unitConversionParams(plain, time, radius));
    EXPECT_EQ(time, 45);
    EXPECT_EQ(radius, 4);
    EXPECT_EQ(conversionLevel(plain), 0);
    plain.converting = 1;
    EXPECT_EQ(conversionLevel(plain), 5);

    UnitStats heroStats;
    heroStats.hero = 1;
    Unit& hero = placeUnit(striker("AHER"), 6, 6, 3, heroStats);
    // The side's hero is found through the registry; placing a hero unit does not enter it there.
    registry().sideHero[3] = &hero;
    // The hero record outlives this test, so its level is kept and put back at the end.
    const int16_t oldLevel = rules::sideHeroRecord(3).level;
    rules::sideHeroRecord(3).level = 44;
    // An effect of kind 4 and strength 3 on the hero. Together with hero level 44 it gives the
    // conversion level 25 expected below.
    services.effects[{&hero, 4}] = 3;
    EXPECT_EQ(conversionLevel(hero), 25);
    EXPECT_TRUE(unitConversionParams(plain, time, radius));
    EXPECT_EQ(time, 30);  // 45 - 25 + 10
    // The hero's own time is looked up by its level directly, so it is shorter than the 30 seconds
    // its unit gets.
    EXPECT_TRUE(unitConversionParams(hero, time, radius));
    EXPECT_EQ(time, 17);  // the time of level 25
    // The registry still points to the hero, so the hit points alone decide that the bonus ends
    // and the time returns to 45.
    hero.stats.hitPoints = 0;  // a dead hero no longer counts
    EXPECT_TRUE(unitConversionParams(plain, time, radius));
    EXPECT_EQ(time, 45);
    rules::sideHeroRecord(3).level = oldLevel;
    registry().sideHero[3] = nullptr;
}

TEST(MissileCritical, ByDamageKindOnALuckyRoll) {
    // Rolls are fed in order. A roll of 4 succeeds and 5 fails, which fixes the edge of the
    // chance. The value may depend on the damage: kind 6 passes 30 through but cuts 80 to 50. Kind
    // 11 may roll twice, and a lucky second roll gives the same effect as kind 3.
    struct Case {
        const char* shooter;
        int damageKind, damage;
        std::vector<int> rolls;
        int kind, value;
    } cases[] = {
        {"ATOX", 1, 10, {99}, 3, 0},  // always, without a roll
        {"AFOO", 1, 10, {4}, 6, 5},
        {"AFOO", 1, 10, {5}, 0, 0},
        {"AFOO", 2, 10, {1}, 9, 40},
        {"AFOO", 3, 10, {1}, 1, 0},
        {"AFOO", 11, 10, {50, 2}, 1, 0},  // a flaming shot's second chance
        {"AFOO", 11, 10, {50, 50}, 0, 0},
        {"AFOO", 1, 10, {50, 2}, 0, 0},  // no second chance for other kinds
        {"AFOO", 4, 10, {1}, 7, 0},
        {"AFOO", 5, 10, {1}, 8, 5},
        {"AFOO", 6, 30, {1}, 11, 30},
        {"AFOO", 6, 80, {1}, 11, 50},
        {"AFOO", 0, 10, {1}, 10, 0},
        {"AFOO", 7, 10, {1}, 0, 0},
    };
    for (const Case& c : cases) {
        size_t next = 0;
        // Once the list is used up the dice return 100, an unlucky roll, so a draw the case did
        // not foresee cannot bring about an effect by accident.
        const CriticalEffect e = missileCriticalEffect(makeTypeCode(c.shooter), c.damageKind, c.damage,
                                                       [&] { return next < c.rolls.size() ? c.rolls[next++] : 100; });
        EXPECT_EQ(e.kind, c.kind) << c.shooter << " kind " << c.damageKind;
        EXPECT_EQ(e.value, c.value) << c.shooter << " kind " << c.damageKind;
    }
}

TEST(ConversionValues, TimeAndRadiusByUnitHeroAndResearch) {
    // Starts from default inputs and changes only what the case names, so that a difference in the
    // result comes from those fields.
    const auto with = [](const char* code, auto change) {
        ConversionInputs in;
        in.code = makeTypeCode(code);
        change(in);
        return in;
    };
    // A hero above level 10 shortens the time by the levels beyond 10: level 20 gives 45 - 20 + 10
    // = 35, level 10 still gives 45. The hero itself gets its radius from its sight, 19 for a
    // sight of 25, where the others have 4.
    struct Case {
        const char* what;
        ConversionInputs in;
        bool converts;
        int time, radius;
    } cases[] = {
        {"ordinary unit", with("AFOO", [](auto&) {}), false, 45, 4},
        {"converting code", with("AAPH", [](auto& in) { in.tutorial = true; }), true, 45, 4},
        {"converting unit", with("AFOO", [](auto& in) { in.converting = true; }), true, 45, 4},
        {"with a hero of level 20", with("AFOO", [](auto& in) { in.converting = in.heroAlive = true; in.heroLevel = 20; }),
         true, 35, 4},
        {"hero level 10 is not enough", with("AFOO", [](auto& in) { in.converting = in.heroAlive = true; in.heroLevel = 10; }),
         true, 45, 4},
        {"with research", with("AAGX", [](auto& in) { in.converting = in.holdsPhoc = in.holdsPbro = true; }), true, 24, 4},
        {"hero", with("AHER", [](auto& in) { in.hero = in.heroAlive = in.holdsPhoc = true; in.heroLevel = 7; in.heroSight = 25; }),
         true, 31, 19},
        {"tutorial and modifier", with("AWGX", [](auto& in) { in.converting = in.tutorial = in.modifierActive = true; in.modifierValue = 5; }),
         true, 12, 4},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so the expected 45 and 4 of a unit that cannot convert must have
        // been written by the call.
        int time = 0, radius = 0;
        EXPECT_EQ(conversionParamsFor(c.in, time, radius), c.converts) << c.what;
        EXPECT_EQ(time, c.time) << c.what;
        EXPECT_EQ(radius, c.radius) << c.what;
    }
}

}  // namespace
