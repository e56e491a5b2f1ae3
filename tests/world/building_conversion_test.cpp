// A keep's conversion of the buildings around it, the test of what may be converted, the figure
// map's search for them, and a building's change of side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building_figure_fixture.h"
#include "core/revision.h"
#include "world/building_conversion.h"
#include "world/building_services.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"

using namespace world;

namespace {

// The building services with what a conversion asks recorded.
class RecordingBuildingServices : public BuildingServices {
public:
    // The clock stands still until a test moves it, so a start or end time can be checked as an
    // exact number. A conversion begun without touching it starts at 1000.
    int32_t now() override { return clock; }
    uint32_t stampClock() override { return realClock; }
    int localSide() override { return local; }
    bool isComputerSide(int side) override { return side == computer; }
    // A side counts as allied with itself. With both ally fields left at -1, two different sides
    // are not allied; setting allyA and allyB links one pair in both directions.
    bool allied(int side, int otherSide) override {
        return side == otherSide || (side == allyA && otherSide == allyB) || (side == allyB && otherSide == allyA);
    }
    // The payload is copied byte by byte, so a test can read it after the caller's buffer is gone.
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        commands.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    void showMessage(int textNumber, char kind) override { messages.push_back({textNumber, kind}); }
    void addMarkerGroup(const Building& owner, const int32_t* ids, const int16_t*, int count, int, int, int radius) override {
        markerGroups.push_back({owner.id, count, radius, std::vector<int32_t>(ids, ids + count)});
    }
    // Only the request is noted here and no building changes hands. The tests therefore check the
    // end of a conversion and the change of side separately, the latter by calling changeSide
    // directly.
    void convertBuildingsAround(int side, int x, int y, int radius) override { conversions.push_back({side, x, y, radius}); }
    void playSoundFile(const char* name, int, int) override { sounds.emplace_back(name); }
    void flashMinimapAt(int, int, bool) override { ++flashes; }
    void countBuildingStatistic(int, int event, int side, int, bool) override { statistics.push_back({event, side}); }
    void countQuestProgress(int event, int side, const Building&) override { quests.push_back({event, side}); }
    void enableType(int side, rules::TypeCode) override { enabled.push_back(side); }
    void disableType(int side, rules::TypeCode) override { disabled.push_back(side); }
    void notifyPanel(int, int, int32_t) override { ++panelNotes; }
    bool tileInView(int, int, int) override { return inView; }
    void spawnEffect(rules::TypeCode code, int, int) override { effects.push_back(code); }

    struct Command {
        uint16_t code;
        std::vector<uint8_t> payload;
    };
    struct MarkerGroup {
        int32_t owner;
        int count, radius;
        std::vector<int32_t> ids;
    };
    struct Conversion {
        int side, x, y, radius;
    };
    int32_t clock = 1000;
    uint32_t realClock = 50000;
    int local = 0;
    int computer = -1;
    int allyA = -1, allyB = -1;
    bool inView = true;
    std::vector<Command> commands;
    std::vector<std::pair<int, char>> messages;
    std::vector<MarkerGroup> markerGroups;
    std::vector<Conversion> conversions;
    std::vector<std::string> sounds;
    int flashes = 0;
    std::vector<std::pair<int, int>> statistics;  // event, side
    std::vector<std::pair<int, int>> quests;
    std::vector<int> enabled, disabled;
    int panelNotes = 0;
    std::vector<rules::TypeCode> effects;
};

// Sets up the recorder as the building services and gives the test codes identical 3 by 3 rows.
// Differences between buildings in these tests thus come from their code, side and state, not from
// their size.
class BuildingConversionTest : public testsupport::BuildingFigureFixture {
protected:
    void SetUp() override {
        BuildingFigureFixture::SetUp();
        setBuildingServices(&bs);
        // The limit on the conversion sound outlives a single test. Without this reset, a sound
        // played in one test could silence the one expected in the next.
        resetConversionSoundForTest();
        const std::vector<std::string> codes = {"BKH0", "BKD0", "BHBA", "BRDG", "BTDW", "BMFL", "BNOD"};
        // The rows are made before loadConfig is given the same codes, and placeBuilding needs a
        // row to exist for its code.
        for (const std::string& code : codes) buildingRow(code.c_str(), 3, 3);
        ASSERT_TRUE(rows.loadConfig(codes, {"BKD0", "BMFL"}));
    }
    // The global pointer is cleared first, because bs is a member of the fixture and goes away
    // with it.
    void TearDown() override {
        setBuildingServices(nullptr);
        BuildingFigureFixture::TearDown();
    }
    int commandCount(uint16_t code) const {
        int n = 0;
        for (const auto& c : bs.commands) n += c.code == code;
        return n;
    }

