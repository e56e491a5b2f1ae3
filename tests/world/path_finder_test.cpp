/*
 * Checks how a unit's path is searched, walked and repaired on small maps drawn from characters. A
 * test makes its map first, then places movers and buildings and takes a PathFinder from the
 * fixture. Some tests call gridSearch directly for one search over tiles; others call findPath and
 * then ask nextPathTile for one tile after another, which is also where waiting and blocking show.
 * The map, the load grid and the test clock are shared by the finders of a test, so several tests
 * check that a search leaves the grid unchanged or that one finder's repair holds back another's.
 */
#include <gtest/gtest.h>

#include "path_fixture.h"
#include "platform/clock.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::tile;

class PathFinderTest : public testsupport::ClockedPathTest {
protected:
    // Each finder is allocated on its own, so references handed out earlier stay valid when the
    // list grows. A null mover is allowed for tests that only call gridSearch.
    PathFinder& finder(PathMover* m) {
        finders_.push_back(std::make_unique<PathFinder>());
        finders_.back()->initPathFinder(context(), m);
        return *finders_.back();
    }
    // A ground unit's path to a goal.
    PathFinder& pathFor(testsupport::TestMover& m, PackedTile to) {
        PathFinder& pf = finder(&m);
        int n = 0;
        EXPECT_TRUE(pf.findPath(m.tile, to, nullptr, 0, n, false, 0));
        return pf;
    }
    // Walks a found path to its end, checking every step goes to a neighbouring tile.
    PackedTile walk(PathFinder& pf, testsupport::TestMover& m) {
        // The limit turns a path that circles forever into a failure instead of a hanging test.
        // The longest walk here, across the 300 tile map, needs about 295 steps.
        for (int i = 0; i < 2000; ++i) {
            const auto next = pf.nextPathTile(true);
            if (!next) return m.tile;
            EXPECT_NE(*next, kNoTile);
            EXPECT_LE(std::abs(packedTileX(*next) - packedTileX(m.tile)), 1);
            EXPECT_LE(std::abs(packedTileY(*next) - packedTileY(m.tile)), 1);
            // The mover has to stand on the new tile before the next request, and the neighbour
            // checks above measure from it.
            m.tile = *next;
        }
        ADD_FAILURE() << "the walk never ended";
        return m.tile;
    }

    std::vector<std::unique_ptr<PathFinder>> finders_;
};

TEST_F(PathFinderTest, ShortStraightPathsStartInTheirBucket) {
    make(AsciiMap::filled(32, 32));
    struct Case {
        PackedTile from, to;
        int bucket;
        std::vector<PackedTile> tiles;
    };
    // The bucket is twice the number of steps, and a diagonal step counts like a straight one:
    // three tiles give 6, two diagonal tiles give 4. The expected tiles leave out the start and
    // include the goal.
    const Case cases[] = {
        {tile(5, 5), tile(8, 5), 6, {tile(6, 5), tile(7, 5), tile(8, 5)}},
        {tile(5, 5), tile(5, 7), 4, {tile(5, 6), tile(5, 7)}},
        {tile(5, 5), tile(7, 7), 4, {tile(6, 6), tile(7, 7)}},
        {tile(9, 9), tile(8, 8), 2, {tile(8, 8)}},
    };
    for (const Case& c : cases) {
        PathFinder& pf = finder(nullptr);
        int n = -1;
        // With a last argument one below the bucket the search finds nothing, and with the bucket
        // itself it succeeds, which pins the value exactly. The same finder is used again, so a
        // failed search must not spoil the next one.
        EXPECT_FALSE(pf.gridSearch(c.from, c.to, false, nullptr, 0, n, c.bucket - 1)) << c.bucket;
        ASSERT_TRUE(pf.gridSearch(c.from, c.to, false, nullptr, 0, n, c.bucket));
        EXPECT_EQ(pf.waypoints, c.tiles);
        EXPECT_EQ(n, static_cast<int>(c.tiles.size()));
    }
}

TEST_F(PathFinderTest, SizeThreeGroundUnitHasNoRegionButFlyerFlies) {
    make(AsciiMap::filled(32, 32));
    struct Case {
        int moveLayer;
        bool avoid;
        int maxPriority;
        bool found;
    };
    // The map is open, and ground units of size 1 do get paths on such maps, so size is what stops
    // this one. Neither the avoid flag nor a priority of 90 changes that, while a flyer of the
    // same size gets through.
    for (const Case& c : {Case{kMoveGround, false, 0, false}, Case{kMoveGround, true, 0, false},
                          Case{kMoveGround, false, 90, false}, Case{kMoveAir, false, 0, true}}) {
        testsupport::TestMover& m = mover(armyType(c.moveLayer == kMoveAir ? "AFLY" : "AGNT", 3, c.moveLayer), 10, 10);
        PathFinder& pf = finder(&m);
        int n = 0;
        EXPECT_EQ(pf.findPath(tile(10, 10), tile(20, 12), nullptr, 0, n, c.avoid, c.maxPriority), c.found)
            << c.moveLayer << c.avoid << c.maxPriority;
    }
}

