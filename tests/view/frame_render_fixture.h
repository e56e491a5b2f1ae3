#pragma once
// A game view over a headless display (800 x 600, view 800 x 456 on a 64 x 64 map) in either
// pixel format, with a small terrain pack, render hooks that record what the frame asks, a
// ground painter (when on, the fog pass before the figures paints every pixel from its world
// position, so that any pixel of the view has one right value for a view position) and a bottom
// strip graphic with holes of the colour key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "gfx/display_fixture.h"
#include "gfx/frame_rate.h"
#include "platform/clock.h"
#include "terrain_fixture.h"
#include "view/game_view.h"
#include "view/render_hooks.h"

namespace viewtest {

constexpr int kMapTiles = 64;
constexpr int kStripGraphic = 1;
constexpr int kStripHeight = 45;

// The colour of world pixel (x, y): it changes with both coordinates in every channel.
inline uint16_t groundColour(int x, int y, bool rgb555) {
    return gfx::buildColour((x * 7 + y) & 0xFF, (x + y * 5) & 0xFF, (x * 3 + y * 11) & 0xFF, rgb555);
}

// Records the hooks a frame runs, in order, and answers as the test sets it up.
class RecordingHooks : public view::RenderHooks {
public:
    void stepHeroHealthSound() override { note("heroSound"); }
    bool fogOfWarOn() const override { return true; }  // the ground painter runs as fog pass A
    bool hiddenMapOn() const override { return hiddenMap; }
    void refreshFogOfWarBlocks(view::GameView&, int x, int y, int w, int h, bool) override {
        note("refreshFogOfWar " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h));
    }
    void refreshFogBlocks(view::GameView&, int x, int y, int w, int h, bool) override {
        note("refreshHiddenMap " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h));
    }
    void drawFogOfWarPass(view::GameView& view, const view::ViewRect* rect) override;
    void drawHiddenMapPass(view::GameView&, const view::ViewRect*) override { note("hiddenMapPass"); }
    bool worldEffectsExist() const override { return effects; }
    void updateRainVolume() override { note("rainVolume"); }
    bool isPrecipitating() const override { return raining; }
    void restoreMessageLineBackgrounds(view::GameView&) override { note("restoreMessageLines"); }
    void eraseSightRings(view::GameView&) override { note("eraseSightRings"); }
    void eraseRainDrops(view::GameView&) override { note("eraseRain"); }
    void tickClock() override { note("tickClock"); }
    void stepLightning() override { note("lightning"); }
    bool orderLinesShown() const override { return orderLines; }
    void invalidateOrderLines(view::GameView&) override { note("invalidateOrderLines"); }
    void moveRain(view::GameView&) override { note("moveRain"); }
    void drawSightRings(view::GameView&) override { note("drawSightRings"); }
    void drawOrderLines(view::GameView&) override { note("drawOrderLines"); }
    void drawMessageLines(view::GameView&) override { note("drawMessageLines"); }
    bool sightRingsActive() override {
        note("sightRingsActive");
        return false;
    }
    bool stepMessageLineTimers() override {
        note("messageLineTimers");
        return false;
    }
    bool placementCursorShown(const view::GameView&) const override { return placementCursor; }
    view::ViewRect placementCursorRect(const view::GameView&) const override { return placementRect; }
    void drawPlacementCursor(view::GameView&) override { note("placementCursor"); }
    bool countdownShown(const view::GameView&) const override { return countdown; }
    void tickCountdown(view::GameView&) override { note("tickCountdown"); }
    void invalidateResourceCounters(view::GameView&) override { note("invalidateCounters"); }
    void invalidateUnitCountBox(view::GameView&) override {}
    void invalidateCountdown(view::GameView&) override {}
    void invalidateVictoryCounters(view::GameView&) override {}
    void invalidateInfoPopup(view::GameView&) override {}
    bool victoryCountersShown(const view::GameView&) const override { return false; }
    void drawOverlays(view::GameView&, const view::ViewRect* rect) override {
        drawn.push_back(rect ? *rect : view::ViewRect{-1, -1, -1, -1});
        note("overlays");
    }
    bool dragBox(int& x, int& y, int& w, int& h) const override {
        if (!boxShown) return false;
        x = box.x;
        y = box.y;
        w = box.width;
        h = box.height;
        return true;
    }
    bool isPlacingWalls() const override { return placingWalls; }
    bool popupOpen(const view::GameView&) const override { return popup; }
    void drawPopup(view::GameView&, int, int, int, int) override { note("popup"); }

    void note(const std::string& what) {
        if (recording) calls.push_back(what);
    }

    bool rgb555 = false;
    bool paintGround = true;
    bool hiddenMap = false, effects = false, raining = false, orderLines = false, placementCursor = false;
    bool countdown = false, boxShown = false, placingWalls = false, popup = false;
    view::ViewRect placementRect, box;
    bool recording = false;
    std::vector<std::string> calls;
    std::vector<view::ViewRect> drawn;  // the rectangles the layers were drawn for ({-1...}: all)
};

