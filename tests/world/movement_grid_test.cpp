/*
 * Exercises the movement grid of a world: which sizes it accepts, how marked objects and terrain
 * decide whether a footprint may stand at an anchor cell, and how reservations, regions and
 * trigger zones answer. The fixture's tests first call make(), which hands the grid a map and
 * prepares its terrain, and then mark cells and query them. A cell keeps one load per footprint
 * size, to which a building cell adds 16 and a unit cell adds 1 for the anchors whose footprint
 * holds it. Cell layer 0 is the ground and layer 1 the air.
 */
#include <gtest/gtest.h>

#include "ascii_map.h"
#include "world_fixture.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::WorldTest;

// Both dimensions go up to the next multiple of ten, and exact multiples stay: 64 and 65 become
// 70, 70 stays 70, 71 becomes 80, and 1 becomes 10.
TEST(MovementGridSize, StrideAndRowsRoundUpToTen) {
    struct Case {
        int width, height, stride, rows;
    };
    for (const Case& c : {Case{64, 64, 70, 70}, Case{65, 10, 70, 10}, Case{70, 71, 70, 80}, Case{71, 1, 80, 10},
                          Case{1, 512, 10, 520}}) {
        // A new world for each case, because createMovementGrid keeps existing layers when asked
        // for the same size again.
        WorldState world;
        const AsciiMap map = AsciiMap::filled(c.width, c.height);
        ASSERT_TRUE(world.grid().createMovementGrid(&map, c.width, c.height));
        EXPECT_EQ(world.grid().stride, c.stride) << c.width;
        EXPECT_EQ(world.grid().rows, c.rows) << c.height;
    }
}

TEST(MovementGridSize, RefusesNoViewAndSizesOutsideTheLimit) {
    WorldState world;
    const AsciiMap map = AsciiMap::filled(4, 4);
    EXPECT_FALSE(world.grid().createMovementGrid(nullptr, 4, 4));
    EXPECT_FALSE(world.grid().createMovementGrid(&map, 0, 4));
    EXPECT_FALSE(world.grid().createMovementGrid(&map, 4, -3));
    EXPECT_FALSE(world.grid().createMovementGrid(&map, 4, kGridSizeLimit + 1));
    // None of the refused calls may leave a half-made grid behind, so the flag is checked once
    // after all of them.
    EXPECT_FALSE(world.grid().created);
}

class MovementGridTest : public WorldTest {
protected:
    void make(const AsciiMap& map) {
        // The grid keeps the address of its map, as the view check in the remaking test shows. The
        // map is therefore copied into the fixture first, so that the grid does not point at the
        // temporary many tests pass in.
        map_ = map;
        // A failed ASSERT here returns from make() only, and the calling test would carry on.
        ASSERT_TRUE(grid().createMovementGrid(&map_, map_.mapWidth(), map_.mapHeight()));
        grid().pathClasses().rebuild(map_);
        grid().computeTerrainBlocks();
    }
    // Sizes count from 1 while the array counts from 0, so load[0] belongs to a 1x1 footprint. The
    // cell pointer is not checked for null, so a grid must exist and the cell must lie on it.
    uint8_t load(int x, int y, int size, int layer = 0) { return grid().cellAt(x, y, layer)->load[size - 1]; }

    AsciiMap map_ = AsciiMap::filled(1, 1);
};

