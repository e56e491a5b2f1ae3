// The machines of one game over the in-memory network, as whole players come and go: a machine
// leaving, the host leaving (the earliest-joined remaining machine takes over), a game that is
// still loading, and the per-side game values that the world digest compares.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "world/game_services.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

// What the sessions told the game, in order: which machine (player id), what, which slot.
struct SessionReport {
    int32_t machine;
    std::string what;
    int slot;
    bool operator==(const SessionReport&) const = default;
};
std::vector<SessionReport>& reports() {
    static std::vector<SessionReport> list;
    return list;
}

// Records the session's calls for the time of a test.
class RecordedSessions {
public:
    RecordedSessions() : before_(net::sessionServices()) {
        reports().clear();
        net::sessionServices().onPlayerDeparted = [](int slot, const char*) {
            reports().push_back({net::activeSession()->localPlayerId(), "departed", slot});
        };
        net::sessionServices().onBecameHost = [] {
            reports().push_back({net::activeSession()->localPlayerId(), world::isHost() ? "host" : "not host", -1});
        };
    }
    ~RecordedSessions() { net::sessionServices() = before_; }
    RecordedSessions(const RecordedSessions&) = delete;
    RecordedSessions& operator=(const RecordedSessions&) = delete;

private:
    net::SessionServices before_;
};

TEST(MachinesSession, AGuestLeavingIsSeenByEveryOtherMachineAtItsNextPump) {
    WorldMachines machines(3);
    RecordedSessions recorded;  // after the machines, whose handlers install the game's own
    machines.leaveGame(machines[1]);
    EXPECT_TRUE(reports().empty()) << "the departure arrives inside a pump";
    machines.pumpAll();
    const std::vector<SessionReport> expected{{100, "departed", 1}, {300, "departed", 1}};
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(&machines.host(), &machines[0]);
    for (WorldMachine* machine : machines.present()) {
        EXPECT_EQ(machine->session.sessionSlotCount(), 2);
        EXPECT_EQ(machine->session.getTransport().slotOfPlayerId(200), -1);
    }
    EXPECT_EQ(machines[2].session.localPlayerSlot(), 1) << "the later slot moved down";

    // Nothing reaches the machine that left, and nothing comes from it.
    static constexpr uint8_t payload[2] = {};
    machines.asMachine(machines[1], [] { world::unitServices().sendCommand(511, payload, 2, true); });
    machines.asMachine(machines[0], [] { world::unitServices().sendCommand(511, payload, 2, true); });
    EXPECT_TRUE(machines[1].inbox.empty());
    EXPECT_EQ(machines[2].inbox.size(), 1u);
    machines.pumpAll();
}

TEST(MachinesSession, WhenTheHostLeavesTheLowestRemainingMachineHostsAndOnlyItBecomesHost) {
    WorldMachines machines(4);
    RecordedSessions recorded;
    machines.leaveGame(machines[0]);
    machines.pumpAll();
    const std::vector<SessionReport> expected{
        {200, "departed", 0}, {200, "host", -1}, {300, "departed", 0}, {400, "departed", 0}};
    EXPECT_EQ(reports(), expected);
    ASSERT_EQ(&machines.host(), &machines[1]);
    for (WorldMachine* machine : machines.present()) {
        machines.asMachine(*machine, [&] { EXPECT_EQ(world::isHost(), machine == &machines[1]) << machine->name; });
        EXPECT_EQ(machine->session.getTransport().hostPlayerId(), 200);
    }

    // The new host leaves too: the next one takes over.
    reports().clear();
    machines.leaveGame(machines[1]);
    machines.pumpAll();
    const std::vector<SessionReport> next{{300, "departed", 0}, {300, "host", -1}, {400, "departed", 0}};
    EXPECT_EQ(reports(), next);
    EXPECT_EQ(&machines.host(), &machines[2]);
    EXPECT_EQ(machines.present().size(), 2u);

    // A fresh game: everybody back, machine 0 hosting.
    machines.rejoinAll();
    EXPECT_EQ(machines.present().size(), 4u);
    EXPECT_EQ(&machines.host(), &machines[0]);
    for (int m = 0; m < machines.size(); ++m) {
        EXPECT_EQ(machines[m].session.sessionSlotCount(), 4);
        EXPECT_EQ(machines[m].session.getTransport().isHost(), m == 0);
    }
}

