// The game view: construction and its sizes, the scroll target's clamping, the map size and its
// class, coordinate conversion, and the creator that installs and frees the program's view.
#include "view/view_services.h"
#include "view/view_overlays.h"

#include "core/revision.h"
#include "core/settings.h"
#include "terrain_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terraintest::packType;
using terraintest::PackType;

// A test pack whose first type is not the default ground, so that finding it by code counts.
std::vector<PackType> groundTypes() { return {packType("TGR1", 0, 0), packType("TGX0", 0, 8), packType("TBIG", 1, 16)}; }

// Gives each test a terrain pack on a headless display and puts back the program-wide state it may
// change: the installed view, the preferences and the revision. The pack has to be written before
// a view is created, because construction looks up the default ground in it to fill the map's
// blocks.
class GameViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPrefs = core::preferences();
        harness.writePack("Grassland", groundTypes());
    }
    // Runs while the harness member is still alive, so the view goes before the display and
    // terrain pack it was built on. The revision is reset because a test may end on Earlier, which
    // would shrink the largest map the next test can create.
    void TearDown() override {
        view::freeGameView();
        core::preferences() = savedPrefs;
        core::setRevision(core::RevisionId::Current);
    }
    // A valid view of the game layout for a screen width over a map.
    view::GameView& create(int screenWidth, int mapWidth, int mapHeight, bool editor = false) {
        view::GameView* made = view::createGameView(screenWidth, editor, mapWidth, mapHeight);
        // The creator answers null for a refused map. ADD_FAILURE records that without leaving the
        // function, so a static, never constructed view is returned to keep the caller's reference
        // valid while the test goes on to fail.
        if (made) return *made;
        ADD_FAILURE() << "no view for " << mapWidth << " x " << mapHeight;
        static view::GameView none;
        return none;
    }
    // Moves the view to its scroll target, as the next frame does.
    static void moveTo(view::GameView& view, int left, int top) {
        view.setViewTarget(left, top);
        view.updateView();
    }

    terraintest::TerrainHarness harness;
    core::Preferences savedPrefs;
};

// A tile is 32 x 24 pixels and a partly visible row is not counted: 456 / 24 gives 19 rows, while
// the editor's 448 / 24 leaves a remainder and gives 18. The editor keeps the 800 x 600 layout
// even when asked for 1600.
TEST_F(GameViewTest, LayoutsGiveTheViewSizeInTiles) {
    struct Case {
        int screenWidth;
        bool editor;
        int screenHeight, viewHeight, tilesWide, tilesHigh;
    };
    const Case cases[] = {
        {800, false, 600, 456, 25, 19},   {800, true, 600, 448, 25, 18},    {1024, false, 768, 624, 32, 26},
        {1280, false, 1024, 880, 40, 36}, {1600, false, 1200, 1056, 50, 44}, {1600, true, 600, 448, 25, 18},
        {640, false, 600, 456, 25, 19},  // any other width: the 800 layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + (c.editor ? " editor" : " game"));
        view::GameView& view = create(c.screenWidth, 64, 64, c.editor);
        const int width = c.editor || c.screenWidth == 640 ? 800 : c.screenWidth;
        EXPECT_EQ(view.screenRect().width, width);
        EXPECT_EQ(view.screenRect().height, c.screenHeight);
        EXPECT_EQ(view.viewWidthPixels(), width);
        EXPECT_EQ(view.viewHeightPixels(), c.viewHeight);
        EXPECT_EQ(view.viewWidthTiles(), c.tilesWide);
        EXPECT_EQ(view.viewHeightTiles(), c.tilesHigh);
    }
}

