/*
 * Checks how a building takes units in, sends them out and shoots, and how its garrison changes
 * its armour, fire rate and attack. Units enter through garrisonUnit, and the bonuses are worked
 * out from the units in the building's list. Shooting is split in two: the tick sends an attack
 * step as a command, and applying such a step launches the missile. The services record commands
 * without carrying them out, so the tests cover the two halves apart. Garrison sounds share one
 * time limit among buildings, which the base fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "building_ops_support.h"
#include "platform/byte_io.h"
#include "rules/combat_rule.h"
#include "world/building.h"
#include "world/building_shots.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_net_steps.h"

namespace {

using namespace world;

// Bits of a unit's armyFlags; a unit may carry both. A hero is marked in its statistics instead.
constexpr uint32_t kArcher = 1u << 18;
constexpr uint32_t kElite = 1u << 15;

class BuildingGarrisonTest : public testsupport::BuildingOpsTest {
protected:
    // The attack values are damage 30, kind 2 and range 6, the numbers that later sums start from.
    // The tower stands at 10, 10, so distances in the tests are counted from there.
    Building& tower(int16_t side = 0, int16_t fireRate = 5, int16_t combat = 10) {
        BuildingStats stats;
        stats.fireRateClass = fireRate;
        stats.baseCombat = combat;
        stats.attackValues[0] = 30;
        stats.attackValues[1] = 2;
        stats.attackValues[2] = 6;
        return place("BHTW", 10, 10, side, stats);
    }
    std::vector<int16_t> ids(const Building& b) {
        std::vector<int16_t> out;
        // A count of -1 gives an empty list, as the loop doesn't run.
        for (int i = 0; i < b.garrisonCount; ++i) out.push_back(b.garrison[i]);
        return out;
    }
};

TEST_F(BuildingGarrisonTest, AGarrisonTakesFourAndRefusesAFifthARepeatAndARallyPointBuilding) {
    Building& t = tower();
    std::vector<int16_t> expected;
    for (int i = 0; i < 5; ++i) {
        Unit& u = soldier("AFOO", 0);
        t.garrisonUnit(u);
        if (i < 4) {
            expected.push_back(static_cast<int16_t>(u.id));
            EXPECT_TRUE(u.garrisoned);
            EXPECT_TRUE(u.inside);
        } else {
            EXPECT_FALSE(u.garrisoned);
            EXPECT_FALSE(u.inside);
        }
        // With true the capacity stays 4 as long as one place is left and is 0 once the building
        // is full; it is not the number of free places. After the first unit it is still 4, after
        // the fourth 0.
        EXPECT_EQ(t.garrisonCapacity(true), i < 3 ? 4 : 0);
    }
    EXPECT_EQ(ids(t), expected);
    EXPECT_EQ(t.garrisonCapacity(false), 4);

    Building& other = tower();
    Unit& u = soldier("AFOO", 0);
    other.garrisonUnit(u);
    // A repeat has to leave the count at 1, or one unit would take two of the four places.
    other.garrisonUnit(u);
    EXPECT_EQ(other.garrisonCount, 1);

    // A building that takes a rally point and has no room holds -1: nothing is written before
    // the garrison list.
    Building& barracks = place("BHBA", 20, 20);
    EXPECT_EQ(barracks.garrisonCount, -1);
    Unit& v = soldier("AFOO", 0);
    barracks.garrisonUnit(v);
    EXPECT_EQ(barracks.garrisonCount, -1);
    EXPECT_FALSE(v.garrisoned);
    // Under construction a building takes nobody.
    Building& site = tower();
    site.underConstruction = 1;
    // The barracks turned this unit away, so a refusal here can't come from its being garrisoned
    // already.
    site.garrisonUnit(v);
    EXPECT_EQ(site.garrisonCount, 0);
}

TEST_F(BuildingGarrisonTest, LeavingMovesLaterIdsDownAndAForeignIdChangesNothing) {
    Building& t = tower();
    Unit& a = soldier("AFOO", 0);
    Unit& b = soldier("AFOO", 0);
    Unit& c = soldier("AFOO", 0);
    for (Unit* u : {&a, &b, &c}) t.garrisonUnit(*u);
    // Gives the unit an order, so that the empty order list checked below shows that leaving
    // clears it.
    a.orderMoveTo(20, 20, 0, 0, false, kPlaceReplace);
    Unit& stranger = soldier("AFOO", 0);
    // The stranger isn't in the list. Moving ids down without finding the unit first would lose
    // one that is still inside.
    t.ungarrisonUnit(12, 14, stranger);
    EXPECT_EQ(ids(t), (std::vector<int16_t>{static_cast<int16_t>(a.id), static_cast<int16_t>(b.id), static_cast<int16_t>(c.id)}));
    // The unit at the front leaves, so both later ids have to move.
    t.ungarrisonUnit(12, 14, a);
    EXPECT_EQ(ids(t), (std::vector<int16_t>{static_cast<int16_t>(b.id), static_cast<int16_t>(c.id)}));
    EXPECT_FALSE(a.garrisoned);
    EXPECT_FALSE(a.inside);
    EXPECT_EQ(a.figure->tileX, 12);
    EXPECT_EQ(a.figure->tileY, 14);
    EXPECT_TRUE(a.orders.empty());
    EXPECT_EQ(a.lifeState, kLifeIdle);
}

// Both sounds are limited to one a second of real time across all buildings.
TEST_F(BuildingGarrisonTest, GarrisonSoundsPlayOnceASecondForAllBuildings) {
    Building& first = tower();
    Building& second = tower();
    first.garrisonUnit(soldier("AFOO", 0));
    // The clock starts at 5000, so the second entry comes at 5400, 400 after the sound, and is
    // silent although it is another building.
    buildings.realTime += 400;
    second.garrisonUnit(soldier("AFOO", 0));
    EXPECT_EQ(buildings.sounds, (std::vector<std::string>{"Garrison.wav"}));
    // Now 6000, exactly 1000 after the sound that played, which is enough for the next one.
    buildings.realTime += 600;
    second.garrisonUnit(soldier("AFOO", 0));
    EXPECT_EQ(buildings.sounds.size(), 2u);
    // Another side's building plays nothing.
    tower(1).garrisonUnit(soldier("AFOO", 0, 1));
    EXPECT_EQ(buildings.sounds.size(), 2u);
}

TEST_F(BuildingGarrisonTest, EjectRequestCarriesTheTileSideCountAndIds) {
    Building& t = tower(2);
    Unit& a = soldier("AFOO", 0, 2);
    Unit& b = soldier("AFOO", 0, 2);
    t.garrisonUnit(a);
    t.garrisonUnit(b);
    // -1 asks for the whole garrison, 1 for the unit at that index alone, which is b. The second
    // argument comes back as bit 30 of the first word.
    t.sendEjectGarrison(-1, 1);
    t.sendEjectGarrison(1, 0);
    const auto sent = buildings.payloads(kCmdEjectGarrison);
    ASSERT_EQ(sent.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(sent[k].size(), kEjectGarrisonLength);
        platform::ByteReader in(sent[k].data(), sent[k].size());
        // The first word packs the id in bits 0 to 13, the tile in bits 14 to 21 and 22 to 29, and
        // the flag in bit 30. The tile is 10, 13 and not the tower's own 10, 10.
        const uint32_t head = in.u32();
        EXPECT_EQ(static_cast<int32_t>(head & 0x3FFF), t.id);
        EXPECT_EQ(head >> 14 & 0xFF, 10u);
        EXPECT_EQ(head >> 22 & 0xFF, 13u);
        EXPECT_EQ(head >> 30 & 1, k == 0 ? 1u : 0u);
        // The side is in the low three bits and the count above them: side 2 with two units is 2 +
        // 2 * 8 = 18, with one unit 10. Both requests have the same length, so a reader has to go
        // by this count.
        const uint8_t sideCount = in.u8();
        EXPECT_EQ(sideCount & 7, 2);
        EXPECT_EQ(sideCount >> 3, k == 0 ? 2 : 1);
        const int16_t first = in.i16(), second = in.i16();
        EXPECT_EQ(first, k == 0 ? a.id : b.id);
        EXPECT_EQ(second, k == 0 ? b.id : 0) << "unlisted places are zero";
    }
}

TEST_F(BuildingGarrisonTest, ShotIntervalFollowsTheFireRateWithItsGarrison) {
    struct Case {
        int rate;
        int16_t interval;
    } cases[] = {{-3, 6000}, {0, 6000}, {5, 1400}, {9, 800}, {16, 300}, {40, 300}};
    // Classes of 0 or less share the slowest interval, and class 40 gets the same 300 as class 16,
    // so a high class doesn't drive the interval towards 0.
    for (const Case& c : cases) EXPECT_EQ(shotIntervalOfClass(c.rate), c.interval) << c.rate;

    Building& t = tower(0, 5);
    t.refreshShotInterval();
    EXPECT_EQ(t.shotInterval, 1400);
    t.garrisonUnit(soldier("AHER", 0, 0, true));
    t.garrisonUnit(soldier("AELI", kElite));
    t.garrisonUnit(soldier("AARC", kArcher));
    // Hero, elite and archer together add 4 to the class of 5; with false the garrison is left
    // out. Class 9 then gives 800 where class 5 gave 1400.
    EXPECT_EQ(t.fireRate(true), 9);
    EXPECT_EQ(t.fireRate(false), 5);
    t.refreshShotInterval();
    EXPECT_EQ(t.shotInterval, 800);
}

TEST_F(BuildingGarrisonTest, ArmourByModeDifficultyAndGarrison) {
    struct Case {
        const char* name;
        bool computer;
        int difficulty;
        int mode0, mode1, mode2;
    } cases[] = {
        {"human", false, 0, 10, 10, 0},
        {"computer of difficulty 1", true, 1, 10, 8, 0},
        {"computer of difficulty 6", true, 6, 10, 15, 0},
        {"computer of difficulty 9", true, 9, 10, 10, 0},
    };
    // Mode 0 is the base alone, mode 2 the garrison's share alone, and mode 1 the total with the
    // change for a computer's difficulty: from a base of 10, difficulty 1 takes off 2, 6 adds 5
    // and 9 changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.computer) buildings.computer.insert(3);
        else buildings.computer.erase(3);
        buildings.difficulties[3] = c.difficulty;
        Building& t = tower(3, 5, 10);
        EXPECT_EQ(t.buildingArmour(0), c.mode0);
        EXPECT_EQ(t.buildingArmour(1), c.mode1);
        EXPECT_EQ(t.buildingArmour(2), c.mode2);
    }
    buildings.computer.erase(3);
    // A hero +6, an archer +0, an elite +6 (+7 for a computer's), any other +3 (+4).
    Building& t = tower(0, 5, 10);
    t.garrisonUnit(soldier("AHER", 0, 0, true));
    t.garrisonUnit(soldier("AARC", kArcher));
    t.garrisonUnit(soldier("AELI", kElite));
    t.garrisonUnit(soldier("AFOO", 0));
    EXPECT_EQ(t.buildingArmour(0), 10);
    // 10 + 6 + 0 + 6 + 3 = 25; mode 2 leaves out the base and gives 15.
    EXPECT_EQ(t.buildingArmour(1), 25);
    EXPECT_EQ(t.buildingArmour(2), 15);
    buildings.computer.insert(0);
    // The same garrison now counts 6 + 0 + 7 + 4 = 17, so the bonus follows who runs the side at
    // the time of the call, not at the time of entry.
    EXPECT_EQ(t.buildingArmour(2), 17);
    buildings.computer.erase(0);
}

TEST_F(BuildingGarrisonTest, HitChanceByArmourDistanceAndTargetSpeed) {
    struct Case {
        int armour;
        int chance;
    } cases[] = {{30, 99}, {25, 99}, {24, 99}, {12, 75}, {0, 10}, {-3, 10}};
    // The chance is held between 10 and 99: armour of 0 or less still leaves 10, and 30 gives no
    // more than 24 does.
    for (const Case& c : cases) EXPECT_EQ(hitChanceOfArmour(c.armour), c.chance) << c.armour;

    Building& t = tower(0, 5, 24);
    UnitStats stats;
    stats.speed = 12;  // moveSpeed 12: 2 off the armour
    Unit& far = placeUnit(striker("AFAR"), 20, 20, 1, stats);
    Unit& near = placeUnit(striker("ANEA"), 11, 11, 1, stats);
    const int farArmour = 24 - far.moveSpeed(1) / 6;
    // A near target halves the tower's armour before its speed is taken off: at a move speed of 12
    // that is 12 - 2 = 10, against 24 - 2 = 22 for the far one.
    const int nearArmour = 24 / 2 - near.moveSpeed(1) / 6;
    EXPECT_EQ(t.hitChance(far), hitChanceOfArmour(farArmour));
    EXPECT_EQ(t.hitChance(near), hitChanceOfArmour(nearArmour));
    EXPECT_LT(t.hitChance(near), t.hitChance(far));
    // The target building stands on the same tile. Halved armour of 12 would give 75, so 99 shows
    // that the halving is not applied to it.
    EXPECT_EQ(t.hitChance(tower(1, 5, 0)), 99);
}

TEST_F(BuildingGarrisonTest, AttackRecordGrowsWithHeroesAndArchersAndTakesTheBestArchersKind) {
    Building& t = tower();
    int16_t out[3];
    t.attackRecord(out, 1);
    EXPECT_EQ((std::vector<int16_t>{out[0], out[1], out[2]}), (std::vector<int16_t>{30, 2, 6}));
    UnitStats weak, strong;
    weak.combat = 5;
    weak.damageKind = 3;
    strong.combat = 9;
    strong.damageKind = 4;
    Unit& a = placeUnit(striker("AARW"), 3, 3, 0, weak);
    a.armyFlags = kArcher;
    Unit& b = placeUnit(striker("AARS"), 4, 3, 0, strong);
    b.armyFlags = kArcher | kElite;
    t.garrisonUnit(a);
    t.garrisonUnit(b);
    t.garrisonUnit(soldier("AHER", 0, 0, true));
    t.garrisonUnit(soldier("AFOO", 0));
    t.attackRecord(out, 1);
    // Damage is 30 plus 10 for the archer, 20 for the elite archer and 20 for the hero; range is 6
    // plus 1, 1 and 2. The foot soldier adds nothing. Kind 4 is b's, whose combat of 9 beats the
    // other archer's 5.
    EXPECT_EQ((std::vector<int16_t>{out[0], out[1], out[2]}), (std::vector<int16_t>{30 + 10 + 20 + 20, 4, 6 + 1 + 1 + 2}));
    t.attackRecord(out, 0);
    EXPECT_EQ((std::vector<int16_t>{out[0], out[1], out[2]}), (std::vector<int16_t>{30, 2, 6}));
    // A unit that left the world is skipped.
    registry().removeObject(b);
    t.attackRecord(out, 1);
    // Without b its 20 damage and 1 range are gone, and the kind falls back to 3, that of the
    // archer still there.
    EXPECT_EQ((std::vector<int16_t>{out[0], out[1], out[2]}), (std::vector<int16_t>{30 + 10 + 20, 3, 6 + 1 + 2}));
}

TEST_F(BuildingGarrisonTest, DefenceTableAndArmourRecord) {
    BuildingStats stats;
    stats.armourValues[0] = 8;
    stats.armourValues[1] = 3;   // resists fire
    stats.armourValues[2] = 8;   // vulnerable to kinds 0 and 6
    stats.armourValues[3] = 77;
    stats.baseResistance = 4;
    Building& b = place("BHTW", 15, 15, 0, stats);
    rules::DefenceTable table;
    b.defenceTable(table, 1);
    EXPECT_EQ((std::vector<int16_t>(table.armour, table.armour + 7)), (std::vector<int16_t>{8, 4, 4, 4, 0, 8, 8}));
    // Indexed by damage kind: 1 for the resisted kind 3, -1 for the vulnerable kinds 0 and 6, 0
    // for the others.
    EXPECT_EQ((std::vector<int32_t>(table.resistance, table.resistance + 7)), (std::vector<int32_t>{-1, 0, 0, 1, 0, 0, -1}));
    // Three values, as every object's armour record; a caller's three slots are not overrun.
    int16_t record[4] = {-5, -5, -5, -5};
    b.armourRecord(record, 1);
    // The last slot still holds -5 and not the 77 set above, so the call wrote three values.
    EXPECT_EQ((std::vector<int16_t>(record, record + 4)), (std::vector<int16_t>{8, 3, 8, -5}));
}

TEST_F(BuildingGarrisonTest, TowerTargetsOrderedPickedAndCleared) {
    Building& t = tower();
    Unit& enemy = soldier("AENE", 0, 1);
    enemy.figure->tileX = 14;
    enemy.figure->tileY = 12;
    // Ordered: kept while it exists, even with another in sight.
    t.nextShot = 777;
    t.setTowerTarget(enemy.id, 1);
    // A new order clears the old waiting time, so the first shot at the new target isn't held back
    // by it.
    EXPECT_EQ(t.nextShot, 0);
    EXPECT_EQ(t.heldTowerTarget(), &enemy);
    Unit& other = soldier("AOTH", 0, 1);
    buildings.towerTarget = &other;
    // The search would return the other unit, so keeping the first one shows that a pick respects
    // an order.
    t.pickTowerTarget();
    EXPECT_EQ(t.targetId, enemy.id);
    EXPECT_TRUE(t.targetOrdered);
    t.stopTowerAttack();
    EXPECT_EQ(t.heldTowerTarget(), nullptr);

    // Picked within range + 2 of the centre; farther away the target is dropped.
    other.figure->tileX = 18;
    other.figure->tileY = 10;
    t.pickTowerTarget();
    // The search covers the range of 6 to each side of 10, 10. The fake returns its target
    // whatever the square, so a unit at 18, eight tiles away, tests the limit of range + 2 by
    // itself.
    EXPECT_EQ(buildings.searched, (std::array<int, 4>{4, 4, 16, 16}));
    EXPECT_EQ(t.heldTowerTarget(), &other);
    EXPECT_FALSE(t.targetOrdered);
    // Nine tiles away, one past the limit of 8.
    other.figure->tileX = 19;
    t.pickTowerTarget();
    EXPECT_EQ(t.heldTowerTarget(), nullptr);
    EXPECT_EQ(t.targetSide, 255);
    EXPECT_EQ(buildings.dropped, 1);

    // A building with a queue picks nothing.
    other.figure->tileX = 12;
    t.productionQueue.appendRecord(Order{});
    t.pickTowerTarget();
    EXPECT_EQ(t.heldTowerTarget(), nullptr);
}

TEST_F(BuildingGarrisonTest, TheTickFiresAtTheHeldTargetByTheShotInterval) {
    Building& t = tower(0, 5);
    Unit& enemy = soldier("AENE", 0, 1);
    enemy.figure->tileX = 13;
    enemy.figure->tileY = 12;
    t.setTowerTarget(enemy.id, 1);
    t.towerTick(10000);
    EXPECT_EQ(buildings.codesSent(kCmdAttackStep), 1);
    // 10000 plus the 1400 of class 5. The tick at 11400 fires, so reaching this time is enough; it
    // needn't be passed.
    EXPECT_EQ(t.nextShot, 11400);
    t.towerTick(11000);
    EXPECT_EQ(buildings.codesSent(kCmdAttackStep), 1);
    t.towerTick(11400);
    EXPECT_EQ(buildings.codesSent(kCmdAttackStep), 2);
    EXPECT_EQ(t.nextShot, 12800);

    const auto shot = buildings.payloads(kCmdAttackStep).back();
    ASSERT_EQ(shot.size(), 16u);
    const AttackStep s = unpackAttackStep(shot.data());
    EXPECT_EQ(s.attackerId, t.id);
    EXPECT_EQ(s.attackerSide, 0);
    EXPECT_EQ(s.targetId, enemy.id);
    EXPECT_EQ(s.targetSide, 1);
    EXPECT_EQ(s.damage, 30);
    EXPECT_EQ(s.damageKind, 2);
    EXPECT_EQ(s.range, 6);
    // The roll is made when the shot is sent and travels in the step; 42 is the dice value set by
    // the base fixture.
    EXPECT_EQ(s.roll, 42);
    EXPECT_EQ(s.attackerX, 10);
    EXPECT_EQ(s.targetX, 13);

    // An ordered target beyond the range ends the attack without a shot.
    enemy.figure->tileX = 30;
    // Called directly, so the time of the next shot plays no part in the missing command.
    t.fireAtTarget(1, enemy.id);
    EXPECT_EQ(buildings.codesSent(kCmdAttackStep), 2);
    EXPECT_FALSE(t.hasTarget);
}

TEST_F(BuildingGarrisonTest, AShotReceivedLaunchesAtLivingTargetsOnly) {
    Building& t = tower(0, 5);
    Unit& enemy = soldier("AENE", 0, 1);
    AttackStep step;
    step.attackerId = t.id;
    step.targetId = enemy.id;
    step.targetSide = 1;
    step.damage = 30;
    step.damageKind = 2;
    step.counter = 7;
    applyTowerShot(*world_, t, step);
    ASSERT_EQ(pool().missiles.used(), 1);
    EXPECT_EQ(pool().missiles.slot(0)->source, t.figure);
    EXPECT_EQ(t.launchSlots[0].values[0], 30);
    // The step's counter is kept with the launched missile's values.
    EXPECT_EQ(t.launchSlots[0].value, 7);
    // The unit is still in the world but has no hit points. Life is checked when the step is
    // applied, since a target may die after the shot was sent.
    enemy.stats.hitPoints = 0;
    t.setTowerTarget(enemy.id, 1);
    applyTowerShot(*world_, t, step);
    EXPECT_EQ(pool().missiles.used(), 1);
    EXPECT_FALSE(t.hasTarget);
}

}  // namespace