    RecordingBuildingServices bs;
};

TEST_F(BuildingConversionTest, WhatMayBeConverted) {
    struct Case {
        const char* code;
        bool underConstruction;
        int garrisoned;  // -1: no garrison capacity (a rally-point building)
        int hp;
        bool disabled;
        bool expected;
    };
    // The four refused BKD0 cases each differ from the first case in a single field, so a wrong
    // answer points at one condition. The last two rows carry a state that refuses a BKD0 and
    // still expect true.
    const Case cases[] = {
        {"BKD0", false, 0, 100, false, true},   // a keep without garrison
        {"BRDG", false, 0, 100, false, true},   // a resource building
        {"BTDW", false, 0, 100, false, true},   // a tower
        {"BKD0", false, 1, 100, false, false},  // one unit inside keeps it
        {"BKD0", true, 0, 100, false, false},   // under construction
        {"BKD0", false, 0, 0, false, false},    // no hit points left
        {"BKD0", false, 0, 100, true, false},   // out of play
        {"BHBA", false, 0, 100, false, false},  // no convertible role letter
        {"BMFL", false, 1, 100, false, true},   // always, even garrisoned
        {"BNOD", true, 0, 100, false, true},    // always, even under construction
    };
    int x = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(x));
        Building* b = placeBuilding(c.code, 1, x, 5, c.hp);
        // Buildings three tiles wide at x 2, 5, 8 and so on stand side by side without
        // overlapping.
        x += 3;
        // The state is written straight into the fields after placing, so canBeConverted is tested
        // without going through garrison or construction code.
        b->underConstruction = c.underConstruction ? 1 : 0;
        b->garrisonCount = static_cast<int16_t>(c.garrisoned);
        if (c.garrisoned > 0) b->garrison[0] = 5;
        b->disabled = c.disabled ? 1 : 0;
        EXPECT_EQ(b->canBeConverted(), c.expected);
    }
}

TEST_F(BuildingConversionTest, EarlierRevisionAlwaysConvertsOnlyTheFlagpole) {
    Building* node = placeBuilding("BNOD", 1, 5, 5);
    // Being under construction would refuse a BKD0, so BNOD passes here only through its
    // exemption. Under the Earlier revision that exemption is gone and the same building,
    // otherwise unchanged, is refused.
    node->underConstruction = 1;
    EXPECT_TRUE(node->canBeConverted());
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_FALSE(node->canBeConverted());
    // The revision is global and has to be put back for the tests that follow. The checks above
    // are EXPECT, not ASSERT, so this line is reached even when one fails.
    core::setRevision(core::RevisionId::Current);
}

TEST_F(BuildingConversionTest, SearchTakesEnemiesAndNeutralsInRangeOfTheFootprint) {
    // The alliance of sides 0 and 2 is set both in the recorder and in the game services, in both
    // directions there, so the search gets the same answer from either source.
    bs.allyA = 0;
    bs.allyB = 2;
    setAllianceForTest(0, 2, true);
    setAllianceForTest(2, 0, true);
    Building* keep = placeBuilding("BKH0", 0, 10, 10);
    Building* enemy = placeBuilding("BKD0", 1, 20, 10);
    Building* neutral = placeBuilding("BRDG", kNeutralSide, 10, 18);
    Building* ally = placeBuilding("BTDW", 2, 4, 10);
    Building* own = placeBuilding("BTDW", 0, 14, 14);
    // Even if its footprint reaches three rows up, to y 28, it is 18 tiles from the search centre,
    // twice the radius.
    Building* far = placeBuilding("BKD0", 1, 10, 31);
    // Radius 9: the enemy's footprint reaches one tile toward the keep (x 19), the neutral's
    // three rows up (y 15).
    int32_t ids[8] = {};
    const int count = map.findConvertibleBuildings(10, 10, 9, 0, ids, 8, false);
    std::vector<int32_t> found(ids, ids + count);
    EXPECT_NE(std::find(found.begin(), found.end(), enemy->id), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), neutral->id), found.end());
    // The ally is 6 tiles away and the own tower 4 on each axis, both within radius 9, so they are
    // left out for their side and not for their distance.
    for (Building* never : {keep, ally, own, far}) EXPECT_EQ(std::find(found.begin(), found.end(), never->id), found.end());
    // Two buildings are in range but the array limit is 1. The result is the number of ids
    // written, not the number of matches, so a caller can use it as the length of the array.
    EXPECT_EQ(map.findConvertibleBuildings(10, 10, 9, 0, ids, 1, false), 1);
    EXPECT_EQ(map.findConvertibleBuildings(10, 10, 8, 0, ids, 8, false), 1);  // the enemy is 9 away
    resetGameServicesForTest();
}

