/*
 * Exercises a building through its life: statistics, construction, damage, repair, destruction,
 * upgrade, removal, footprint and saved records. The tests add type rows with type(), stand
 * buildings and units on the map with placed() and unit(), then drive time by passing millisecond
 * values to the tick methods. The fixture's `svc` supplies time, races, research and the host role
 * and records commands, payments and announcements, while `look` records the visual changes as
 * strings. The record tests save a building or block, read it into another one and save again, so
 * equal bytes show that nothing was lost.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "building_fixture.h"
#include "core/revision.h"
#include "net/hit_point_commands.h"
#include "rules/quests.h"
#include "world/game_services.h"
#include "world/building_records.h"
#include "world/object_registry.h"
#include "world/sector_graph.h"
#include "world/unit_services.h"
#include "world/unit.h"

namespace {

using testsupport::BuildingTest;
using world::Building;
using world::BuildingStats;
using world::Unit;
using rules::makeTypeCode;

// ---- statistics set-up

TEST_F(BuildingTest, StatisticsComeFromTheTypeThenTheHeroSkillThenTheResearch) {
    rules::BuildingType& keep = type("BKH0", 3, 3, 200);
    keep.baseStats[rules::kCombatValue] = 7;
    keep.attackValues.damage = 12;
    keep.missile = makeTypeCode("EMA0");
    const struct {
        bool hero;
        bool research;
        // The bonuses apply one after the other: the skill makes 200 into 240, the research adds a
        // quarter to the base for 250, and both give 240 raised by a quarter, 300. Adding both
        // bonuses to the base would give 290.
        int hp;
    } cases[] = {{false, false, 200}, {true, false, 240}, {false, true, 250}, {true, true, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hero << c.research);
        // The services outlive a round, so a skill or research left from the case before would
        // spoil the next.
        svc.heroSkills.clear();
        svc.research.clear();
        if (c.hero) svc.heroSkills[2] = {70, 2};
        if (c.research) svc.research.insert({2, makeTypeCode("PENG")});
        BuildingStats s;
        ASSERT_TRUE(world::initBuildingStats(2, keep.code, s));
        EXPECT_EQ(s.hp, c.hp);
        EXPECT_EQ(s.maxHp, c.hp);
        EXPECT_EQ(s.typeRow, 0);
        EXPECT_EQ(s.upgradeCount, 1);
        EXPECT_EQ(s.player, 2);
        EXPECT_EQ(s.baseCombat, 7);
        EXPECT_EQ(s.attackValues[0], 12);
        EXPECT_EQ(s.missile, makeTypeCode("EMA0"));
    }
    // The neutral side has no hero: the skill is not asked.
    svc.heroSkills[6] = {70, 2};
    // Side 6 does have the skill entry here, so 240 would show that it was asked.
    BuildingStats neutral;
    ASSERT_TRUE(world::initBuildingStats(6, keep.code, neutral));
    EXPECT_EQ(neutral.hp, 200);
}

TEST_F(BuildingTest, AnUnknownCodeIsRefusedAndLeavesTheBlock) {
    type("BKH0", 3, 3, 200);
    BuildingStats s;
    // A marker value: a refused code must return before anything is written to the caller's block.
    s.hp = 77;
    EXPECT_FALSE(world::initBuildingStats(0, makeTypeCode("BXXX"), s));
    EXPECT_EQ(s.hp, 77);
}

// ---- construction

TEST_F(BuildingTest, ConstructionStagesShowWhenThePercentPassesThem) {
    type("BHBA", 3, 3, 1000);
    const struct {
        int from, to;
        // Stage 1 shows on the way from 33 to 35 and stage 2 somewhere above 66 and up to 70. A
        // jump from 20 to 70 shows both in order, and 35 to 66 shows nothing because stage 1 was
        // passed earlier.
        std::vector<std::string> shown;
    } cases[] = {{33, 35, {"stage 1"}}, {35, 66, {}}, {20, 70, {"stage 1", "stage 2"}}};
    Unit* worker = unit(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Building& b = placed("BHBA", 10, 10);
        // The site runs from 0 to 100000 ms, so one percent is 1000 ms and a tick at c.to * 1000
        // stands at c.to percent.
        b.startConstruction(worker, 0, 100000);
        b.constructionPercent = static_cast<int16_t>(c.from);
        // Hit points are put where the percent would have them, since a tick adds the share for
        // the percent gained: 33 to 35 takes 330 to 350.
        b.stats.hp = static_cast<int16_t>(1000 * c.from / 100);
        look.shown.clear();
        b.constructionTick(c.to * 1000);
        EXPECT_EQ(look.shown, c.shown);
        EXPECT_EQ(b.constructionPercent, c.to);
        EXPECT_EQ(b.stats.hp, 10 * c.to);
    }
}

TEST_F(BuildingTest, ConstructionAtFullAsksTheHostToCompleteItAndASpanOfZeroCountsAsDone) {
    type("BHBA", 3, 3, 100);
    Building& b = placed("BHBA", 10, 10);
    // Start and end are the same moment, so dividing by the span would be dividing by zero; the
    // tick must take it as 100 percent.
    b.startConstruction(unit(0), 5000, 5000);
    b.stats.hp = 1;
    b.constructionTick(5000);
    EXPECT_EQ(b.constructionPercent, 100);
    EXPECT_EQ(b.stats.hp, 100);
    // The tick that reaches 100 sends nothing. The next one, finding the site already full, sends
    // the command.
    EXPECT_EQ(svc.codesSent(world::kCmdConstructionComplete), 0);
    b.constructionTick(6000);
    const auto payload = svc.lastSent(world::kCmdConstructionComplete);
    ASSERT_EQ(payload.size(), 14u);
    // The first ten of the 14 bytes are read: the building's id, a 32-bit 0 and the percent as 16
    // bits.
    platform::ByteReader in(payload.data(), payload.size());
    EXPECT_EQ(in.i32(), b.id);
    EXPECT_EQ(in.i32(), 0);
    EXPECT_EQ(in.i16(), 100);
    // Called by hand, as the test has no command handler running; this is the step that ends
    // construction and lets go of the builder.
    b.completeConstruction();
    EXPECT_EQ(b.underConstruction, 0);
    EXPECT_EQ(b.builder, nullptr);
}

TEST_F(BuildingTest, AnUnattendedSiteLosesOneHitPointPerTickOnTheHostOnly) {
    type("BHBA", 3, 3, 100);
    Building& b = placed("BHBA", 10, 10);
    // No builder is given, which makes the site unattended. Five ticks take 50 down to 45, and the
    // three ticks as a guest leave it there.
    b.startConstruction(nullptr, 0, 100000);
    b.stats.hp = 50;
    for (int32_t t = 1000; t <= 5000; t += 1000) b.tick(t);
    EXPECT_EQ(b.stats.hp, 45);
    svc.host = false;
    for (int32_t t = 6000; t <= 8000; t += 1000) b.tick(t);
    EXPECT_EQ(b.stats.hp, 45);
}

// ---- damage

TEST_F(BuildingTest, DamageStagesAreShownOnlyForThresholdsPassedInTheBlow) {
    type("BHBA", 3, 3, 1000);
    // damageBuilding expects the blow to be taken off already and adds the damage back to learn
    // the hit points before it. The tests therefore set the new value first and then report the
    // blow.
    Building& b = placed("BHBA", 10, 10);
    b.stats.hp = 400;  // 700 taking 300: passes 500 only
    b.damageBuilding(nullptr, 300);
    EXPECT_EQ(look.shown, (std::vector<std::string>{"flame 1"}));
    look.shown.clear();
    b.stats.hp = 200;  // 400 taking 200: passes 250
    b.damageBuilding(nullptr, 200);
    EXPECT_EQ(look.shown, (std::vector<std::string>{"flame 2"}));
    look.shown.clear();
    // The flames are taken away in reverse order, the higher stage first.
    b.healBuilding(700);  // 900: every stage goes
    EXPECT_EQ(look.shown, (std::vector<std::string>{"no flame 2", "no flame 1"}));
    EXPECT_EQ(b.stats.hp, 900);
}

// The hit-point command as a building's set-hit-points sends it.
std::vector<uint8_t> hitPointCommand(const Building& b, const world::GameObject& from, int hp, int damage,
                                     uint32_t stamp, uint8_t noDamage) {
    // The command is 15 bytes, and the order and widths must match what net::applyHitPoints reads:
    // target id and side, sender's side and id, hit points, damage, stamp, no-damage byte. Ids
    // travel as 16 bits.
    std::vector<uint8_t> p;
    platform::ByteWriter out(p);
    out.i16(static_cast<int16_t>(b.id));
    out.u8(static_cast<uint8_t>(b.side));
    out.u8(static_cast<uint8_t>(from.side));
    out.i16(static_cast<int16_t>(from.id));
    out.i16(static_cast<int16_t>(hp));
    out.i16(static_cast<int16_t>(damage));
    out.u32(stamp);
    out.u8(noDamage);
    return p;
}

TEST_F(BuildingTest, TheHitPointCommandRunsTheDamageStepOnTheHostAndTakesNewerValuesOnGuests) {
    type("BHBA", 3, 3, 1000);
    Building& b = placed("BHBA", 10, 10, 1);
    Unit* attacker = unit(0);
    auto run = [](const std::vector<uint8_t>& p) { net::applyHitPoints(p.data(), static_cast<uint32_t>(p.size()), 0); };
    // The host's value is already the one after the blow, so 400 plus 300 gives 700 before it and
    // the 500 threshold is passed. The same blow is sent twice, and the no-damage byte alone
    // decides whether a flame appears.
    b.stats.hp = 400;
    run(hitPointCommand(b, *attacker, 400, 300, 5, 1));  // the no-damage byte: no stage passed
    EXPECT_TRUE(look.shown.empty());
    run(hitPointCommand(b, *attacker, 400, 300, 6, 0));
    EXPECT_EQ(look.shown, (std::vector<std::string>{"flame 1"}));

    // As a guest the building takes its hit points from the command: 200 with stamp 10 replaces
    // 400. The later command carries stamp 9, below the 10 now held, so its 350 is ignored.
    world::setHostForTest(false);
    look.shown.clear();
    run(hitPointCommand(b, *attacker, 200, 200, 10, 0));
    EXPECT_EQ(b.stats.hp, 200);
    EXPECT_EQ(b.hpStamp, 10);
    EXPECT_EQ(look.shown, (std::vector<std::string>{"flame 2"}));
    run(hitPointCommand(b, *attacker, 350, 0, 9, 0));  // an older value arriving late
    EXPECT_EQ(b.stats.hp, 200);
}

TEST_F(BuildingTest, DamageOutOfViewIsAnnouncedAsNewUnlessNearTheLastAlert) {
    type("BHBA", 3, 3, 1000);
    // The first alert comes from (10,10). The second building is 15 columns and 2 rows away and
    // counts as near, giving 0. The third is at least 24 rows from both and is announced as new,
    // giving 28.
    Building& near = placed("BHBA", 10, 10);
    Building& alsoNear = placed("BHBA", 25, 12);
    Building& far = placed("BHBA", 30, 36);
    Unit* attacker = unit(1);
    svc.inView = false;
    for (Building* b : {&near, &alsoNear, &far}) {
        b->stats.hp = 900;
        b->damageBuilding(attacker, 5);
    }
    near.damageBuilding(attacker, 1);  // below 2: nothing
    svc.inView = true;
    near.damageBuilding(attacker, 5);
    // Three entries for five blows: the one below 2 damage and the one in view add nothing.
    EXPECT_EQ(svc.announcements, (std::vector<int>{28, 0, 28}));
}

TEST_F(BuildingTest, RepairAddsItsAmountOverItsTimeAndEndsAtTheMaximum) {
    type("BHBA", 3, 3, 1000);
    Building& b = placed("BHBA", 10, 10);
    b.stats.hp = 500;
    // startRepair is given no start time and takes the service's clock, so the repair of 200 over
    // 10 seconds runs from 10000 to 20000. Halfway, at 15000, 100 has been added, and at the end
    // all 200 and the repair switches itself off.
    svc.time = 10000;
    b.startRepair(200, 0, 10);
    b.repairTick(15000);
    EXPECT_EQ(b.stats.hp, 600);
    b.repairTick(20000);
    EXPECT_EQ(b.stats.hp, 700);
    EXPECT_EQ(b.repair.active, 0);
    // A repair of no time is done at once; at full hit points nothing starts.
    b.startRepair(100, 0, 0);
    b.repairTick(20000);
    EXPECT_EQ(b.stats.hp, 800);
    b.stats.hp = 1000;
    b.startRepair(100, 0, 10);
    EXPECT_EQ(b.repair.active, 0);
}

// ---- destruction

TEST_F(BuildingTest, ASpecialBuildingTurnsNeutralCountsDownAndReturnsWithFullHitPoints) {
    type("BTCE", 2, 2, 300);
    Building& b = placed("BTCE", 10, 10, 1);
    Unit* attacker = unit(0);
    svc.races[0] = 3;  // a race that would be paid for an ordinary building
    svc.time = 0;
    // As in the damage tests, the hit points are lowered by hand first; 0 is what sends
    // damageBuilding on to destruction.
    b.stats.hp = 0;
    b.damageBuilding(attacker, 50);
    // The side on the building and the player in its statistics must change together.
    EXPECT_EQ(b.side, 6);
    EXPECT_EQ(b.stats.player, 6);
    EXPECT_EQ(b.disabled, 1);
    EXPECT_NE(b.lifeState, world::kLifeDead);
    EXPECT_EQ(svc.stock[0][0], 0) << "no plunder";
    EXPECT_EQ(svc.codesSent(world::kCmdBuildingDestroyed), 1);
    // Drops what the destruction itself showed, so the list holds only the steps of the countdown.
    look.shown.clear();
    // One tick for each second, 121 in all. The two states come in order before the building is
    // back, and it stays neutral: returning does not give it to its former owner.
    for (int32_t t = 1000; t <= 121000; t += 1000) b.tick(t);
    EXPECT_EQ(look.shown, (std::vector<std::string>{"state 5/1", "state 5/2", "back"}));
    EXPECT_EQ(b.disabled, 0);
    EXPECT_EQ(b.stats.hp, 300);
    EXPECT_EQ(b.side, 6);
}

TEST_F(BuildingTest, ADestroyedMineIsPlunderedAndDiesOnlyWhenNothingRemains) {
    type("BRGM", 2, 2, 300);
    // Destruction takes up to 300 from the stock. With 100 nothing remains and the mine dies
    // without a payment; with 400, 100 remains, the attacker gets 150, half of what was taken, and
    // the mine is only disabled.
    const struct {
        int stock, left;
        bool dies;
    } cases[] = {{100, 0, true}, {400, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        // Payments add up in the services, so the plunder of one case must not count in the next.
        svc.stock.clear();
        Building& mine = placed("BRGM", 10, 10, 1);
        mine.stats.resourceLeft[0] = static_cast<int16_t>(c.stock);
        mine.stats.resourceRate[0] = 2;
        mine.stats.hp = 0;
        mine.damageBuilding(unit(0), 10);
        EXPECT_EQ(mine.stats.resourceLeft[0], c.left);
        EXPECT_EQ(mine.lifeState == world::kLifeDead, c.dies);
        EXPECT_EQ(mine.disabled, c.dies ? 0 : 1);
        EXPECT_EQ(svc.stock[0][0], c.dies ? 0 : 150);
        if (!c.dies) {
            // The pause is 240000 ms from the moment of destruction.
            EXPECT_EQ(mine.disabledUntil, svc.time + 240000);
        }
    }
}

TEST_F(BuildingTest, ADestroyedBuildingPaysItsAttackerByRaceAndLeavesRubble) {
    type("BHBA", 3, 3, 300);
    Building& b = placed("BHBA", 10, 10, 1);
    Unit* attacker = unit(0);
    // Race 18 together with the research pays the attacker's side 300 of every resource.
    svc.races[0] = 18;
    svc.research.insert({0, makeTypeCode("PPL2")});
    b.stats.hp = 0;
    b.damageBuilding(attacker, 20);
    EXPECT_EQ(b.lifeState, world::kLifeDead);
    EXPECT_EQ(svc.stock[0], (std::array<int, 4>{300, 300, 300, 300}));
    ASSERT_EQ(svc.experience.size(), 1u);
    EXPECT_EQ(svc.experience[0].second, 3);
    EXPECT_EQ(svc.effects.size(), 2u);  // a = 2 < 1 + 2: two rubble pieces
    EXPECT_EQ(svc.codesSent(world::kCmdIdSlotState), 1);
    // The registry forgets a dead building, yet the object itself can still be read, as the lines
    // above do. Code holding a pointer must check the life state, because a lookup by id no longer
    // finds it.
    EXPECT_EQ(registry().findObject(b.id, 1), nullptr);
}

TEST_F(BuildingTest, AGarrisonOfADestroyedBuildingLosesThirtyHitPointsEach) {
    loadBuildingRows({cfgRow("BHTW", '4')});
    type("BHTW", 2, 2, 300);
    Building& tower = placed("BHTW", 10, 10, 1);
    // The loss is a flat 30 that stops at 0: 100 becomes 70, 20 becomes 0 and not -10, 45 becomes
    // 15.
    const int hps[] = {100, 20, 45};
    std::vector<Unit*> inside;
    for (int hp : hps) {
        Unit* u = unit(1);
        u->stats.hitPoints = static_cast<int16_t>(hp);
        u->stats.maxHitPoints = 100;
        // The garrison holds unit ids, not pointers, so the building has to look each unit up
        // before it can hurt it.
        tower.garrison[tower.garrisonCount++] = static_cast<int16_t>(u->id);
        inside.push_back(u);
    }
    tower.stats.hp = 0;
    tower.damageBuilding(unit(0), 10);
    EXPECT_EQ(inside[0]->stats.hitPoints, 70);
    EXPECT_EQ(inside[1]->stats.hitPoints, 0);
    EXPECT_EQ(inside[2]->stats.hitPoints, 15);
}

// ---- places and names

TEST_F(BuildingTest, ExitTileFollowsARallyPointOnlyWhenItLiesMoreThanThreeTilesAway) {
    type("BHBA", 4, 4, 100);
    Building& b = placed("BHBA", 10, 10);
    const struct {
        // Without a rally point the exit is (10,13). A point two tiles off, (12,13), changes
        // nothing; one farther off moves the exit two tiles towards it, so (20,13) gives (12,13)
        // and (10,2) gives (10,11).
        int rallyX, rallyY, x, y;
    } cases[] = {{-1, -1, 10, 13}, {12, 13, 10, 13}, {20, 13, 12, 13}, {2, 13, 8, 13}, {10, 30, 10, 15}, {10, 2, 10, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rallyX << "," << c.rallyY);
        b.setRallyPoint(c.rallyX, c.rallyY);
        int x = 0, y = 0;
        b.exitTile(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(BuildingTest, MaximumHitPointsByModeAndCustomStatistics) {
    type("BHBA", 3, 3, 100);
    Building& b = placed("BHBA", 10, 10);
    // Mode 0 gives the type's 100, mode 1 the building's own 160 and mode 2 the difference, 60.
    // With custom statistics the building's own value stands in for the type's, so mode 0 gives
    // 160 and mode 2 gives 0.
    b.stats.maxHp = 160;
    EXPECT_EQ(b.maxHitPoints(0), 100);
    EXPECT_EQ(b.maxHitPoints(1), 160);
    EXPECT_EQ(b.maxHitPoints(2), 60);
    b.stats.customStats = 1;
    EXPECT_EQ(b.maxHitPoints(0), 160);
    EXPECT_EQ(b.maxHitPoints(2), 0);
}

TEST_F(BuildingTest, AnUpgradeLooksItsNewCodeUpAndANameCarriesTheLevel) {
    datakit::BuildingCfgRow barracks = cfgRow("BHBA"), fort = cfgRow("BHB2");
    barracks.name = "Barracks";
    fort.name = "Fort";
    fort.level = '2';
    loadBuildingRows({barracks, fort});
    // The order of these two calls fixes the type rows: 0 for the first code and 1 for the
    // upgrade.
    type("BHBA", 3, 3, 200);
    type("BHB2", 3, 3, 300);
    Building& b = placed("BHBA", 10, 10);
    EXPECT_EQ(b.buildingName(), "Barracks");
    // No type has this code, so the upgrade must fail without touching row or hit points.
    EXPECT_FALSE(b.upgradeBuilding(makeTypeCode("BHB9")));
    EXPECT_EQ(b.stats.typeRow, 0);
    EXPECT_EQ(b.stats.hp, 200);
    ASSERT_TRUE(b.upgradeBuilding(makeTypeCode("BHB2")));
    EXPECT_EQ(b.stats.typeRow, 1);
    // The count starts at 1 for a new building, so the first upgrade makes it 2.
    EXPECT_EQ(b.stats.upgradeCount, 2);
    EXPECT_EQ(b.stats.hp, 300);
    EXPECT_EQ(b.stats.maxHp, 300);
    EXPECT_EQ(look.shown.back(), "code");
    // The name is looked up by the figure's code, and the recording look only notes "code" without
    // changing the figure, so the test sets it. A level of 2 is appended to the name; a custom
    // name replaces both.
    b.figure->code = makeTypeCode("BHB2");  // the figure takes the code
    EXPECT_EQ(b.buildingName(), "Fort - 2");
    b.stats.customStats = 1;
    std::strcpy(b.stats.customName, "Old Watch");
    EXPECT_EQ(b.buildingName(), "Old Watch");
}

// ---- removal

TEST_F(BuildingTest, ARemovedUnitLeavesTheGarrisonAndTheBuilderSlot) {
    type("BHBA", 3, 3, 100);
    Building& b = placed("BHBA", 10, 10);
    Unit* a = unit(0);
    Unit* c = unit(0);
    Unit* foreign = unit(1);
    b.garrison[0] = static_cast<int16_t>(a->id);
    b.garrison[1] = static_cast<int16_t>(c->id);
    b.garrisonCount = 2;
    // The same unit is in the garrison and is the builder, so one removal has to clear both. A
    // builder left behind would point at a removed unit.
    b.startConstruction(a, 0, 1000);
    registry().removeObject(*a);
    EXPECT_EQ(b.builder, nullptr);
    EXPECT_EQ(b.garrisonCount, 1);
    // The list closes up: the second id moves into the freed first slot, keeping the used entries
    // at the front.
    EXPECT_EQ(b.garrison[0], c->id);
    // An id not held changes nothing.
    registry().removeObject(*foreign);
    EXPECT_EQ(b.garrisonCount, 1);
}

// ---- footprint

TEST_F(BuildingTest, TheFootprintMarksFreeCellsAndClearsThemAgain) {
    rules::BuildingType& t = type("BHBA", 3, 2, 100);
    // A set bit frees a cell, and bit 0 is the leftmost. The 3 x 2 footprint at (10,10) covers
    // columns 9 to 11 and rows 10 and 11, so the freed cell is (9,11).
    t.footprint.rowMask[1] = 0x1;  // the first cell of the second row stays free
    Building& b = placed("BHBA", 10, 10);
    b.markFootprint(0);
    EXPECT_EQ(grid().cellAt(9, 10, 0)->object, &b);
    EXPECT_EQ(grid().cellAt(11, 11, 0)->object, &b);
    EXPECT_EQ(grid().cellAt(9, 11, 0)->object, nullptr);
    b.clearFootprint();
    EXPECT_EQ(grid().cellAt(9, 10, 0)->object, nullptr);
}

TEST_F(BuildingTest, TheFootprintRebuildsTheSectorsOfTheInstalledPathContext) {
    type("BHWL", 1, 12, 100);
    world::setUnitPathContext(&context());
    Building& wall = placed("BHWL", 16, 4);
    wall.markFootprint(0);
    const world::SectorRegion* region = grid().cellRegion(16, 10, 1);
    // The path context is a global pointer to an object of the fixture. It is taken out before the
    // ASSERT, which would leave the test at once on failure and keep the pointer installed.
    world::setUnitPathContext(nullptr);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->isBuildingRegion());
    EXPECT_EQ(region->building, &wall);
}

// ---- saved records

BuildingStats sampleStats() {
    // Type row 0 passes the check only if the table has a row, so a test adds a type before it
    // checks or reads a record holding this block. The other fields get values other than their
    // neighbours' to make a lost or shifted one show up in the bytes.
    BuildingStats s;
    s.typeRow = 0;
    s.upgradeCount = 2;
    std::strcpy(s.customName, "Watch");
    s.customStats = 1;
    s.baseCombat = 4;
    s.maxHp = 500;
    s.hp = 321;
    s.armourValues[1] = 3;
    s.attackValues[2] = 6;
    s.missile = makeTypeCode("EMA0");
    s.player = 3;
    s.resourceLeft[2] = 900;
    s.resourceRate[2] = 5;
    s.production = makeTypeCode("AHFX");
    s.productionCost[0] = 50;
    s.productionPercent = 40;
    s.productionEnd = 90000;
    s.productionStart = 60000;
    s.rallyX = 12;
    s.rallyY = 13;
    s.armyFullShown = 1;
    return s;
}

TEST_F(BuildingTest, TheStatisticsBlockIs128BytesAndComesBackExactly) {
    type("BHBA", 3, 3, 100);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeBuildingStats(out, sampleStats());
    ASSERT_EQ(bytes.size(), world::kBuildingStatsSize);
    EXPECT_EQ(bytes[3], 'W');  // the name at 3 after the upgrade count
    EXPECT_EQ(bytes[72], 'E');  // the missile at 72
    BuildingStats back;
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(world::readBuildingStats(in, back));
    ASSERT_TRUE(world::checkBuildingStats(back));
    // Writing the block again and comparing bytes covers each stored field without listing them.
    std::vector<uint8_t> again;
    platform::ByteWriter out2(again);
    world::writeBuildingStats(out2, back);
    EXPECT_EQ(again, bytes);
}

TEST_F(BuildingTest, BadStatisticsAreRefused) {
    type("BHBA", 3, 3, 100);
    const struct {
        const char* what;
        void (*spoil)(BuildingStats&);
    } cases[] = {
        {"type row past the table", [](BuildingStats& s) { s.typeRow = 1; }},
        {"negative type row", [](BuildingStats& s) { s.typeRow = -1; }},
        {"player 7", [](BuildingStats& s) { s.player = 7; }},
        {"unterminated name", [](BuildingStats& s) { std::memset(s.customName, 'x', sizeof s.customName); }},
        {"percent 101", [](BuildingStats& s) { s.productionPercent = 101; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildingStats s = sampleStats();
        c.spoil(s);
        // Written raw as a file would carry it.
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        world::writeBuildingStats(out, s);
        // The bytes are filled after writing, so the case does not depend on how the writer ends
        // an overlong name.
        if (std::strcmp(c.what, "unterminated name") == 0) std::memset(bytes.data() + 3, 'x', world::kCustomNameSize);
        BuildingStats back;
        platform::ByteReader in(bytes.data(), bytes.size());
        // Reading only unpacks the bytes and succeeds for every case; refusing bad values is the
        // work of checkBuildingStats, so a caller needs both steps.
        ASSERT_TRUE(world::readBuildingStats(in, back));
        EXPECT_FALSE(world::checkBuildingStats(back));
    }
}

TEST_F(BuildingTest, TheBuildingRecordRoundTripsWithItsQueue) {
    type("BHBA", 3, 3, 100);
    Building& b = placed("BHBA", 10, 10, 2);
    b.garrison[0] = 4005;
    b.garrison[1] = 4006;
    b.garrisonCount = 2;
    b.repair = {1, 50, 10, 3, 20, 1000, 11000, 20};
    b.disabledUntil = 777;
    b.targetId = 4100;
    b.targetSide = 2;
    b.hasTarget = 1;
    b.launchSlots[1].values[6] = 99;
    b.launchSlots[1].value = -5;
    b.converting = 1;
    b.conversionRadius = 28;
    b.underConstruction = 1;
    b.constructionPercent = 55;
    b.setRallyPoint(3, 4);
    b.unitProfileSet = 1;
    b.unitProfile = 2;
    world::Order entry;
    entry.type = 2;
    // A production entry carries the code of what is produced in the target id field.
    entry.targetId = static_cast<int32_t>(makeTypeCode("AHFX"));
    b.productionQueue.appendRecord(entry);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(b.save(out));
    ASSERT_GE(bytes.size(), 256u);
    // Offsets in the record are counted after the 8 bytes of tag and size word.
    EXPECT_EQ(bytes[8 + 184], 2);          // garrison count at 184
    // Low byte first: 4005 is 0x0fa5, so 0xa5 is expected here.
    EXPECT_EQ(bytes[8 + 216], 4005 & 0xff);  // ids at 216

    // The copy starts on another tile with an empty garrison and queue, so equal bytes at the end
    // must come from the record read.
    Building& copy = placed("BHBA", 20, 20, 2);
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(world::readBuildingChunks(copy, in));
    EXPECT_EQ(copy.garrisonCount, 2);
    EXPECT_EQ(copy.garrison[1], 4006);
    EXPECT_EQ(copy.productionQueue.count(), 1);
    EXPECT_EQ(copy.stats.rallyX, 3);
    std::vector<uint8_t> again;
    platform::ByteWriter out2(again);
    ASSERT_TRUE(copy.save(out2));
    EXPECT_EQ(again, bytes);
}

// The quest offer written after a building's record lies inside its chunk: the size word counts it,
// so a reader that walks the chunks by their sizes lands on the production queue.
TEST_F(BuildingTest, AQuestOfferIsCountedByItsRecordsSize) {
    type("BHBA", 3, 3, 100);
    Building& site = placed("BHBA", 10, 10, 2);
    site.quest.offer = std::make_unique<rules::QuestOffer>();
    std::strcpy(site.quest.offer->name, "The lost ring");
    site.quest.offer->timeLimit = 300;
    site.quest.offerActive = 1;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(site.save(out));
    platform::ByteReader head(bytes.data(), bytes.size());
    ASSERT_EQ(head.u32(), world::kBuildingRecordTag);
    const uint32_t size = head.u32();
    // The size counts from the tag on, head included, so the plain record is 256 and an offer adds
    // its own size. That makes `size` the offset of the next chunk, checked below by its tag.
    EXPECT_EQ(size, 256u + rules::kQuestOfferSize);
    // Keeps the four-byte comparison that follows inside the buffer.
    ASSERT_LT(size + 4u, bytes.size());
    EXPECT_EQ(std::memcmp(bytes.data() + size, "SDOQ", 4), 0);

    Building& copy = placed("BHBA", 20, 20, 2);
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(world::readBuildingChunks(copy, in));
    ASSERT_TRUE(copy.quest.offerActive && copy.quest.offer);
    EXPECT_STREQ(copy.quest.offer->name, "The lost ring");
    std::vector<uint8_t> again;
    platform::ByteWriter out2(again);
    ASSERT_TRUE(copy.save(out2));
    EXPECT_EQ(again, bytes);

    // A size word that disagrees with the offer flag is refused.
    for (const uint32_t wrong : {256u, 256u + rules::kQuestOfferSize - 1}) {
        // The offer flag is set in both cases: 256 leaves no room for an offer, and the other size
        // is one byte short. The target must end up without an offer, so the size is checked
        // before one is handed over.
        std::vector<uint8_t> bad = bytes;
        platform::ByteWriter patch(bad);
        patch.patchU32(4, wrong);
        Building& target = placed("BHBA", 30, 30, 2);
        platform::ByteReader badIn(bad.data(), bad.size());
        EXPECT_FALSE(world::readBuildingChunks(target, badIn)) << wrong;
        EXPECT_FALSE(target.quest.offer);
    }
}

TEST_F(BuildingTest, BadBuildingRecordsAreRefusedAndLeaveTheBuilding) {
    type("BHBA", 3, 3, 100);
    const struct {
        const char* what;
        // Offsets start after the 8-byte head and the bytes are low byte first: {0xfe, 0xff} is
        // -2, {0xff, 0x7f} is 32767 and the last case is -5. A count of -1 is a valid mark for a
        // rally point, so -2 is the first refused value below zero.
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"garrison count 5", 184, {5, 0}},
        {"garrison count -2", 184, {0xfe, 0xff}},
        {"garrison id past the table", 216, {0xff, 0x7f}},
        {"tower side 9", 80, {9}},
        {"side 7", 4, {7, 0}},
        {"construction percent 101", 192, {101, 0}},
        {"builder id -5", 224, {0xfb, 0xff, 0xff, 0xff}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Building& b = placed("BHBA", 10, 10, 2);
        b.garrison[0] = 4005;
        b.garrisonCount = 1;
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        ASSERT_TRUE(b.save(out));
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + 8 + static_cast<long>(c.offset));
        Building& target = placed("BHBA", 20, 20, 2);
        // The saved record holds a count of 1, so a target still at 0 shows that the values were
        // checked before being copied into the building.
        target.garrisonCount = 0;
        platform::ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(world::readBuildingChunks(target, in));
        EXPECT_EQ(target.garrisonCount, 0);
    }
    // A short chunk and a wrong size word.
    Building& b = placed("BHBA", 10, 10, 2);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(b.save(out));
    // The plain record needs 256 bytes, and the reader is given 200.
    platform::ByteReader shortIn(bytes.data(), 200);
    EXPECT_FALSE(world::readBuildingChunks(b, shortIn));
    // The size word is at offset 4, low byte first, so 256 becomes 511.
    bytes[4] = 255;
    platform::ByteReader badSize(bytes.data(), bytes.size());
    EXPECT_FALSE(world::readBuildingChunks(b, badSize));
}

TEST_F(BuildingTest, FigureFlameAndScenarioRecordsRoundTripExactly) {
    type("BHBA", 3, 3, 100);
    world::BuildingFigureRecord figure;
    figure.code = makeTypeCode("BHBA");
    figure.ownerSide = 3;
    figure.pixelX = 336;
    figure.pixelY = 252;
    figure.direction = 2;
    figure.state = 5;
    figure.stats = sampleStats();
    figure.animated = 1;
    figure.frameCount = 6;
    figure.collapseLevel = -40;
    figure.collapseStep = 2;
    figure.serial = 1234;
    figure.everSeen = 1;
    world::FlameRecord flame{2, makeTypeCode("EF03"), 55};
    world::ScenarioBuildingRecord scenario;
    scenario.code = makeTypeCode("BHBA");
    scenario.direction = 4;
    scenario.pixelX = 100;
    scenario.stats = sampleStats();

    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeBuildingFigureRecord(out, figure);
    // The three records follow one another in one buffer: the figure fills 232 bytes, the flame 20
    // up to 252 and the scenario building 160 up to 412. The damaged copies below use these
    // starts.
    ASSERT_EQ(bytes.size(), 232u);
    world::writeFlameRecord(out, flame);
    ASSERT_EQ(bytes.size(), 252u);
    world::writeScenarioBuildingRecord(out, scenario);
    ASSERT_EQ(bytes.size(), 412u);

    platform::ByteReader in(bytes.data(), bytes.size());
    world::BuildingFigureRecord figureBack;
    world::FlameRecord flameBack;
    world::ScenarioBuildingRecord scenarioBack;
    ASSERT_TRUE(world::readBuildingFigureRecord(in, figureBack));
    ASSERT_TRUE(world::readFlameRecord(in, flameBack));
    ASSERT_TRUE(world::readScenarioBuildingRecord(in, scenarioBack));
    std::vector<uint8_t> again;
    platform::ByteWriter out2(again);
    world::writeBuildingFigureRecord(out2, figureBack);
    world::writeFlameRecord(out2, flameBack);
    world::writeScenarioBuildingRecord(out2, scenarioBack);
    EXPECT_EQ(again, bytes);

    // A flame slot 3, an owner side 9 and a statistics block of another type row are refused.
    std::vector<uint8_t> bad = bytes;
    // Each offset is the record's start plus its 8-byte head plus the field's place. Slot 2 was
    // accepted above, so 3 is the first value past the end.
    bad[232 + 8] = 3;
    platform::ByteReader badFlame(bad.data() + 232, 20);
    EXPECT_FALSE(world::readFlameRecord(badFlame, flameBack));
    bad = bytes;
    bad[8 + 4] = 9;
    platform::ByteReader badOwner(bad.data(), bad.size());
    EXPECT_FALSE(world::readBuildingFigureRecord(badOwner, figureBack));
    bad = bytes;
    // The scenario's statistics begin 24 bytes into its body, with the type row first. The table
    // has one row, so 5 names none and the reader itself must refuse it.
    bad[252 + 8 + 24] = 5;  // the type row of the scenario's statistics
    platform::ByteReader badRow(bad.data() + 252, 160);
    EXPECT_FALSE(world::readScenarioBuildingRecord(badRow, scenarioBack));
}

}  // namespace
