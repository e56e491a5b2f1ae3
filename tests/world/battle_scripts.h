#pragma once
// The scripted battles of the world tests on the demo data set, and their run over the machines
// of one process.
//
// The demo battle: the host's side 0 (two Footmen, an Archer, a Tower, a Guard House and a Keep)
// against the guest's side 1 (two Axemen and a Crossbowman) on an open 32 x 24 map. Every machine
// places the same objects; each machine sends its own soldiers forward; from then on the
// behaviour pass finds targets, the tower shoots whatever of side 1 comes in range, and the host
// decides every blow. Meanwhile each side gets a soldier through the creation command (the host
// hands out both ids), the keep is upgraded, and the archer joins the guard house's garrison.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "demo_set_fixture.h"
#include "gfx/frame_rate.h"
#include "net/building_life_records.h"
#include "net/creation_commands.h"
#include "rules/type_code.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace testsupport {

constexpr int kBattleWidth = 32;
constexpr int kBattleHeight = 24;
constexpr int32_t kTowerId = 20;
constexpr int32_t kGuardHouseId = 21;
constexpr int32_t kKeepId = 22;
constexpr int32_t kGarrisonedArcherId = 12;
// The keep's upgrade (Keep to Stronghold): the demo towers have none.
inline constexpr const char* kKeepCode = "BHK0";
inline constexpr const char* kUpgradedKeepCode = "BHK1";
// When the host creates its soldier and when it gives the soldier its first order.
constexpr int32_t kHostCreatesAt = 1000;
constexpr int32_t kCreatedMarchAt = 3000;
constexpr int32_t kBattleLengthMs = 60000;
// The units of the demo battle: three placed on each side and one created for each.
constexpr int kDemoBattleUnits = 8;

// The id of the first unit of the side that came through a creation command (every placed unit
// has an id below 10 past its side's first placed one); -1 when there is none yet.
inline int32_t createdUnitId(BattleWorld& field, int side, int32_t firstPlaced) {
    for (world::GameObject* o = field.world().registry().sideList(side); o; o = o->sideNext)
        if (o->kind == world::kUnit && (o->id < firstPlaced || o->id >= firstPlaced + 10)) return o->id;
    return -1;
}

// Asks for a unit of the type at a tile through the creation command: the host creates it at
// once with an id of its own; a guest's request goes to the host, which sends it back with one.
inline void requestUnit(int16_t side, const char* code, int x, int y) {
    net::CreateUnitRequest request;
    request.command.side = side;
    request.command.code = rules::makeTypeCode(code);
    request.command.x = static_cast<int16_t>(x * world::kTileWidth + world::kTileWidth / 2);
    request.command.y = static_cast<int16_t>(y * world::kTileHeight + world::kTileHeight / 2);
    net::sendCreateUnit(request);
}

inline BattleScript demoBattle() {
    BattleScript script;
    script.push_back({0, kEveryMachine, "both armies and the tower take the field", [](BattleWorld& field) {
                          field.placeUnit(10, 0, "AHFM", 8, 10);
                          field.placeUnit(11, 0, "AHFM", 8, 12);
                          field.placeUnit(12, 0, "AHAR", 6, 11);
                          field.placeBuilding(kTowerId, 0, "BHTW", 12, 16);
                          field.placeBuilding(kGuardHouseId, 0, "BHGH", 6, 14);
                          field.placeBuilding(kKeepId, 0, kKeepCode, 2, 4);
                          field.placeUnit(2010, 1, "ADFM", 24, 10);
                          field.placeUnit(2011, 1, "ADFM", 24, 12);
                          field.placeUnit(2012, 1, "ADAR", 26, 11);
                      }});
    script.push_back({500, 0, "the host's soldiers march east", [](BattleWorld& field) {
                          field.orderMove(10, 16, 10);
                          field.orderMove(11, 16, 12);
                      }});
    script.push_back({700, 1, "the guest's axemen march west past the tower", [](BattleWorld& field) {
                          field.orderMove(2010, 14, 14);
                          field.orderMove(2011, 15, 15);
                      }});
    script.push_back({kHostCreatesAt, 0, "the host creates a footman behind its lines",
                      [](BattleWorld&) { requestUnit(0, "AHFM", 4, 8); }});
    script.push_back({1200, 1, "the guest asks the host for an axeman",
                      [](BattleWorld&) { requestUnit(1, "ADFM", 28, 14); }});
    script.push_back({kCreatedMarchAt, 0, "the host's new footman marches east", [](BattleWorld& field) {
                          field.orderMove(createdUnitId(field, 0, 10), 14, 8);
                      }});
    script.push_back({3200, 1, "the guest's new axeman marches west", [](BattleWorld& field) {
                          field.orderMove(createdUnitId(field, 1, 2010), 20, 14);
                      }});
    script.push_back({4000, 0, "the keep becomes a stronghold", [](BattleWorld&) {
                          net::UpgradeCommand upgrade{kKeepId, 0, rules::makeTypeCode(kUpgradedKeepCode)};
                          const auto payload = net::packUpgrade(upgrade);
                          world::unitServices().sendCommand(net::kBuildingUpgradeCode, payload.data(),
                                                            static_cast<uint32_t>(payload.size()), true);
                      }});
    script.push_back({5000, 0, "the archer joins the guard house's garrison", [](BattleWorld&) {
                          const auto payload = world::packUnitIntoBuilding(kGarrisonedArcherId, kGuardHouseId);
                          world::unitServices().sendCommand(world::kEnterGarrisonCode, payload.data(),
                                                            static_cast<uint32_t>(payload.size()), true);
                      }});
    return script;
}

