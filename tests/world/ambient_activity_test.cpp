// Neutral lairs sending out creatures: the list built once from the lairs standing 2000 ms into
// the game, periodic and attack spawns growing with the game time, the defence cooldown, the
// destruction unit, the host-only rule, and the "SLRM" chunk.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/revision.h"
#include "datakit/world_list_writer.h"
#include "platform/files.h"
#include "world/ambient_activity.h"
#include "world/building.h"
#include "world/world_state.h"
#include "world_lists_fixture.h"

namespace {

using namespace world;
using testsupport::countByCode;
using testsupport::creationRequests;

// The fixture's dice object does more than roll. It holds the clock, the host and play-mode flags
// and the scripted rolls, keyed by the number of sides, and it collects the requests that the list
// sends out.
class AmbientActivity : public testsupport::NeutralBuildingsTest {
protected:
    AmbientActivityList& list() { return world_->ambientActivity(); }
    // The time is set on the dice as well as passed on, so both sources agree during a pass. Calls
    // such as lairAttacked take no time argument and rely on the dice's time alone.
    void run(int32_t now) {
        dice.time = now;
        list().runAmbientActivity(registry(), now, dice);
    }
};

TEST(AmbientActivityCounts, GrowWithTheGameTime) {
    struct Case {
        int32_t now;
        bool periodic;
        int c1, c2;
        int m, n;
    };
    // Times are in milliseconds. At 500000, counts of 6 and 3 shrink to 4 and 2; at 3660000,
    // counts of 4 and 1 double to 8 and 2.
    const Case cases[] = {
        {60000, true, 5, 1, 1, 1},      // minute 1: the base counts stand
        {420000, false, 5, 1, 5, 1},    // minute 7: n is half the second count, at least 1
        {3660000, false, 4, 1, 8, 2},   // minute 61: twice the counts
        {100000, false, 12, 0, 12, 2},  // before two minutes n follows the first count
        {500000, true, 6, 3, 4, 2},     // two thirds
        {1000000, true, 4, 1, 4, 1},
    };
    for (const Case& c : cases) {
        // m and n go in with starting values and come back changed. A periodic spawn starts from
        // one of each and an attack from the full counts, which is why the first row ends at 1 and
        // 1 although its counts are 5 and 1.
        int m = c.periodic ? 1 : c.c1, n = c.periodic ? 1 : c.c2;
        grownSpawnCounts(c.now, c.c1, c.c2, m, n);
        EXPECT_EQ(m, c.m) << c.now;
        EXPECT_EQ(n, c.n) << c.now;
    }
}

TEST(AmbientActivityRecords, LairCodesByRevision) {
    struct Case {
        const char* code;
        int current, earlier;
    };
    // -1 means the code has no activity record. "BLFM" and "BLWH" have one under the current
    // revision only, and "BKH0" has none under either.
    const Case cases[] = {{"BLBM", 0, 0}, {"BSAL", 5, 5}, {"BLFM", 6, -1}, {"BLWH", 8, -1}, {"BKH0", -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(activityIndexOf(rules::makeTypeCode(c.code)), c.current) << c.code;
        // The revision is a setting that outlasts this call, so it is put back before the result
        // is checked and the next row, like any later test, starts from the current one.
        core::setRevision(core::RevisionId::Earlier);
        const int earlier = activityIndexOf(rules::makeTypeCode(c.code));
        core::setRevision(core::RevisionId::Current);
        EXPECT_EQ(earlier, c.earlier) << c.code;
    }
}

TEST_F(AmbientActivity, BuiltOnceFromTheFlaggedLairsOfTheNeutralSide) {
    Building& den = neutral("BLBM", 5, 5);
    neutral("BLTC", 12, 5);
    neutral("BLGL", 20, 5);       // no lair flag
    placed("BLHN", 25, 5, 1);     // not neutral
    neutral("BMSH", 30, 5);       // a shop
    // One millisecond early the list must stay unbuilt, which pins the threshold at exactly 2000.
    run(1999);
    EXPECT_FALSE(list().built());
    dice.script[150] = {3};  // the first node's interval die
    run(2000);
    ASSERT_TRUE(list().built());
    ASSERT_EQ(list().nodes().size(), 2u);
    // Newest first: the tower stood behind the den in the side list.
    EXPECT_EQ(list().nodes()[1].buildingId, den.id);
    // The sum is the time of the build, 2000, plus the fixed 150000, plus 2000 for the scripted
    // roll of 3, that is (3 - 1) * 1000.
    EXPECT_EQ(list().nodes()[1].nextSpawn, 2000 + 150000 + 2000);
    EXPECT_EQ(list().nodes()[1].tileX, 5);
    EXPECT_EQ(list().nextRun(), 4000);

    // A lair made afterwards never gets a node.
    neutral("BLHN", 40 - 5, 30);
    // 4000 is the time given by nextRun, so this pass is due and not skipped. It still adds no
    // node, and the den's own spawn lies far off at 154000.
    run(4000);
    EXPECT_EQ(list().nodes().size(), 2u);
    EXPECT_TRUE(dice.sent.empty());
}

TEST_F(AmbientActivity, PeriodicSpawnWhenItsTimeHasCome) {
    Building& den = neutral("BLBM", 5, 5);
    run(2000);
    const int32_t due = list().nodes()[0].nextSpawn;
    // A pass 1000 ms before the due time sends nothing. The next call comes 2000 ms after this
    // one, the same gap as between the build and the first nextRun, so both the pass and the spawn
    // are due then.
    run(due - 1000);
    EXPECT_TRUE(dice.sent.empty());
    dice.script[6] = {6};  // the variant (5 "AUIX" 1, 1 "AUJX" 8)
    // One roll for each creature sent, in the order of the requests: 3 for "AUIX" and 4 for
    // "AUJX".
    dice.script[4] = {3, 4};
    run(due + 1000);
    const auto requests = creationRequests(dice);
    // A periodic spawn at this time sends one of each kind, not the variant's full 5 and 1.
    ASSERT_EQ(requests.size(), 2u);
    int exitX = 0, exitY = 0;
    den.exitTile(exitX, exitY);
    const auto& first = requests[0];
    EXPECT_EQ(first.code, "AUIX");
    EXPECT_EQ(first.id, -1);
    EXPECT_EQ(first.side, kNeutralSide);
    EXPECT_EQ(first.x, exitX);
    EXPECT_EQ(first.y, exitY);
    // Experience is the base of the level plus the roll less one: 0 + (3 - 1) = 2 here, and 160 +
    // (4 - 1) = 163 for the second creature.
    EXPECT_EQ(first.experience, 0 + 2);  // level 1, die 3
    EXPECT_EQ(first.effect, "EZ08");
    EXPECT_EQ(first.effectAtTile, 1);
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.moveX, -1);
    EXPECT_EQ(first.lifetime, 0);
    EXPECT_EQ(first.uncounted, 0);
    EXPECT_EQ(first.profile, -1);
    EXPECT_EQ(requests[1].code, "AUJX");
    EXPECT_EQ(requests[1].experience, 160 + 3);  // level 8, die 4
    // The node records when the pass ran, not when the spawn fell due.
    EXPECT_EQ(list().nodes()[0].lastSpawn, due + 1000);
}

TEST_F(AmbientActivity, AttackSpawnsOnlyOutsideTheCooldown) {
    Building& den = neutral("BLBM", 5, 5);
    run(2000);
    // The expected number is a running total, because the sent requests are not cleared between
    // hits.
    struct Hit {
        int32_t at;
        size_t requestsAfter;
    };
    // Variant 1 (3 "AUIX") at minute 7: m = max(3, 1) = 3; then the cooldown of 30 s holds.
    const Hit hits[] = {{420000, 3}, {420000 + 29000, 3}, {420000 + 30000, 6}};
    for (const Hit& hit : hits) {
        dice.time = hit.at;
        list().lairAttacked(registry(), den.id, dice);
        EXPECT_EQ(creationRequests(dice).size(), hit.requestsAfter) << hit.at;
    }
    // The hit at 449000 was refused and did not prolong the cooldown, otherwise the one at 450000
    // would have failed too. That last hit starts a new 30 seconds, ending at 480000.
    EXPECT_EQ(list().nodes()[0].defenceReadyAt, 450000 + 30000);
}

TEST_F(AmbientActivity, AttackCountsOfTheExamples) {
    Building& den = neutral("BLBM", 5, 5);
    run(2000);
    struct Case {
        int32_t at;
        int variantRoll;
        std::map<std::string, int> expected;
    };
    // At minute 7 the variant's 5 and 1 stand, since half of 1 is raised to 1. At minute 61 the
    // counts 4 and 1 double to 8 and 2. The second hit is long past the first one's cooldown,
    // which ended at 450000.
    const Case cases[] = {
        {420000, 6, {{"AUIX", 5}, {"AUJX", 1}}},
        {3660000, 3, {{"AUIX", 8}, {"AUKX", 2}}},
    };
    for (const Case& c : cases) {
        dice.sent.clear();
        dice.script[6] = {c.variantRoll};
        dice.time = c.at;
        list().lairAttacked(registry(), den.id, dice);
        EXPECT_EQ(countByCode(creationRequests(dice)), c.expected) << c.at;
    }
}

TEST_F(AmbientActivity, DestroyedLairSendsItsDestructionUnitOnceAtTheRecordedTile) {
    Building& den = neutral("BLBM", 7, 9);
    run(2000);
    den.figure->tileX = 20;  // where it stands no longer matters
    dice.script[4] = {1};
    dice.time = 50000;
    // Destroying the building reports to the list by itself, so the single request found below
    // comes from here and not from the direct calls that follow.
    den.destroyBuilding(nullptr, false, -1);
    list().lairDestroyed(den.id, dice);  // a second report spawns nothing more
    list().lairAttacked(registry(), den.id, dice);
    const auto requests = creationRequests(dice);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, "AUAX");
    EXPECT_EQ(requests[0].x, 7);
    EXPECT_EQ(requests[0].y, 9);
    EXPECT_EQ(requests[0].name, kDestructionMarker);
    // Level 12 has a base of 430, and a roll of 1 adds nothing.
    EXPECT_EQ(requests[0].experience, 430);  // level 12, die 1
    EXPECT_EQ(requests[0].effect, "EZ08");
    // The node stays in the list and is only marked inactive, which is what silences the later
    // reports.
    EXPECT_EQ(list().nodes()[0].active, 0);
}