TEST_F(GameViewTest, ConstructionSetsUpTheFrameStateAndEveryMapBlock) {
    // Set before the view is created, since the option is copied at creation. TearDown restores
    // the saved preferences.
    core::preferences().waterAnimation = 1;
    view::GameView& view = create(800, 45, 21);
    EXPECT_EQ(view::gameView(), &view);
    EXPECT_TRUE(view.isGameViewValid());
    EXPECT_FALSE(view.isWorldLoaded());
    EXPECT_TRUE(view.waterAnimation()) << "the creator copies the WaterAnimation option";
    // A previous position of -1 means that no frame has been drawn yet. Together with the full
    // redraw flag it makes the first frame draw the whole view instead of moving an old image.
    EXPECT_EQ(view.previousViewX(), -1);
    EXPECT_EQ(view.previousViewY(), -1);
    EXPECT_EQ(view.redrawList().fullRedraw, 1);
    EXPECT_EQ(view.redrawList().count, 0);
    EXPECT_EQ(view.overlays().resourceCounters().layout(), 4);
    EXPECT_EQ(view.blockGrid(), view::kViewBlocks);
    EXPECT_EQ(view.mapWidth(), 45);
    EXPECT_EQ(view.mapHeight(), 21);
    EXPECT_EQ(view.terrain().pictureBudget(), core::memoryBudgets().viewBudget);

    // The map's 5 x 3 blocks show the default ground; the blocks beyond stay empty.
    const int ground = view.terrain().findTerrainType(view::terrainCodeOf("TGX0"));
    // The index must be above 0, because empty blocks also have index 0 and the checks below could
    // not tell them from ground.
    ASSERT_GT(ground, 0);
    const view::TerrainSystem& terrain = view.terrain();
    // Goes one column and one row past the map's 5 x 3 blocks, to see both sides of the edge. The
    // 21 rows of tiles do not fill the third row of blocks, yet that row must hold ground too.
    for (int bx = 0; bx < 6; ++bx) {
        for (int by = 0; by < 4; ++by) {
            const view::MapBlock* block = terrain.block(bx, by);
            ASSERT_NE(block, nullptr);
            const bool inside = bx < 5 && by < 3;
            EXPECT_EQ(block->index, inside ? ground : 0) << bx << "," << by;
            EXPECT_EQ(block->code, inside ? view::terrainCodeOf("TGX0") : 0u) << bx << "," << by;
        }
    }
    // Tile (44, 20) is the last one of the 45 x 21 map, so this reads the corner block through the
    // tile lookup instead of by block number.
    EXPECT_EQ(terrain.tileTerrainCode(44, 20), view::terrainCodeOf("TGX0"));
}

// Stands outside the fixture because it needs a pack without TGX0. The lookup by code then finds
// nothing, and the blocks fall back to index 0, here TRK1. The view is constructed directly, so
// the program's view is not touched.
TEST(GameViewGround, WithoutTheDefaultGroundBlocksShowTypeZero) {
    terraintest::TerrainHarness harness;
    harness.writePack("Rock", {packType("TRK1", 0, 0), packType("TRK2", 0, 8)});
    view::GameView view;
    view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 20, 20);
    ASSERT_TRUE(view.isGameViewValid());
    for (int bx = 0; bx < 2; ++bx)
        for (int by = 0; by < 2; ++by) EXPECT_EQ(view.terrain().block(bx, by)->index, 0) << bx << "," << by;
    EXPECT_EQ(view.tileHeight(15, 15), 0);
}

// A side may be 1 to 640 tiles in the current revision and up to 320 in the earlier one. Width and
// height are tested apart, so that a check on just one of them would show.
TEST_F(GameViewTest, MapsTheBlockGridCannotHoldAreRefused) {
    struct Case {
        core::RevisionId revision;
        int width, height;
        bool valid;
    };
    const Case cases[] = {
        {core::RevisionId::Current, 640, 640, true}, {core::RevisionId::Current, 641, 64, false},
        {core::RevisionId::Current, 64, 641, false}, {core::RevisionId::Current, 0, 64, false},
        {core::RevisionId::Current, 64, -10, false}, {core::RevisionId::Earlier, 320, 320, true},
        {core::RevisionId::Earlier, 321, 64, false}, {core::RevisionId::Earlier, 64, 384, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The revision must be set before either view is created, as it decides the size of the
        // block grid a view gets.
        core::setRevision(c.revision);
        // A valid view is installed first in each case, so that a refusal has something to leave
        // in place.
        view::GameView* before = view::createGameView(800, false, 64, 64);
        ASSERT_NE(before, nullptr);
        view::GameView* made = view::createGameView(800, false, c.width, c.height);
        EXPECT_EQ(made != nullptr, c.valid);
        if (!made) {
            EXPECT_EQ(view::gameView(), before) << "a refused view leaves the one before in place";
            continue;
        }
        EXPECT_EQ(view::gameView(), made);
        EXPECT_EQ(made->blockGrid(), c.revision == core::RevisionId::Earlier ? view::kViewBlocksEarlier : view::kViewBlocks);
        // The map's last block is set: the whole grid is in use.
        EXPECT_EQ(made->terrain().tileTerrainCode(c.width - 1, c.height - 1), view::terrainCodeOf("TGX0"));
    }
    // Constructed directly, the view stays not valid.
    view::GameView direct;
    // The loop ends on the earlier revision, but a width of 1000 is beyond the limit of both, so
    // the result does not depend on it.
    direct.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 1000, 64);
    EXPECT_FALSE(direct.isGameViewValid());
}

