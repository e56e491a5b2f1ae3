// The per-side statistics counters: their records byte for byte in both revisions, what each
// counting operation changes (and refuses), the hero-kill announcements, the local side's keep
// marker and the lists of build options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/announcer.h"
#include "campaign/trigger_fixture.h"
#include "campaign/trigger_statistics.h"
#include "core/revision.h"
#include "datakit/cfg_table_writer.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/game_statistics.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/revision_scope.h"
#include "support/temp_folder.h"
#include "world/building_fixture.h"

namespace {

using namespace campaign;
using Bytes = std::vector<uint8_t>;

using testsupport::RevisionScope;

// A game in play with sides 0-2 taking part, side 0 local, every counter cleared.
class Statistics : public ::testing::Test {
protected:
    // The game setup is reset before the headers are filled, because a reset afterwards would wipe
    // the sides made active here. Sides 3 and up stay inactive, which the resource test relies on
    // when it expects nothing for side 3. The current hero is cleared apart from the statistics
    // because the career counters are read from the hero's own record.
    void SetUp() override {
        game::resetGameSetup();
        game::setPlayMode(1);
        for (int side = 0; side < 3; ++side) game::playerHeader(side).active = 1;
        game::localPlayer() = 0;
        rules::currentHero().clear();
        resetPlayerStatistics();
        audio::announcementsMade().clear();
    }
    // The editor test leaves the play mode at 0, so the mode goes back to 1 here whichever test
    // ran. The announcement list outlives a test too and is emptied again.
    void TearDown() override {
        game::setPlayMode(1);
        game::resetGameSetup();
        audio::announcementsMade().clear();
    }
    static int32_t career(CareerCounter counter) {
        // Career counters are consecutive 4-byte integers in the hero record, so counter 2 lies 8
        // bytes past the start of the statistics block. That start comes from the active
        // revision's layout, so the same call can read a different offset inside a RevisionScope.
        return rules::currentHero().i32(rules::heroRevision().layout.statistics + 4 * counter);
    }
};

// Each record has its size in each revision; the last field of the unit record (the 'T' kills)
// sits at its end, and what is written reads back unchanged.
TEST_F(Statistics, RecordsKeepTheirLayoutInBothRevisions) {
    // The sizes follow from 2-byte fields. A unit record is three totals, three rows per type,
    // seven opponents with a total and a row each, then two closing counters: with 280 types 6 +
    // 3*560 + 7*562 + 4 = 5624, and with 480 types 6 + 3*960 + 7*962 + 4 = 9624. A building record
    // has no closing counters: with 330 types 6 + 3*660 + 7*662 = 6620, and with 480 types 9620.
    const struct {
        core::RevisionId revision;
        size_t unitBytes, buildingBytes;
        int types, buildingTypes;
    } cases[] = {{core::RevisionId::Current, 5624, 6620, 280, 330}, {core::RevisionId::Earlier, 9624, 9620, 480, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitBytes);
        // The scope lives for one pass of the loop, so the records below are written and read
        // under this row's revision, and the resource record after the loop is handled under the
        // revision that was active before.
        RevisionScope revision(c.revision);
        UnitStatistics units;
        units.created = 0x0102;
        units.livingPerType[c.types - 1] = 7;
        // Index 6 is the last of the seven opponents and types - 1 the last entry of its row, so
        // this value sits right before the two closing counters.
        units.opponents[6].perType[c.types - 1] = 9;
        units.specialKills = 0x0304;
        units.tKills = 0x1234;
        Bytes bytes;
        platform::ByteWriter out(bytes);
        writeUnitStatistics(out, units);
        ASSERT_EQ(bytes.size(), c.unitBytes);
        // Values are stored low byte first: 0x0102 gives 02 01 at the front. The last four bytes
        // are specialKills 0x0304 as 04 03, followed by tKills 0x1234 as 34 12.
        EXPECT_EQ((Bytes{bytes[0], bytes[1]}), (Bytes{0x02, 0x01}));
        EXPECT_EQ((Bytes(bytes.end() - 4, bytes.end())), (Bytes{0x04, 0x03, 0x34, 0x12}));
        // living per type: after the three totals and one row
        EXPECT_EQ(bytes[6 + 2 * (2 * c.types - 1)], 7);
        UnitStatistics back;
        platform::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(readUnitStatistics(in, back));
        // The read record is written out a second time and the two byte strings are compared, so a
        // field lost or moved on reading shows up without comparing the fields one by one.
        Bytes again;
        platform::ByteWriter outAgain(again);
        writeUnitStatistics(outAgain, back);
        EXPECT_EQ(again, bytes);
        // One byte too few must make the read report failure. Just the return value is checked, so
        // nothing is promised about what the target record holds afterwards.
        platform::ByteReader shortIn(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(readUnitStatistics(shortIn, back));

        BuildingStatistics buildings;
        buildings.lost = 5;
        buildings.opponents[6].total = 3;
        // This is the last entry of the last opponent's row, so it fills the final two bytes of
        // the building record, and 0x0A0B must appear there as 0B 0A.
        buildings.opponents[6].perType[c.buildingTypes - 1] = 0x0A0B;
        Bytes buildingBytes;
        platform::ByteWriter buildingOut(buildingBytes);
        writeBuildingStatistics(buildingOut, buildings);
        ASSERT_EQ(buildingBytes.size(), c.buildingBytes);
        EXPECT_EQ((Bytes(buildingBytes.end() - 2, buildingBytes.end())), (Bytes{0x0B, 0x0A}));
        BuildingStatistics buildingBack;
        platform::ByteReader buildingIn(buildingBytes.data(), buildingBytes.size());
        ASSERT_TRUE(readBuildingStatistics(buildingIn, buildingBack));
        EXPECT_EQ(buildingBack.opponents[6].total, 3);
        EXPECT_EQ(buildingBack.lost, 5);
    }
    // Four gathered and four spent amounts of 4 bytes each make 32 bytes, the same in both
    // revisions as far as this test goes, since it is checked once outside the loop. Setting the
    // first and the last field pins down both ends, with -1 stored as four FF bytes.
    ResourceStatistics resources;
    resources.gathered[0] = 0x01020304;
    resources.spent[3] = -1;
    Bytes bytes;
    platform::ByteWriter out(bytes);
    writeResourceStatistics(out, resources);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ((Bytes(bytes.begin(), bytes.begin() + 4)), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ((Bytes(bytes.end() - 4, bytes.end())), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Unit counts, one case a row, each from cleared counters: (type, kind, side, other, hero).
TEST_F(Statistics, UnitCountsByKind) {
    rules::TypeTables& tables = rules::typeTables();
    // The type tables are shared by the whole program, so the three rows are copied before their
    // codes are overwritten and put back at the end. The checks in between are EXPECTs, which
    // carry on after a failure; an ASSERT would return early and leave the changed codes to later
    // tests.
    const rules::ArmyType savedRows[3] = {tables.armies[4], tables.armies[5], tables.armies[6]};
    tables.armies[4].code = rules::makeTypeCode("AADW");  // a special victim
    tables.armies[5].code = rules::makeTypeCode("ATRX");  // a 'T' victim
    tables.armies[6].code = rules::makeTypeCode("AHFM");
    // Kind 1 counts a unit created, kind 2 a kill and kind 0 a loss. For a kill, side is the
    // killer, other the victim's side and hero tells whether the victim was a hero; the other
    // kinds pass -1 for other.
    struct Count {
        int type, kind, side, other;
        bool hero;
    };
    // Totals and per-type rows are counted apart. Type 300 lies past the 280 rows, so its
    // creation, kill and loss each raise a total while the rows stay at 0. In the row of losses
    // from before a reset, living starts at 0 and stays there on the first loss, rises to 1 with
    // the creation, falls to 0 and is held at 0 by the last loss, while lost still reaches 3.
    const struct {
        const char* what;
        std::vector<Count> counts;
        // Columns ending in Of6 read the per-type entry of row 6, and those starting with vsTwo
        // read the part of the record kept against side 2. The special and 'T' victims use rows 4
        // and 5, so they raise the totals to 2 but leave the Of6 columns at 0.
        int created, killed, lost, createdOf6, livingOf6, killedOf6, vsTwoTotal, vsTwoOf6, special, t;
        std::vector<int32_t> career;  // kills, special, 'T', heroes
    } cases[] = {
        {"created twice", {{6, 1, 0, -1, false}, {6, 1, 0, -1, false}}, 2, 0, 0, 2, 2, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"an enemy killed", {{6, 2, 0, 2, false}}, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, {1, 0, 0, 0}},
        {"an enemy hero killed", {{6, 2, 0, 2, true}}, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, {1, 0, 0, 1}},
        {"special and 'T' victims", {{4, 2, 0, 2, false}, {5, 2, 0, 2, false}}, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, {2, 1, 1, 0}},
        {"a kill of its own side counts nothing", {{6, 2, 0, 0, false}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"a kill without a victim's side counts nothing", {{6, 2, 0, -1, false}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"a type row past the table counts the totals", {{300, 1, 0, -1, false}, {300, 2, 0, 2, false}, {300, 0, 0, -1, false}},
         1, 1, 1, 0, 0, 0, 1, 0, 0, 0, {1, 0, 0, 0}},
        {"losses of units from before a reset leave none living", {{6, 0, 0, -1, false}, {6, 1, 0, -1, false}, {6, 0, 0, -1, false}, {6, 0, 0, -1, false}},
         1, 0, 3, 1, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"another side's kills are not the hero's career", {{6, 2, 1, 2, true}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"a side outside 0-6 counts nothing", {{6, 1, 7, -1, false}, {6, 2, -1, 2, false}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both clears are needed for each row: the career lives in the hero record and the rest in
        // the per-side records, and either would otherwise carry its counts into the next row.
        rules::currentHero().clear();
        resetPlayerStatistics();
        for (const Count& n : c.counts) countUnitStatistic(n.type, n.kind, n.side, n.other, n.hero);
        const UnitStatistics& record = unitStatistics(0);
        EXPECT_EQ(record.created, c.created);
        EXPECT_EQ(record.killed, c.killed);
        EXPECT_EQ(record.lost, c.lost);
        EXPECT_EQ(record.createdPerType[6], c.createdOf6);
        EXPECT_EQ(record.livingPerType[6], c.livingOf6);
        EXPECT_EQ(record.killedPerType[6], c.killedOf6);
        EXPECT_EQ(record.opponents[2].total, c.vsTwoTotal);
        EXPECT_EQ(record.opponents[2].perType[6], c.vsTwoOf6);
        EXPECT_EQ(record.specialKills, c.special);
        EXPECT_EQ(record.tKills, c.t);
        EXPECT_EQ((std::vector<int32_t>{career(kCareerKills), career(kCareerSpecialKills), career(kCareerTKills),
                                        career(kCareerHeroKills)}),
                  c.career);
    }
    // Side 1 counts in its own record.
    countUnitStatistic(6, 2, 1, 2, true);
    // The last table row cleared the counters and then counted for sides 7 and -1, which are
    // refused, so side 1 starts from 0 here and one kill gives exactly 1.
    EXPECT_EQ(unitStatistics(1).killed, 1);
    EXPECT_EQ(unitStatistics(1).opponents[2].perType[6], 1);
    for (int i = 0; i < 3; ++i) tables.armies[4 + i] = savedRows[i];
}

// In the earlier revision the rows run to 480: type row 300 is counted per type.
TEST_F(Statistics, TheEarlierRevisionCountsTypeRowsTo480) {
    // The counters are reset after the switch, so counting starts from cleared records under the
    // revision with the longer rows.
    RevisionScope revision(core::RevisionId::Earlier);
    resetPlayerStatistics();
    countUnitStatistic(300, 1, 0, -1, false);
    countBuildingStatistic(479, 1, 0, -1, false);
    // Row 479 is the last one and 480 the first past the end. The second building has no per-type
    // entry but still raises the total, which is why built ends at 2.
    countBuildingStatistic(480, 1, 0, -1, false);
    EXPECT_EQ(unitStatistics(0).livingPerType[300], 1);
    EXPECT_EQ(buildingStatistics(0).standingPerType[479], 1);
    EXPECT_EQ(buildingStatistics(0).built, 2);
}

// Building counts: (type, kind, side, other, flag) in order from cleared counters.
TEST_F(Statistics, BuildingCountsByKind) {
    // Kinds 0, 1 and 2 are a loss, a new building and a destroyed one, as with units. Kind 10 is
    // an upgrade into the type and kind 11 a capture, the one kind in these rows that sets flag.
    struct Count {
        int type, kind, side, other;
        bool flag;
    };
    // An upgrade raises the per-type rows but not the built total, so building and then upgrading
    // gives built 1 with 2 built and 2 standing in row 3. A capture raises built and captured
    // either way, and the flag decides whether row 3 gains an entry as well. Destroying a building
    // of the same side touches two rows, destroyedPerType and the one against side 0, but no
    // total.
    const struct {
        const char* what;
        std::vector<Count> counts;
        int built, destroyed, lost, builtOf3, standingOf3, destroyedOf3, vsTwoTotal, vsTwoOf3, vsZeroOf3, captured;
    } cases[] = {
        {"built, then upgraded into", {{3, 1, 0, -1, false}, {3, 10, 0, -1, false}}, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0},
        {"an enemy building destroyed", {{3, 2, 0, 2, false}}, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0},
        {"its own building destroyed: per type, not in the totals", {{3, 2, 0, 0, false}}, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0},
        {"destroyed without a victim's side", {{3, 2, 0, -1, false}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"captured with the flag", {{3, 11, 0, -1, true}}, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1},
        {"captured without it", {{3, 11, 0, -1, false}}, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"lost more often than standing", {{3, 1, 0, -1, false}, {3, 0, 0, -1, false}, {3, 0, 0, -1, false}}, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0},
        {"an unknown kind counts nothing", {{3, 5, 0, -1, false}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This also clears the capture count: two rows in succession each capture one building and
        // each expect 1.
        resetPlayerStatistics();
        for (const Count& n : c.counts) countBuildingStatistic(n.type, n.kind, n.side, n.other, n.flag);
        const BuildingStatistics& record = buildingStatistics(0);
        EXPECT_EQ(record.built, c.built);
        EXPECT_EQ(record.destroyed, c.destroyed);
        EXPECT_EQ(record.lost, c.lost);
        EXPECT_EQ(record.builtPerType[3], c.builtOf3);
        EXPECT_EQ(record.standingPerType[3], c.standingOf3);
        EXPECT_EQ(record.destroyedPerType[3], c.destroyedOf3);
        EXPECT_EQ(record.opponents[2].total, c.vsTwoTotal);
        EXPECT_EQ(record.opponents[2].perType[3], c.vsTwoOf3);
        EXPECT_EQ(record.opponents[0].perType[3], c.vsZeroOf3);
        EXPECT_EQ(capturedBuildings(0), c.captured);
    }
}

// Nothing is counted outside play (the scenario editor).
TEST_F(Statistics, TheEditorCountsNothing) {
    // Mode 0 must stop all three counting calls before they change anything; the fixture had set
    // mode 1.
    game::setPlayMode(0);
    countUnitStatistic(1, 1, 0, -1, false);
    countBuildingStatistic(1, 1, 0, -1, false);
    countSideRecordEvent(0, 9);
    EXPECT_EQ(unitStatistics(0).created, 0);
    EXPECT_EQ(buildingStatistics(0).built, 0);
    EXPECT_EQ(capturedBuildings(0), 0);
}

// The local hero's 50th kill makes the announcer speak, and again the 100th; another side's
// hero kills, a side that does not take part and an eliminated side are not announced.
TEST_F(Statistics, HeroKillsAreAnnouncedEveryFifty) {
    std::vector<int> spokenAt;
    for (int kill = 1; kill <= 120; ++kill) {
        // Emptying the list on each round ties an announcement to the kill that caused it. Side 1
        // counts the same kill in the same round, so if it were announced too the list would hold
        // two entries and fail the comparison below.
        audio::announcementsMade().clear();
        countSideRecordEvent(0, 3);
        countSideRecordEvent(1, 3);
        if (!audio::announcementsMade().empty()) {
            EXPECT_EQ(audio::announcementsMade(), std::vector<int>{14});
            spokenAt.push_back(kill);
        }
    }
    EXPECT_EQ(spokenAt, (std::vector<int>{50, 100}));
    EXPECT_EQ(rules::sideHeroRecord(0).eventCounters[3], 120);
    // The threshold is the count that must be exceeded. It starts at 49, so kill 50 speaks and
    // moves it to 99, kill 100 moves it to 149, and the remaining kills up to 120 stay silent.
    EXPECT_EQ(announcerThreshold(), 149);

    // Two different reasons for refusal: side 2 takes part but is marked out, while side 4 does
    // not take part at all.
    game::sideGameState(2).out = 1;
    game::playerHeader(4).active = 0;
    for (int kind : {3, 4, 6, 7, 8, 9}) {
        countSideRecordEvent(2, kind);
        countSideRecordEvent(4, kind);
    }
    // Events end up in different places. Kind 9 is the capture count, 7 and 8 are read through
    // sideEventCount, and 6 and 8 also raise career counters when the local side 0 has them. Kinds
    // 3 and 4 go to the side's hero record.
    countSideRecordEvent(1, 9);
    countSideRecordEvent(1, 7);
    countSideRecordEvent(0, 6);
    countSideRecordEvent(0, 8);
    EXPECT_EQ(rules::sideHeroRecord(2).eventCounters[4], 0);
    EXPECT_EQ(capturedBuildings(2), 0);
    EXPECT_EQ(capturedBuildings(1), 1);
    EXPECT_EQ(sideEventCount(1, 7), 1);
    EXPECT_EQ(sideEventCount(0, 8), 1);
    EXPECT_EQ(career(kCareerEvent6), 1);
    EXPECT_EQ(career(kCareerEvent8), 1);

    // The hero record's byte stops at its top instead of starting again.
    for (int kill = 0; kill < 200; ++kill) countSideRecordEvent(1, 4);
    EXPECT_EQ(rules::sideHeroRecord(1).eventCounters[4], 200);
    // From 200, another 100 would give 300, which a wrapping byte would show as 44; the counter
    // has to stay at 255.
    for (int kill = 0; kill < 100; ++kill) countSideRecordEvent(1, 4);
    EXPECT_EQ(rules::sideHeroRecord(1).eventCounters[4], 255);

    // The reset reaches beyond the counters: it puts the announcer's threshold back to 49 and
    // clears the out mark that was set on side 2.
    resetPlayerStatistics();
    EXPECT_EQ(announcerThreshold(), 49);
    EXPECT_EQ(rules::sideHeroRecord(0).eventCounters[3], 0);
    EXPECT_EQ(game::sideGameState(2).out, 0);
}

// Resources are collected only for a side that takes part and is still in the game.
TEST_F(Statistics, ResourcesCountForSidesInPlay) {
    game::sideGameState(2).out = 1;
    // Side 0 is in play, side 2 is active but out, and side 3 was never made active. The third
    // argument picks the table: 1 adds the amount to gathered and 0, in the next call, to spent.
    for (int side : {0, 2, 3}) rules::addResourceStatistic(side, 1, 1, 40);
    rules::addResourceStatistic(0, 3, 0, 7);
    EXPECT_EQ(resourceStatistics(0).gathered[1], 40);
    EXPECT_EQ(resourceStatistics(0).spent[3], 7);
    EXPECT_EQ(resourceStatistics(2).gathered[1], 0);
    EXPECT_EQ(resourceStatistics(3).gathered[1], 0);
    resetPlayerStatistics();
    EXPECT_EQ(resourceStatistics(0).gathered[1], 0);
}

// The local side's keep marker follows its highest living keep; without one it is the start
// tile. It answers the buildings' home position.
class KeepMarker : public testsupport::BuildingTest {
protected:
    void SetUp() override {
        BuildingTest::SetUp();
        // The test ends by asking buildingServices() for home positions, so the answers come from
        // whatever that returns once null has been set here, and the order after the base SetUp
        // matters.
        world::setBuildingServices(nullptr);
        game::resetGameSetup();
        game::setPlayMode(1);
        game::playerHeader(0).active = 1;
        game::playerHeader(0).startX = 3;
        game::playerHeader(0).startY = 4;
        // A start of -1, -1 stands for no start tile, which lets the test check that side 1 has no
        // home position. Side 2 gets a real start tile but no keep.
        game::playerHeader(1).startX = -1;
        game::playerHeader(1).startY = -1;
        game::playerHeader(2).startX = 30;
        game::playerHeader(2).startY = 31;
        game::localPlayer() = 0;
        for (const char* code : {"BKA1", "BKA3", "BFAR"}) type(code, 2, 2, 100);
        // The reset comes after the start tiles are set, since the marker is expected on side 0's
        // tile 3, 4 before anything has been built.
        resetPlayerStatistics();
    }
    void TearDown() override {
        game::resetGameSetup();
        BuildingTest::TearDown();
    }
    // Puts a building on the map first and then counts it as built under its own type row, so the
    // building already exists when the count is made. The marker is checked after this pair of
    // steps.
    world::Building& built(const char* code, int x, int y, int16_t side = 0) {
        world::Building& b = placed(code, x, y, side);
        countBuildingStatistic(b.stats.typeRow, 1, side, -1, false);
        return b;
    }
    static std::vector<int> marker() {
        const LocalKeepMarker& m = localKeepMarker();
        return {m.level, m.x, m.y};
    }
};

// The level is the digit of the keep's code: BKA1 gives 1 and BKA3 gives 3, while BFAR is no keep
// and leaves -1 with the start tile. A keep of side 1 does not move the marker, because side 0 is
// the local side.
TEST_F(KeepMarker, FollowsTheHighestLivingKeep) {
    EXPECT_EQ(marker(), (std::vector<int>{-1, 3, 4}));
    built("BFAR", 20, 20);
    EXPECT_EQ(marker(), (std::vector<int>{-1, 3, 4}));
    built("BKA1", 5, 6);
    EXPECT_EQ(marker(), (std::vector<int>{1, 5, 6}));
    world::Building& high = built("BKA3", 10, 12);
    EXPECT_EQ(marker(), (std::vector<int>{3, 10, 12}));
    built("BKA3", 14, 12, 1);  // another side's keep
    EXPECT_EQ(marker(), (std::vector<int>{3, 10, 12}));
    // The hit points drop to 0 before the loss is counted, so the keep is no longer living when
    // the marker is looked at again. It then falls back to the BKA1 at 5, 6 and not to the start
    // tile.
    high.setHitPoints(0);
    countBuildingStatistic(high.stats.typeRow, 0, 0, -1, false);
    EXPECT_EQ(marker(), (std::vector<int>{1, 5, 6}));

    int x = 0, y = 0;
    // Side 0 answers with its marker, side 2 with its start tile. Side 1 has no start tile and
    // side 7 lies outside 0-6, so both return false.
    ASSERT_TRUE(world::buildingServices().homePosition(0, x, y));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{5, 6}));
    ASSERT_TRUE(world::buildingServices().homePosition(2, x, y));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{30, 31}));
    EXPECT_FALSE(world::buildingServices().homePosition(1, x, y));
    EXPECT_FALSE(world::buildingServices().homePosition(7, x, y));
}

// The lists take the race's codes in table order up to their capacity: 40 buildings and 30
// units, 30 and 25 in the earlier revision.
TEST_F(Statistics, AvailabilityListsHoldTheRacesCodesUpToTheirCapacity) {
    const struct {
        core::RevisionId revision;
        int races, buildings, units;
    } cases[] = {{core::RevisionId::Current, 20, 40, 30}, {core::RevisionId::Earlier, 16, 30, 25}};
    testsupport::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildings);
        RevisionScope revision(c.revision);
        std::vector<std::string> buildingRows, armyRows;
        // Codes count up in letters: row 0 is BQAA, row 25 BQAZ, row 26 BQBA and row 44 BQBS. With
        // one row given to another race, 44 remain, more than the largest capacity of 40, so both
        // lists overflow in both revisions.
        for (int i = 0; i < 45; ++i) {
            datakit::BuildingCfgRow row;
            row.code = "BQ" + std::string(1, static_cast<char>('A' + i / 26)) + std::string(1, static_cast<char>('A' + i % 26));
            row.races = i == 0 ? "-D" : "H";  // the first row is another race's
            row.name = row.code;
            buildingRows.push_back(datakit::buildingCfgRow(row, c.races));
            datakit::ArmyCfgRow army;
            army.code = "AQ" + row.code.substr(2);
            // The foreign row is the second one here and the first one for buildings, so the
            // checks see a skip at the head of one list and inside the other.
            army.races = i == 1 ? "-D" : "H";
            army.name = army.code;
            armyRows.push_back(datakit::armyCfgRow(army, c.races));
        }
        auto buildingFile = platform::Stream::open(folder.write("Building.cfg", datakit::buildingCfgContent(buildingRows)), "r");
        ASSERT_TRUE(rules::readBuildingTable(buildingFile.get()));
        auto armyFile = platform::Stream::open(
            folder.write("Army.cfg", datakit::cfgFileContent({{"[ARMIES]", armyRows}, {"[HEROES]", {}}, {"[HEADINGS]", {}}, {"[LIST]", {}}})),
            "r");
        ASSERT_TRUE(rules::readArmyTable(armyFile.get()));

        buildAvailabilityLists(0);
        const AvailabilityLists& lists = availabilityLists();
        EXPECT_EQ(lists.buildings[0], static_cast<int32_t>(rules::makeTypeCode("BQAB")));
        // Building row 0 is skipped, so list entry n holds table row n + 1: the last entry, 39
        // with a capacity of 40, holds row 40. The entry after it is -1 although further rows of
        // the race were left, which shows that the capacity ended the list.
        EXPECT_EQ(lists.buildings[c.buildings - 1], static_cast<int32_t>(rules::buildingCode(c.buildings)));
        EXPECT_EQ(lists.buildings[c.buildings], -1);
        EXPECT_EQ(lists.units[0], static_cast<int32_t>(rules::makeTypeCode("AQAA")));
        // Row 1 belongs to another race, so AQAA is followed directly by AQAC with no gap in the
        // list.
        EXPECT_EQ(lists.units[1], static_cast<int32_t>(rules::makeTypeCode("AQAC")));
        EXPECT_EQ(lists.units[c.units], -1);
        // The tables are freed while this pass's revision is still active, and the next pass reads
        // its own.
        rules::freeBuildingTables();
        rules::freeArmyTables();
    }
}

}  // namespace

namespace {

// Each count re-tests the triggers whose conditions read it, for the counted side.
class CountTriggers : public testsupport::TriggerTest {};

TEST_F(CountTriggers, ACountReTestsTheConditionsThatReadIt) {
    game::playerHeader(2).active = 1;
    // The standard trigger takes index 0, so the four added after it are triggers 1 to 4, as the
    // checks number them.
    addStandardTrigger();
    add(6, 2, 1);   // 1: two units of side 1 killed
    add(9, 1, 1);   // 2: one building of side 1 destroyed
    add(27, 1);     // 3: a building captured
    add(3, 1, -1);  // 4: one building standing
    // Without this limit a trigger whose condition still holds could fire again on a later count,
    // and the expected lists of ones would no longer fit.
    for (int i = 1; i <= 4; ++i) trigger(i).maximum = 1;  // each fires once
    start();
    const auto fired = [&] {
        std::vector<int> counts;
        for (int i = 1; i <= 4; ++i) counts.push_back(trigger(i).firedCount);
        return counts;
    };
    // The first condition needs two kills against side 1. This is the first; the next two calls
    // hit side 0 itself and side 2, so they add nothing towards it, and the second kill of side 1
    // further down fires the trigger.
    campaign::countUnitStatistic(5, 2, 0, 1, false);
    campaign::countUnitStatistic(5, 2, 0, 0, false);  // its own side: no count, no firing
    campaign::countUnitStatistic(5, 2, 0, 2, false);  // another opponent
    EXPECT_EQ(fired(), (std::vector<int>{0, 0, 0, 0}));
    campaign::countUnitStatistic(5, 2, 0, 1, false);
    EXPECT_EQ(fired(), (std::vector<int>{1, 0, 0, 0}));
    campaign::countBuildingStatistic(7, 2, 0, 1, false);
    EXPECT_EQ(fired(), (std::vector<int>{1, 1, 0, 0}));
    campaign::countSideRecordEvent(0, 9);
    EXPECT_EQ(fired(), (std::vector<int>{1, 1, 1, 0}));
    campaign::countBuildingStatistic(7, 1, 0, -1, false);
    EXPECT_EQ(fired(), (std::vector<int>{1, 1, 1, 1}));
    // Building 7 was counted as standing and fired trigger 4, yet the entry reads 0 straight
    // afterwards, so a standing count can't be read back once such a condition has been met.
    EXPECT_EQ(campaign::buildingStatistics(0).standingPerType[7], 0);  // the condition took the count
}

}  // namespace
