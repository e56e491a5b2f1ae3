// The building buttons in a game of two machines: the guest's militia camp raises seven militia
// (the room its army has left); the host hands out their ids, and both machines hold the same
// units at the same tiles and the same stocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "datakit/demo_codes.h"
#include "game/game_rules_state.h"
#include "rules/type_code.h"
#include "support/world_machines.h"
#include "ui/building_card_actions.h"
#include "world/battle_scripts.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::BattleScript;
using testsupport::InProcessBattle;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// A fixed id, so the camp can be looked up on a machine without searching for it.
constexpr int32_t kCampId = 2030;
// Below the ten units one press can raise, so the room decides the count.
constexpr int kRoom = 7;
// Covers the price of 7 * 25 = 175 with plenty left, so money does not limit the spawn.
constexpr int16_t kStock = 1000;

BattleScript campScript() {
    BattleScript script;
    // Runs at time 0 on both machines, so the camp exists on each without a command having to
    // cross.
    script.push_back({0, testsupport::kEveryMachine, "the guest's camp stands", [](testsupport::BattleWorld& field) {
                          field.placeBuilding(kCampId, 1, datakit::kDemoSpawnBuildingCode, 20, 10);
                      }});
    return script;
}

class BuildingCardMachines : public testsupport::DemoBattleTest {
protected:
    void SetUp() override {
        DemoBattleTest::SetUp();
        // A skipped test leaves battle null; TearDown makes the same check before touching it.
        if (IsSkipped()) return;
        // Must come before the stocks are written, since the test later compares the stock of each
        // machine by itself.
        machines.separateGameValues();
        for (int m = 0; m < machines.size(); ++m) {
            machines[m].session.markGameLaunched();
            machines.asMachine(machines[m], [] { game::playerResources(1)[0] = kStock; });
        }
        battle = std::make_unique<InProcessBattle>(machines);
        // A short run that carries out the step at time 0, so the camp stands before the test
        // looks for it.
        battle->run(campScript(), testsupport::kBattleFrameMs);
        ui::resetBuildingCardTimers();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            ui::resetBuildingCardTimers();
            battle.reset();
        }
        DemoBattleTest::TearDown();
    }

    // The militia of side 1 on a machine: (id, tile x, tile y), by id.
    std::vector<std::tuple<int32_t, int, int>> militia(WorldMachine& machine) {
        std::vector<std::tuple<int32_t, int, int>> out;
        machines.asMachine(machine, [&] {
            // The walk ends at a null sideNext. The figure is tested before its code is read, so
            // objects without one are passed over.
            for (world::GameObject* o = machine.registry().sideList(1); o; o = o->sideNext)
                if (o->kind == world::kUnit && o->figure && o->figure->code == rules::makeTypeCode(datakit::kDemoSpawnUnitCode))
                    out.push_back({o->id, o->figure->tileX, o->figure->tileY});
        });
        // The side lists may be linked in a different order on each machine; sorted by id, the two
        // results can be compared directly.
        std::sort(out.begin(), out.end());
        return out;
    }
    int16_t stock(WorldMachine& machine) {
        int16_t value = 0;
        machines.asMachine(machine, [&] { value = game::playerResources(1)[0]; });
        return value;
    }

    WorldMachines machines{2};
    // These references are bound to machines, which must therefore be declared before them.
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    std::unique_ptr<InProcessBattle> battle;
};

TEST_F(BuildingCardMachines, TheGuestsCampRaisesSevenMilitiaOnBothMachines) {
    // The button is pressed on the guest alone, so units found on the host can only have come
    // through the commands sent. A failing ASSERT in here leaves the lambda, not the test.
    machines.asMachine(guest, [&] {
        world::Building* camp = guest.findBuilding(kCampId);
        ASSERT_NE(camp, nullptr);
        world::ObjectRegistry& registry = guest.registry();
        registry.deselectAll();
        registry.addToSelection(*camp);
        // Set from the current size, so exactly seven places are free however large the army is.
        registry.armyLimit[1] = registry.armySize[1] + kRoom;
        ASSERT_TRUE(ui::canSpawnABBX());
        ui::spawnABBX(0);
    });
    // The first pump carries the guest's commands across, the run gives the battle time to act on
    // them, and the second pump delivers what was sent meanwhile.
    machines.pumpAll();
    battle->run(campScript(), 2000);
    machines.pumpAll();

    const auto onHost = militia(host);
    ASSERT_EQ(onHost.size(), static_cast<size_t>(kRoom));
    EXPECT_EQ(militia(guest), onHost);
    for (const auto& [id, x, y] : onHost) {
        EXPECT_GE(id, world::kIdsPerSide);  // ids of side 1, handed out by the host
        EXPECT_LT(id, 2 * world::kIdsPerSide);
        // The camp was placed at column 20, so the units must stand in columns 14 to 26; the rows
        // are covered by comparing the two machines.
        EXPECT_LE(std::abs(x - 20), 6);
    }
    // 1000 - 175 = 825 on both. A payment applied twice on one machine would leave 650.
    EXPECT_EQ(stock(host), kStock - 25 * kRoom);
    EXPECT_EQ(stock(guest), kStock - 25 * kRoom);
    // Reaches beyond the militia and the one stock word compared above.
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
