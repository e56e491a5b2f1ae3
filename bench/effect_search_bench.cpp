// The effect command's target search (the figure map's rows within the radius) against a plain
// scan of every figure, among 2000 units on a 256-tile map, for radii 19 and 255. The search
// asks for wounded units, one in a hundred, so that the 24-target limit does not end it early;
// the scan applies the same distance and hit-point test to a flat list of all figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "spells/effect_actions.h"
#include "time_against.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

constexpr int kMapSize = 256;
constexpr int kUnits = 2000;
constexpr int kWoundedEvery = 100;

class Field {
public:
    Field() {
        world::setCurrentWorld(&world_);
        world::setFigureMap(&map_);
        map_.initFigureMap(kMapSize);
        std::mt19937 random(11);
        world::ObjectPool& pool = *world_.objectPool();
        for (int i = 0; i < kUnits; ++i) {
            world::Unit* unit = pool.spawnUnit(static_cast<int16_t>(i % 2), pool.spawnArmyFigure(), -2);
            if (!unit) break;
            world::UnitStats stats;
            stats.maxHitPoints = 100;
            stats.hitPoints = i % kWoundedEvery == 0 ? 50 : 100;
            unit->initStats(stats, 0, -1);
            unit->figure->owner = unit;
            const int x = i == 0 ? kMapSize / 2 : static_cast<int>(random() % kMapSize);
            const int y = i == 0 ? kMapSize / 2 : static_cast<int>(random() % kMapSize);
            unit->figure->tileX = static_cast<int16_t>(x);
            unit->figure->tileY = static_cast<int16_t>(y);
            map_.insertFigureInRow(unit->figure);
            units_.push_back(unit);
        }
    }
    ~Field() {
        map_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    int search(int radius) {
        spells::EffectCommand c;
        c.casterId = static_cast<int16_t>(units_[0]->id);
        c.radius = static_cast<uint8_t>(radius);
        c.hpFilter = 2;
        const world::Figure& f = *units_[0]->figure;
        spells::searchEffectTargets(c, *units_[0], f.tileX, f.tileY, map_, kMapSize);
        return c.targetCount;
    }
    int scan(int radius) {
        const world::Figure& centre = *units_[0]->figure;
        const int64_t reach = static_cast<int64_t>(radius) * radius;
        int n = 0;
        for (const world::Unit* unit : units_) {
            const world::Figure& f = *unit->figure;
            const int64_t dx = f.tileX - centre.tileX, dy = f.tileY - centre.tileY;
            if (dx * dx + dy * dy > reach || unit == units_[0]) continue;
            if (unit->hitPoints() <= 0 || unit->hitPoints() >= unit->maxHitPoints(1)) continue;
            if (++n == spells::kEffectTargetMax) break;
        }
        return n;
    }

private:
    world::WorldState world_;
    world::FigureMap map_;
    std::vector<world::Unit*> units_;
};

void BM_EffectSearch(benchmark::State& state) {
    Field field;
    const int radius = static_cast<int>(state.range(0));
    int found = 0, scanned = 0;
    timeAgainst(
        state, [&] { benchmark::DoNotOptimize(found = field.search(radius)); },
        [&] { benchmark::DoNotOptimize(scanned = field.scan(radius)); }, 1e6, "us");
    state.counters["targets"] = found;
    state.counters["scan_targets"] = scanned;
}
BENCHMARK(BM_EffectSearch)->Arg(19)->Arg(255);

}  // namespace

BENCHMARK_MAIN();