inline void RecordingHooks::drawFogOfWarPass(view::GameView& view, const view::ViewRect* rect) {
    note("fogOfWarPass");
    if (!paintGround) return;
    gfx::Display* display = core::appGlobals().display;
    view::ViewRect r = rect ? *rect : view::ViewRect{0, 0, view.viewWidthPixels(), view.viewHeightPixels()};
    gfx::clipRect(0, 0, view.viewWidthPixels(), view.viewHeightPixels(), r.x, r.y, r.width, r.height);
    int pitch = 0;
    uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
    ASSERT_NE(pixels, nullptr);
    const int worldX = view.viewX(1), worldY = view.viewY(1);
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = r.x; x < r.x + r.width; ++x) row[x] = groundColour(worldX + x, worldY + y, rgb555);
    }
    display->unlockGraphic(0);
}

class FrameFixture : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 800, kStripHeight, true)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        terrain.writePack("Grassland", {terraintest::packType("TGX0", 0, 0), terraintest::packType("TBIG", 1, 16)});
        display = harness.display.get();
        core::appGlobals().display = display;
        hooks.rgb555 = display->isRgb555();
        paintStrip();
        view::setRenderHooks(&hooks);
        gfx::resetFrameRate();
    }
    void TearDown() override {
        view::setRenderHooks(nullptr);
        gfx::resetFrameRate();
        view_.reset();
        core::appGlobals().display = nullptr;
        platform::setClock(nullptr);
    }

    // The view at (left, top), built with its terrain; the world is set up.
    void buildView(int left = 10, int top = 10) {
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, kMapTiles, kMapTiles);
        ASSERT_TRUE(view_->isGameViewValid());
        view_->setWorldLoaded();
        view_->setViewBottomStrip(kStripGraphic, 800, kStripHeight);
        scrollTo(left, top);
    }
    void scrollTo(int left, int top) {
        view_->setViewTarget(left, top);
        view_->updateView();
    }
    // One frame 25 ms after the last.
    void frame() {
        clock.advance(25);
        ASSERT_TRUE(view_->renderFrame(-1, -1, -1, -1));
    }
    // The strip: a pattern with every third pixel the colour key.
    void paintStrip() {
        int pitch = 0;
        ASSERT_TRUE(display->loadGraphic(kStripGraphic));
        uint16_t* pixels = display->lockGraphic(kStripGraphic, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        const bool rgb555 = display->isRgb555();
        for (int y = 0; y < kStripHeight; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < 800; ++x)
                row[x] = (x + y) % 3 == 0 ? gfx::magentaKey(rgb555) : gfx::buildColour(200, (x * 5) & 0xFF, y * 4, rgb555);
        }
        display->unlockGraphic(kStripGraphic);
    }
    // The view's pixels of a surface, row by row.
    static std::vector<uint16_t> viewPixels(const platform::Surface& surface) {
        std::vector<uint16_t> out;
        out.reserve(800 * 456);
        for (int y = 0; y < 456; ++y)
            for (int x = 0; x < 800; ++x) out.push_back(surface.pixel(x, y));
        return out;
    }
    // The first pixel where two images differ, as text; empty when they are equal.
    static std::string firstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "(" + std::to_string(i % 800) + ", " + std::to_string(i / 800) + "): " + std::to_string(a[i]) +
                       " against " + std::to_string(b[i]);
        return a.size() == b.size() ? "" : "sizes differ";
    }

    platform::ManualClock clock{100000};
    terraintest::TerrainHarness terrain;
    gfxtest::DisplayHarness& harness = terrain.display;
    gfx::Display* display = nullptr;
    RecordingHooks hooks;
    std::unique_ptr<view::GameView> view_;
};

}  // namespace viewtest