TEST_F(AmbientActivity, OnlyTheHostInPlayModeRunsIt) {
    Building& den = neutral("BLBM", 5, 5);
    dice.host = false;
    run(2000);
    EXPECT_FALSE(list().built());
    dice.host = true;
    dice.play = false;
    run(2000);
    EXPECT_FALSE(list().built());
    dice.play = true;
    // The same time works once both conditions hold, so the refused runs did not use up the pass.
    run(2000);
    dice.host = false;
    dice.time = 500000;
    list().lairAttacked(registry(), den.id, dice);
    list().lairDestroyed(den.id, dice);
    EXPECT_TRUE(dice.sent.empty());
    // Off the host even the report of a destroyed lair is ignored: the node is still active, not
    // just silent.
    EXPECT_EQ(list().nodes()[0].active, 1);
}

TEST_F(AmbientActivity, HitsOnTheBuildingReachTheList) {
    Building& den = neutral("BLBM", 5, 5);
    run(2000);
    dice.time = 420000;
    // Goes through the building instead of calling lairAttacked directly, and gives the same three
    // requests as a direct hit at minute 7.
    den.setBuildingHitPoints(150, nullptr, 0);
    EXPECT_EQ(creationRequests(dice).size(), 3u);
}

TEST_F(AmbientActivity, ClearedWithTheRegistry) {
    neutral("BLBM", 5, 5);
    run(2000);
    registry().clearObjectRegistry();
    EXPECT_FALSE(list().built());
    EXPECT_TRUE(list().nodes().empty());
    // The time of the next pass also returns to its starting value, so a new game builds its list
    // afresh.
    EXPECT_EQ(list().nextRun(), kActivityPeriod);
}

