// The game view's answers to the parts that ask it through interfaces: the sprite drawing and the
// decals, the figures' defaults and placement at a point of the view.
#include "view/view_services.h"

#include "core/game_clock.h"
#include "core/settings.h"
#include "gfx/decals.h"
#include "gfx/sprite_set.h"
#include "terrain_fixture.h"
#include "world/figures/figure_services.h"

#include <gtest/gtest.h>

namespace {

using terraintest::packType;

// A 64 x 64 map of the test ground (tile (x, y) of a type: height x * 10 + y, kind x, walkable y
// odd) seen through an 800 x 456 view moved to tile (10, 7), with an empty redraw list.
class ViewServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.writePack("Grassland", {packType("TGX0", 0, 0)});
        view = view::createGameView(800, false, 64, 64);
        ASSERT_NE(view, nullptr);
        view->setViewTarget(10, 7);
        view->updateView();
        view->redrawList().clear();
    }
    void TearDown() override { view::freeGameView(); }

    // The redraw list's active rectangles as (left, top, right, bottom).
    std::vector<std::array<int, 4>> redrawRects() const {
        std::vector<std::array<int, 4>> rects;
        const view::RedrawList& list = view->redrawList();
        for (int i = 0; i < list.count; ++i)
            if (list.active[i]) rects.push_back({list.rects[i].left, list.rects[i].top, list.rects[i].right, list.rects[i].bottom});
        return rects;
    }

    terraintest::TerrainHarness harness;
    view::GameView* view = nullptr;
};

using Rects = std::vector<std::array<int, 4>>;

TEST_F(ViewServicesTest, SpriteDrawingAsksTheInstalledView) {
    gfx::SpriteViewServices& services = gfx::spriteViewServices();
    EXPECT_TRUE(services.gameViewExists());
    EXPECT_EQ(services.viewX(1), 10) << "unit 1 is tiles for the sprite drawing";
    EXPECT_EQ(services.viewY(1), 7);
    EXPECT_EQ(services.viewX(2), 320);
    EXPECT_EQ(services.viewY(2), 168);
    EXPECT_EQ(services.viewWidthTiles(), 25);
    EXPECT_EQ(services.viewHeightTiles(), 19);
    EXPECT_EQ(services.viewWidthPixels(), 800);
    EXPECT_EQ(services.viewHeightPixels(), 456);
    // Tile (13, 5) is tile (3, 5) of the block's type.
    EXPECT_EQ(services.tileTerrainKind(13, 5), 3);
    EXPECT_EQ(services.tileWalkable(13, 5), 1);
    EXPECT_EQ(services.tileWalkable(13, 4), 0);
    EXPECT_EQ(services.tileWalkable(-1, 5), 0);
    // Sight stays with the fog of war: without it every tile is visible.
    EXPECT_TRUE(services.isCellVisible(0, 0));
    services.addDirtyRect(3, 5, 10, 10, 1);
    EXPECT_EQ(redrawRects(), (Rects{{0, 5, 16, 15}}));

    view::freeGameView();
    view = nullptr;
    EXPECT_FALSE(gfx::spriteViewServices().gameViewExists()) << "freeing the view puts the defaults back";
}

TEST_F(ViewServicesTest, ADecalInvalidatesItsTileOfTheMovedView) {
    gfx::SpriteSet set(16, 1 << 20);
    set.addAnimationCount(0, 4);
    const char* codes[4] = {"EDFS", "EDBL", "EDBA", "EDBD"};
    for (int i = 0; i < 4; ++i) set.registerAnimation(0, i, gfx::spriteCode(codes[i]), nullptr);
    const core::Preferences saved = core::preferences();
    core::preferences().decals = 1;
    gfx::GroundDecals decals;
    ASSERT_TRUE(decals.initDecals(gfx::kDecalKindCapacity, 16));
    decals.registerDecalKinds(set);
    // Tile (12, 9): walkable, two columns and rows into the view.
    ASSERT_TRUE(decals.addDecal(decals.kindIndexes().permanent[0], 12, 9, nullptr));
    core::preferences() = saved;
    EXPECT_EQ(redrawRects(), (Rects{{64, 48, 96, 72}}));
}

TEST_F(ViewServicesTest, FiguresAskTheProgramsView) {
    world::FigureServices defaults;
    EXPECT_TRUE(defaults.viewExists());
    const world::FigureRect tiles = defaults.viewTiles();
    EXPECT_EQ(tiles.x, 10);
    EXPECT_EQ(tiles.y, 7);
    EXPECT_EQ(tiles.width, 25);
    EXPECT_EQ(tiles.height, 19);
    const world::FigureRect pixels = defaults.viewPixels();
    EXPECT_EQ(pixels.x, 320);
    EXPECT_EQ(pixels.y, 168);
    EXPECT_EQ(pixels.width, 800);
    EXPECT_EQ(pixels.height, 456);
    EXPECT_EQ(defaults.mapWidth(), 64);
    EXPECT_EQ(defaults.mapHeight(), 64);
    EXPECT_EQ(defaults.groundHeight(15, 3), 53);  // tile (5, 3) of the type
    EXPECT_EQ(defaults.terrainKind(15, 3), 5);
    EXPECT_EQ(defaults.groundHeight(-1, 3), 0);
    // Merged with a near rectangle.
    defaults.addDirtyRect(0, 0, 8, 8);
    defaults.addDirtyRect(40, 40, 8, 8);
    EXPECT_EQ(redrawRects(), (Rects{{0, 0, 48, 48}}));

    view::freeGameView();
    view = nullptr;
    EXPECT_FALSE(defaults.viewExists());
    EXPECT_EQ(defaults.viewTiles().width, 0);
    EXPECT_EQ(defaults.groundHeight(15, 3), 0);
    EXPECT_EQ(defaults.mapWidth(), 0) << "without a view or a movement grid";
    defaults.addDirtyRect(0, 0, 8, 8);  // nothing to redraw
}

TEST_F(ViewServicesTest, PlacementFindsTheTileUnderAPointOfTheView) {
    const view::GameViewPlacement placement(*view);
    struct Case {
        int px, py, tx, ty;
    };
    const Case cases[] = {{0, 0, 10, 7}, {31, 23, 10, 7}, {32, 24, 11, 8}, {-1, -1, 10, 7}, {799, 455, 34, 25}};
    for (const Case& c : cases) {
        const world::PackedTile tile = placement.screenToTile(c.px, c.py);
        EXPECT_EQ(world::packedTileX(tile), c.tx) << c.px << "," << c.py;
        EXPECT_EQ(world::packedTileY(tile), c.ty) << c.px << "," << c.py;
    }
    EXPECT_FALSE(placement.fogOfWarOn());
    EXPECT_TRUE(placement.isCellVisible(0, 0));
}

}  // namespace
