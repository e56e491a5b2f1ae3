// The demo buildings at work, headless: the demo data set written into a temporary folder and
// loaded, its buildings placed from its own tables on two machines, and the world driven only by
// the per-second side tick, the figure updates and the network under the game clock. A keep
// trains its race's worker, a manned tower shoots an enemy, a gold works pays its side and a
// destroyed barracks leaves rubble and frees its ground.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ascii_map.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_clock.h"
#include "datakit/demo_set.h"
#include "demo_set_fixture.h"
#include "figure_fixture.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/frame_rate.h"
#include "gfx/sprite_set.h"
#include "platform/byte_io.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/resources.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "support/world_machines.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/building_stats.h"
#include "world/figures/building_figure.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int32_t kTickMs = 250;
constexpr int kFigureUpdatesPerTick = 5;
constexpr int kMapWidth = 40, kMapHeight = 32;

// The side services of the program with a behaviour profile set in play, so that the behaviour
// pass lets towers pick their targets.
class ProfiledSides : public SideServices {
public:
    bool hasProfileSet() override { return true; }
};

class BuildingDemo : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        ASSERT_TRUE(demo_.load());
        for (int side : {0, 1}) {
            game::playerHeader(side).active = 1;
            game::playerHeader(side).race = static_cast<int16_t>(side);
            for (int r = 0; r < 4; ++r) game::playerResources(side)[r] = 500;
        }
        game::setBuildLevelCapOption(5);
        rules::resetGameStatistics();
        setSideServices(&sides_);

        figures_.width = kMapWidth;
        figures_.height = kMapHeight;
        figures_.view = {0, 0, kMapWidth, kMapHeight};
        setFigureServices(&figures_);
        core::setGameClock(0);
        machines_ = std::make_unique<WorldMachines>(2);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = (*machines_)[m];
            ASSERT_TRUE(machine.world.grid().createMovementGrid(&map_, kMapWidth, kMapHeight));
            paths_[m] = std::make_unique<PathContext>(machine.world.grid());
            paths_[m]->rebuildPathGrid();
            machine.pathContext = paths_[m].get();
        }
        core::setGameClock(machines_->gameTime());
        eachMachine([&](WorldMachine& machine) { startSideTicks(machine.registry(), machines_->gameTime()); });
    }
    void TearDown() override {
        for (auto& paths : paths_) paths.reset();  // before the grids of the worlds go
        machines_.reset();
        setFigureServices(nullptr);
        setSideServices(nullptr);
        core::resetGameClock();
        rules::resetGameStatistics();
        demo_.unload();
        resetGameServicesForTest();
    }

    void eachMachine(const std::function<void(WorldMachine&)>& f) {
        for (int m = 0; m < 2; ++m) machines_->asMachine((*machines_)[m], [&] { f((*machines_)[m]); });
    }
    WorldMachine& host() { return machines_->host(); }
    testsupport::MachineServices& hostSent() { return machines_->services(host()); }

    // A demo building of a code for a side on a tile, on every machine, with the statistics its
    // type row gives; its figure shows it and it stands on the movement grid.
    void building(const char* code, int32_t id, int16_t side, int x, int y) {
        const rules::TypeCode typeCode = rules::makeTypeCode(code);
        BuildingStats stats;
        bool known = false;
        machines_->asMachine(host(), [&] { known = initBuildingStats(side, typeCode, stats); });
        ASSERT_TRUE(known) << code;
        machines_->spawnBuildingEverywhere(id, side, typeCode, x, y, stats);
        eachMachine([&](WorldMachine& machine) {
            Building* b = machine.findBuilding(id);
            ASSERT_NE(b, nullptr) << code;
            // The figure stands where the building does; the tower aims from its centre tile.
            auto* figure = static_cast<BuildingFigure*>(b->figure);
            figure->centreTileX = figure->tileX;
            figure->centreTileY = static_cast<int16_t>(figure->tileY + (figure->footprintHeight() - 1) / 2);
            b->attachLook(figure);
            b->markFootprint(0);
        });
    }
    // A demo soldier of a code with the statistics its side gives it, on every machine.
    void soldier(const char* code, int32_t id, int16_t side, int x, int y) {
        const rules::TypeCode typeCode = rules::makeTypeCode(code);
        ASSERT_NE(rules::findUnitType(typeCode), nullptr) << code;
        UnitStats stats;
        machines_->asMachine(host(), [&] { initUnitStats(side, typeCode, stats); });
        machines_->spawnEverywhere(id, side, x, y, stats, typeCode);
        eachMachine([&](WorldMachine& machine) { machine.findUnit(id)->markFootprint(0); });
    }
    Building& hostBuilding(int32_t id) {
        Building* b = host().findBuilding(id);
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // One quarter second on every machine: the sides tick (their buildings once a second), each
    // machine's own side runs its behaviour pass once a second, the figures update under the game
    // clock; then the network delivers.
    void tick() {
        machines_->advance(kTickMs);
        const int32_t now = machines_->gameTime();
        eachMachine([&](WorldMachine& machine) {
            tickSides(machine.registry(), now);
            if (now % 1000 == 0) runSideBehaviours(machine.registry(), machine.side);
            for (int update = 0; update < kFigureUpdatesPerTick; ++update) {
                core::setGameClock(now - kTickMs + (update + 1) * kTickMs / kFigureUpdatesPerTick);
                machine.figures.updateFigures();
            }
        });
        machines_->pumpAll();
    }
    // Ticks until `done` holds, at most `seconds` of game time; whether it came.
    bool tickUntil(int seconds, const std::function<bool()>& done) {
        for (int i = 0; i < seconds * 1000 / kTickMs; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    testsupport::DemoSetGame demo_;
    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(kMapWidth, kMapHeight);
    testsupport::RecordingFigureServices figures_;
    ProfiledSides sides_;
    std::unique_ptr<WorldMachines> machines_;
    std::unique_ptr<PathContext> paths_[2];
};

TEST_F(BuildingDemo, AKeepTrainsItsRacesWorker) {
    building("BHK0", 1, 0, 10, 10);
    const rules::TypeCode worker = rules::makeTypeCode("AHWK");
    bool started = false;
    machines_->asMachine(host(), [&] { started = queueBuildingProduction(host().world, 0, 1, worker); });
    ASSERT_TRUE(started);
    Building& keep = hostBuilding(1);
    EXPECT_EQ(keep.stats.production, worker);
    const int16_t goldAfter = game::playerResources(0)[0];
    EXPECT_LT(goldAfter, 500) << "the worker is paid for at the start";

    // The requests (id -1) the keep's machine sends; the host answers each with the id.
    const auto requests = [&](WorldMachine& machine) {
        int count = 0;
        for (const std::vector<uint8_t>& p : machines_->services(machine).sentPayloads(kCmdCreateUnit)) {
            platform::ByteReader in(p);
            if (in.i32() == -1) ++count;
        }
        return count;
    };
    ASSERT_TRUE(tickUntil(120, [&] { return requests(host()) > 0; })) << "no unit request";
    EXPECT_EQ(keep.stats.production, 0u);
    EXPECT_EQ(requests(host()), 1);
    EXPECT_EQ(requests(machines_->guest()), 0) << "only the keep's own machine asks";
    // The request names the side and the worker: id, side, code first.
    const std::vector<uint8_t> payload = hostSent().sentPayloads(kCmdCreateUnit).front();
    platform::ByteReader request(payload);
    request.i32();
    EXPECT_EQ(request.i32(), 0);
    EXPECT_EQ(request.u32(), worker);
    tick();
    EXPECT_EQ(requests(host()), 1) << "one worker, asked for once";
    // The host's answer made the worker on both machines.
    eachMachine([&](WorldMachine& machine) {
        int workers = 0;
        for (world::GameObject* o = machine.registry().sideList(0); o; o = o->sideNext)
            if (o->kind == world::kUnit && o->figure && o->figure->code == worker) ++workers;
        EXPECT_EQ(workers, 1) << machine.name;
    });
}

TEST_F(BuildingDemo, AMannedTowerShootsAnEnemyInRange) {
    building("BTHW", 1, 0, 10, 10);
    soldier("AHFM", 10, 0, 12, 14);
    soldier("ADFM", 2010, 1, 14, 12);
    eachMachine([&](WorldMachine& machine) { machine.findBuilding(1)->garrisonUnit(*machine.findUnit(10)); });
    Building& tower = hostBuilding(1);
    EXPECT_EQ(tower.garrisonCount, 1);
    Unit& enemy = *host().findUnit(2010);
    const int16_t full = enemy.stats.hitPoints;

    ASSERT_TRUE(tickUntil(60, [&] { return enemy.stats.hitPoints < full; })) << "the enemy was never struck";
    EXPECT_GT(hostSent().sentCount(kCmdAttackStep), 0);
    EXPECT_EQ(machines_->guest().findUnit(2010)->stats.hitPoints, enemy.stats.hitPoints);
}

TEST_F(BuildingDemo, AGoldWorksPaysItsSide) {
    building("BRHG", 1, 0, 10, 10);
    eachMachine([&](WorldMachine& machine) {
        Building& mine = *machine.findBuilding(1);
        mine.stats.resourceLeft[0] = 2000;  // the vein the map gives it
        mine.stats.resourceRate[0] = 3;
    });
    const int16_t before = game::playerResources(0)[0];
    const int16_t otherBefore = game::playerResources(1)[0];
    // The income period runs on the host's game tick, beside the sides' tick.
    for (int i = 0; i < 40; ++i) {
        tick();
        machines_->asMachine(host(), [&] { rules::resourceIncomeTick(machines_->gameTime()); });
    }
    EXPECT_GT(game::playerResources(0)[0], before);
    EXPECT_LT(hostBuilding(1).stats.resourceLeft[0], 2000);
    EXPECT_EQ(game::playerResources(1)[0], otherBefore);
}

TEST_F(BuildingDemo, ADestroyedBarracksLeavesRubbleAndFreesItsGround) {
    building("BHBA", 1, 0, 10, 10);
    // The cells the barracks holds on each machine's grid.
    std::vector<std::pair<int, int>> cells[2];
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = (*machines_)[m];
        const Building* barracks = machine.findBuilding(1);
        for (int y = 0; y < kMapHeight; ++y)
            for (int x = 0; x < kMapWidth; ++x)
                if (machine.world.grid().cellAt(x, y, 0)->object == barracks) cells[m].push_back({x, y});
    }
    ASSERT_EQ(cells[0].size(), 9u) << "a demo barracks stands on three by three cells";
    EXPECT_EQ(cells[0], cells[1]);

    machines_->asMachine(host(), [&] { hostBuilding(1).setBuildingHitPoints(0, nullptr, 0); });
    machines_->pumpAll();
    tickUntil(10, [&] { return false; });

    bool rubble = false;
    for (const auto& effect : figures_.tileEffects) rubble |= effect.code == rules::makeTypeCode("EDB0");
    EXPECT_TRUE(rubble) << "no rubble";
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = (*machines_)[m];
        EXPECT_EQ(machine.findBuilding(1), nullptr) << machine.name;
        for (auto [x, y] : cells[m])
            EXPECT_EQ(machine.world.grid().cellAt(x, y, 0)->object, nullptr) << machine.name << " " << x << "," << y;
    }
}

}  // namespace
