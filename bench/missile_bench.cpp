// The per-frame cost of missiles in flight: 2,000 missiles over a 128 x 128 map with 600 units
// standing on it, stepped once per frame through the figure map's active list while the game
// clock moves on 25 ms per frame. A missile that ends is launched again at once, as shooting
// goes on in a battle. The pool keeps its 300 missile slots, so the benchmark builds its
// missiles itself.
//
// Reference, in the same run: a plain loop that advances 2,000 positions by one precomputed step
// per frame. Counters: us_per_frame (ours), ref_ns_per_frame and ratio = ours / reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/game_clock.h"
#include "rules/type_code.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/world_state.h"

#include "frame_ratio.h"

namespace {

using namespace world;

constexpr int kMapSize = 128;
constexpr int kMissiles = 2000;
constexpr int kUnits = 600;
constexpr int kFramesPerBatch = 50;

class BenchServices final : public FigureServices {
public:
    bool viewExists() const override { return true; }
    FigureRect viewTiles() const override { return {40, 40, 20, 15}; }
    FigureRect viewPixels() const override { return {40 * kTileWidth, 40 * kTileHeight, 640, 360}; }
    int mapWidth() const override { return kMapSize; }
    int mapHeight() const override { return kMapSize; }
    int findAnimation(rules::TypeCode) const override { return -1; }
};

class Battle {
public:
    Battle() : random_(7) {
        setCurrentWorld(&world_);
        setFigureServices(&services_);
        setFigureMap(&map_);
        map_.initFigureMap(kMapSize);
        core::setGameClock(1000);
        ObjectPool& pool = *world_.objectPool();
        for (int i = 0; i < kUnits; ++i) {
            Unit* unit = pool.spawnUnit(static_cast<int16_t>(i % 2), pool.spawnArmyFigure(), -2);
            if (!unit) break;
            unit->figure->owner = unit;
            unit->figure->placeFigureAtTile(tile(), tile(), unit);
        }
        for (int i = 0; i < kMissiles; ++i) {
            missiles_.push_back(std::make_unique<Missile>());
            launch(*missiles_.back());
        }
    }
    ~Battle() {
        map_.releaseAllFigures();
        setFigureMap(nullptr);
        setFigureServices(nullptr);
        setCurrentWorld(nullptr);
        core::resetGameClock();
    }
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    void frame() {
        core::setGameClock(core::gameTime() + 25);
        map_.updateFigures();
        for (const auto& missile : missiles_)
            if (!missile->inActiveList) launch(*missile);
    }

private:
    int tile() { return static_cast<int>(random_() % kMapSize); }
    void launch(Missile& missile) {
        static const rules::TypeCode kCodes[3] = {rules::makeTypeCode("EMA0"), rules::makeTypeCode("EMF0"),
                                                  rules::makeTypeCode("EMTF")};
        const int x = tile(), y = tile();
        const int toX = std::clamp(x + static_cast<int>(random_() % 31) - 15, 0, kMapSize - 1);
        const int toY = std::clamp(y + static_cast<int>(random_() % 31) - 15, 0, kMapSize - 1);
        if (missile.initAtTile(kCodes[random_() % 3], nullptr, toX, toY, 0, 0, -1, true, x, y, 0))
            missile.startFlight();
    }

    std::mt19937 random_;
    WorldState world_;
    BenchServices services_;
    FigureMap map_;
    std::vector<std::unique_ptr<Missile>> missiles_;
};

// The reference: 2,000 positions moved by a precomputed step.
struct PlainFlights {
    PlainFlights() {
        std::mt19937 random(11);
        for (int i = 0; i < kMissiles; ++i) {
            x.push_back(static_cast<int32_t>(random() % 4096));
            y.push_back(static_cast<int32_t>(random() % 3072));
            dx.push_back(static_cast<int32_t>(random() % 17) - 8);
            dy.push_back(static_cast<int32_t>(random() % 13) - 6);
        }
    }
    void frame() {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += dx[i];
            y[i] += dy[i];
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    std::vector<int32_t> x, y, dx, dy;
};

void missilesInFlight(benchmark::State& state) {
    Battle battle;
    PlainFlights plain;
    timeFramesAgainstReference(state, battle, plain, kFramesPerBatch, "ref_ns_per_frame", 1e9);
}

}  // namespace

BENCHMARK(missilesInFlight)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