// A size-2 footprint covers columns x to x+1 and rows y-1 to y, and a size-3 one covers columns
// x-1 to x+1 and rows y-2 to y. The building at (10, 10) is therefore held by size-3 anchors in
// columns 9 to 11 and rows 10 to 12, which is the range the loop expects.
TEST_F(MovementGridTest, BuildingCellLoadsTheAnchorsWhoseFootprintsHoldIt) {
    make(AsciiMap::filled(30, 30));
    Building* b = building(0);
    grid().markBuildingCell(*b, 10, 10);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(load(x, y, 1), x == 10 && y == 10 ? 16 : 0);
            EXPECT_EQ(load(x, y, 2), x >= 9 && x <= 10 && y >= 10 && y <= 11 ? 16 : 0) << x << "," << y;
            EXPECT_EQ(load(x, y, 3), x >= 9 && x <= 11 && y >= 10 && y <= 12 ? 16 : 0) << x << "," << y;
        }
    // Anchor (11, 12) reaches back to column 10 and up to row 10, so it holds the building. Anchor
    // (12, 12) starts at column 11 and misses it.
    EXPECT_FALSE(grid().passableIgnoringUnits(11, 12, 3, kMoveGround));
    EXPECT_TRUE(grid().passableIgnoringUnits(12, 12, 3, kMoveGround));

    // A unit cell inside the same footprint: 17 fails as 16 does.
    Unit* u = unit(0);
    grid().markUnitFootprint(*u, 11, 12, 1, 1, 0);
    EXPECT_EQ(load(11, 12, 3), 17);
    EXPECT_FALSE(grid().passableIgnoringUnits(11, 12, 3, kMoveGround));
    // Columns 11 to 13 hold the unit at (11, 12) but not the building, so the load is 1. That
    // blocks only the query that counts units.
    EXPECT_EQ(load(12, 12, 3), 1);
    EXPECT_TRUE(grid().passableIgnoringUnits(12, 12, 3, kMoveGround));
    EXPECT_FALSE(grid().passableWithUnits(12, 12, 3, kMoveGround));

    // Clearing in the same order as marking must bring the loads of all three sizes back to
    // exactly 0, which shows that marking and clearing touch the same anchors.
    grid().clearUnitFootprint(*u, 11, 12, 1, 1, 0);
    grid().clearBuildingCell(*b, 10, 10);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            for (int s = 1; s <= 3; ++s) ASSERT_EQ(load(x, y, s), 0);
}