TEST(MachinesSession, AMachineStillLoadingHasNoWorldInstalledUntilItsWorldIsBuilt) {
    WorldMachines machines(2);
    machines.guest().worldBuilt = false;
    machines.asMachine(machines.guest(), [] { EXPECT_EQ(world::currentWorld(), nullptr); });
    machines.asMachine(machines.host(), [&] { EXPECT_EQ(world::currentWorld(), &machines.host().world); });
    // A game torn down while a machine is installed leaves the machine without a world.
    machines.asMachine(machines.host(), [] { world::setCurrentWorld(nullptr); });
    EXPECT_FALSE(machines.host().worldBuilt);
    machines.guest().worldBuilt = true;
    machines.asMachine(machines.guest(), [&] { EXPECT_EQ(world::currentWorld(), &machines.guest().world); });
}

TEST(MachinesSession, SeparateMachinesKeepTheirOwnSideTableAndWorldRunningFlag) {
    WorldMachines machines(3);
    machines.separatePlayerTables();
    machines.asMachine(machines[2], [] {
        EXPECT_EQ(game::playerSideTable().localPlayerNumber, 2);
        game::playerSideTable().sideOfPlayer[1] = game::playerSideTable().sideOfPlayer[2];
        game::worldRunning() = 1;
    });
    machines.asMachine(machines[1], [] {
        EXPECT_EQ(game::playerSideTable().localPlayerNumber, 1);
        EXPECT_EQ(game::playerSideTable().sideOfPlayer[1], 1);
        EXPECT_EQ(game::worldRunning(), 0);
    });
    machines.asMachine(machines[2], [] { EXPECT_EQ(game::worldRunning(), 1); });
    machines.rejoinAll();
    machines.asMachine(machines[2], [] {
        EXPECT_EQ(game::worldRunning(), 0);
        EXPECT_EQ(game::playerSideTable().sideOfPlayer[1], 1);
    });
}

