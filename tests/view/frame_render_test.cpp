// Frame rendering over a headless display, in both pixel formats: the order of a frame's steps,
// scrolls that move the old image and redraw only the uncovered bands (pixel for pixel the same
// as a full redraw), the copy to the screen and its lost surfaces, the drag box, the bottom
// strip and the frame-rate measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/game_clock.h"
#include "datakit/demo_map_layout.h"
#include "datakit/feature_record_writer.h"
#include "frame_render_fixture.h"
#include "platform/byte_io.h"
#include "world/demo_set_fixture.h"
#include "world/feature_records.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/save_chunk.h"
#include "world/world_state.h"

namespace {

using viewtest::FrameFixture;
using viewtest::kStripHeight;

using FrameRender = FrameFixture;

bool sameRect(const view::ViewRect& a, const view::ViewRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_P(FrameRender, AFrameRunsItsStepsInOrder) {
    buildView();
    frame();
    hooks.effects = hooks.orderLines = hooks.placementCursor = hooks.countdown = hooks.hiddenMap = true;
    hooks.recording = true;
    view_->addDirtyRect(100, 100, 16, 16, true);
    frame();
    const std::vector<std::string> expected = {
        "heroSound", "rainVolume", "restoreMessageLines", "tickCountdown", "eraseSightRings", "eraseRain", "tickClock",
        "lightning", "invalidateOrderLines", "refreshFogOfWar 9 9 27 21", "refreshHiddenMap 9 10 27 21",
        // the layers of the one rectangle
        "fogOfWarPass", "hiddenMapPass", "overlays",
        "moveRain", "drawSightRings", "drawOrderLines", "drawMessageLines", "messageLineTimers", "placementCursor",
        // the strip and the copy each ask once, when nothing before already decided
        "sightRingsActive", "sightRingsActive"};
    EXPECT_EQ(hooks.calls, expected);
}

TEST_P(FrameRender, TheFirstFrameDrawsEverythingAndLaterFramesOnlyTheList) {
    buildView();
    EXPECT_EQ(view_->previousViewX(), -1);
    frame();
    ASSERT_EQ(hooks.drawn.size(), 1u);
    EXPECT_EQ(hooks.drawn[0].x, -1);  // the whole view
    EXPECT_EQ(view_->previousViewX(), 10);
    EXPECT_EQ(view_->redrawList().fullRedraw, 0);

    hooks.drawn.clear();
    frame();
    EXPECT_TRUE(hooks.drawn.empty());  // nothing asked, nothing drawn

    view_->addDirtyRect(3, 5, 10, 10, true);
    view_->addDirtyRect(600, 300, 20, 20, true);
    frame();
    ASSERT_EQ(hooks.drawn.size(), 2u);
    EXPECT_TRUE(sameRect(hooks.drawn[0], {0, 5, 16, 10}));
    EXPECT_TRUE(sameRect(hooks.drawn[1], {600, 300, 24, 20}));
    EXPECT_EQ(view_->redrawList().count, 0);
    EXPECT_EQ(view_->redrawList().dirty, 0);

    // Walls being laid out redraw everything every frame.
    hooks.drawn.clear();
    hooks.placingWalls = true;
    frame();
    ASSERT_EQ(hooks.drawn.size(), 1u);
    EXPECT_EQ(hooks.drawn[0].x, -1);
}

TEST_P(FrameRender, ScrollsReuseTheImageUpToFiveTiles) {
    struct Case {
        int dx, dy;     // tiles
        bool popup;
        std::vector<view::ViewRect> drawn;
    };
    const std::vector<Case> cases = {
        {1, 0, false, {{768, 0, 32, 456}}},                       // a 32-pixel band at the right edge
        {-1, 0, false, {{0, 0, 32, 456}}},
        {0, 1, false, {{0, 432, 800, 24}}},
        {0, -2, false, {{0, 0, 800, 48}}},
        {-5, 5, false, {{0, 0, 160, 336}, {0, 336, 800, 120}}},
        {6, 0, false, {{-1, -1, -1, -1}}},                        // too far: everything
        {0, -6, false, {{-1, -1, -1, -1}}},
        {1, 0, true, {{-1, -1, -1, -1}}},                         // a popup is open
    };
    for (const Case& c : cases) {
        buildView(20, 20);
        view_->setViewBottomStrip(0, 0, 0);  // no strip: only the bands
        frame();
        hooks.drawn.clear();
        hooks.popup = c.popup;
        scrollTo(20 + c.dx, 20 + c.dy);
        frame();
        hooks.popup = false;
        ASSERT_EQ(hooks.drawn.size(), c.drawn.size()) << c.dx << "," << c.dy;
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            const view::ViewRect& r = hooks.drawn[i];
            EXPECT_TRUE(sameRect(r, c.drawn[i]))
                << c.dx << "," << c.dy << ": drawn " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
    }
}

TEST_P(FrameRender, AScrollMovesTheListWithTheImageAndMarksTheOverlays) {
    buildView(20, 20);
    frame();
    view_->addDirtyRect(200, 100, 40, 40, false);
    hooks.recording = true;
    scrollTo(21, 20);
    ASSERT_TRUE(view_->scrollViewImage());
    const view::RedrawList& list = view_->redrawList();
    std::vector<view::RedrawRect> active;
    for (int i = 0; i < list.count; ++i)
        if (list.active[i]) active.push_back(list.rects[i]);
    // The rectangle moved one tile left with the image. The strip's rectangle, moved likewise,
    // and the uncovered band at the right edge have their right and bottom edges within 64
    // pixels of each other, so they join into one.
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].left, 168);
    EXPECT_EQ(active[0].right, 208);
    EXPECT_EQ(active[0].top, 100);
    EXPECT_EQ(active[1].left, 0);
    EXPECT_EQ(active[1].right, 800);
    EXPECT_EQ(active[1].bottom, 456);
    // The counters were asked for their rectangles before and after the move.
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "invalidateCounters"), 2);
}

