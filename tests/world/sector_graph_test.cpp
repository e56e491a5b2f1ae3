/*
 * Checks the region graph laid over the tile grid: the map is cut into blocks of 8 by 8 tiles, a
 * block into regions, and a flood writes a distance into the regions it reaches. A test draws a
 * map, rebuilds the sectors where buildings were added, floods from one region and reads the
 * distances back by tile or by block. Later tests add the threat map and a flood weighted by it.
 * Distances stay in the regions until another flood replaces them, so reads have to follow the
 * flood they depend on.
 */
#include <gtest/gtest.h>

#include "path_fixture.h"
#include "world/object_registry.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::tile;

// regionOf takes tile coordinates, regionCount block coordinates: tile 20,20 lies in block 2,2.
class SectorGraphTest : public testsupport::PathTest {
protected:
    SectorRegion* regionOf(int x, int y, int size = 1) { return grid().cellRegion(x, y, size); }
    size_t regionCount(int bx, int by, int size = 1) { return sectors().blockAt(bx, by, size)->regions.size(); }
};

TEST_F(SectorGraphTest, OpenLandHasOneRegionPerBlockAndPlainFloodDistances) {
    make(AsciiMap::filled(64, 64));
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx)
            for (int s = 1; s <= 2; ++s) ASSERT_EQ(regionCount(bx, by, s), 1u) << bx << "," << by << " size " << s;
    sectors().floodRegions(regionOf(20, 20), kMoveGround, 1, 255, false);
    struct Case {
        int bx, by, distance;
    };
    // The start counts 1, not 0. A first straight step adds 1 and a first diagonal one 2, later
    // steps one more: block 4,2 gets 1 + 1 + 2 = 4, block 0,0 gets 1 + 2 + 3 = 6.
    for (const Case& c : {Case{2, 2, 1}, Case{3, 2, 2}, Case{3, 3, 3}, Case{4, 2, 4}, Case{2, 0, 4}, Case{0, 0, 6}})
        EXPECT_EQ(sectors().regionAt(c.bx, c.by, 0, 1)->distance, c.distance) << c.bx << "," << c.by;
}

TEST_F(SectorGraphTest, RiverSplitsABlockIntoTwoLandRegionsLinkedOnlyAround) {
    AsciiMap map = AsciiMap::filled(32, 32);
    for (int y = 0; y < 16; ++y) map.set(12, y, '3');  // water, ending inside block row 1
    make(map);
    // Block 1,1 covers tiles 8 to 15 both ways: land at x 8 to 11, water at 12, land again at 13
    // to 15.
    ASSERT_EQ(regionCount(1, 1), 3u);
    SectorRegion* left = regionOf(10, 10);
    SectorRegion* right = regionOf(14, 10);
    SectorRegion* water = regionOf(12, 10);
    ASSERT_TRUE(left && right && water);
    EXPECT_NE(left, right);
    EXPECT_EQ(regionKindOfClass(water->terrainClass), 1);
    auto linked = [](const SectorRegion* a, const SectorRegion* b) {
        return std::find(a->neighbours.begin(), a->neighbours.end(), b) != a->neighbours.end();
    };
    EXPECT_FALSE(linked(left, right));
    // A link means that two regions touch, not that a unit can cross; the flood's move layer
    // decides which neighbours are entered.
    EXPECT_TRUE(linked(left, water));
    // The block below joins both banks, so a ground flood gets across around the river's end.
    sectors().floodRegions(left, kMoveGround, 1, 255, false);
    EXPECT_GT(right->distance, 0);
    EXPECT_EQ(water->distance, -1);
}

TEST_F(SectorGraphTest, BuildingRegionsEndGroundFloodsButNotAirFloods) {
    make(AsciiMap::filled(32, 32));
    Building* wall = buildingAt(16, 1, 1, 30);
    sectors().rebuildSectors(16, 0, 1, 32);
    SectorRegion* wallRegion = regionOf(16, 10);
    ASSERT_TRUE(wallRegion && wallRegion->isBuildingRegion());
    EXPECT_EQ(wallRegion->building, wall);
    struct Case {
        int moveLayer;
        bool pastWall;
    };
    // The wall's own region gets a distance on both layers. A ground flood ends in it, so a
    // building can be reached but not walked through.
    for (const Case& c : {Case{kMoveGround, false}, Case{kMoveAir, true}}) {
        sectors().floodRegions(regionOf(4, 10), c.moveLayer, 1, 255, false);
        EXPECT_GT(wallRegion->distance, 0) << c.moveLayer;
        EXPECT_EQ(regionOf(24, 10)->distance > 0, c.pastWall) << c.moveLayer;
    }
}