TEST(MachinesSession, TheDigestOfTheSidesSeesEachPerSideGameValue) {
    struct Case {
        const char* change;
        void (*apply)(WorldMachine&);
    };
    const Case cases[] = {
        {"a resource stock", [](WorldMachine&) { game::playerResources(2)[3] += 5; }},
        {"a side out", [](WorldMachine&) { game::sideGameState(1).out ^= 1; }},
        {"a player type", [](WorldMachine&) { ++game::playerHeader(1).aiLevel; }},
        {"a player header's active byte", [](WorldMachine&) { game::playerHeader(4).active ^= 1; }},
        {"a computer side", [](WorldMachine&) { net::computerSideFlags()[1] ^= 1; }},
        {"a side hero's experience", [](WorldMachine&) { rules::sideHeroRecord(0).experience += 10; }},
        {"a side hero's item", [](WorldMachine&) { rules::sideHeroRecord(5).equipment[2].setItemIndex(7); }},
        {"an item pile more", [](WorldMachine& m) { ++m.world.itemPiles().pileCount; }},
        {"a unique item elsewhere", [](WorldMachine& m) { m.world.itemPiles().place(3).holderId = 12001; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        WorldMachines machines(2);
        machines.separatePlayerTables();
        EXPECT_TRUE(machines.digestsAgree());
        machines.asMachine(machines.guest(), [&] { c.apply(machines.guest()); });
        EXPECT_FALSE(machines.digestsAgree());
        EXPECT_TRUE(machines.digestsAgree(world::kAgreedDigest)) << "only the sides' part sees it";
    }
}

// An abandoned start lets go of a machine's world (it stays the machine's, uninstalled).
class ForgetWorldsOnAbandon {
public:
    ForgetWorldsOnAbandon() { net::setGameWorldRelease([] { world::setCurrentWorld(nullptr); }); }
    ~ForgetWorldsOnAbandon() { net::setGameWorldRelease(nullptr); }
    ForgetWorldsOnAbandon(const ForgetWorldsOnAbandon&) = delete;
    ForgetWorldsOnAbandon& operator=(const ForgetWorldsOnAbandon&) = delete;
};

// A launched game of `count` human players on every machine, no world running yet, each
// machine's start handshake fresh.
void launchGame(WorldMachines& machines) {
    machines.separatePlayerTables();
    for (int m = 0; m < machines.size(); ++m) {
        machines[m].session.markGameLaunched();
        machines.asMachine(machines[m], [&] {
            for (int side = 0; side < machines.size(); ++side) game::playerHeader(side).active = 1;
            net::resetStartHandshake();
        });
    }
}

// Opens the machine's start wait dialog (its world has been built), then the network delivers.
void worldBuilt(WorldMachines& machines, WorldMachine& machine) {
    machine.worldBuilt = true;
    machines.asMachine(machine, [] { net::openStartWaitDialog(); });
    machines.pumpAll();
}

int startsFinished(WorldMachines& machines, WorldMachine& machine) {
    int starts = 0;
    machines.asMachine(machine, [&] { starts = game::gameStartProgress().startsFinished; });
    return starts;
}

TEST(MachinesSession, AFourSlotHandshakeStartsPlayOnEveryMachineOnceTheLastHasLoaded) {
    const ForgetWorldsOnAbandon release;
    WorldMachines machines(4);
    launchGame(machines);
    machines[3].worldBuilt = false;  // still loading
    for (int m = 0; m < 3; ++m) worldBuilt(machines, machines[m]);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(startsFinished(machines, machines[m]), 0) << m;
    worldBuilt(machines, machines[3]);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(startsFinished(machines, machines[m]), 1) << m;
        machines.asMachine(machines[m], [] { EXPECT_TRUE(net::startHandshake().started); });
    }
    // A late, repeated "loaded" of one machine starts nothing again anywhere.
    machines.asMachine(machines[3], [] {
        const std::vector<uint8_t> loaded = net::packPlayerStage({3});
        world::unitServices().sendCommand(net::kPlayerLoadedCode, loaded.data(), static_cast<uint32_t>(loaded.size()), true);
    });
    machines.pumpAll();
    for (int m = 0; m < 4; ++m) EXPECT_EQ(startsFinished(machines, machines[m]), 1) << m;
}

TEST(MachinesSession, TheHostLeavingDuringTheHandshakeAbandonsTheStartOnEveryGuest) {
    const ForgetWorldsOnAbandon release;
    WorldMachines machines(3);
    launchGame(machines);
    machines[2].worldBuilt = false;  // still loading when the host leaves
    for (int m = 0; m < 2; ++m) worldBuilt(machines, machines[m]);
    machines.leaveGame(machines.host());
    machines.pumpAll();
    // The guest whose dialog was open tore its game down at once: no world is left with it.
    EXPECT_FALSE(machines[1].worldBuilt);
    machines.asMachine(machines[1], [] { EXPECT_TRUE(net::startHandshake().abandoned); });
    // The guest still loading tears its game down when its dialog would open.
    machines.asMachine(machines[2], [] { EXPECT_FALSE(net::startHandshake().abandoned); });
    worldBuilt(machines, machines[2]);
    EXPECT_FALSE(machines[2].worldBuilt);
    for (int m : {1, 2}) {
        machines.asMachine(machines[m], [] { EXPECT_TRUE(net::startHandshake().abandoned); });
        EXPECT_EQ(startsFinished(machines, machines[m]), 0) << m;
    }
}

}  // namespace
