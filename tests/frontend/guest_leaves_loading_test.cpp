// A guest who leaves a network game while every machine is still loading does not hold up the
// start, and is not mistaken for the player who moves into his session slot: the others still
// wait for that player's stages, then start once each, with his retinue row in his new slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/play_services.h"
#include "net/start_handshake.h"
#include "support/retinue_choices.h"
#include "support/world_machines.h"
#include "world/world_state.h"

namespace {

using testsupport::WorldMachines;

class QuietPlay final : public net::PlayServices {};

class GuestLeavesWhileLoading : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        net::setPlayServices(&play_);
        // The machines' worlds are their own: an abandoned start only forgets the current one.
        net::setGameWorldRelease([] { world::setCurrentWorld(nullptr); });
    }
    void TearDown() override {
        net::setPlayServices(nullptr);
        net::setGameWorldRelease(nullptr);
        game::resetGameSetup();
        game::worldRunning() = 0;
    }
    QuietPlay play_;
};

// Three humans on sides 0-2, machine m in session slot m; every machine has launched and is
// building its world. Each machine's retinue values are 100 m + entry.
void launchThree(WorldMachines& machines, testsupport::RetinueChoiceRecorder& choices) {
    for (int side = 0; side < 3; ++side) {
        game::playerSideTable().sideOfPlayer[static_cast<size_t>(side)] = side;
        game::playerSideTable().playerOfSide[static_cast<size_t>(side)] = side;
        game::playerHeader(side).active = 1;
        const std::string name = "Player " + std::to_string(side);
        std::copy(name.begin(), name.end(), game::sideGameState(side).playerName);
    }
    machines.separateGameValues();
    machines.separatePlayerTables();
    for (int m = 0; m < machines.size(); ++m) {
        machines.asMachine(machines[m], [&] {
            game::playerSideTable().localPlayerNumber = m;
            choices.setMachine(machines[m].playerId, m);
            machines[m].session.markGameLaunched();
            net::resetStartHandshake();
            game::worldRunning() = 0;
        });
    }
}

// The machine's world is built: the wait dialog opens and the world runs.
void finishLoading(WorldMachines& machines, int m) {
    machines.asMachine(machines[m], [] {
        net::openStartWaitDialog();
        game::worldRunning() = 1;
    });
}

// Time passes (the senders gather commands for up to 200 ms) and every machine still in the
// game pumps until nothing is on the way.
void settle(WorldMachines& machines) {
    for (int round = 0; round < 8; ++round) {
        machines.advance(250);
        for (testsupport::WorldMachine* m : machines.present()) machines.pump(*m);
        machines.pumpAll();
    }
}

TEST_F(GuestLeavesWhileLoading, TheOthersStartOnceTheStayingPlayersHaveLoaded) {
    for (const int leaving : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "slot " << leaving << " leaves");
        testsupport::RetinueChoiceRecorder choices;
        WorldMachines machines(3);
        launchThree(machines, choices);
        const int staying = leaving == 1 ? 2 : 1;
        const auto started = [&](int m) {
            bool yes = false;
            machines.asMachine(machines[m], [&] { yes = net::startHandshake().started; });
            return yes;
        };

        machines.leaveGame(machines[leaving]);
        settle(machines);
        // The host has loaded; the staying guest has not: the host waits for him.
        finishLoading(machines, 0);
        settle(machines);
        EXPECT_FALSE(started(0)) << "the host started before the staying guest had loaded";
        EXPECT_FALSE(started(staying));

        finishLoading(machines, staying);
        settle(machines);
        for (int m : {0, staying}) {
            SCOPED_TRACE(m);
            EXPECT_TRUE(started(m));
            machines.asMachine(machines[m], [&] {
                EXPECT_EQ(game::gameStartProgress().startsFinished, 1);
                EXPECT_EQ(game::playerHeader(leaving).active, 0);
            });
            // The staying guest sits in slot 1 now; his choice is his side's.
            const auto stored = choices.stored(m, staying);
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->entries[3], static_cast<uint32_t>(100 * staying + 3));
        }
    }
}

}  // namespace
