#include <gtest/gtest.h>

#include "path_fixture.h"
#include "world/placement.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::tile;

// A text map with ground heights and a fog of war; a point's tile is the point itself.
class SiteMap final : public world::MapQueries, public PlacementView {
public:
    explicit SiteMap(AsciiMap map) : map_(std::move(map)), heights_(static_cast<size_t>(map_.mapWidth() * map_.mapHeight())) {}
    int mapWidth() const override { return map_.mapWidth(); }
    int mapHeight() const override { return map_.mapHeight(); }
    uint8_t tileTerrainKind(int x, int y) const override { return map_.tileTerrainKind(x, y); }
    int tileWalkable(int x, int y) const override { return map_.tileWalkable(x, y); }
    int tileHeight(int x, int y) const override {
        return x >= 0 && y >= 0 && x < mapWidth() && y < mapHeight() ? heights_[static_cast<size_t>(y * mapWidth() + x)] : 0;
    }
    PackedTile screenToTile(int px, int py) const override { return tile(px, py); }
    bool fogOfWarOn() const override { return fog; }
    bool isCellVisible(int x, int) const override { return x < 20; }

    void raise(int x0, int y0, int w, int h, int height) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) heights_[static_cast<size_t>(y * mapWidth() + x)] = height;
    }
    bool fog = false;

private:
    AsciiMap map_;
    std::vector<int> heights_;
};

class PlacementTest : public testsupport::PathTest {
protected:
    void makeSite(AsciiMap map) {
        site_ = std::make_unique<SiteMap>(std::move(map));
        ASSERT_TRUE(grid().createMovementGrid(site_.get(), site_->mapWidth(), site_->mapHeight()));
        context_ = std::make_unique<PathContext>(grid());
        context_->rebuildPathGrid();
    }
    bool place(const char* code, int x, int y, const GameObject* except = nullptr, bool sight = false) {
        return canPlaceAt(grid(), *site_, rules::makeTypeCode(code), x, y, except, sight);
    }
    std::unique_ptr<SiteMap> site_;
};

TEST_F(PlacementTest, BuildingRefusals) {
    makeSite(AsciiMap::filled(32, 32));
    buildingType("BHUT", 3, 3);
    site_->raise(20, 10, 1, 3, 2);  // column 20 lies higher
    Unit* standing = unit(0);
    grid().markUnitFootprint(*standing, 14, 20, 1, 1, 0);
    struct Case {
        int x, y;
        const GameObject* except;
        bool fits;
    };
    const Case cases[] = {
        {10, 10, nullptr, true},      // columns 9-11, rows 10-12
        {20, 10, nullptr, false},     // crosses two ground heights
        {14, 18, nullptr, false},     // a unit on row 20
        {14, 18, standing, true},     // ... that is the except object
        {14, 21, nullptr, true},
    };
    for (const Case& c : cases) EXPECT_EQ(place("BHUT", c.x, c.y, c.except), c.fits) << c.x << "," << c.y;

    // Each cell of the footprint (columns 9-11, rows 10-12) refuses when taken; its neighbours do not.
    for (int y = 9; y <= 13; ++y)
        for (int x = 8; x <= 12; ++x) {
            grid().markGridRect(x, y, 1, 1);
            EXPECT_EQ(place("BHUT", 10, 10), !(x >= 9 && x <= 11 && y >= 10 && y <= 12)) << x << "," << y;
            grid().cellAt(x, y, 0)->flags = 0;
        }

    // An anchor on the border row is refused without touching the flag.
    ASSERT_TRUE(place("BHUT", 10, 10));
    EXPECT_FALSE(place("BHUT", 10, 0));
    EXPECT_TRUE(lastPlacementOk());
}

TEST_F(PlacementTest, BuildingsNeedAllowedTerrainAndSight) {
    AsciiMap map = AsciiMap::filled(32, 32);
    map.set(6, 6, '5');
    map.set(6, 16, '#');
    makeSite(map);
    buildingType("BHUT", 3, 3);
    EXPECT_FALSE(place("BHUT", 6, 5));
    EXPECT_FALSE(place("BHUT", 6, 15));
    EXPECT_TRUE(place("BHUT", 22, 5, nullptr, true));
    site_->fog = true;
    EXPECT_FALSE(place("BHUT", 22, 5, nullptr, true));  // explored but not seen
    EXPECT_TRUE(place("BHUT", 22, 5, nullptr, false));
}

TEST_F(PlacementTest, UnitFootprintsAtTheMapEdge) {
    makeSite(AsciiMap::filled(16, 16));
    armyType("AOGR", 3, kMoveGround);
    struct Case {
        int x, y;
        bool fits;
    };
    // Rows past the top or bottom edge refuse at once; the border tiles themselves are never walkable.
    for (const Case& c : {Case{2, 8, true}, Case{13, 8, true}, Case{1, 8, false}, Case{8, 0, false},
                          Case{8, 15, false}, Case{8, 2, true}, Case{8, 13, true}}) {
        EXPECT_EQ(place("AOGR", c.x, c.y), c.fits) << c.x << "," << c.y;
        EXPECT_EQ(lastPlacementOk(), c.fits);
    }
}

TEST_F(PlacementTest, SiteSearchNeedsTheMarginArea) {
    AsciiMap map = AsciiMap::filled(64, 64, '#');
    for (int y = 10; y < 19; ++y)
        for (int x = 10; x < 19; ++x) map.set(x, y, '.');  // a free 9 x 9 area
    for (int y = 30; y < 38; ++y)
        for (int x = 30; x < 38; ++x) map.set(x, y, '.');  // a free 8 x 8 area
    makeSite(map);
    buildingType("BKEP", 4, 4);
    buildingType("BWTA", 1, 1);
    const rules::TypeCode keep = rules::makeTypeCode("BKEP"), wall = rules::makeTypeCode("BWTA");
    EXPECT_EQ(findBuildingSite(grid(), keep, 0, 0, 60, 60, tile(30, 30), nullptr), tile(14, 14));
    EXPECT_EQ(findBuildingSite(grid(), keep, 25, 25, 20, 20, tile(30, 30), nullptr), kNoTile);
    // A wall piece needs only 2 x 2, so the nearer area wins.
    EXPECT_NE(findBuildingSite(grid(), wall, 25, 25, 20, 20, tile(30, 30), nullptr), kNoTile);
    // Reserving the 9 x 9 area takes it away.
    grid().reserveRect(12, 12, 1, 1);
    EXPECT_EQ(findBuildingSite(grid(), keep, 0, 0, 60, 60, tile(30, 30), nullptr), kNoTile);
    // A rectangle past the plane size is clamped, not overrun.
    EXPECT_EQ(findBuildingSite(grid(), wall, -500, -500, 5000, 5000, tile(30, 30), nullptr), kNoTile);
}

}  // namespace