// The largest target is the map size less the view size less 1, and never below 0. For 800 pixels
// on a 64-tile map that is 64 - 25 - 1 = 38 across and 64 - 19 - 1 = 44 down. On a 25-tile map the
// column gives -1, held at 0, while the row may still reach 5.
TEST_F(GameViewTest, ScrollTargetIsClampedSoTheLastColumnAndRowStayOut) {
    struct Case {
        int screenWidth, mapSize, left, top, wantLeft, wantTop;
    };
    const Case cases[] = {
        {800, 64, 100, 100, 38, 44},  {800, 64, -5, -5, 0, 0},    {800, 64, 38, 44, 38, 44},
        {800, 64, 39, 45, 38, 44},    {800, 64, 37, 43, 37, 43},  {1600, 64, 100, 100, 13, 19},
        {1600, 40, 100, 100, 0, 0},   {1600, 40, 5, 3, 0, 0},      // a map no larger than the view
        {800, 25, 1, 1, 0, 1},        {800, 26, 9, 9, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " map " + std::to_string(c.mapSize) + " at " +
                     std::to_string(c.left) + "," + std::to_string(c.top));
        view::GameView& view = create(c.screenWidth, c.mapSize, c.mapSize);
        // A target that had to be clamped still counts as success; the caller learns of the change
        // only by reading the target back.
        EXPECT_TRUE(view.setViewTarget(c.left, c.top));
        EXPECT_EQ(view.scrollTargetX(), c.wantLeft);
        EXPECT_EQ(view.scrollTargetY(), c.wantTop);
        EXPECT_TRUE(view.scrollViewTo(c.left, c.top));
        EXPECT_EQ(view.scrollTargetX(), c.wantLeft);
        EXPECT_EQ(view.scrollTargetY(), c.wantTop);
    }
}

TEST_F(GameViewTest, CentringAndTheCentreTile) {
    view::GameView& view = create(800, 64, 64);  // 25 x 19 tiles
    EXPECT_TRUE(view.centreViewOn(0, 0));
    EXPECT_EQ(view.scrollTargetX(), 0);
    EXPECT_EQ(view.scrollTargetY(), 0);
    // Half the view, rounded down, is taken off: 30 - 12 = 18 and 30 - 9 = 21. For tile 63 the
    // same sum gives 51 and 54, which the clamping brings back to 38 and 44.
    view.centreViewOn(30, 30);
    EXPECT_EQ(view.scrollTargetX(), 18);
    EXPECT_EQ(view.scrollTargetY(), 21);
    view.centreViewOn(63, 63);
    EXPECT_EQ(view.scrollTargetX(), 38);
    EXPECT_EQ(view.scrollTargetY(), 44);

    // The position moves to the target only with the next frame's update.
    EXPECT_EQ(view.viewX(), 0);
    moveTo(view, 18, 21);
    // The centre adds the same halves back, 18 + 12 and 21 + 9, so it returns the tile that was
    // centred on.
    EXPECT_EQ(view.viewCentreX(), 30);
    EXPECT_EQ(view.viewCentreY(), 30);
    EXPECT_EQ(view.viewX(0), 18);
    EXPECT_EQ(view.viewY(0), 21);
    // Argument 0 gives the position in tiles; 1 and 2 both give it in pixels, here 576 across and
    // 504 down.
    EXPECT_EQ(view.viewX(1), 18 * 32);
    EXPECT_EQ(view.viewX(2), 18 * 32);
    EXPECT_EQ(view.viewY(1), 21 * 24);
    EXPECT_EQ(view.viewY(2), 21 * 24);
}

