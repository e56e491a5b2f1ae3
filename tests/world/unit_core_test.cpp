/*
 * Drives single units through regeneration, poison, mana, selection, combat modifiers, speed,
 * initialisation and death on a 10 by 10 map. Each test opens its map before placing units, gives
 * them chosen statistics and supplies the rest through the fake services: effect strengths, hero
 * attributes, dice and condition answers. Regeneration and lifetimes follow the times handed to
 * lifeRegenStep and tick, which lets a test stand one millisecond before a deadline and then on
 * it. Service values stay set until they are overwritten, so tables that share them write the
 * values they depend on in every row.
 */
#include <gtest/gtest.h>

#include "unit_test_support.h"

namespace {

using namespace world;
using testsupport::UnitTest;

// Life regeneration: with interval i the unit gains the smallest number of points whose
// intervals last 1000 ms or more, and is rescheduled that many intervals later.
TEST_F(UnitTest, LifeRegenerationTiming) {
    openMap(10, 10);
    const rules::ArmyType& type = striker("AFOO");
    struct Case {
        int effect44;  // added to the divisor of 100
        // The interval is 1 000 000 divided by 100 plus the effect: the row of 1900 gives 1 000
        // 000 / 2000 = 500.
        int32_t interval;
        // Whole intervals are added until they fill a second. At 300 ms three make only 900, so
        // four are taken: 4 points, and the next gain 4 * 300 = 1200 ms on.
        int gained;
        int32_t next;
    } cases[] = {
        {3233, 300, 4, 1200},  // 1 000 000 / 3333
        {0, 10000, 1, 10000},
        {900, 1000, 1, 1000},
        {1900, 500, 2, 1000},
        {999900, 1, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        UnitStats stats;
        // Leaves room above the starting 500 for the largest gain of 1000, so the maximum cannot
        // cut a row short.
        stats.maxHitPoints = 2000;
        stats.hitPoints = 500;
        Unit& u = placeUnit(type, 2, 2, 0, stats);
        services.effects[{&u, 44}] = c.effect44;
        EXPECT_EQ(u.lifeRegenInterval(), c.interval);
        u.lifeRegenStep(10000);  // schedules
        EXPECT_EQ(u.lifeRegenAt, 10000 + c.interval);
        u.lifeRegenStep(10000 + c.interval - 1);
        EXPECT_EQ(u.stats.hitPoints, 500);
        u.lifeRegenStep(10000 + c.interval);
        EXPECT_EQ(u.stats.hitPoints, 500 + c.gained);
        EXPECT_EQ(u.lifeRegenAt, 10000 + c.interval + c.next);
    }
}

// Divisors that come from data: a zero or negative one means no regeneration, never a crash.
TEST_F(UnitTest, ZeroDivisorsMeanNoRegeneration) {
    openMap(10, 10);
    const rules::ArmyType& type = striker("AFOO");
    UnitStats heroStats;
    heroStats.hero = 1;
    heroStats.maxHitPoints = 300;
    heroStats.hitPoints = 100;
    Unit& hero = placeUnit(type, 2, 2, 0, heroStats);
    services.heroManaTop = 50;
    services.heroManaValue = 10;
    for (int bonus : {0, -3}) {
        services.attribute[3] = bonus;
        services.attribute[9] = bonus;
        EXPECT_EQ(hero.lifeRegenInterval(), 0);
        EXPECT_EQ(hero.manaRegenInterval(), 0);
        // Two ticks are needed: a first one would only schedule the gain, and the second, far
        // later, would pay it.
        hero.tick(5000);
        hero.tick(60000);
        EXPECT_EQ(hero.stats.hitPoints, 100);
        EXPECT_EQ(services.heroManaValue, 10);
        EXPECT_EQ(hero.lifeRegenAt, 0);
    }
    services.attribute[3] = 20;  // 20000 / 20 = 1000 ms at the base divisor of 100
    EXPECT_EQ(hero.lifeRegenInterval(), 1000);

    // An ordinary unit whose divisor a negative effect cancels.
    UnitStats stats;
    stats.maxHitPoints = 50;
    stats.hitPoints = 10;
    Unit& u = placeUnit(type, 4, 4, 0, stats);
    // 100 - 100 leaves a divisor of exactly 0, for life with effect 44 and for mana with 33.
    services.effects[{&u, 44}] = -100;
    services.effects[{&u, 33}] = -100;
    u.maxMana = 10;
    EXPECT_EQ(u.lifeRegenInterval(), 0);
    EXPECT_EQ(u.manaRegenInterval(), 0);
    u.tick(1000);
    u.tick(90000);
    EXPECT_EQ(u.stats.hitPoints, 10);
    EXPECT_EQ(u.mana, 0);
}

TEST_F(UnitTest, PoisonStopsAtAnEighthAndEnds) {
    openMap(10, 10);
    UnitStats stats;
    stats.maxHitPoints = 80;
    stats.hitPoints = 12;
    Unit& u = placeUnit(striker("AFOO"), 2, 2, 0, stats);
    services.time = 0;
    u.setPoisoned(true);
    int32_t t = 0;
    // Steps a second apart give the poison time to go past the floor of 80 / 8 = 10; it takes the
    // 2 points above it and stops.
    for (; t <= 10000; t += 1000) u.lifeRegenStep(t);
    EXPECT_EQ(u.stats.hitPoints, 10);  // 10 is an eighth of 80: no further loss
    u.lifeRegenStep(600000);
    EXPECT_FALSE(u.poisoned);
}

// A unit without a maximum has no bar, which is reported as -1. Otherwise the bar runs up to 7 and
// is cut to a whole number: 3 of 12 gives 3 * 7 / 12 = 1. Spending more than is left stops at 0.
TEST_F(UnitTest, ManaBarAndMana) {
    openMap(10, 10);
    Unit& u = placeUnit(striker("AFOO"), 2, 2);
    EXPECT_EQ(u.manaBar(), -1);
    u.maxMana = 12;
    u.setMana(3);
    EXPECT_EQ(u.manaBar(), 1);
    EXPECT_TRUE(u.hasMana(3));
    EXPECT_FALSE(u.hasMana(4));
    u.spendMana(10);
    EXPECT_EQ(u.mana, 0);
    u.setMana(12);
    EXPECT_EQ(u.manaBar(), 7);
}

// The panel is told of every mana change of a hero (its portrait shows it, chosen or not), and of
// no change of an unchosen unit's.
class PanelNoticeServices : public testsupport::FakeUnitServices {
public:
    void notifyPanel(const Unit& unit) override { notices.push_back(unit.id); }
    std::vector<int32_t> notices;
};

TEST_F(UnitTest, AHerosManaChangeRefreshesThePanelChosenOrNot) {
    PanelNoticeServices panel;
    setUnitServices(&panel);
    openMap(10, 10);
    Unit& u = placeUnit(striker("AFOO"), 2, 2);
    u.maxMana = 12;
    u.setMana(3);
    EXPECT_TRUE(panel.notices.empty()) << "an unchosen unit's mana is shown nowhere";
    UnitStats heroStats;
    heroStats.hero = 1;
    Unit& hero = placeUnit(striker("AFOO"), 4, 4, 0, heroStats);
    panel.heroManaTop = 20;
    hero.setMana(7);
    hero.spendMana(2);
    EXPECT_EQ(panel.heroManaValue, 5);
    EXPECT_EQ(panel.notices, (std::vector<int32_t>{hero.id, hero.id}));
    // panel is a local object, so the fixture's services must be put back before it goes. The
    // checks above are EXPECT, not ASSERT, so a failed one does not skip this line.
    setUnitServices(&services);
}

TEST_F(UnitTest, PoisonAttackRollsAgainstResistance) {
    openMap(10, 10);
    UnitStats poisoner;
    poisoner.specialAttack = 5 << 8 | 20;  // poison of strength 20
    Unit& a = placeUnit(striker("AFOO"), 2, 2, 0, poisoner);
    struct Case {
        // For strength 20 the rows fit a chance of 150 less 5 per point of resistance, and a roll
        // up to and including it succeeds. Resistance 10 gives 100; answer 2 raises it to 15,
        // giving 75; answer 4 lowers it to 5, giving 125; answer 8 counts it as 0, giving 150.
        // Resistance 40 would fall below zero, yet a roll of 1 still poisons.
        int resistance, answer, roll;
        bool poisoned;
    } cases[] = {{10, 0, 100, true}, {10, 0, 101, false}, {40, 0, 1, true}, {40, 0, 2, false}, {0, 0, 100, true},
                 {10, 2, 75, true}, {10, 2, 76, false},   // resists better: 5 more
                 {10, 4, 125, true}, {10, 4, 126, false}, // worse: 5 less
                 {40, 8, 150, true}, {40, 8, 151, false}}; // no resistance at all
    for (const Case& c : cases) {
        UnitStats target;
        target.resistance = static_cast<int16_t>(c.resistance);
        services.conditionAnswer = c.answer;
        // A new target for each roll, as a unit already poisoned cannot be poisoned again.
        Unit& t = placeUnit(striker("AVIC"), 3, 2, 1, target);
        services.dice = c.roll;
        a.hit(&t, 5, 0, 0);
        EXPECT_EQ(t.poisoned != 0, c.poisoned) << c.resistance << " " << c.answer << " " << c.roll;
        EXPECT_EQ(t.stats.hitPoints, 95);
    }
}

TEST_F(UnitTest, WeakenedUnitHalvesItsDamage) {
    openMap(10, 10);
    UnitStats stats;
    stats.damage = 9;
    stats.range = 4;
    Unit& u = placeUnit(striker("AFOO"), 2, 2, 0, stats);
    int16_t record[3];
    u.stats.condition = kConditionWeakened;
    // The second argument of 1 applies conditions, 0 gives the plain statistics. Half of 9 is cut
    // to 4, and the range in record[2] drops to 0 under kConditionNoRange but stays 4 in the plain
    // record.
    u.attackRecord(record, 1);
    EXPECT_EQ(record[0], 4);
    u.stats.condition = kConditionNoRange;
    u.attackRecord(record, 1);
    EXPECT_EQ(record[2], 0);
    u.attackRecord(record, 0);
    EXPECT_EQ(record[2], 4);
}

TEST_F(UnitTest, SelectionOfUnits) {
    openMap(10, 10);
    const rules::ArmyType& type = striker("AFOO");
    Unit& a = placeUnit(type, 2, 2);
    Unit& b = placeUnit(type, 3, 2);
    Unit& other = placeUnit(type, 4, 2, 1);
    EXPECT_TRUE(a.selectAlone(false));
    EXPECT_FALSE(a.selectAlone(false));  // already the only one
    EXPECT_TRUE(b.toggleSelect(false));
    EXPECT_EQ(registry().countObjects(), 2);
    EXPECT_TRUE(other.toggleSelect(false));  // another side clears the selection first
    EXPECT_EQ(registry().countObjects(), 1);
    EXPECT_TRUE(other.selected);
    a.lifeState = kLifeDead;
    EXPECT_FALSE(a.toggleSelect(false));
    EXPECT_FALSE(a.selectAlone(false));
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

TEST_F(UnitTest, ConditionImmunities) {
    openMap(10, 10);
    struct Case {
        const char* code;
        uint16_t special;
        // Being poisoned or diseased shuts out both illnesses, while an immunity shuts out only
        // its own. A special attack of kind 5 or 6 in the high byte protects from the illness it
        // spreads, and effect 124 from both.
        bool poisoned, diseased, poisonImmune, diseaseImmune, hero;
        int effect124;
        bool canPoison, canDisease;
    } cases[] = {
        {"AFOO", 0, false, false, false, false, false, 0, true, true},
        {"AFOO", 5 << 8, false, false, false, false, false, 0, false, true},  // poisoners
        {"AFOO", 6 << 8, false, false, false, false, false, 0, true, false},  // and disease carriers
        {"ATAX", 0, false, false, false, false, false, 0, false, true},       // summoned
        {"AFOO", 0, true, false, false, false, false, 0, false, false},
        {"AFOO", 0, false, true, false, false, false, 0, false, false},
        {"AFOO", 0, false, false, true, false, false, 0, false, true},
        {"AFOO", 0, false, false, false, true, false, 0, true, false},
        {"AFOO", 0, false, false, false, false, false, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UnitStats stats;
        stats.specialAttack = c.special;
        const rules::ArmyType* type = rules::findUnitType(rules::makeTypeCode(c.code));
        Unit& u = placeUnit(type ? *type : striker(c.code), 2, 2, 0, stats);
        u.poisoned = c.poisoned;
        u.diseased = c.diseased;
        u.poisonImmune = c.poisonImmune;
        u.diseaseImmune = c.diseaseImmune;
        services.effects[{&u, 124}] = c.effect124;
        EXPECT_EQ(u.canBePoisoned(), c.canPoison);
        EXPECT_EQ(u.canBeDiseased(), c.canDisease);
    }
}

TEST_F(UnitTest, CombatValueModifiers) {
    openMap(10, 10);
    UnitStats stats;
    stats.combat = 10;
    Unit& u = placeUnit(striker("AFOO"), 2, 2, 3, stats);
    EXPECT_EQ(u.combatValue(1), 10);
    u.inspired = 1;
    EXPECT_EQ(u.combatValue(1), 10);  // no living hero on the side
    // Inspiration needs a living hero of the same side, so this one needs just hit points and an
    // entry in sideHero, not a place on the map.
    world::Unit hero(*world_);
    hero.stats.hitPoints = 40;
    registry().sideHero[3] = &hero;
    EXPECT_EQ(u.combatValue(1), 14);
    u.stats.condition = 8;
    EXPECT_EQ(u.combatValue(1), 10);  // held at its own value
    u.stats.condition = 0;
    u.diseaseSeverity = 20;
    // A severity of 20 outweighs the whole value, which then stops at 1.
    EXPECT_EQ(u.combatValue(1), 1);
    u.diseaseSeverity = 0;
    services.effects[{&u, 70}] = 1;
    EXPECT_EQ(u.combatValue(1), 1);
    EXPECT_EQ(u.combatValue(0), 10);
    // The hero is local to the test, so the registry must let go of it before it is destroyed.
    registry().sideHero[3] = nullptr;
}

TEST_F(UnitTest, KilledUnitLeavesTheGridAndPlay) {
    openMap(10, 10);
    Unit& u = placeUnit(striker("AFOO"), 4, 4);
    u.markFootprint(0);
    EXPECT_EQ(grid().cellAt(4, 4, 0)->object, &u);
    u.killObject(false);
    EXPECT_EQ(u.lifeState, kLifeDead);
    EXPECT_EQ(grid().cellAt(4, 4, 0)->object, nullptr);
    EXPECT_TRUE(u.inside);
    u.markFootprint(0);  // a dead unit does not mark itself again
    EXPECT_EQ(grid().cellAt(4, 4, 0)->object, nullptr);
    EXPECT_FALSE(u.selectAlone(false));
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

TEST_F(UnitTest, SpeedAndAttackRate) {
    openMap(10, 10);
    UnitStats stats;
    stats.speed = 12;
    Unit& u = placeUnit(striker("AFOO"), 2, 2, 3, stats);
    struct Case {
        // Haste 4 with slow 6 walks at 12 + 4 - 6 = 10 and strikes at 10 + 4 = 14. Ice is taken
        // from both, so 5 leaves 7 and 5. Under aura 1 haste 6 raises the rate by only 6 / 2 = 3,
        // to 13, and leaves the speed at 18.
        int haste, slow, ice, aura;
        int speed, rate;
    } cases[] = {
        {0, 0, 0, 0, 12, 10},
        {4, 0, 0, 0, 16, 14},   // effect 46 speeds both
        {4, 6, 0, 0, 10, 14},   // 56 slows the walk only
        {0, 0, 5, 0, 7, 5},
        {0, 0, 20, 0, 1, 1},    // never below 1
        {6, 0, 0, 1, 18, 13},   // kind 1 aura halves the part above the base rate
        {6, 0, 0, 8, 12, 16},   // kind 4 aura holds the speed at its own value
    };
    for (const Case& c : cases) {
        services.effects[{&u, 46}] = c.haste;
        services.effects[{&u, 56}] = c.slow;
        services.effects[{&u, 48}] = c.ice;
        // One unit serves the whole table, so all four modifiers are rewritten in every row; a
        // leftover would change the next result.
        u.stats.condition = static_cast<uint16_t>(c.aura);
        EXPECT_EQ(u.moveSpeed(1), c.speed) << c.haste << " " << c.slow << " " << c.ice << " " << c.aura;
        EXPECT_EQ(u.attackRate(), c.rate) << c.haste << " " << c.slow << " " << c.ice << " " << c.aura;
    }
    EXPECT_EQ(u.moveSpeed(0), 12);
    EXPECT_EQ(u.spellPower(), 0);
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

TEST_F(UnitTest, InitialisationFromTheStatistics) {
    openMap(10, 10);
    rules::ArmyType& type = const_cast<rules::ArmyType&>(striker("ADBX"));
    type.profile = 6;
    UnitStats stats;
    stats.level = 25;
    stats.fifth = 10;
    stats.fromTable = 1;
    Unit& u = placeUnit(type, 2, 2, 1, stats);
    EXPECT_EQ(u.stats.level, 19);  // capped
    EXPECT_EQ(u.profile, 6);
    EXPECT_EQ(u.typeIndex, 0);
    EXPECT_EQ(body(u).sightRadius, 13);
    EXPECT_EQ(u.autoTargetSide, 255);
    EXPECT_EQ(u.homeX, -1);
    EXPECT_EQ(u.stats.fromTable, 1);
    Unit& summoned = placeUnit(striker("ATAX"), 3, 2, 1, stats);
    EXPECT_TRUE(summoned.isSummoned());
    // A summoned unit loses the table mark even though its statistics carried it.
    EXPECT_EQ(summoned.stats.fromTable, 0);
    UnitStats heroStats;
    heroStats.hero = 1;
    Unit& hero = placeUnit(type, 4, 2, 1, heroStats);
    EXPECT_EQ(hero.profile, 2);
    EXPECT_EQ(hero.importance, 10000);
    EXPECT_FALSE(hero.poisonImmune);
    // The immunities are asked for when a unit is placed, so the answer has to be set before
    // placeUnit.
    services.conditionAnswer = 1;
    Unit& immune = placeUnit(type, 5, 2, 1, stats);
    EXPECT_TRUE(immune.poisonImmune);
    EXPECT_TRUE(immune.diseaseImmune);
}

TEST_F(UnitTest, TickKeepsTheHomeTileAndEndsALifetime) {
    openMap(10, 10);
    Unit& u = placeUnit(striker("AFOO"), 2, 3);
    u.tick(1000);
    EXPECT_EQ(u.homeX, 2);
    EXPECT_EQ(u.homeY, 3);
    u.orderMoveTo(8, 3, -1, 2, true, kPlaceReplace);  // urgent: the home tile stays
    u.tick(2000);
    EXPECT_EQ(u.homeX, 2);
    // The end is inclusive: the unit lives through 2999 and loses its hit points on the tick at
    // 3000.
    u.lifetimeEnd = 3000;
    u.tick(2999);
    EXPECT_GT(u.stats.hitPoints, 0);
    u.tick(3000);
    EXPECT_EQ(u.stats.hitPoints, 0);
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

TEST_F(UnitTest, SelectionByRectangle) {
    openMap(10, 10);
    Unit& u = placeUnit(striker("AFOO"), 2, 2);
    u.figure->screenRect = {100, 50, 30, 40};
    // The figure begins at x 100 and y 50 and measures 30 by 40. Touching its corner at (100, 50)
    // is enough, ending at 99 or starting at 131 is not, and a rectangle wholly inside the figure
    // joins too: overlap counts, not enclosure.
    struct Case {
        int x0, y0, x1, y1;
        bool joins;
    } cases[] = {{0, 0, 99, 200, false}, {0, 0, 100, 50, true}, {131, 0, 300, 300, false},
                 {110, 60, 120, 70, true}, {0, 91, 300, 300, false}};
    for (const Case& c : cases) {
        // Needed because selecting a unit that is already selected returns false, which would
        // spoil the next row.
        registry().deselectAll();
        EXPECT_EQ(u.selectInRect(c.x0, c.y0, c.x1, c.y1), c.joins) << c.x0 << "," << c.y0;
    }
    EXPECT_TRUE(u.selectInRect(0, 0, 500, 500));
    EXPECT_FALSE(u.selectInRect(0, 0, 500, 500));  // already selected
}

}  // namespace