std::vector<uint8_t> written(const AmbientActivityList& list) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    list.writeActivityList(out);
    return bytes;
}

TEST_F(AmbientActivity, SaveLoadSaveIsIdenticalAndKeepsTheOrder) {
    neutral("BLBM", 5, 5);
    neutral("BLHN", 9, 5);
    neutral("BLTC", 13, 5);
    run(2000);
    const std::vector<uint8_t> first = written(list());
    // 20 bytes come before the nodes and each node takes 32, so three nodes make 116.
    ASSERT_EQ(first.size(), 20u + 3 * 32);
    AmbientActivityList loaded;
    platform::ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.readActivityList(in));
    EXPECT_EQ(written(loaded), first);
    ASSERT_EQ(loaded.nodes().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(loaded.nodes()[i].buildingId, list().nodes()[i].buildingId);
    // The datakit writer lays the same record out.
    std::vector<datakit::ActivityNodeSpec> specs;
    for (const ActivityNode& n : list().nodes())
        specs.push_back({n.active, n.buildingId, n.activityIndex, n.lastSpawn, n.defenceReadyAt, n.nextSpawn, n.tileX, n.tileY});
    // Comparing with bytes laid out by separate code catches a mistake that the reader and writer
    // share, which a round trip alone would not show.
    EXPECT_EQ(datakit::activityChunkBytes(1, list().nextRun(), specs), first);
}