// The figures' view of the game view under test; drawing goes to the display's back buffer.
class ViewFigureServices : public world::FigureServices {
public:
    explicit ViewFigureServices(const std::unique_ptr<view::GameView>& view) : view_(view) {}
    bool viewExists() const override { return view_ != nullptr; }
    world::FigureRect viewTiles() const override {
        return {view_->viewX(), view_->viewY(), view_->viewWidthTiles(), view_->viewHeightTiles()};
    }
    world::FigureRect viewPixels() const override {
        return {view_->viewX(1), view_->viewY(1), view_->viewWidthPixels(), view_->viewHeightPixels()};
    }
    int mapWidth() const override { return viewtest::kMapTiles; }
    int mapHeight() const override { return viewtest::kMapTiles; }
    void addDirtyRect(int x, int y, int width, int height) override { view_->addDirtyRect(x, y, width, height, true); }

private:
    const std::unique_ptr<view::GameView>& view_;
};

// The demo set's boulders (which never move nor animate) on a grid every three tiles, so that
// the bands of every scroll cut through some of them.
class FrameWithFigures : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        if (HasFatalFailure()) return;
        world::resetGameServicesForTest();
        // The demo set's folder becomes the installation: its terrain pack and its sprites.
        ASSERT_TRUE(demo_.load());
        ASSERT_GE(core::appGlobals().archives->openArchive("Assets\\Terrain\\Grassland.xcr", false, true), 0);
        hooks.paintGround = false;
        world::setFigureServices(&services_);
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(viewtest::kMapTiles);
        ASSERT_TRUE(world_.grid().createMovementGrid(&flat_, viewtest::kMapTiles, viewtest::kMapTiles));
        core::setGameClock(1000);
    }
    void TearDown() override {
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world::setFigureServices(nullptr);
        core::resetGameClock();
        demo_.unload();
        world::resetGameServicesForTest();
        FrameFixture::TearDown();
    }
    // The demo map's ground, block by block.
    void layDemoGround() {
        const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
        view::TerrainSystem& ground = view_->terrain();
        for (int column = 0; column < layout.blockColumns; ++column)
            for (int row = 0; row < layout.blockRows; ++row) {
                const datakit::DemoMapBlock& block = layout.block(column, row);
                if (block.quadrant != 0) continue;
                const int index = ground.findTerrainType(view::terrainCodeOf(block.code.c_str()));
                ASSERT_GE(index, 0) << block.code;
                ground.setMapBlock(column * view::kBlockTiles, row * view::kBlockTiles, index);
            }
        ground.prepareMapBlocks();
    }
    void placeBoulders() {
        for (int y = 1; y < 36; y += 3)
            for (int x = 1; x < 42; x += 3) {
                const std::vector<uint8_t> chunk = datakit::scenarioFeatureBytes("FRK1", x, y);
                platform::ByteReader body(chunk.data() + world::kChunkHeadSize, chunk.size() - world::kChunkHeadSize);
                ASSERT_NE(world::loadScenarioFeature(body, *world_.objectPool(), world::kNeutralSide), nullptr);
            }
    }

    testsupport::DemoSetGame demo_;
    // A flat, walkable map for the movement grid.
    class FlatMap : public world::MapQueries {
    public:
        int mapWidth() const override { return viewtest::kMapTiles; }
        int mapHeight() const override { return viewtest::kMapTiles; }
        uint8_t tileTerrainKind(int, int) const override { return 0; }
        int tileWalkable(int, int) const override { return 1; }
        int tileHeight(int, int) const override { return 0; }
    } flat_;
    ViewFigureServices services_{view_};
    world::WorldState world_;
    world::FigureMap figures_;
};

