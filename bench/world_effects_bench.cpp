// The world effects' per-frame pixel work at 1600 x 1200 (headless, 5-6-5 and 5-5-5): a heavy
// rain of 512 drops and 25 sight rings (heroes and marked units of sizes 3-19 spread over a
// 1600 x 1056 view), each frame erased and drawn again in the frame rendering's order (rings
// erased, drops erased, the rain moved and drawn, rings drawn).
//
// The reference, timed batch by batch in the same run: one memcpy of the view's pixels
// (1600 x 1056 x 2 bytes). ratio = effects / copy. Two further rows time the rain and the rings
// each alone (5-6-5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "frame_ratio.h"
#include "gfx/display_fixture.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
constexpr int kViewWidth = 1600, kViewHeight = 1056;
constexpr int kMapTiles = 128;
constexpr int kRings = 25;
constexpr int kDrops = 512;

// Heroes see 12 tiles; no bonuses.
class BenchUnitServices : public world::UnitServices {
public:
    int heroSight(int) override { return 12; }
    int bonusSum(int, int) override { return 0; }
    bool isComputerSide(int) override { return false; }
};

class Scene {
public:
    bool open(bool rgb555, std::string& error) {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 32, 32)};
        if (!display_.open(catalogue, {}, rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565, 0, 4))
            return fail(error, "the display did not open");
        gfx::Display* display = display_.display.get();
        if (display->screenWidth() != kScreenWidth) return fail(error, "the display is not 1600 x 1200");
        core::appGlobals().display = display;
        core::resetGameClock();
        core::machineDice().setDiceState(24680, 13579);
        paint(*display);

        view_.constructGameView(0, 0, kScreenWidth, kScreenHeight, 0, 0, kViewWidth, kViewHeight, kMapTiles, kMapTiles);
        view_.setWorldLoaded();
        view::gameView() = &view_;

        world::resetGameServicesForTest();
        world::setCurrentWorld(&world_);
        world::setUnitServices(&services_);
        std::vector<view::HeroRingEntry> list;
        world::ObjectPool& pool = *world_.objectPool();
        for (int i = 0; i < kRings; ++i) {
            world::Unit* unit = pool.spawnUnit(0, pool.spawnArmyFigure(), 100 + i);
            if (!unit) return fail(error, "a unit could not be made");
            unit->figure->owner = unit;
            unit->figure->pixelX = static_cast<int16_t>(100 + (i % 5) * 350);
            unit->figure->pixelY = static_cast<int16_t>(80 + (i / 5) * 220);
            if (i % 5 == 0) {
                unit->stats.hero = 1;
            } else {
                unit->stats.specialAttack = static_cast<uint16_t>((1 + i % 4) << 8);
                unit->stats.growthCounter = static_cast<int16_t>(3 + (i * 7) % 17);
            }
            list.push_back({0, unit->id, 0});
        }

        effects_ = std::make_unique<view::WorldEffects>(view_, rgb555);
        effects_->sightRings().showSightRings(kRings, list.data());
        // The first start begins at the opening target; asked again, the rain grows to 512.
        effects_->weather().startHeavyRain();
        effects_->weather().startHeavyRain();
        for (int i = 0; i < 2000 && effects_->weather().currentDrops() < kDrops; ++i) frame();
        if (effects_->weather().currentDrops() != kDrops) return fail(error, "the rain did not reach 512 drops");
        for (int i = 0; i < kRings; ++i)
            if (!effects_->sightRings().ring(i).active) return fail(error, "a ring is not shown");
        return true;
    }

    void close() {
        effects_.reset();
        view::gameView() = nullptr;
        world::setUnitServices(nullptr);
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        core::appGlobals().display = nullptr;
    }

    // One frame of the effects as the frame rendering runs them (the rain or the rings alone when
    // asked).
    void frame(bool rain = true, bool rings = true) {
        view::SightRings& r = effects_->sightRings();
        view::Weather& weather = effects_->weather();
        if (rings) r.eraseSightRings(view_);
        if (rain) weather.eraseRainDrops(view_);
        if (rain) weather.moveRain(view_);
        if (rings) r.drawSightRings(view_);
    }

private:
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }
    // A colour that changes with both coordinates and is never 0, so every dot blends.
    static void paint(gfx::Display& display) {
        int pitch = 0;
        uint16_t* pixels = display.lockGraphic(0, nullptr, &pitch);
        if (!pixels) return;
        for (int y = 0; y < kScreenHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < kScreenWidth; ++x) row[x] = static_cast<uint16_t>(((x * 7 + y * 13) & 0x7FFF) | 0x21);
        }
        display.unlockGraphic(0);
    }

    gfxtest::DisplayHarness display_;
    view::GameView view_;
    world::WorldState world_;
    BenchUnitServices services_;
    std::unique_ptr<view::WorldEffects> effects_;
};

struct Effects {
    Effects(Scene& s, bool withRain, bool withRings) : scene(s), rain(withRain), rings(withRings) {}
    void frame() {
        scene.frame(rain, rings);
        benchmark::ClobberMemory();
    }
    Scene& scene;
    bool rain, rings;
};

// The reference: one copy of the view's pixels.
struct ViewCopy {
    ViewCopy() : from(static_cast<size_t>(kViewWidth) * kViewHeight, 0x1234), to(from.size()) {}
    void frame() {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint16_t> from, to;
};

void runEffects(benchmark::State& state, bool rgb555, bool rain = true, bool rings = true) {
    auto scene = std::make_unique<Scene>();
    std::string error;
    if (!scene->open(rgb555, error)) {
        scene->close();
        state.SkipWithError(error.c_str());
        return;
    }
    Effects ours(*scene, rain, rings);
    ViewCopy reference;
    timeFramesAgainstReference(state, ours, reference, 8, "view_copy_us", 1e6);
    const char* what = rain && rings ? "512 drops, 25 rings" : (rain ? "512 drops alone" : "25 rings alone");
    state.SetLabel(std::string(what) + ", 1600 x 1200 " + (rgb555 ? "5-5-5" : "5-6-5"));
    scene->close();
}

void BM_WorldEffects565(benchmark::State& state) { runEffects(state, false); }
void BM_WorldEffects555(benchmark::State& state) { runEffects(state, true); }
void BM_RainAlone565(benchmark::State& state) { runEffects(state, false, true, false); }
void BM_RingsAlone565(benchmark::State& state) { runEffects(state, false, false, true); }

}  // namespace

BENCHMARK(BM_WorldEffects565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldEffects555)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RainAlone565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingsAlone565)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