TEST(AmbientActivityChunk, BadRecords) {
    const datakit::ActivityNodeSpec good{1, 12000, 0, 0, 0, 5000, 3, 4};
    // Valid indexes run from 0 to 8, so 9 and -1 lie just outside at either end. Such a node is
    // dropped while the rest of the chunk still loads.
    const datakit::ActivityNodeSpec outside{1, 12001, 9, 0, 0, 5000, 3, 4};
    const datakit::ActivityNodeSpec negative{1, 12002, -1, 0, 0, 5000, 3, 4};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        size_t nodes;
    };
    std::vector<uint8_t> cut = datakit::activityChunkBytes(1, 4000, {good, good});
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> wrongTag = datakit::activityChunkBytes(1, 4000, {good});
    wrongTag[0] = 'X';
    // The optional last argument overrides the stored count, which must match the chunk's size
    // exactly: 2 with one node fails, and so does 1 with two.
    const Case cases[] = {
        {"sound", datakit::activityChunkBytes(1, 4000, {good, good}), true, 2},
        {"indexes outside 0-8 dropped", datakit::activityChunkBytes(1, 4000, {outside, good, negative}), true, 1},
        {"count above the size", datakit::activityChunkBytes(1, 4000, {good}, 2), false, 0},
        {"count below the size", datakit::activityChunkBytes(1, 4000, {good, good}, 1), false, 0},
        {"huge count", datakit::activityChunkBytes(1, 4000, {good}, 65535), false, 0},
        {"cut short", cut, false, 0},
        {"another tag", wrongTag, false, 0},
    };
    for (const Case& c : cases) {
        AmbientActivityList list;
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(list.readActivityList(in), c.accepted) << c.what;
        // A refused chunk leaves no nodes behind, even when it is cut short after a complete first
        // node.
        EXPECT_EQ(list.nodes().size(), c.nodes) << c.what;
    }
}

TEST(AmbientActivityChunk, FileChunkIsOptionalAndWritesReportFailure) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("game.sav", "");
    AmbientActivityList list;
    {
        // The inner scope destroys this stream, and so closes the file, before the same path is
        // opened for reading.
        auto file = platform::Stream::open(path, "wb");
        ASSERT_TRUE(file);
        ASSERT_TRUE(list.saveActivityList(*file));
        const char other[] = "SDISxxxx";
        file->write(other, 1, 8);
    }
    auto file = platform::Stream::open(path, "rb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(list.loadActivityList(*file));
    // An empty list still writes its 20 bytes, with no nodes after them.
    EXPECT_EQ(file->tell(), 20);
    // The next chunk is another one: nothing read, the file where it was.
    EXPECT_TRUE(list.loadActivityList(*file));
    EXPECT_EQ(file->tell(), 20);

    auto readOnly = platform::Stream::open(path, "rb");
    // Writing to a stream opened for reading fails, and the save must pass that failure on.
    EXPECT_FALSE(list.saveActivityList(*readOnly));
}

}  // namespace
