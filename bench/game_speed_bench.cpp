// How fast a whole game runs on one core: the six-side demo map ("Six Crowns") started as a
// single-player game through the game lifecycle in the tests' headless program (its interface
// ticks drive the game screen, the figures and the view), and armies of footmen and archers
// brought in by creation commands in three fights of two armies each. The unit pool holds 1000
// units, the map's own included, so each side gets up to 200: as many as the pool leaves room for
// in six equal armies. Every half second each idle unit looks for the best enemy within 25 tiles
// (farther ones score nothing) and attacks it, as a player's orders would send it.
//
// The game starts as a player's does: the start window shows the victory conditions and holds the
// game clock until the player closes it (Escape here). The game time counted is what the game
// clock shows passed, so a game that stands still scores nothing.
//
// The figure is game time per wall time of the game itself: game_ms_per_wall_ms (the goal is 200
// or more: a game second in 5 ms); game_ms_per_cpu_ms is the same per processor time, the figure
// to compare when the machine is busy. The orders' search stands in for the players and is timed
// apart (order_wall_ms). The reference in the same run is the same game with the armies in place
// but nobody ordered to fight (idle_game_ms_per_wall_ms); ratio = the fight's wall time per game
// ms / the idle game's. units_per_side is the size of each army asked for, units_arrived how many
// of them came in, units_died how many units died in the fight.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "datakit/demo_scenarios.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/creation_commands.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/target_search.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds spent: on the wall clock, and of the processor's time for this process (the game runs
// on this one thread; the figure that holds when the machine is busy with other work).
struct Spent {
    double wall = 0, cpu = 0;
};

template <typename Work>
void timed(Spent& spent, Work work) {
    const auto wallStart = Clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    spent.cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    spent.wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
}

constexpr int kMostUnitsPerSide = 200;
constexpr int kArmies = 6;
constexpr int kSearchReach = 25;  // tiles; a target farther away scores nothing
constexpr int kArmyColumns = 20;
constexpr int kGap = 4;              // tiles between two armies' front rows
constexpr int kOrderEveryTicks = 10;  // 500 ms
constexpr int kTicksPerGameSecond = 1000 / static_cast<int>(testsupport::kHarnessTickMs);
constexpr int kTileWidth = 32, kTileHeight = 24;
constexpr int kKeyEvent = 5, kEscapeKey = 27;

// The three fields: sides 0 and 1, 2 and 3, 4 and 5, the first army's top-left tile (the second
// stands below it, across the gap). Away from the keeps, the lake, the hills and the woods.
struct Field {
    int firstSide, left, top;
};
constexpr Field kFields[] = {{0, 50, 55}, {2, 120, 55}, {4, 50, 120}};

class SixCrownsFight {
public:
    SixCrownsFight() {
        if (!harness_.ready()) return;
        harness_.fillRecords(testsupport::GameStartHarness::battleOf(game::kPlayerSideCount));
        started_ = frontend::startScenarioGame(datakit::kSixCrownsTitle);
        if (!started_) return;
        harness_.run(1000);
        closeStartWindow();
        mapUnits_ = units();
        const world::ObjectPool* pool = world::objectPool();
        unitsPerSide_ = pool ? std::min(kMostUnitsPerSide, (pool->units.capacity() - mapUnits_) / kArmies) : 0;
        bringArmies();
        // The creations wait for the sides' next ticks.
        harness_.run(2000);
        arrived_ = units() - mapUnits_;
    }
    // Whether the game started and armies came in (how many did is reported).
    bool ready() const { return started_ && units() > mapUnits_; }
    int unitsPerSide() const { return unitsPerSide_; }
    int arrived() const { return arrived_; }