TEST_F(GameViewTest, ConversionsTruncateTowardZero) {
    view::GameView& view = create(800, 64, 64);
    int x = 0, y = 0;
    // The view is still at (0, 0), so the result is the bare division: -1 / 32 and -31 / 32 are 0,
    // and only -32 gives -1. A shift or a floor would change the answer for pixels just outside
    // the view.
    view.screenToTile(-1, 0, x, y);
    EXPECT_EQ(x, 0) << "truncation toward zero, not -1";
    EXPECT_EQ(y, 0);
    view.screenToTile(-31, -23, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    view.screenToTile(-32, -24, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    moveTo(view, 10, 7);
    view.screenToTile(0, 0, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 7);
    // 95 / 32 = 2 and 47 / 24 = 1 are added to the view's position (10, 7), giving tile (12, 8).
    view.screenToTile(95, 47, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 8);
    // The result includes half a tile, 16 across and 12 down, on top of the view's position and
    // the screen offset: 341 and 186.
    view.screenToWorldPixel(5, 6, x, y);
    EXPECT_EQ(x, 10 * 32 + 5 + 16);
    EXPECT_EQ(y, 7 * 24 + 6 + 12);
    view.tileToScreen(12, 8, x, y);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 24);
    // A tile left of or above the view gets negative coordinates; nothing is clamped to the
    // screen.
    view.tileToScreen(9, 6, x, y);
    EXPECT_EQ(x, -32);
    EXPECT_EQ(y, -24);
    view::GameView::tileCentrePixel(3, 4, x, y);
    EXPECT_EQ(x, 3 * 32 + 16);
    EXPECT_EQ(y, 4 * 24 + 12);
    view::GameView::pixelToTile(95, 71, x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    view::GameView::pixelToTile(-5, -5, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Only the width selects the class, by exact match, and the classes do not rise with it: 320 gives
// 5 but 384 gives 4. A width with no class is still accepted and stored, and the class stays as it
// was. In the earlier revision 320 is such a width.
TEST_F(GameViewTest, MapSizeSetsTheSizeClassByWidth) {
    struct Case {
        core::RevisionId revision;
        int width;
        int sizeClass;  // -1: left as it was
    };
    const Case cases[] = {
        {core::RevisionId::Current, 64, 0},   {core::RevisionId::Current, 128, 1}, {core::RevisionId::Current, 192, 2},
        {core::RevisionId::Current, 256, 3},  {core::RevisionId::Current, 384, 4}, {core::RevisionId::Current, 320, 5},
        {core::RevisionId::Current, 512, 7},  {core::RevisionId::Current, 448, -1}, {core::RevisionId::Current, 100, -1},
        {core::RevisionId::Earlier, 64, 0},   {core::RevisionId::Earlier, 128, 1}, {core::RevisionId::Earlier, 192, 2},
        {core::RevisionId::Earlier, 256, 3},  {core::RevisionId::Earlier, 320, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.revision == core::RevisionId::Earlier ? " earlier" : ""));
        core::setRevision(c.revision);
        view::GameView& view = create(800, 64, 64);
        // Puts the class at 3 first, so that a width without a class has a known value to leave
        // unchanged.
        ASSERT_TRUE(view.setMapSize(256, 128));
        ASSERT_EQ(view.sizeClass(), 3);
        EXPECT_TRUE(view.setMapSize(c.width, 80));
        EXPECT_EQ(view.sizeClass(), c.sizeClass < 0 ? 3 : c.sizeClass);
        int width = 0, height = 0;
        view.storeMapSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 80);
    }
}

TEST_F(GameViewTest, MapSizesBeyondTheGridAreRefusedAndChangeNothing) {
    view::GameView& view = create(800, 64, 64);
    view.setMapSize(128, 128);
    // In 512 x 700 only the height is too large, and in 64 x -1 only the height is invalid. Both
    // widths have a class of their own, so a width stored before the height was checked would show
    // up here.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{641, 64}, {512, 700}, {0, 64}, {64, -1}}) {
        EXPECT_FALSE(view.setMapSize(width, height)) << width << " x " << height;
        EXPECT_EQ(view.mapWidth(), 128);
        EXPECT_EQ(view.mapHeight(), 128);
        EXPECT_EQ(view.sizeClass(), 1);
    }
    // The reference taken above is dead from here on; the next view is created under the earlier
    // revision to get its smaller grid.
    view::freeGameView();
    core::setRevision(core::RevisionId::Earlier);
    view::GameView& earlier = create(800, 64, 64);
    EXPECT_FALSE(earlier.setMapSize(384, 64)) << "the earlier revision holds at most 320 tiles";
    EXPECT_TRUE(earlier.setMapSize(320, 320));
}

TEST_F(GameViewTest, BottomStripAndFreeing) {
    view::GameView& view = create(800, 64, 64);
    view.setViewBottomStrip(85, 800, 45);
    EXPECT_EQ(view.bottomStripGraphic(), 85);
    EXPECT_EQ(view.bottomStripHeight(), 45);
    view::freeGameView();
    EXPECT_EQ(view::gameView(), nullptr);
    view::freeGameView();  // twice is harmless

    // Freeing leaves a view that the creator did not make where it is.
    create(800, 64, 64);
    view::GameView own;
    // gameView() returns a reference to the program's pointer, so a test can install a view of its
    // own here.
    view::gameView() = &own;
    view::freeGameView();
    EXPECT_EQ(view::gameView(), &own);
    // The local view ends with this body, before TearDown calls freeGameView, so the program's
    // pointer must be cleared first or it would point at a destroyed object.
    view::gameView() = nullptr;
}

}  // namespace