TEST_F(PathFinderTest, FlyerSearchesOnceAndEndsAfterItsLastWaypoint) {
    AsciiMap map = AsciiMap::filled(40, 40);
    // The order of the two loops matters: the second overwrites rows 10 to 29 of the wall, and
    // that water is the opening the flyer has to use.
    for (int y = 1; y < 39; ++y) map.set(20, y, '9');  // kind 9 stops even flyers...
    for (int y = 10; y < 30; ++y) map.set(20, y, '3');     // ...but water does not
    make(map);
    testsupport::TestMover& m = mover(armyType("AFLY", 1, kMoveAir), 5, 20);
    PathFinder& pf = finder(&m);
    int n = 0;
    ASSERT_TRUE(pf.findPath(tile(5, 20), tile(35, 20), nullptr, 0, n, false, 0));
    // No further legs remain, so this one search covered the whole route.
    EXPECT_EQ(pf.regionStepsLeft, 0);
    EXPECT_EQ(walk(pf, m), tile(35, 20));
    EXPECT_FALSE(pf.nextPathTile(true).has_value());
}

TEST_F(PathFinderTest, GroundUnitCrossesALargeMapLegByLeg) {
    AsciiMap map = AsciiMap::filled(128, 128);
    // The first wall is open only from row 120 on and the second only up to row 7, so the unit
    // must go to one end of the map and then back to the other.
    for (int y = 1; y < 120; ++y) map.set(40, y, '#');
    for (int y = 8; y < 127; ++y) map.set(80, y, '#');
    make(map);
    testsupport::TestMover& m = mover(armyType("AGNT", 1, kMoveGround), 5, 64);
    PathFinder& pf = finder(&m);
    int n = 0;
    ASSERT_TRUE(pf.findPath(tile(5, 64), tile(120, 64), nullptr, 0, n, false, 0));
    // Legs are still to come after findPath, so reaching the goal below depends on nextPathTile
    // searching them during the walk.
    EXPECT_GT(pf.regionStepsLeft, 0);
    EXPECT_EQ(walk(pf, m), tile(120, 64));
}

TEST_F(PathFinderTest, GoalInALakeEndsOnNearbyLand) {
    AsciiMap map = AsciiMap::filled(64, 64);
    // The water covers 24 to 39 in both directions. From the middle at 32, land begins 8 tiles
    // away at 40 but 9 away at 23, so the distance check also rejects an end on the farther sides.
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) map.set(x, y, '3');
    make(map);
    testsupport::TestMover& m = mover(armyType("AGNT", 1, kMoveGround), 4, 4);
    PathFinder& pf = finder(&m);
    int n = 0;
    ASSERT_TRUE(pf.findPath(tile(4, 4), tile(32, 32), nullptr, 0, n, false, 0));
    const PackedTile end = walk(pf, m);
    // The finder replaces the goal it was given with the land tile it really heads for.
    EXPECT_EQ(end, pf.goal);
    EXPECT_EQ(map_.tileTerrainKind(packedTileX(end), packedTileY(end)), 0);
    // The lake's nearest land lies 8 tiles from its middle.
    EXPECT_EQ(std::max(std::abs(packedTileX(end) - 32), std::abs(packedTileY(end) - 32)), 8);
}

TEST_F(PathFinderTest, GoalOnABuildingIsReachedAndLoadsComeBack) {
    make(AsciiMap::filled(32, 32));
    buildingAt(15, 9, 3, 3);
    // Taken after the building is placed, so the comparison covers only what the search itself
    // changes. The goal is the building's middle tile.
    const std::vector<uint8_t> before = gridBytes();
    PathFinder& pf = finder(nullptr);
    int n = 0;
    ASSERT_TRUE(pf.gridSearch(tile(5, 10), tile(16, 10), false, nullptr, 0, n, 0));
    EXPECT_EQ(pf.waypoints.back(), tile(16, 10));
    EXPECT_EQ(gridBytes(), before);
}