TEST_F(BuildingConversionTest, NoTargetStartsNothingAndTellsOnlyTheLocalPlayer) {
    Building* mine = placeBuilding("BKH0", 0, 5, 5);
    // The keeps are 25 tiles apart on each axis, less than the radius of 28 that a started
    // conversion has. Only the diagonal, about 35 tiles, puts them out of reach, so distance must
    // not be measured per axis.
    Building* theirs = placeBuilding("BKD0", 1, 30, 30);
    EXPECT_FALSE(mine->startConversion());
    EXPECT_FALSE(theirs->startConversion());
    // Both starts fail, yet one message is recorded, because the local side is 0 and the second
    // keep belongs to side 1.
    ASSERT_EQ(bs.messages.size(), 1u);
    EXPECT_EQ(bs.messages[0], std::make_pair(79, 'A'));
    EXPECT_EQ(mine->converting, 0);
    EXPECT_EQ(commandCount(kCmdConversionWarning), 0);
}

TEST_F(BuildingConversionTest, StartMarksTargetsWarnsAndIsNotRestarted) {
    Building* keep = placeBuilding("BKH0", 0, 5, 5);
    Building* target = placeBuilding("BKD0", 1, 12, 5);
    ASSERT_TRUE(keep->startConversion());
    EXPECT_EQ(keep->converting, 1);
    EXPECT_EQ(keep->conversionRadius, 28);
    EXPECT_EQ(keep->conversionEnd - keep->conversionStart, 150000);
    EXPECT_EQ(target->conversionMark, 1);
    ASSERT_EQ(bs.markerGroups.size(), 1u);
    EXPECT_EQ(bs.markerGroups[0].ids, std::vector<int32_t>{target->id});
    ASSERT_EQ(commandCount(kCmdConversionWarning), 1);
    // The warning carries just the low 16 bits of the keep's id, low byte first: an id of 0x0102
    // would be sent as 02 01.
    EXPECT_EQ(bs.commands.back().payload, (std::vector<uint8_t>{static_cast<uint8_t>(keep->id), static_cast<uint8_t>(keep->id >> 8)}));

    // A second start while converting changes nothing.
    bs.clock += 5000;
    EXPECT_FALSE(keep->startConversion());
    EXPECT_EQ(keep->conversionStart, 1000);
    EXPECT_EQ(commandCount(kCmdConversionWarning), 1);

    // Nothing starts while producing.
    Building* producer = placeBuilding("BKH0", 0, 20, 5);
    // The BKD0 at x 12 is 8 tiles from this keep, well inside the radius, so the refusal is not
    // for want of a building in range.
    producer->stats.production = rules::makeTypeCode("AHWK");
    EXPECT_FALSE(producer->startConversion());
}

TEST_F(BuildingConversionTest, ComputerPlayersConvertWiderAndFaster) {
    // Side 3 gets radius 32 in place of 28 and a duration of 120000 in place of 150000. The local
    // side remains 0, so no markers are shown even though the target is the local player's.
    bs.computer = 3;
    Building* keep = placeBuilding("BKD0", 3, 5, 5);
    placeBuilding("BKH0", 0, 5, 20);
    ASSERT_TRUE(keep->startConversion());
    EXPECT_EQ(keep->conversionRadius, 32);
    EXPECT_EQ(keep->conversionEnd - keep->conversionStart, 120000);
    EXPECT_TRUE(bs.markerGroups.empty());  // not the local player's
}

