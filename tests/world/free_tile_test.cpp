#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "path_fixture.h"
#include "world/free_tile.h"

namespace {

using namespace world;
using testsupport::tile;

// The test map's terrain with ground heights of its own.
class HeightView final : public world::MapQueries {
public:
    explicit HeightView(const world::MapQueries& map) : map_(map) {}
    int mapWidth() const override { return map_.mapWidth(); }
    int mapHeight() const override { return map_.mapHeight(); }
    uint8_t tileTerrainKind(int x, int y) const override { return map_.tileTerrainKind(x, y); }
    int tileWalkable(int x, int y) const override { return map_.tileWalkable(x, y); }
    int tileHeight(int x, int y) const override {
        auto it = heights.find({x, y});
        return it == heights.end() ? 0 : it->second;
    }
    std::map<std::pair<int, int>, int> heights;

private:
    const world::MapQueries& map_;
};

class FreeTileTest : public testsupport::PathTest {
protected:
    PackedTile find(int x, int y, int layer = kMoveGround, int size = 1) {
        FreeTileQuery q;
        q.x = x;
        q.y = y;
        q.layer = layer;
        q.size = size;
        q.excluded = excluded.data();
        q.excludedCount = static_cast<int>(excluded.size());
        return findFreeTileNear(grid(), &sectors(), q);
    }
    PackedTile findInArea(int x, int y, PackedTile start) {
        FreeTileQuery q;
        q.x = x;
        q.y = y;
        q.sameArea = true;
        q.areaStart = start;
        return findFreeTileNear(grid(), &sectors(), q);
    }
    // Building cells on every tile of the square of radius r around (cx, cy) except the given.
    void blockSquare(int cx, int cy, int r, const std::set<std::pair<int, int>>& open = {}) {
        Building* b = building(1);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (!open.count({x, y})) grid().markBuildingCell(*b, x, y);
    }
    std::vector<PackedTile> excluded;
};

// A tile that will do answers itself, whatever else is around.
TEST_F(FreeTileTest, AcceptableTileAnswersItself) {
    make(testsupport::AsciiMap::filled(20, 20));
    mover(armyType("AFOO", 1, kMoveGround), 5, 5);  // a unit's cell does not refuse
    struct Case {
        int x, y, layer, size;
    } cases[] = {{5, 5, kMoveGround, 1}, {8, 8, kMoveGround, 2}, {8, 8, kMoveAir, 3}, {12, 3, kMoveAmphibious, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.layer);
        EXPECT_EQ(find(c.x, c.y, c.layer, c.size), tile(c.x, c.y));
    }
}

// What refuses the point itself, and which neighbour is taken instead: the lowest cost, the
// first in spiral order (east, south, west, north ...) on equal costs.
TEST_F(FreeTileTest, RefusedPointTakesTheCheapestNeighbourFirstOnTies) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> buildings;  // building cells
        bool markedWithoutObject;                    // the point is kept free of placement
        std::vector<std::pair<int, int>> raised;     // tiles one height step up
        std::vector<PackedTile> excluded;
        PackedTile expected;
    } cases[] = {
        {"building on the point", {{5, 5}}, false, {}, {}, tile(6, 5)},
        {"point marked without object", {}, true, {}, {}, tile(6, 5)},
        {"east taken, south next though found later", {{5, 5}, {6, 5}}, false, {}, {}, tile(5, 6)},
        {"east higher up", {{5, 5}}, false, {{6, 5}}, {}, tile(5, 6)},
        {"east excluded", {{5, 5}}, false, {}, {tile(6, 5)}, tile(5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(testsupport::AsciiMap::filled(20, 20));
        HeightView heights(map_);
        for (auto [x, y] : c.raised) heights.heights[{x, y}] = 1;
        grid().view = &heights;
        Building* b = building(1);
        for (auto [x, y] : c.buildings) grid().markBuildingCell(*b, x, y);
        if (c.markedWithoutObject) grid().markGridRect(5, 5, 1, 1);
        excluded = c.excluded;
        EXPECT_EQ(find(5, 5), c.expected);
        grid().view = &map_;
    }
}

// Terrain the mover cannot stand on is passed over: water for walkers, land for boats.
TEST_F(FreeTileTest, TerrainOfTheLayerDecides) {
    make(testsupport::AsciiMap({"..........", "..........", "..333.....", "..333.....", "..333.....", ".........."}));
    EXPECT_EQ(find(3, 3, kMoveGround), tile(5, 3));
    EXPECT_EQ(find(3, 3, kMoveWater), tile(3, 3));
    EXPECT_EQ(find(6, 3, kMoveWater), tile(4, 3));
}

// The spiral looks at eleven more tiles after its first find and no further.
TEST_F(FreeTileTest, SearchStopsElevenTilesAfterTheFirstFind) {
    make(testsupport::AsciiMap::filled(30, 30));
    HeightView heights(map_);
    heights.heights[{16, 15}] = 2;  // the first find, east of the point: cost 18
    grid().view = &heights;
    // Open: the first find, (2, 2) away (twelfth tile of the spiral, cost 6) and (1, 2) away
    // (thirteenth, cost 5, one past the end of the search).
    blockSquare(15, 15, 3, {{16, 15}, {17, 17}, {16, 17}});
    EXPECT_EQ(find(15, 15), tile(17, 17));
    grid().view = &map_;
}

// Before the first find the step counter grows twice as fast; a point walled in beyond six
// tiles finds nothing, though open ground lies just past the wall.
TEST_F(FreeTileTest, SearchGivesUpWithinItsStepLimit) {
    make(testsupport::AsciiMap::filled(40, 40));
    blockSquare(20, 20, 5);
    EXPECT_NE(find(20, 20), kNoTile);
    make(testsupport::AsciiMap::filled(40, 40));
    blockSquare(20, 20, 6);
    EXPECT_EQ(find(20, 20), kNoTile);
}

// A lake with an island: searches limited to the start's area never leave it.
TEST_F(FreeTileTest, SameAreaNeverAnswersAnotherArea) {
    std::vector<std::string> rows(24, std::string(24, '.'));
    for (int y = 6; y <= 16; ++y)
        for (int x = 6; x <= 16; ++x) rows[y][x] = '3';
    for (int y = 10; y <= 12; ++y)
        for (int x = 10; x <= 12; ++x) rows[y][x] = '.';
    make(testsupport::AsciiMap(rows));
    ASSERT_TRUE(sectors().built());
    // From the water next to the island: the island for an islander, the shore for the others.
    EXPECT_EQ(findInArea(13, 11, tile(11, 11)), tile(12, 11));
    const PackedTile shore = findInArea(9, 11, tile(2, 2));
    ASSERT_NE(shore, kNoTile);
    EXPECT_TRUE(packedTileX(shore) < 6 || packedTileX(shore) > 16 || packedTileY(shore) < 6 || packedTileY(shore) > 16);
    // With the island built over, its people find nothing; without the limit the shore answers.
    blockSquare(11, 11, 1);
    EXPECT_EQ(findInArea(11, 11, kNoTile), kNoTile);
    EXPECT_NE(find(11, 11), kNoTile);
}

}  // namespace