TEST_F(PathFinderTest, WalledGoalFailsWithLoadsRestored) {
    make(AsciiMap::filled(32, 32));
    testsupport::TestMover& m = mover(armyType("AGNT", 1, kMoveGround), 5, 5);
    // Four buildings form a closed ring from 18 to 22 in both directions, with the goal in the
    // middle of the 3 by 3 tiles inside.
    buildingAt(18, 18, 5, 1);
    buildingAt(18, 22, 5, 1);
    buildingAt(18, 19, 1, 3);
    buildingAt(22, 19, 1, 3);
    const std::vector<uint8_t> before = gridBytes();
    PathFinder& pf = finder(&m);
    for (bool avoid : {false, true}) {
        int n = 0;
        EXPECT_FALSE(pf.gridSearch(tile(5, 5), tile(20, 20), avoid, nullptr, 0, n, 0)) << avoid;
        EXPECT_EQ(gridBytes(), before) << avoid;
    }
    // No exempt tile may stay set once a search has failed.
    EXPECT_EQ(grid().exemptX, -1);
}

TEST_F(PathFinderTest, RepairsShareOneHundredMillisecondGap) {
    make(AsciiMap::filled(32, 32));
    const rules::ArmyType& type = armyType("AGNT", 1, kMoveGround);
    testsupport::TestMover& a = mover(type, 5, 10);
    testsupport::TestMover& b = mover(type, 5, 20);
    // Both paths are found before the enemies appear, so they lead straight through the tiles that
    // get blocked.
    PathFinder& pa = pathFor(a, tile(15, 10));
    PathFinder& pb = pathFor(b, tile(15, 20));
    // A standing enemy on each path's first tile.
    mover(type, 6, 10, 3);
    mover(type, 6, 20, 3);
    struct Step {
        PathFinder* pf;
        uint32_t advanceMs;
        bool repaired;
    };
    // The gap counts from the last repair made by either finder. The first repair at 0 holds the
    // other back at 0 and 99 ms and lets it through at 100; refused tries do not restart the gap.
    // That second repair then refuses the first finder at 150, only 50 ms later.
    for (const Step& s : {Step{&pa, 0, true}, Step{&pb, 0, false}, Step{&pb, 99, false}, Step{&pb, 1, true},
                          Step{&pa, 50, false}})
    {
        clock_.advance(s.advanceMs);
        EXPECT_EQ(s.pf->repairPath(), s.repaired) << clock_.milliseconds();
    }
    // The repaired path steps round the enemy.
    const auto next = pa.nextPathTile(false);
    ASSERT_TRUE(next.has_value());
    EXPECT_NE(*next, tile(6, 10));
    EXPECT_NE(*next, kNoTile);
}

TEST_F(PathFinderTest, BlockedByTargetNamesIt) {
    make(AsciiMap::filled(32, 32));
    const rules::ArmyType& type = armyType("AGNT", 1, kMoveGround);
    PathFinder& pf = pathFor(mover(type, 5, 10), tile(15, 10));
    testsupport::TestMover& enemy = mover(type, 6, 10, 3);
    pf.target = &enemy.object();
    // A blocked step gives kNoTile, not an empty result, which would mean that the path has ended.
    EXPECT_EQ(pf.nextPathTile(true), kNoTile);
    EXPECT_EQ(pf.blocker, &enemy.object());
}

TEST_F(PathFinderTest, WalkingFriendsMakeBothWaitThenRepair) {
    make(AsciiMap::filled(32, 32));
    const rules::ArmyType& type = armyType("AGNT", 1, kMoveGround);
    PathFinder& pf = pathFor(mover(type, 5, 10), tile(15, 10));
    testsupport::TestMover& friendUnit = mover(type, 6, 10, 0);
    friendUnit.standing = false;  // walking its own path
    // The first request starts the wait and the next four fall into it, each answered with the
    // unit's own tile. The request after the loop is therefore the fifth one made while waiting.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pf.nextPathTile(true), tile(5, 10)) << i;
        EXPECT_EQ(pf.stepState, kStepWaiting);
    }
    // The fifth request while waiting tries a repair, which goes round the friend.
    const auto next = pf.nextPathTile(true);
    ASSERT_TRUE(next.has_value());
    EXPECT_NE(*next, tile(5, 10));
    EXPECT_NE(*next, tile(6, 10));
}

// Tables are sized from the map: maps past 256 tiles a side, and sides that are not a multiple of
// 8, are searched to their last interior tile.
TEST_F(PathFinderTest, MapsLargerThan256TilesAreCovered) {
    // One map covers both conditions: 300 is above 256 and leaves 4 when divided by 8.
    make(AsciiMap::filled(300, 300));
    struct Case {
        const char* code;
        int moveLayer;
    };
    for (const Case& c : {Case{"AGNT", kMoveGround}, Case{"AFLY", kMoveAir}}) {
        testsupport::TestMover& m = mover(armyType(c.code, 1, c.moveLayer), 3, 3);
        PathFinder& pf = pathFor(m, tile(298, 298));
        EXPECT_EQ(walk(pf, m), tile(298, 298)) << c.code;
    }
}

}  // namespace