TEST_F(BuildingConversionTest, ProgressRunsFromOneToAHundredAndAHitEndsIt) {
    Building* keep = placeBuilding("BKH0", 0, 5, 5);
    placeBuilding("BKD0", 1, 12, 5);
    EXPECT_EQ(keep->conversionProgress(), 0);
    ASSERT_TRUE(keep->startConversion());
    struct Step {
        int32_t at;
        int progress;
    };
    // Progress is the elapsed share of 150000 in percent, held between 1 and 100. After 1 the
    // share rounds down to 0 and is raised to 1; 75000 gives 50; 200000 would give 133 and is
    // capped. Zero is thus left to mean that no conversion runs.
    for (const Step s : {Step{1, 1}, Step{1500, 1}, Step{75000, 50}, Step{150000, 100}, Step{200000, 100}}) {
        bs.clock = 1000 + s.at;
        EXPECT_EQ(keep->conversionProgress(), s.progress) << s.at;
    }
    // The clock goes back into the running conversion, where progress would still read 1. The 0
    // below therefore comes from the hit, for which an amount of 1 is enough.
    bs.clock = 2000;
    keep->damageBuilding(nullptr, 1);
    EXPECT_EQ(keep->converting, 0);
    EXPECT_EQ(keep->conversionProgress(), 0);
}

TEST_F(BuildingConversionTest, EndConvertsAroundAndPlaysTheSoundOnceASecond) {
    Building* first = placeBuilding("BKH0", 0, 5, 5);
    Building* second = placeBuilding("BKH0", 0, 5, 25);
    placeBuilding("BKD0", 1, 12, 5);
    placeBuilding("BKD0", 1, 12, 25);
    ASSERT_TRUE(first->startConversion());
    ASSERT_TRUE(second->startConversion());
    // Both keeps started at 1000 and end at 151000. One step earlier the tick does nothing; at the
    // end time itself it fires, so the bound is inclusive.
    bs.clock = first->conversionEnd - 1;
    EXPECT_FALSE(first->conversionTick(bs.clock));
    bs.clock = first->conversionEnd;
    EXPECT_TRUE(first->conversionTick(bs.clock));
    EXPECT_TRUE(second->conversionTick(bs.clock));
    ASSERT_EQ(bs.conversions.size(), 2u);
    EXPECT_EQ(bs.conversions[0].side, 0);
    EXPECT_EQ(bs.conversions[0].x, 5);
    EXPECT_EQ(bs.conversions[0].y, 5);
    EXPECT_EQ(bs.conversions[0].radius, 28);
    // Both conversions end at the same moment: each flashes the minimap, but the second sound
    // falls within the limit and is dropped.
    EXPECT_EQ(bs.sounds, std::vector<std::string>{"KeepConversion.wav"});
    EXPECT_EQ(bs.flashes, 2);
    EXPECT_EQ(first->converting, 0);
    // The finished tick cleared converting, so a later tick does not convert the surroundings a
    // second time.
    EXPECT_FALSE(first->conversionTick(bs.clock + 1000));
}

TEST_F(BuildingConversionTest, ChangeOfSideMovesTheBuildingAndEndsItsWork) {
    Building* keep = placeBuilding("BKD0", 1, 5, 5);
    Building* other = placeBuilding("BKH0", 0, 20, 20);
    keep->stats.rallyX = 9;
    keep->stats.rallyY = 9;
    keep->repeatProduction = 1;
    // Any non-null object serves here, as the test only needs to see the pointer cleared.
    keep->builder = other;
    // The other keep is about 21 tiles away diagonally, inside the radius of 28. The conversion
    // has to be running for the check that changeSide ends it to mean anything.
    ASSERT_TRUE(keep->startConversion());
    keep->changeSide(0);
    // The side is held in three places, which must agree after the change.
    EXPECT_EQ(keep->side, 0);
    EXPECT_EQ(keep->stats.player, 0);
    EXPECT_EQ(keep->ownerSide, 0);
    EXPECT_EQ(keep->converting, 0);
    EXPECT_EQ(keep->builder, nullptr);
    EXPECT_EQ(keep->repeatProduction, 0);
    EXPECT_EQ(keep->stats.rallyX, -1);
    // Both side lists are walked, so a building that joined the new list while still linked in the
    // old one would fail.
    bool inNewList = false;
    for (GameObject* o = registry().sideList(0); o; o = o->sideNext) inNewList = inNewList || o == keep;
    EXPECT_TRUE(inNewList);
    for (GameObject* o = registry().sideList(1); o; o = o->sideNext) EXPECT_NE(o, keep);
    EXPECT_EQ(bs.quests, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(bs.disabled, std::vector<int>{1});
    EXPECT_EQ(bs.enabled, std::vector<int>{0});
    // Captured for the new side; lost by the old and built by the new as it yields nothing.
    EXPECT_EQ(bs.statistics, (std::vector<std::pair<int, int>>{{11, 0}, {0, 1}, {1, 0}}));
    ASSERT_EQ(bs.effects.size(), 1u);
    EXPECT_EQ(bs.effects[0], rules::makeTypeCode("EZ01"));
}

}  // namespace