    // One interface tick (50 ms); with `fight`, every half second each idle unit first attacks
    // the best enemy near it. The time of the orders and of the game are added up apart.
    void tick(bool fight, Spent& orders, Spent& game) {
        if (fight && ++sinceOrders_ >= kOrderEveryTicks) {
            sinceOrders_ = 0;
            timed(orders, [this] { orderIdleUnits(); });
        }
        timed(game, [this] { harness_.run(testsupport::kHarnessTickMs); });
    }
    int units() const {
        int n = 0;
        if (const world::ObjectRegistry* registry = world::objectRegistry())
            for (int side = 0; side < game::kPlayerSideCount; ++side)
                for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                    n += o->kind == world::kUnit && !static_cast<world::Unit*>(o)->isDead() ? 1 : 0;
        return n;
    }

private:
    // The player's Escapes on the start window (the first turns to the conditions' page, the
    // next closes it), which let the game clock run.
    static void closeStartWindow() {
        for (int press = 0; press < 3 && ui::openPopupKind() == ui::kPopupVictory && view::gameView(); ++press) {
            ui::InterfaceEvent escape;
            escape.kind = kKeyEvent;
            escape.control = kEscapeKey;
            view::gameView()->overlays().popup().key(escape);
        }
    }
    void bringArmies() {
        for (const Field& field : kFields) {
            for (int army = 0; army < 2; ++army) {
                const int side = field.firstSide + army;
                const int rows = (unitsPerSide_ + kArmyColumns - 1) / kArmyColumns;
                const int top = field.top + army * (rows + kGap);
                for (int i = 0; i < unitsPerSide_; ++i) {
                    const int row = i / kArmyColumns, column = i % kArmyColumns;
                    // Footmen in the rows facing the enemy, archers behind them.
                    const bool front = army == 0 ? row >= rows / 2 : row < rows / 2;
                    const char* code = side % 2 == 0 ? (front ? "AHFM" : "AHAR") : (front ? "ADFM" : "ADAR");
                    net::CreateUnitRequest request;
                    request.command.side = side;
                    request.command.code = rules::makeTypeCode(code);
                    request.command.x = static_cast<int16_t>((field.left + column) * kTileWidth + kTileWidth / 2);
                    request.command.y = static_cast<int16_t>((top + row) * kTileHeight + kTileHeight / 2);
                    net::sendCreateUnit(request);
                }
            }
        }
    }
    void orderIdleUnits() {
        world::ObjectRegistry* registry = world::objectRegistry();
        if (!registry) return;
        std::vector<world::Unit*> idle;
        for (int side = 0; side < game::kPlayerSideCount; ++side)
            for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                if (o->kind == world::kUnit) {
                    auto* u = static_cast<world::Unit*>(o);
                    if (!u->isDead() && u->orders.empty()) idle.push_back(u);
                }
        for (world::Unit* u : idle)
            world::acquireTarget(*u, u->tileX() - kSearchReach, u->tileX() + kSearchReach, u->tileY() - kSearchReach,
                                 u->tileY() + kSearchReach, false, false);
    }

    testsupport::GameStartHarness harness_;
    bool started_ = false;
    int mapUnits_ = 0;
    int unitsPerSide_ = 0;
    int arrived_ = 0;
    int sinceOrders_ = 0;
};

// Runs a number of game seconds of the program; adds the time of the orders and the game, and
// answers the game ms the game clock shows passed.
int64_t runFor(SixCrownsFight& game, int gameSeconds, bool fight, Spent& orders, Spent& spent) {
    const int32_t start = core::gameTime();
    for (int i = 0; i < gameSeconds * kTicksPerGameSecond; ++i) game.tick(fight, orders, spent);
    return static_cast<int64_t>(core::gameTime()) - start;
}

// Game ms per ms spent (0 when nothing was spent).
double perMs(double gameMs, double seconds) { return seconds > 0 ? gameMs / (seconds * 1000.0) : 0; }

void BM_SixCrownsFight(benchmark::State& state) {
    Spent fightSpent, idleSpent, orderSpent, unusedOrders;
    int64_t fightGameMs = 0, idleGameMs = 0;
    int before = 0, after = 0, perSide = 0, arrived = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto idle = std::make_unique<SixCrownsFight>();
        if (!idle->ready()) {
            const std::string why = "the six-side game did not start with its armies (" + std::to_string(idle->units()) + " units)";
            state.SkipWithError(why.c_str());
            return;
        }
        state.ResumeTiming();
        idleGameMs += runFor(*idle, static_cast<int>(state.range(0)), false, unusedOrders, idleSpent);
        state.PauseTiming();
        idle.reset();
        auto fight = std::make_unique<SixCrownsFight>();
        before = fight->units();
        perSide = fight->unitsPerSide();
        arrived = fight->arrived();
        state.ResumeTiming();
        fightGameMs += runFor(*fight, static_cast<int>(state.range(0)), true, orderSpent, fightSpent);
        state.PauseTiming();
        after = fight->units();
        fight.reset();
        state.ResumeTiming();
    }
    if (fightGameMs <= 0 || idleGameMs <= 0) {
        state.SkipWithError("the game clock stood still");
        return;
    }
    const double fightMs = static_cast<double>(fightGameMs), idleMs = static_cast<double>(idleGameMs);
    state.counters["game_ms_per_wall_ms"] = perMs(fightMs, fightSpent.wall);
    state.counters["idle_game_ms_per_wall_ms"] = perMs(idleMs, idleSpent.wall);
    state.counters["ratio"] = idleSpent.wall > 0 ? (fightSpent.wall / fightMs) / (idleSpent.wall / idleMs) : 0;
    state.counters["game_ms_per_cpu_ms"] = perMs(fightMs, fightSpent.cpu);
    state.counters["idle_game_ms_per_cpu_ms"] = perMs(idleMs, idleSpent.cpu);
    state.counters["order_wall_ms"] = orderSpent.wall * 1000.0;
    state.counters["units_per_side"] = perSide;
    state.counters["units_arrived"] = arrived;
    state.counters["units_died"] = before - after;
}
BENCHMARK(BM_SixCrownsFight)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
