#pragma once
// The demo data and two machines of one game, with a battlefield on the host (machine 0) where
// the computer players of a test live: sides with a start tile and a level, the set of players,
// and everything given back when the test ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "ai/computer_player_set.h"
#include "game/game_setup.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/demo_set_fixture.h"
#include "world/game_services.h"

namespace testsupport {

class ComputerSideWorld : public ::testing::Test {
protected:
    // The machines' services come from `makeServices` (the plain ones when empty).
    explicit ComputerSideWorld(std::function<std::unique_ptr<MachineServices>()> makeServices = {})
        : makeServices_(std::move(makeServices)) {}

    void SetUp() override {
        world::resetGameServicesForTest();
        ASSERT_TRUE(demo_.load());
        machines_ = std::make_unique<WorldMachines>(2, makeServices_);
    }
    void TearDown() override {
        host([&] {
            set_.reset();
            field_.reset();
        });
        machines_.reset();
        for (int s = 0; s < 7; ++s) game::setComputerSlot(s, false);
        demo_.unload();
        world::resetGameServicesForTest();
    }
    void host(const std::function<void()>& f) { machines_->asMachine((*machines_)[0], f); }
    void field(AsciiMap map) {
        host([&] {
            field_ = std::make_unique<BattleWorld>((*machines_)[0].world, (*machines_)[0].figures, std::move(map));
            (*machines_)[0].pathContext = field_->paths();
        });
    }
    // A side in the game with its start tile and level; computer-played when `computer` is set.
    static void side(int s, int level, int x, int y, bool computer) {
        game::PlayerHeader& h = game::playerHeader(s);
        h.active = 1;
        h.aiLevel = static_cast<int16_t>(level);
        h.startX = x;
        h.startY = y;
        game::setComputerSlot(s, computer);
    }

    DemoSetGame demo_;
    std::unique_ptr<WorldMachines> machines_;
    std::unique_ptr<BattleWorld> field_;
    std::unique_ptr<ai::ComputerPlayerSet> set_;

private:
    std::function<std::unique_ptr<MachineServices>()> makeServices_;
};

}  // namespace testsupport
