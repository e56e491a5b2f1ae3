/*
 * Checks what a placed unit answers about itself: the buildings it may put up and their prices,
 * its sounds, its name and school levels, and whether clearing a timed action ends a conversion.
 * The fixture writes a small construction table to a temporary folder, reads it into the shared
 * rules, then sets its own race, level cap and blank research state. Tests place units from type
 * rows, some altered through const_cast, and compare the answers, mostly over a table of cases.
 * The rules and settings outlive a test, so TearDown has to put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "datakit/cfg_table_writer.h"
#include "game/game_rules_state.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/build_options.h"
#include "world/building.h"
#include "world/unit.h"

namespace {

using namespace world;
using testsupport::queueTypes;

// Fixes the settings that a build list depends on for the length of one test. Race, level cap and
// research state are reached through global accessors, so their old values are kept in members;
// without that, a changed cap would alter the lists seen by later tests.
class UnitQueryTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Race 0 builds a barracks (level 1), a tower (level 0) and a keep of level 3 from its
        // first list, and a wall from its second.
        const std::string cfg = datakit::cfgFileContent(
            {{"[BUILDINGS]", {}},
             {"[HEADINGS]", {"    Main"}},
             {"[LIST]", {}},
             {"[RULES]", {}},
             {"[PRODUCTION]", {}},
             {"[CONSTRUCTION]",
              {datakit::constructionCfgRow('H', '0', {"1-BHBA", "3-BHKP", "0-BHTW"}),
               datakit::constructionCfgRow('H', '1', {"1-BHWL"})}},
             {"[DEPENDENCIES]", {}}});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        // The fourth cost is odd on purpose of the halving case: 41 shows which way the division
        // rounds, where an even cost would not.
        priced("BHBA", {100, 50, 0, 41}, 30);
        priced("BHKP", {400, 0, 0, 0}, 90);
        priced("BHTW", {60, 0, 20, 10}, 20);
        priced("BHWL", {0, 30, 0, 8}, 10);
        savedRace_ = game::playerRace(0);
        game::playerRace(0) = 0;
        savedCap_ = game::buildLevelCapOption();
        // With the option at 3, the level 3 keep is expected to drop out while levels 1 and 0
        // stay, so changing this number changes the expected codes of the first list.
        game::setBuildLevelCapOption(3);
        savedResearch_ = std::make_unique<rules::ResearchState>(rules::researchState());
        // Assigns a freshly built state, so research left by an earlier test cannot change a
        // price. The temporary lives on the heap and is freed at the end of the statement.
        rules::researchState() = *std::make_unique<rules::ResearchState>();
    }
    void TearDown() override {
        rules::researchState() = *savedResearch_;
        game::setBuildLevelCapOption(savedCap_);
        game::playerRace(0) = savedRace_;
        rules::freeBuildingTables();
        UnitTest::TearDown();
    }

    // Writes straight into the type row that buildingType() returns by reference, so the price is
    // seen by every later lookup of that row. The array type makes callers supply exactly four
    // costs or leave the rest zero.
    void priced(const char* code, std::array<int16_t, 4> cost, int16_t time) {
        rules::BuildingType& row = buildingType(code, 2, 2);
        std::copy(cost.begin(), cost.end(), row.cost);
        row.buildTime = time;
    }
    // Turns a plain striker type into a builder by filling its first innate slot. The "AHFT" case
    // uses striker() without this step and expects an empty list.
    const rules::ArmyType& worker(const char* code) {
        rules::ArmyType& row = const_cast<rules::ArmyType&>(striker(code));
        row.innate[0].kind = 50;
        row.innate[0].strength = 10;
        return row;
    }
    Unit& hero(int16_t side) {
        UnitStats stats;
        stats.hero = 1;
        return placeUnit(striker("AHER"), 4, 4, side, stats);
    }

    testsupport::TempFolder folder_;
    int16_t savedRace_ = 0;
    int16_t savedCap_ = 0;
    std::unique_ptr<rules::ResearchState> savedResearch_;
};

// A builder offers the buildings its side may have now from the list asked for, priced for it;
// the fourth cost is halved for "ALBX" builders once their side holds "PCON".
TEST_F(UnitQueryTest, BuildOptionsListTheSidesConstructionRowsWithTheirCosts) {
    openMap(20, 20);
    using Cost = std::array<int16_t, 4>;
    // Half of 41 is 20.5 and the expected value is 20, so the halved cost is rounded down; the
    // first three costs stay as they are.
    const Cost barracks{100, 50, 0, 41}, barracksHalf{100, 50, 0, 20}, wall{0, 30, 0, 8};
    struct Case {
        // The builder flag picks worker() or striker() for the type, and pcon decides the research
        // count. The first cost and time are not compared when no codes are expected.
        const char* name;
        const char* code;
        bool builder;
        bool pcon;
        int list;
        std::vector<std::string> codes;
        Cost firstCost;
        int32_t firstTime;
    } cases[] = {
        {"first list skips the keep above the cap", "AHWK", true, false, kBuildListFirst, {"BHBA", "BHTW"}, barracks, 30},
        {"second list", "AHWK", true, false, kBuildListSecond, {"BHWL"}, wall, 10},
        {"no list of that kind", "AHWK", true, false, 4, {}, {}, 0},
        {"research without the right builder", "AHWK", true, true, kBuildListFirst, {"BHBA", "BHTW"}, barracks, 30},
        {"builder without the research", "ALBX", true, false, kBuildListFirst, {"BHBA", "BHTW"}, barracks, 30},
        {"builder with the research", "ALBX", true, true, kBuildListFirst, {"BHBA", "BHTW"}, barracksHalf, 30},
        {"not a builder", "AHFT", false, false, kBuildListFirst, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The code is put in the list in all cases, and the count alone says whether it is held.
        // With a count of 0 the "ALBX" builder must still pay 41.
        rules::researchState().counts[0] = c.pcon ? 1 : 0;
        rules::researchState().lists[0][0] = rules::makeTypeCode("PCON");
        Unit& u = placeUnit(c.builder ? worker(c.code) : striker(c.code), 5, 5);
        BuildOption list[kBuildOptionSlots];
        // With a null list the call gives just the number of options, which must agree with the
        // filling call that follows.
        EXPECT_EQ(u.buildOptions(c.list, nullptr, false), static_cast<int16_t>(c.codes.size()));
        // Fatal on a mismatch, because the loop below reads as many entries as the case expects
        // and would otherwise look at slots that were not filled.
        ASSERT_EQ(u.buildOptions(c.list, list, true), static_cast<int16_t>(c.codes.size()));
        for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(list[i].code, rules::makeTypeCode(c.codes[i].c_str()));
        if (c.codes.empty()) continue;
        EXPECT_EQ(Cost(std::to_array(list[0].cost)), c.firstCost);
        EXPECT_EQ(list[0].time, c.firstTime);
    }
}

// The sound class and the movement sound come from the unit's type; the variant from what its
// remembered target is.
TEST_F(UnitQueryTest, SoundKindsFromTheTypeAndTheRememberedTarget) {
    openMap(20, 20);
    rules::ArmyType& archer = const_cast<rules::ArmyType&>(striker("AHAR"));
    archer.soundKind = 7;
    archer.attackSound = 3;
    rules::ArmyType& giant = const_cast<rules::ArmyType&>(striker("AFGX"));
    // The same attackSound as the archer, yet the expected indexes are 14 and 2, so this value
    // alone does not settle the result.
    giant.attackSound = 3;
    rules::ArmyType& knight = const_cast<rules::ArmyType&>(striker("AHKN"));
    knight.hitSoundKind = 4;
    const rules::ArmyType& mute = striker("AHMU");

    struct Case {
        const char* name;
        const rules::ArmyType* type;
        int soundKind, attackClass;
    } units[] = {
        {"a type's own sounds", &archer, 7, 2},
        {"the giant's class", &giant, 0, 14},
        {"no attack sound", &mute, 0, 0},
    };
    for (const Case& c : units) {
        SCOPED_TRACE(c.name);
        Unit& u = placeUnit(*c.type, 3, 3);
        EXPECT_EQ(u.unitSoundKind(), c.soundKind);
        EXPECT_EQ(u.attackSoundIndex(), c.attackClass);
    }
    EXPECT_EQ(hero(0).unitSoundKind(), 0);

    Unit& target = placeUnit(knight, 8, 8, 1);
    Building& finished = *building(1);
    // Differs from the finished building by the construction mark alone, which moves the expected
    // variant from 5 to 3.
    Building& site = *building(1);
    site.underConstruction = 1;
    // Both -1 and 13999 expect variant 0: the first means no target, the second is a number with
    // no object behind it, so the lookup has to cope with finding nothing.
    struct Target {
        const char* name;
        int32_t id;
        int variant;
    } targets[] = {
        {"none", -1, 0},
        {"a unit: its type's struck sound", target.id, 4},
        {"a finished building", finished.id, 5},
        {"a building under construction", site.id, 3},
        {"an id no longer in play", 13999, 0},
    };
    // One archer serves all the targets, so the variant can change only through the remembered id.
    Unit& u = placeUnit(archer, 3, 3);
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        u.autoTargetId = t.id;
        u.autoTargetSide = 1;
        EXPECT_EQ(u.attackSoundKind(), t.variant);
    }
}

// Heroes answer one fixed name and their side's school levels; other units their type's name
// and 10 for every school.
TEST_F(UnitQueryTest, NamesAndSchoolLevelsOfHeroesAndOthers) {
    openMap(20, 20);
    rules::ArmyType& row = const_cast<rules::ArmyType&>(striker("AHSW"));
    std::fill(std::begin(row.name), std::end(row.name), 'x');  // a name that fills its field
    Unit& soldier = placeUnit(row, 3, 3);
    // The name has 20 characters and no terminator, so the read must be bounded by the field;
    // looking for a null byte would run on into whatever follows it.
    EXPECT_EQ(soldier.unitName(), std::string(20, 'x'));
    EXPECT_EQ(soldier.sideHeroTableValue(2), 10);

    rules::SideHeroRecord saved = rules::sideHeroRecord(2);
    // Index 15 is the last one answered from the side's record; 16 and -1 lie just outside and
    // fall back to 10.
    rules::sideHeroRecord(2).spellSchools[15] = 23;
    Unit& h = hero(2);
    EXPECT_EQ(h.unitName(), "Hero");
    EXPECT_EQ(h.sideHeroTableValue(15), 23);
    EXPECT_EQ(h.sideHeroTableValue(16), 10);
    EXPECT_EQ(h.sideHeroTableValue(-1), 10);
    // The record is shared by side and the fixture does not save it, so the test restores it here.
    // The checks above are non-fatal, so a failing one still reaches this line.
    rules::sideHeroRecord(2) = saved;
}

// Only a conversion at the head of the queue (running, or due next) is ended, and it converts
// nothing even once its time has run out.
TEST_F(UnitQueryTest, ClearTimedActionEndsConversionsOnly) {
    openMap(20, 20);
    services.conversionSeconds = 5;
    services.convertible = 1;
    struct Case {
        const char* name;
        int16_t head;
        bool ended;
    } cases[] = {
        {"running conversion", kOrderConvert, true},
        {"conversion due next", kOrderConvertAfter, true},
        {"a move", kOrderMove, false},
        {"nothing queued", kOrderNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wound back for each case, since the previous one left the clock at 20000.
        services.time = 10000;
        Unit& u = placeUnit(striker("ACNV"), 6, 7);
        // A running conversion has to be started through the unit, which sets its timer; the other
        // heads are merely appended as orders and have not begun.
        if (c.head == kOrderConvert) {
            ASSERT_TRUE(u.startUnitConversion(0));
        } else if (c.head != kOrderNone) {
            Order order;
            order.type = c.head;
            order.x = 12;
            order.y = 7;
            u.orders.appendRecord(order);
        }
        // Taken before the call so that a refused clear can be shown to leave the queue untouched.
        const std::vector<int16_t> before = queueTypes(u);
        EXPECT_EQ(u.clearTimedAction(), c.ended);
        EXPECT_EQ(queueTypes(u), c.ended ? std::vector<int16_t>{} : before);
        EXPECT_FALSE(u.conversionActive);
        // Moves the clock well past the five second conversion, so a timer left behind by the
        // clear would now fire in finish() and show up in the conversions list.
        services.time = 20000;
        body(u).finish();
        EXPECT_TRUE(services.conversions.empty());
    }
}

}  // namespace