// The three-side battle: the demo battle, and a third machine's side 2 (two Footmen) that comes
// down from the south towards the tower. Its machine leaves the game at kThirdLeavesAt.
constexpr int32_t kThirdSoldierId = 4010;
constexpr int32_t kThirdLeavesAt = 20000;
inline BattleScript threeSideBattle() {
    BattleScript script = demoBattle();
    script.insert(script.begin() + 1, {0, kEveryMachine, "the third side takes the field", [](BattleWorld& field) {
                                           field.placeUnit(kThirdSoldierId, 2, "AHFM", 14, 22);
                                           field.placeUnit(kThirdSoldierId + 1, 2, "AHFM", 16, 22);
                                       }});
    script.insert(script.begin() + 2, {400, 2, "the third side marches north", [](BattleWorld& field) {
                                           field.orderMove(kThirdSoldierId, 14, 17);
                                           field.orderMove(kThirdSoldierId + 1, 16, 18);
                                       }});
    return script;
}

// The machines of one process playing a script: each machine's battlefield, made with its state
// installed, and its units planning on its path tables.
class InProcessBattle {
public:
    explicit InProcessBattle(WorldMachines& machines) : machines_(machines) {
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            machines.asMachine(machine, [&] {
                fields_.push_back(std::make_unique<BattleWorld>(machine.world, machine.figures, kBattleWidth, kBattleHeight));
                machine.pathContext = fields_.back()->paths();
            });
            next_.push_back(0);
        }
    }
    ~InProcessBattle() {
        for (int m = 0; m < machines_.size(); ++m) {
            machines_.asMachine(machines_[m], [&] { fields_[static_cast<size_t>(m)].reset(); });
            machines_[m].pathContext = nullptr;
        }
    }

    // Every machine still in the game runs its due steps and one frame, then the network
    // delivers; until `until` ms of the battle have passed.
    void run(const BattleScript& script, int32_t until) {
        for (; elapsed_ < until; elapsed_ += kBattleFrameMs) {
            machines_.advance(kBattleFrameMs);
            for (int m = 0; m < machines_.size(); ++m) {
                if (!machines_[m].present) continue;
                machines_.asMachine(machines_[m], [&] {
                    BattleWorld& field = *fields_[static_cast<size_t>(m)];
                    runDueSteps(script, next_[static_cast<size_t>(m)], m, elapsed_, field);
                    field.frame(machines_.gameTime());
                });
            }
            machines_.pumpAll();
        }
    }

    BattleWorld& field(int m) { return *fields_[static_cast<size_t>(m)]; }

private:
    WorldMachines& machines_;
    std::vector<std::unique_ptr<BattleWorld>> fields_;
    std::vector<size_t> next_;
    int32_t elapsed_ = 0;
};

// The fixture of a battle on the demo data set: the set loaded, the game services fresh.
class DemoBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        ASSERT_TRUE(demo_.load());
    }
    void TearDown() override {
        if (IsSkipped()) return;
        demo_.unload();
        world::resetGameServicesForTest();
    }

    DemoSetGame demo_;
};

}  // namespace testsupport