TEST_F(MovementGridTest, FootprintsAtTheMapEdgeAreClipped) {
    make(AsciiMap::filled(5, 5));
    Unit* big = unit(1);
    // Anchored at (0, 0), a 3x3 footprint spans columns -1 to 1 and rows -2 to 0, so only (0, 0)
    // and (1, 0) are on the map.
    grid().markUnitFootprint(*big, 0, 0, 3, 3, 0);  // mostly off the map
    EXPECT_EQ(grid().cellAt(0, 0, 0)->object, big);
    EXPECT_EQ(grid().cellAt(1, 0, 0)->object, big);
    EXPECT_EQ(grid().cellAt(2, 0, 0)->object, nullptr);
    grid().markUnitFootprint(*big, 4, 4, 3, 3, 1);  // the far corner, in the air
    EXPECT_EQ(grid().cellAt(4, 4, 1)->object, big);
    grid().addBuildingCell(4, 4);
    grid().addStaticBlocker(0, 4);
    // The rectangle runs from -2 to 1 in both directions, which makes (1, 1) its last cell.
    grid().markGridRect(-2, -2, 4, 4);
    EXPECT_TRUE(grid().cellAt(1, 1, 0)->flags & kCellOccupied);
    // The clears repeat the anchors, sizes and layers of the marks, so clipping must drop the same
    // cells both times for the sums to reach 0. The static blocker is not taken back, so the test
    // also requires that it leave the size-1 and size-3 loads alone.
    grid().clearUnitFootprint(*big, 0, 0, 3, 3, 0);
    grid().clearUnitFootprint(*big, 4, 4, 3, 3, 1);
    grid().removeBuildingCell(4, 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            for (int layer = 0; layer < 2; ++layer) EXPECT_EQ(load(x, y, 1, layer) + load(x, y, 3, layer), 0);
}

TEST_F(MovementGridTest, AirUnitsMeetOnlyTerrainKindNineAndOtherFlyers) {
    make(AsciiMap({"......",
                   ".9....",
                   "..3...",
                   "......"}));
    EXPECT_FALSE(grid().passableWithUnits(1, 1, 1, kMoveAir));
    EXPECT_TRUE(grid().passableWithUnits(2, 2, 1, kMoveAir));  // water below
    Unit* walker = unit(0);
    Building* house = building(0);
    // cellLayerOf turns a way of moving into the cell layer its objects are marked on, which is
    // why the walker and the flyer can share tile (3, 2).
    grid().markUnitFootprint(*walker, 3, 2, 1, 1, cellLayerOf(kMoveGround));
    grid().markBuildingCell(*house, 4, 2);
    EXPECT_TRUE(grid().passableWithUnits(3, 2, 1, kMoveAir));
    EXPECT_TRUE(grid().passableWithUnits(4, 2, 1, kMoveAir));
    EXPECT_FALSE(grid().passableWithUnits(3, 2, 1, kMoveGround));
    Unit* flyer = unit(1);
    grid().markUnitFootprint(*flyer, 3, 2, 1, 1, cellLayerOf(kMoveAir));
    EXPECT_FALSE(grid().passableWithUnits(3, 2, 1, kMoveAir));
    EXPECT_TRUE(grid().passableIgnoringUnits(3, 2, 1, kMoveAir));
    // With the first flag false the flyer does not count, and with it true the flyer blocks unless
    // it is passed as the object to ignore. Terrain of kind 9 blocks even with both flags false.
    EXPECT_FALSE(grid().cellBlocked(3, 2, 1, false, true, nullptr, nullptr));
    EXPECT_TRUE(grid().cellBlocked(3, 2, 1, true, true, nullptr, nullptr));
    EXPECT_FALSE(grid().cellBlocked(3, 2, 1, true, true, flyer, nullptr));
    EXPECT_TRUE(grid().cellBlocked(1, 1, 1, false, false, nullptr, nullptr));  // kind 9
}

TEST_F(MovementGridTest, TerrainRulesOfEachWayOfMoving) {
    // Kind 3 is water, kind 5 forbids every mover but flyers, '#' is not walkable.
    make(AsciiMap({"........",
                   ".3.5.#..",
                   "........",
                   "........",
                   "........",
                   "........"}));
    struct Case {
        int x, y, moveLayer;
        bool passes;
    };
    const Case cases[] = {
        {1, 1, kMoveGround, false},     {1, 1, kMoveWater, true},      {1, 1, kMoveAmphibious, true},
        {2, 1, kMoveGround, true},      {2, 1, kMoveWater, false},     {2, 1, kMoveAmphibious, true},
        {3, 1, kMoveGround, false},     {3, 1, kMoveWater, false},     {3, 1, kMoveAmphibious, false},
        {3, 1, kMoveAir, true},         {5, 1, kMoveAmphibious, false}, {5, 1, kMoveAir, true},
        {0, 0, kMoveGround, false},  // the border is class 12
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid().terrainPassable(c.x, c.y, 1, c.moveLayer), c.passes)
            << c.x << "," << c.y << " layer " << c.moveLayer;
    // A size-2 footprint anchored at (2, 2) covers columns 2-3 and rows 1-2, so it holds (3, 1).
    EXPECT_FALSE(grid().terrainPassable(2, 2, 2, kMoveGround));
    // This footprint covers columns 1-2 and rows 3-4, which are open ground just inside the
    // border.
    EXPECT_TRUE(grid().terrainPassable(1, 4, 2, kMoveGround));
    // terrainAllowsFootprint takes the way of moving before the size, the reverse of
    // terrainPassable.
    EXPECT_FALSE(grid().terrainAllowsFootprint(2, 2, kMoveGround, 2));
    EXPECT_TRUE(grid().terrainAllowsFootprint(1, 4, kMoveGround, 2));
    EXPECT_FALSE(grid().terrainAllowsFootprint(1, 5, kMoveGround, 2));  // the bottom row is border
    EXPECT_FALSE(grid().terrainPassable(1, 1, 4, kMoveWater));  // no size class 4
}

// The exempt cell lifts both kinds of obstacle: the building at (2, 1), and the water at (1, 1)
// that would otherwise stop a ground mover. Kind 9 still refuses, even for a flyer. exemptY stays
// 1 throughout, so only the column moves.
TEST_F(MovementGridTest, ExemptCellPassesUnlessKindNine) {
    make(AsciiMap({".....",
                   ".3.9.",
                   "....."}));
    Building* b = building(0);
    grid().markBuildingCell(*b, 2, 1);
    grid().exemptX = 2;
    grid().exemptY = 1;
    EXPECT_TRUE(grid().passableWithUnits(2, 1, 1, kMoveGround));
    grid().exemptX = 1;
    EXPECT_TRUE(grid().passableIgnoringUnits(1, 1, 1, kMoveGround));
    grid().exemptX = 3;
    EXPECT_FALSE(grid().passableIgnoringUnits(3, 1, 1, kMoveAir));
    EXPECT_FALSE(grid().passableIgnoringUnits(-1, 1, 1, kMoveAir));  // outside the map
}

TEST_F(MovementGridTest, BlockersNameEachObjectOnceAndTheTargetWins) {
    make(AsciiMap::filled(12, 12));
    Building* keep = building(2);
    Unit* enemy = unit(3);
    Unit* friendUnit = unit(1);
    Feature* rock = feature(6);
    for (int x = 4; x <= 5; ++x)
        for (int y = 4; y <= 5; ++y) grid().markBuildingCell(*keep, x, y);
    grid().markUnitFootprint(*enemy, 6, 5, 1, 1, 0);
    grid().markUnitFootprint(*friendUnit, 6, 4, 1, 1, 0);
    grid().markStaticCell(*rock, 6, 3);

    BlockerList raw;
    // Anchor (5, 5) at size 3 covers columns 4-6 and rows 3-5, which holds everything marked
    // above. The raw list has one entry per occupied cell, so the keep appears four times.
    grid().collectFootprintObjects(5, 5, 3, 0, raw, nullptr, nullptr);
    EXPECT_EQ(raw.count, 7);  // four building cells, two units, the rock
    BlockerList blockers;
    // Passing friendUnit as an object to ignore takes it out, and the keep's four cells shrink to
    // one entry. The order is that of first meeting, which chooseBlocker relies on when it takes
    // the last enemy.
    grid().collectBlockers(5, 5, 3, 0, blockers, friendUnit, nullptr);
    ASSERT_EQ(blockers.count, 3);
    EXPECT_EQ(blockers.entries[0], -1);  // the rock, row by row from the top
    EXPECT_EQ(blockers.entries[1], keep->id);
    EXPECT_EQ(blockers.entries[2], enemy->id);
    BlockerList statics;
    grid().collectStaticBlockers(5, 5, 3, 0, statics, nullptr, nullptr);
    // Only the keep and the rock count as static; the two units are left out.
    EXPECT_EQ(statics.count, 2);

    BlockerList out;
    EXPECT_FALSE(grid().footprintFree(5, 5, 3, kMoveGround, out, nullptr, nullptr));
    EXPECT_TRUE(grid().footprintFree(9, 9, 3, kMoveGround, out, nullptr, nullptr));
    // Columns 7-8 and rows 5-6 are empty. The footprint at (6, 4) covers columns 6-7 and rows 3-4
    // and meets the rock at (6, 3).
    EXPECT_TRUE(grid().footprintFreeOfStatics(7, 6, 2, kMoveGround, out, nullptr, nullptr));
    EXPECT_FALSE(grid().footprintFreeOfStatics(6, 4, 2, kMoveGround, out, nullptr, nullptr));

    // Side 2 becomes an ally of side 1, so the keep can be chosen for side 1 only as the target.
    // Once side 3 is allied too, no enemy is left.
    setAllianceForTest(2, 1, true);
    EXPECT_EQ(grid().chooseBlocker(blockers, keep, 1), keep);    // the target when listed
    EXPECT_EQ(grid().chooseBlocker(blockers, nullptr, 1), enemy);  // else the last enemy
    setAllianceForTest(3, 1, true);
    EXPECT_EQ(grid().chooseBlocker(blockers, nullptr, 1), nullptr);
    registry().deleteObjectByLogic(*enemy);
    // Asked for side 0, which has been given no alliance here, so the keep counts as an enemy
    // again.
    EXPECT_EQ(grid().chooseBlocker(blockers, enemy, 0), keep);  // ids that no longer resolve are skipped
}

TEST_F(MovementGridTest, ReservationsRegionsAndTriggerZones) {
    make(AsciiMap::filled(10, 10));
    // Row 0 and column 0 are clipped away with the cells off the map, so of -3 to 1 only (1, 1)
    // remains.
    EXPECT_TRUE(grid().reserveRect(-3, -3, 5, 5));  // covers 1-1 to 1-1 after clipping
    EXPECT_TRUE(grid().cellAt(1, 1, 0)->reserved);
    EXPECT_FALSE(grid().cellAt(0, 0, 0)->reserved);
    // The overlap at (1, 1) makes the call return false, yet the other cells are reserved all the
    // same, as (3, 3) shows. A false result does not mean that nothing changed.
    EXPECT_FALSE(grid().reserveRect(1, 1, 3, 3));
    EXPECT_TRUE(grid().cellAt(3, 3, 0)->reserved);
    grid().clearReservations();
    EXPECT_TRUE(grid().reserveRect(1, 1, 3, 3));

    // Only the pointer's value is stored and compared, so it must not be dereferenced.
    auto* region = reinterpret_cast<SectorRegion*>(&map_);  // an opaque handle
    grid().setCellRegion(4, 4, region, 2);
    EXPECT_EQ(grid().cellRegion(4, 4, 2), region);
    EXPECT_EQ(grid().cellRegion(4, 4, 1), nullptr);
    EXPECT_EQ(grid().cellRegion(4, 4, 4), nullptr);
    EXPECT_EQ(grid().cellRegion(40, 4, 2), nullptr);

    grid().setTriggerZone(5, 5, 3);
    grid().setTriggerZone(5, 6, 3);
    // The last two arguments are the tile being left, and -1, -1 stands for none. An evaluation
    // needs a zone on the new tile that differs from the old tile's zone.
    grid().enterTriggerZone(0, 5, 5, nullptr, -1, -1);
    grid().enterTriggerZone(0, 5, 6, nullptr, 5, 5);  // same zone: nothing
    grid().enterTriggerZone(0, 4, 4, nullptr, 5, 5);  // no zone
    grid().enterTriggerZone(0, 50, 5, nullptr, 5, 5);
    EXPECT_EQ(triggerEvaluationsForTest(), 1);
    EXPECT_EQ(lastTriggerZoneForTest(), 3);
    grid().enterTriggerZone(0, 5, 5, nullptr, 4, 4);
    EXPECT_EQ(triggerEvaluationsForTest(), 2);
    // Off the host the same move that counted just above must not evaluate anything.
    setHostForTest(false);
    grid().enterTriggerZone(0, 5, 5, nullptr, 4, 4);
    EXPECT_EQ(triggerEvaluationsForTest(), 2);
}

TEST_F(MovementGridTest, MapsLargerThanTwoHundredFiftySixTilesAndRemaking) {
    AsciiMap big = AsciiMap::filled(300, 280);
    // Both coordinates exceed 255. Cut to 8 bits they would become 34 and 14, which is open
    // ground, and the checks below would fail.
    big.set(290, 270, '3');
    make(big);
    EXPECT_EQ(grid().pathClassAt(290, 270), 3);
    EXPECT_FALSE(grid().terrainPassable(290, 270, 1, kMoveGround));
    // Columns 290-292 include the water tile, while the next anchor covers 291-293 and clears it.
    EXPECT_FALSE(grid().terrainPassable(291, 272, 3, kMoveGround));
    EXPECT_TRUE(grid().terrainPassable(292, 272, 3, kMoveGround));
    EXPECT_EQ(grid().pathClassAt(299, 100), kUnwalkableClass);

    // A smaller grid first, then a larger map: the layers are made anew, not overrun.
    WorldState other;
    const AsciiMap small = AsciiMap::filled(20, 20);
    ASSERT_TRUE(other.grid().createMovementGrid(&small, 20, 20));
    // Leaves a mark in the old layers, to tell whether the next call keeps them or makes new ones.
    other.grid().cellAt(5, 5, 0)->reserved = 1;
    const AsciiMap sameSize = AsciiMap::filled(20, 20);
    ASSERT_TRUE(other.grid().createMovementGrid(&sameSize, 20, 20));
    EXPECT_EQ(other.grid().cellAt(5, 5, 0)->reserved, 1);  // the same size: kept
    EXPECT_EQ(other.grid().view, &sameSize);                 // but the map it reads is the new one
    ASSERT_TRUE(other.grid().createMovementGrid(&big, 300, 280));
    EXPECT_EQ(other.grid().stride, 300);
    // The last cell of the larger map, which would lie far outside layers still sized for 20 by
    // 20.
    other.grid().addBuildingCell(299, 279);
    EXPECT_EQ(other.grid().cellAt(299, 279, 0)->load[0], 16);
    other.grid().freeMovementGrid();
    EXPECT_EQ(other.grid().cellAt(0, 0, 0), nullptr);
    EXPECT_FALSE(other.grid().passableWithUnits(0, 0, 1, kMoveGround));
}

TEST_F(MovementGridTest, ForgetAndRemarkObjects) {
    make(AsciiMap::filled(20, 20));
    Unit* u = unit(0);
    u->figure->tileX = 2;
    u->figure->tileY = 2;
    grid().markUnitFootprint(*u, 2, 2, 1, 1, 0);
    grid().markUnitFootprint(*u, 9, 9, 1, 1, 0);
    // The unit's figure stands at (2, 2), so the reference there survives and the one at (9, 9) is
    // dropped.
    grid().dropDistantReferences(*u);
    EXPECT_EQ(grid().cellAt(2, 2, 0)->object, u);
    EXPECT_EQ(grid().cellAt(9, 9, 0)->object, nullptr);
    EXPECT_EQ(load(9, 9, 1), 1);  // loads stay
    grid().forgetObject(u);
    EXPECT_EQ(grid().cellAt(2, 2, 0)->object, nullptr);
    // Marked again so that the empty cell expected below is the work of remarkAllObjects and not
    // left over from forgetObject.
    grid().markUnitFootprint(*u, 2, 2, 1, 1, 0);
    u->joinSideList();
    registry().remarkAllObjects();
    EXPECT_EQ(grid().cellAt(2, 2, 0)->object, nullptr);
    EXPECT_FALSE(grid().cellAt(2, 2, 0)->flags & kCellOccupied);
}

}  // namespace
