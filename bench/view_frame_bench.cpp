// The view render at 1600 x 1200 (a 1600 x 1056 view of the demo map with its ground and 500
// standing boulders of the demo set, headless): a whole frame redrawn from scratch, and a frame
// after a one-tile scroll (the view moving right and back, so each frame moves the image inside
// the back buffer and redraws one band). Each batch also times one memcpy of the 16-bit screen
// per frame, so every row carries its own reference from the same run: ratio = frame / memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_clock.h"
#include "datakit/demo_map_layout.h"
#include "datakit/feature_record_writer.h"
#include "demo_set_fixture.h"
#include "frame_ratio.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/shell_folders.h"
#include "support/fake_system_probe.h"
#include "view/game_view.h"
#include "view/view_services.h"
#include "world/feature_records.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/save_chunk.h"
#include "world/world_state.h"

namespace {

constexpr int kBoulders = 500;
constexpr int kLeft = 4, kTop = 4;

// A flat, walkable map for the movement grid the boulders stand in.
class FlatMap : public world::MapQueries {
public:
    int mapWidth() const override { return 64; }
    int mapHeight() const override { return 64; }
    uint8_t tileTerrainKind(int, int) const override { return 0; }
    int tileWalkable(int, int) const override { return 1; }
    int tileHeight(int, int) const override { return 0; }
};

// The demo set, a 1600 x 1200 headless display and the game's view of the demo map with its
// boulders, set up once for every row.
class Scene {
public:
    bool open(std::string& error) {
        platform::setInstanceLockFolderOverride(machine_.documents.path());
        if (!demo_.load()) return fail(error, "the demo set did not load");
        core::ArchiveManager& archives = *core::appGlobals().archives;
        if (archives.openArchive("Assets\\Terrain\\Grassland.xcr", false, true) < 0) return fail(error, "no demo terrain");
        gfx::DisplayOpenParams params;
        params.archives = &archives;
        params.mode = 4;  // 1600 x 1200
        params.windowClass = "ViewFrameBench";
        params.title = "ViewFrameBench";
        if (!display_.openDisplay(params)) return fail(error, "the display did not open");
        display_.stopPresentThread();
        core::appGlobals().display = &display_;

        world::resetGameServicesForTest();
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(64);
        if (!world_.grid().createMovementGrid(&flat_, 64, 64)) return fail(error, "no movement grid");
        core::setGameClock(1000);

        const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
        view_ = view::createGameView(1600, false, layout.widthTiles, layout.heightTiles);
        if (!view_) return fail(error, "the game view could not load the demo terrain");
        view::TerrainSystem& terrain = view_->terrain();
        for (int column = 0; column < layout.blockColumns; ++column)
            for (int row = 0; row < layout.blockRows; ++row) {
                const datakit::DemoMapBlock& block = layout.block(column, row);
                if (block.quadrant == 0)
                    terrain.setMapBlock(column * view::kBlockTiles, row * view::kBlockTiles,
                                        terrain.findTerrainType(view::terrainCodeOf(block.code.c_str())));
            }
        terrain.prepareMapBlocks();
        view_->setWorldLoaded();
        // Boulders every other tile of the view, row by row.
        int placed = 0;
        for (int y = kTop + 1; y < kTop + 44 && placed < kBoulders; y += 2)
            for (int x = kLeft; x < kLeft + 50 && placed < kBoulders; x += 2) {
                const std::vector<uint8_t> chunk = datakit::scenarioFeatureBytes("FRK1", x, y);
                platform::ByteReader body(chunk.data() + world::kChunkHeadSize, chunk.size() - world::kChunkHeadSize);
                if (world::loadScenarioFeature(body, *world_.objectPool(), world::kNeutralSide)) ++placed;
            }
        if (placed < kBoulders) return fail(error, "not every boulder found a place");
        moveTo(kLeft, kTop);
        view_->requestRedraw();
        view_->renderFrame(-1, -1, -1, -1);
        return true;
    }

    void close() {
        figures_.releaseAllFigures();
        view::freeGameView();
        view_ = nullptr;
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        core::resetGameClock();
        display_.closeDisplay();
        core::appGlobals().display = nullptr;
        demo_.unload();
        platform::setInstanceLockFolderOverride("");
    }

    void moveTo(int left, int top) {
        view_->setViewTarget(left, top);
        view_->updateView();
    }
    view::GameView& view() { return *view_; }
    const world::FigureMap& figures() const { return figures_; }
    int screenPixels() const { return display_.screenWidth() * display_.screenHeight(); }

private:
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    testsupport::SystemFixture machine_;
    testsupport::DemoSetGame demo_;
    gfx::Display display_;
    FlatMap flat_;
    world::WorldState world_;
    world::FigureMap figures_;
    view::GameView* view_ = nullptr;
};

// The reference: one memcpy of the 16-bit screen.
struct ScreenCopy {
    explicit ScreenCopy(int pixels) : from(static_cast<size_t>(pixels), 0x1234), to(from.size()) {}
    void frame() {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint16_t> from, to;
};

struct WholeFrame {
    Scene& scene;
    void frame() {
        scene.view().requestRedraw();
        scene.view().renderFrame(-1, -1, -1, -1);
    }
};

struct ScrollFrame {
    Scene& scene;
    bool right = true;
    void frame() {
        scene.moveTo(right ? kLeft + 1 : kLeft, kTop);
        right = !right;
        scene.view().renderFrame(-1, -1, -1, -1);
    }
};

template <typename Frame>
void runScene(benchmark::State& state, const char* label) {
    Scene scene;
    std::string error;
    if (!scene.open(error)) {
        scene.close();
        state.SkipWithError(error.c_str());
        return;
    }
    Frame ours{scene};
    ScreenCopy reference(scene.screenPixels());
    timeFramesAgainstReference(state, ours, reference, 4, "memcpy_us", 1e6);
    state.counters["figures_drawn"] = scene.figures().drawCount();
    state.SetLabel(label);
    scene.close();
}

void BM_WholeFrame(benchmark::State& state) { runScene<WholeFrame>(state, "1600x1200 whole view, 500 figures"); }
void BM_OneTileScroll(benchmark::State& state) { runScene<ScrollFrame>(state, "1600x1200 one-tile scroll, 500 figures"); }

}  // namespace

BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTileScroll)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