// After a full frame at (6, 6) and a scroll, the frame that reuses the image leaves the back
// buffer and the screen exactly as a full redraw of the new position does.
TEST_P(FrameWithFigures, TheIncrementalFrameEqualsAFullRedraw) {
    const int moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                            {5, 0}, {-5, 0}, {0, 5}, {0, -5}, {5, 5}, {-5, -5}, {5, -5}, {-5, 5}};
    buildView(6, 6);
    layDemoGround();
    placeBoulders();
    for (const auto& move : moves) {
        scrollTo(6, 6);
        view_->requestRedraw();
        frame();
        scrollTo(6 + move[0], 6 + move[1]);
        frame();
        const std::vector<uint16_t> incremental = viewPixels(*display->backBufferSurface());
        const std::vector<uint16_t> shown = viewPixels(*display->primarySurface());
        // The full redraw starts from a blank back buffer: every pixel of it is drawn anew.
        harness.fillGraphic(0, 0x1234);
        view_->requestRedraw();
        frame();
        const std::vector<uint16_t> full = viewPixels(*display->backBufferSurface());
        EXPECT_EQ(firstDifference(incremental, full), "") << "scroll " << move[0] << "," << move[1];
        EXPECT_EQ(firstDifference(shown, full), "") << "on the screen, scroll " << move[0] << "," << move[1];
    }
    // Something was drawn: the figure map drew its boulders.
    EXPECT_GT(figures_.drawCount(), 20);
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameWithFigures,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

TEST_P(FrameRender, TheStripIsDrawnOverTheViewsBottomRowsWithItsHoles) {
    buildView();
    frame();
    const bool rgb555 = display->isRgb555();
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 1}, {799, 44}, {400, 20}}) {
        const uint16_t pixel = harness.backPixel(x, 456 - kStripHeight + y);
        const uint16_t expected = (x + y) % 3 == 0 ? viewtest::groundColour(320 + x, 240 + 456 - kStripHeight + y, rgb555)
                                                   : gfx::buildColour(200, (x * 5) & 0xFF, y * 4, rgb555);
        EXPECT_EQ(pixel, expected) << x << "," << y;
    }
    // A rectangle above the strip draws none of it; one reaching into it draws the part under it.
    harness.fillGraphic(0, 0);
    view_->drawViewBottomStrip(0, 0, 800, 456 - kStripHeight);
    EXPECT_EQ(harness.backPixel(1, 456 - kStripHeight), 0);
    view_->drawViewBottomStrip(16, 400, 16, 30);
    EXPECT_EQ(harness.backPixel(17, 456 - kStripHeight), gfx::buildColour(200, 85, 0, rgb555));
    EXPECT_EQ(harness.backPixel(17, 456 - kStripHeight - 1), 0);
    EXPECT_EQ(harness.backPixel(15, 456 - kStripHeight + 1), 0);
    EXPECT_EQ(harness.backPixel(17, 430), 0);
}

