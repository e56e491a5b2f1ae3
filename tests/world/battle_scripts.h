#pragma once
// The scripted battles of the world tests on the demo data set, and their run over the machines
// of one process.
//
// The demo battle: the host's side 0 (two Footmen, an Archer and a Tower) against the guest's
// side 1 (two Axemen and a Crossbowman) on an open 32 x 24 map. Every machine places the same
// objects; each machine sends its own soldiers forward; from then on the behaviour pass finds
// targets, the tower shoots whatever of side 1 comes in range, and the host decides every blow.
#include <cstdint>
#include <memory>
#include <vector>

#include "support/battle_driver.h"
#include "support/world_machines.h"

namespace testsupport {

constexpr int kBattleWidth = 32;
constexpr int kBattleHeight = 24;
constexpr int32_t kTowerId = 20;
constexpr int32_t kBattleLengthMs = 60000;

inline BattleScript demoBattle() {
    BattleScript script;
    script.push_back({0, kEveryMachine, "both armies and the tower take the field", [](BattleWorld& field) {
                          field.placeUnit(10, 0, "AHFM", 8, 10);
                          field.placeUnit(11, 0, "AHFM", 8, 12);
                          field.placeUnit(12, 0, "AHAR", 6, 11);
                          field.placeBuilding(kTowerId, 0, "BHTW", 12, 16);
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
    // Steps that later commands add go here, in time order: a unit created through a command,
    // an upgrade of the tower, a garrison, a creation whose command is lost and repaired.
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

    // Every machine runs its due steps and one frame, then the network delivers; until `until`
    // ms of the battle have passed.
    void run(const BattleScript& script, int32_t until) {
        for (; elapsed_ < until; elapsed_ += kBattleFrameMs) {
            machines_.advance(kBattleFrameMs);
            for (int m = 0; m < machines_.size(); ++m) {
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

}  // namespace testsupport
