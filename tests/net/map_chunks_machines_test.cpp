// Two machines of a network game read the demo map, chunk by chunk as the scenario loader hands it
// over: the host and the guest end with the same objects under the same ids on the same tiles;
// features are made by each machine itself; the guest asks only for its own side's objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datakit/demo_scenario_writer.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/creation_commands.h"
#include "net/game_command.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/item_table.h"
#include "rules/type_code.h"
#include "support/world_machines.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "world/ascii_map.h"
#include "world/building.h"
#include "world/demo_set_fixture.h"
#include "world/feature.h"
#include "world/figure_fixture.h"
#include "world/figures/figure.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/unit.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int kMapSide = 64;

// What a machine's world holds: each registered building and unit (id, side, code, tile), each
// item pile (tile, count) and the number of features.
struct Contents {
    std::map<int32_t, std::string> objects;
    std::vector<std::string> piles;
    int features = 0;
    int32_t mineGold = -1;
};

class DemoMapMachines : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock_);
        ASSERT_TRUE(demo_.load());
        ASSERT_TRUE(rules::itemTable().loadItems());
        figures_.width = kMapSide;
        figures_.height = kMapSide;
        figures_.view = {0, 0, 25, 19};
        world::setFigureServices(&figures_);
        view_.setMapSize(kMapSide, kMapSide);
        view::gameView() = &view_;
        game::gameMode() = game::kMultiplayer;
        machines_.separateGameValues();
        net::currentExecutor() = net::executeCommand;
        for (int m = 0; m < 2; ++m) {
            machines_.asMachine(machines_[m], [&] {
                ASSERT_TRUE(machines_[m].world.grid().createMovementGrid(&map_, kMapSide, kMapSide));
                paths_[m] = std::make_unique<world::PathContext>(machines_[m].world.grid());
                paths_[m]->rebuildPathGrid();
                machines_[m].pathContext = paths_[m].get();
                for (int side : {0, 1}) game::playerHeader(side).active = 1;
            });
        }
    }
    void TearDown() override {
        for (auto& paths : paths_) paths.reset();
        view::gameView() = nullptr;
        game::gameMode() = -1;
        world::setFigureServices(nullptr);
        rules::itemTable().clearItemTable();
        demo_.unload();
        platform::setClock(nullptr);
    }

    // The loader's part: every chunk head of the demo map file, then the reader.
    void readDemoMap(WorldMachine& machine) {
        machines_.asMachine(machine, [&] {
            platform::File file;
            ASSERT_TRUE(file.open(datakit::kDemoMapFile, platform::Access::Read, platform::Share::Read,
                                  platform::Disposition::OpenExisting));
            for (;;) {
                uint8_t head[8];
                if (file.read(head, 8) != 8) break;
                platform::ByteReader in(head, 8);
                const uint32_t tag = in.u32();
                ASSERT_EQ(view::readScenarioChunks(tag, in.u32(), file), 0);
            }
        });
    }

    Contents contentsOf(WorldMachine& machine) {
        Contents c;
        machines_.asMachine(machine, [&] {
            world::ObjectPool* pool = machine.world.poolIfMade();
            if (!pool) return;
            for (int i = 0; i < pool->units.capacity(); ++i) {
                if (!pool->units.slotInUse(i)) continue;
                const world::Unit& u = *pool->units.slot(i);
                c.objects[u.id] = "unit side " + std::to_string(u.side) + " level " + std::to_string(u.stats.level) +
                                  " at " + std::to_string(u.figure ? u.figure->tileX : -1) + "," +
                                  std::to_string(u.figure ? u.figure->tileY : -1);
            }
            for (int i = 0; i < pool->buildings.capacity(); ++i) {
                if (!pool->buildings.slotInUse(i)) continue;
                const world::Building& b = *pool->buildings.slot(i);
                c.objects[b.id] = "building side " + std::to_string(b.side) + " code " + std::to_string(b.figure ? b.figure->code : 0) +
                                  " at " + std::to_string(b.figure ? b.figure->tileX : -1) + "," +
                                  std::to_string(b.figure ? b.figure->tileY : -1);
                if (b.figure && b.figure->code == rules::makeTypeCode("BRG1")) c.mineGold = b.stats.resourceLeft[0];
            }
            for (int i = 0; i < pool->items.capacity(); ++i) {
                if (!pool->items.slotInUse(i)) continue;
                const world::Item& pile = *pool->items.slot(i);
                c.piles.push_back(std::to_string(pile.id) + " at " + std::to_string(pile.record.tileX) + "," +
                                  std::to_string(pile.record.tileY) + " count " + std::to_string(pile.record.count));
            }
            for (int i = 0; i < pool->features.capacity(); ++i) c.features += pool->features.slotInUse(i) ? 1 : 0;
        });
        return c;
    }

    platform::ManualClock clock_;
    testsupport::DemoSetGame demo_;
    testsupport::RecordingFigureServices figures_;
    view::GameView view_;
    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(kMapSide, kMapSide);
    WorldMachines machines_{2};
    std::unique_ptr<world::PathContext> paths_[2];
};

TEST_F(DemoMapMachines, BothMachinesHoldTheSameObjectsAndTheGuestAsksOnlyForItsOwnSide) {
    WorldMachine& host = machines_.host();
    WorldMachine& guest = machines_.guest();
    const uint32_t before = clock_.milliseconds();
    readDemoMap(host);
    readDemoMap(guest);
    machines_.pumpAll();
    for (int m = 0; m < 2; ++m) machines_.asMachine(machines_[m], [] { net::runPendingCreations(); });
    machines_.pumpAll();

    const Contents onHost = contentsOf(host);
    const Contents onGuest = contentsOf(guest);
    // Six buildings and six units, each under one id on both machines; the single item, the pile
    // of three, the pile of four and the four resource chests.
    EXPECT_EQ(onHost.objects.size(), 12u);
    EXPECT_EQ(onHost.objects, onGuest.objects);
    EXPECT_EQ(onHost.piles.size(), 7u);
    EXPECT_EQ(onHost.piles, onGuest.piles);
    EXPECT_EQ(onHost.mineGold, 8000);
    EXPECT_EQ(onGuest.mineGold, 8000);
    EXPECT_TRUE(machines_.digestsAgree());
    // Every machine made the four trees itself.
    EXPECT_EQ(onHost.features, 4);
    EXPECT_EQ(onGuest.features, 4);

    // The guest asked the host for its own side's keep and axeman only, and sent nothing else.
    const auto& guestSent = machines_.services(guest).sent;
    std::vector<std::string> asked;
    for (const testsupport::SentCommand& c : guestSent) {
        platform::ByteReader in(c.payload.data(), c.payload.size());
        const int32_t id = in.i32();
        asked.push_back(std::to_string(c.code) + " side " + std::to_string(in.i32()) + " id " + std::to_string(id));
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"271 side 1 id -1", "253 side 1 id -1"}));
    // After each creation request of the network game the reader paused 5 ms.
    EXPECT_EQ(clock_.milliseconds() - before, 5u * (10 + 2));
}

}  // namespace