TEST_P(FrameRender, ALostScreenIsRestoredAndTriedOnceThenRedrawnNextFrame) {
    buildView();
    frame();
    platform::Surface* primary = display->primarySurface();
    // Lost once: restored, copied again, nothing more to do.
    view_->addDirtyRect(100, 100, 16, 16, true);
    primary->injectBlitResults({platform::SurfaceResult::SurfaceLost});
    frame();
    EXPECT_EQ(view_->redrawList().fullRedraw, 0);
    EXPECT_EQ(harness.primaryPixel(100, 100), harness.backPixel(100, 100));

    // Lost for good: the frame gives up copying and asks for everything next time.
    view_->addDirtyRect(100, 100, 16, 16, true);
    view_->addDirtyRect(500, 300, 16, 16, true);
    primary->injectBlitResults({platform::SurfaceResult::SurfaceLost, platform::SurfaceResult::SurfaceLost});
    frame();
    EXPECT_EQ(view_->redrawList().fullRedraw, 1);
    hooks.drawn.clear();
    frame();
    ASSERT_EQ(hooks.drawn.size(), 1u);
    EXPECT_EQ(hooks.drawn[0].x, -1);
    EXPECT_EQ(viewPixels(*primary), viewPixels(*display->backBufferSurface()));
}

TEST_P(FrameRender, ALostBackBufferDuringAScrollRedrawsEverything) {
    buildView(20, 20);
    frame();
    display->backBufferSurface()->markLost();
    scrollTo(21, 20);
    hooks.drawn.clear();
    frame();
    ASSERT_EQ(hooks.drawn.size(), 1u);
    EXPECT_EQ(hooks.drawn[0].x, -1);
    EXPECT_FALSE(display->backBufferSurface()->isLost());
    EXPECT_EQ(viewPixels(*display->primarySurface()), viewPixels(*display->backBufferSurface()));
}

TEST_P(FrameRender, TheDragBoxIsDrawnInGreenAndItsEdgesRedrawnWhenItGoes) {
    buildView();
    frame();
    hooks.boxShown = true;
    hooks.box = {100, 80, 120, 60};
    hooks.drawn.clear();
    frame();
    const uint16_t green = gfx::buildColour(0, 255, 0, display->isRgb555());
    for (const auto& [x, y] : {std::pair{100, 80}, {219, 80}, {100, 139}, {219, 139}, {150, 80}, {100, 100}})
        EXPECT_EQ(harness.primaryPixel(x, y), green) << x << "," << y;
    EXPECT_NE(harness.primaryPixel(150, 100), green);

    // Gone: last frame's four edges are drawn over.
    hooks.boxShown = false;
    hooks.drawn.clear();
    frame();
    EXPECT_FALSE(hooks.drawn.empty());
    for (const auto& [x, y] : {std::pair{100, 80}, {219, 80}, {100, 139}, {219, 139}})
        EXPECT_EQ(harness.primaryPixel(x, y), viewtest::groundColour(320 + x, 240 + y, display->isRgb555())) << x << "," << y;
}

TEST_P(FrameRender, WithoutAWorldTheViewIsBlackWithItsStrip) {
    view_ = std::make_unique<view::GameView>();
    view_->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, viewtest::kMapTiles, viewtest::kMapTiles);
    view_->setViewBottomStrip(viewtest::kStripGraphic, 800, kStripHeight);
    harness.fillGraphic(0, 0x1234);
    frame();
    EXPECT_EQ(harness.primaryPixel(10, 10), gfx::buildColour(0, 0, 0, display->isRgb555()));
    EXPECT_EQ(harness.primaryPixel(1, 456 - kStripHeight), gfx::buildColour(200, 5, 0, display->isRgb555()));
    EXPECT_TRUE(hooks.drawn.empty());  // no world layers
}

TEST_P(FrameRender, FramesFeedTheSlownessCounter) {
    buildView();
    for (int i = 0; i < 20; ++i) {
        clock.advance(166);  // six frames a second
        view_->renderFrame(-1, -1, -1, -1);
    }
    EXPECT_EQ(gfx::averageFrameRate(), 6);
    EXPECT_EQ(gfx::slownessCounter(), gfx::kSlownessLimit);
    // Forty a second: the counter falls from the tenth of these frames on, when the average is
    // taken again.
    for (int i = 0; i < 9; ++i) frame();
    EXPECT_EQ(gfx::slownessCounter(), gfx::kSlownessLimit);
    for (int i = 0; i < 11; ++i) frame();
    EXPECT_EQ(gfx::averageFrameRate(), 40);
    EXPECT_EQ(gfx::slownessCounter(), gfx::kSlownessLimit - 11);
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameRender,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

}  // namespace