TEST_F(SectorGraphTest, GoalInALakeGoesToTheNearestReachedLandBlock) {
    AsciiMap map = AsciiMap::filled(64, 64);
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) map.set(x, y, '3');
    make(map);
    sectors().floodRegions(regionOf(4, 4), kMoveGround, 1, 255, false);
    const BlockChoice onLand = sectors().nearestReachedBlock(tile(4, 4), 1);
    EXPECT_EQ(onLand.bx, 0);
    EXPECT_EQ(onLand.by, 0);
    // Tile 32,32 is in block 4,4. The lake fills blocks 3 and 4 both ways, and the ground flood
    // left them unreached.
    const BlockChoice fromLake = sectors().nearestReachedBlock(tile(32, 32), 1);
    EXPECT_EQ(fromLake.bx, 5);  // the first block of the spiral; none later is strictly nearer
    EXPECT_EQ(fromLake.by, 4);
    // The selector tells which region of the chosen block was reached, as a block can hold
    // several.
    EXPECT_GT(sectors().regionAt(fromLake.bx, fromLake.by, fromLake.selector, 1)->distance, 0);
    // Nothing reached at all: no answer.
    sectors().floodRegions(regionOf(32, 32), kMoveWater, 1, 255, false);
    // The water flood stayed inside the four lake blocks, so taking their distances back by hand
    // leaves no reached block on the map.
    for (auto& r : sectors().blockAt(4, 4, 1)->regions) r->distance = -1;
    for (auto& r : sectors().blockAt(3, 3, 1)->regions) r->distance = -1;
    for (auto& r : sectors().blockAt(3, 4, 1)->regions) r->distance = -1;
    for (auto& r : sectors().blockAt(4, 3, 1)->regions) r->distance = -1;
    EXPECT_FALSE(sectors().nearestReachedBlock(tile(4, 4), 1).found());
}

TEST_F(SectorGraphTest, ThreatGoesToUnalliedSidesInPlayAndKeepsForThreeSeconds) {
    make(AsciiMap::filled(64, 64));
    setAllianceForTest(3, 2, true);
    const unsigned inPlay = 0b0001111;  // sides 0-3
    sectors().updateThreatMap(10, {{20, 20, 2, 40}}, inPlay);
    EXPECT_EQ(sectors().threatAt(0, tile(20, 20)), 40);
    // Side 6 is threatened although its bit is not in the mask, unlike side 4 below.
    EXPECT_EQ(sectors().threatAt(6, tile(20, 20)), 40);
    EXPECT_EQ(sectors().threatAt(2, tile(20, 20)), 0);  // own side
    EXPECT_EQ(sectors().threatAt(3, tile(20, 20)), 0);  // allied with side 2
    EXPECT_EQ(sectors().threatAt(4, tile(20, 20)), 0);  // not in play
    EXPECT_EQ(sectors().threatAt(0, tile(36, 20)), 20);  // half from the next cell
    // An update holds for 3000 ms from its time, here 10: at 3009 the new sources are ignored, at
    // 3010 they replace the old value instead of adding to it.
    sectors().updateThreatMap(3009, {{20, 20, 2, 90}}, inPlay);
    EXPECT_EQ(sectors().threatAt(0, tile(20, 20)), 40);
    sectors().updateThreatMap(3010, {{20, 20, 2, 90}}, inPlay);
    EXPECT_EQ(sectors().threatAt(0, tile(20, 20)), 90);
}

TEST_F(SectorGraphTest, HugeThreatSaturatesAndWeightedFloodStaysOrdered) {
    make(AsciiMap::filled(64, 64));
    // Forty sources of 30000 on one tile sum to 1200000, so the cell has to be clamped before its
    // half goes to the neighbouring cell.
    std::vector<ThreatSource> army(40, ThreatSource{36, 36, 1, 30000});
    sectors().updateThreatMap(10, army, 0b11);
    EXPECT_EQ(sectors().threatAt(0, tile(36, 36)), kThreatLimit);
    EXPECT_EQ(sectors().threatAt(0, tile(20, 36)), kThreatLimit / 2);  // half of the saturated cell
    sectors().floodRegions(regionOf(4, 4), kMoveGround, 1, 0, true);
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx) {
            const SectorRegion* r = sectors().regionAt(bx, by, 0, 1);
            ASSERT_GE(r->distance, 1) << bx << "," << by;
            // The first step away from the start may add just 1, which is below the lower bound
            // checked here.
            if (!r->parent || !r->parent->parent) continue;  // the start keeps distance 1
            EXPECT_GE(r->distance - r->parent->distance, 2);
            EXPECT_LE(r->distance - r->parent->distance, kMaxFloodStep);
        }
}

TEST_F(SectorGraphTest, SideFloodResetsItsBuildingsAndStampsReachedOnes) {
    make(AsciiMap::filled(32, 32));
    Building* own = buildingAt(20, 4, 2, 2, 1);
    Building* far = buildingAt(4, 20, 2, 2, 1);  // beyond the wall
    own->joinSideList();
    far->joinSideList();
    // 77 is a leftover that the flood must overwrite on both buildings, with a distance or with
    // -1.
    own->waitCount = far->waitCount = 77;
    sectors().rebuildSectors(0, 0, 32, 32);
    // These cells are marked straight in the grid; the regions learn of them through the rebuild
    // of column 16 that follows.
    for (int y = 1; y < 31; ++y) grid().markBuildingCell(*building(2), 16, y);  // a wall between
    sectors().rebuildSectors(16, 0, 1, 32);
    sectors().floodForSide(registry(), regionOf(24, 10), 1);
    EXPECT_EQ(own->waitCount, regionOf(20, 4)->distance);
    EXPECT_GT(own->waitCount, 0);
    EXPECT_EQ(far->waitCount, -1);
}

}  // namespace
