// A computer player's turn against one 25 ms step of the headless battle driver, in the same run:
// two computer sides of 150 units each (and a keep each) on the demo data, one machine hosting,
// the scheduler stepping every 500 ms of game time for a minute of play. Every unit follows its
// type's behaviour profile, and one in ten is a summoner, healer or harvester whose ability the
// turn's ability pass may use, so the turn carries the side's behaviours and abilities. Reports the turn's
// p50, p95 and maximum, the step's p95 and the ratio of the two p95 values, and prints what each
// replan left: the wishes, the unit intervals and the enemy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "battle_scripts.h"
#include "demo_set_fixture.h"
#include "game/game_setup.h"
#include "gfx/frame_rate.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/unit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnitsPerSide = 150;
constexpr int kMapWidth = 64, kMapHeight = 48;
constexpr int32_t kPlayMs = 60000;
constexpr int32_t kComputerStepMs = 500;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The unit of army position i: a summoner, healer or harvester in every tenth place, else a
// fighter or an archer.
const char* armyUnitCode(int i, const char* fighter, const char* archer) {
    static const char* const kAbilityUnits[] = {"AUGX", "AEDX", "AAGX"};
    if (i % 10 == 5) return kAbilityUnits[(i / 10) % 3];
    return i % 3 ? fighter : archer;
}

// The battle driver leaves its units to their orders; here each takes its type's own profile,
// and its figure joins the figure rows, where the profiles' and abilities' searches look.
void followTypeProfile(world::Unit* unit) {
    if (!unit || !unit->figure) return;
    if (const rules::ArmyType* type = rules::findUnitType(unit->figure->code)) unit->profile = type->profile;
    if (world::FigureMap* figures = world::figureMap()) figures->insertFigureInRow(unit->figure);
}

void placeArmies(testsupport::BattleWorld& field) {
    for (int i = 0; i < kUnitsPerSide; ++i) {
        const int col = i % 10, row = i / 10;
        followTypeProfile(field.placeUnit(100 + i, 0, armyUnitCode(i, "AHFM", "AHAR"), 2 + col, 2 + row * 3));
        followTypeProfile(field.placeUnit(2100 + i, 1, armyUnitCode(i, "ADFM", "ADAR"), kMapWidth - 12 + col, 2 + row * 3));
    }
    field.placeBuilding(20, 0, "BHK0", 16, 20);
    field.placeBuilding(2020, 1, "BDK0", kMapWidth - 20, 20);
}

void printReplan(int side, int32_t at, const ai::ComputerPlayer& player) {
    const ai::ProductionPlanner& planner = player.planner();
    std::printf("side %d at %5d ms: enemy %d, options %d/%d/%d, %zu wishes", side, at, player.mainEnemy,
                planner.unitOptionCount, planner.buildingOptionCount, planner.researchOptionCount,
                planner.wishList().size());
    for (const ai::ProductionWish* wish : planner.wishList()) {
        char text[5];
        rules::typeCodeText(wish->code, text);
        std::printf(" %s:%d", text, wish->priority);
    }
    std::printf("; intervals");
    for (int i = 0; i < planner.unitOptionCount; ++i) {
        const ai::UnitOption& option = planner.unitOptions[i];
        if (option.interval < 0) continue;
        char text[5];
        rules::typeCodeText(option.code, text);
        std::printf(" %s:%d", text, option.interval);
    }
    std::printf("\n");
}

void BM_ComputerTurnAgainstDriverStep(benchmark::State& state) {
    world::resetGameServicesForTest();
    gfx::setSlownessCounter(0);
    testsupport::DemoSetGame demo;
    if (!demo.load()) {
        state.SkipWithError("the demo set did not load");
        return;
    }
    for (int side : {0, 1}) {
        game::PlayerHeader& h = game::playerHeader(side);
        h.active = 1;
        h.aiLevel = 5;
        h.race = static_cast<int16_t>(side);
        h.startX = side == 0 ? 6 : kMapWidth - 6;
        h.startY = kMapHeight / 2;
    }
    std::vector<double> turns, steps;
    for (auto _ : state) {
        testsupport::WorldMachines machines(2);
        testsupport::WorldMachine& host = machines[0];
        machines.asMachine(host, [&] {
            for (int side : {0, 1}) game::setComputerSlot(side, true);
            testsupport::BattleWorld field(host.world, host.figures,
                                           testsupport::AsciiMap::filled(kMapWidth, kMapHeight));
            host.pathContext = field.paths();
            world::setUnitPathContext(field.paths());
            placeArmies(field);
            ai::ComputerPlayerSet set;
            set.createComputerPlayers();
            set.applyAiPersonalities({});
            int replans[2] = {};
            int32_t now = machines.gameTime();
            for (int32_t elapsed = 0; elapsed < kPlayMs; elapsed += testsupport::kBattleFrameMs) {
                machines.advance(testsupport::kBattleFrameMs);
                now = machines.gameTime();
                const auto s0 = Clock::now();
                field.frame(now);
                steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
                if (elapsed % kComputerStepMs != 0) continue;
                const auto t0 = Clock::now();
                set.runComputerPlayers(ai::kRunningScreenState);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                const int slot = set.nextSlot();
                if (slot > 1) continue;
                turns.push_back(ms);
                const ai::ComputerPlayer& player = *set.player(slot);
                if (player.replansRun != replans[slot]) {
                    replans[slot] = player.replansRun;
                    printReplan(slot, elapsed, player);
                }
            }
            set.destroyComputerPlayers();
            host.pathContext = nullptr;
            world::setUnitPathContext(nullptr);
            for (int side : {0, 1}) game::setComputerSlot(side, false);
        });
    }
    const double stepP95 = percentile(steps, 0.95);
    state.counters["turns"] = static_cast<double>(turns.size());
    state.counters["turn_p50_ms"] = percentile(turns, 0.5);
    state.counters["turn_p95_ms"] = percentile(turns, 0.95);
    state.counters["turn_max_ms"] = turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end());
    state.counters["step_p95_ms"] = stepP95;
    state.counters["turn_p95_per_step_p95"] = stepP95 > 0 ? percentile(turns, 0.95) / stepP95 : 0;
    demo.unload();
    world::resetGameServicesForTest();
}
BENCHMARK(BM_ComputerTurnAgainstDriverStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
