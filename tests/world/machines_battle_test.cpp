// The three-side battle played by three machines of one process while players leave: a guest
// leaving mid-battle, the host leaving (the next machine takes over), and both over a link that
// loses and reorders packets, where one seed plays the same game every time and what travels
// guaranteed still agrees on the machines that stay.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "battle_scripts.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_digest.h"

namespace {

using testsupport::InProcessBattle;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int32_t kLeavesAt = 10000;
constexpr int32_t kPlayedUntil = 30000;

// The computer players the machines made (the machine's side, the computer's side) and made again
// (the machine's side).
class ComputerPlayers : public net::PlayServices {
public:
    void createComputerPlayer(int side) override { made.push_back({net::localSide(), side}); }
    void rebuildComputerPlayers() override { rebuilt.push_back(net::localSide()); }
    std::vector<std::pair<int, int>> made;
    std::vector<int> rebuilt;
};

// Whether every unit and building of the machine's world has its hit-point and condition stamps
// clear (the step stamps are not: steps of the other machines may arrive in the same delivery).
bool stampsClear(WorldMachine& machine) {
    world::ObjectRegistry& registry = machine.registry();
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            if (o->kind == world::kUnit) {
                const auto& unit = static_cast<const world::Unit&>(*o);
                if (unit.hpStamp || unit.conditionStamp) return false;
            } else if (o->kind == world::kBuilding) {
                const auto& building = static_cast<const world::Building&>(*o);
                if (building.hpStamp || building.furtherStamp) return false;
            }
        }
    return true;
}

class MachinesBattle : public testsupport::DemoBattleTest {
protected:
    void SetUp() override {
        DemoBattleTest::SetUp();
        net::setPlayServices(&computers);
    }
    void TearDown() override {
        net::setPlayServices(nullptr);
        DemoBattleTest::TearDown();
    }
    // What one game ended with on the machines that stayed.
    struct Outcome {
        std::vector<uint64_t> digests;    // every part
        std::vector<uint64_t> placeless;  // without tiles and vitals: what travels guaranteed
        std::vector<testsupport::LinkDelivery> log;
        std::vector<int> sessionCounts;
    };
    // The battle of three machines; the machine `leaving` leaves at kLeavesAt. `atDeparture`
    // looks at each machine that stayed (installed) once the departure has been delivered, and
    // `check` at the end.
    using Check = std::function<void(WorldMachines&, WorldMachine&)>;
    Outcome play(int leaving, const testsupport::LinkFaults* faults, const Check& check = {},
                 const Check& atDeparture = {}) {
        Outcome out;
        WorldMachines machines(3);
        machines.separatePlayerTables();
        if (faults) machines.setLinkFaults(*faults);
        // A launched game: departures and host changes act on the game in play.
        for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
        {
            InProcessBattle battle(machines);
            battle.run(testsupport::threeSideBattle(), kLeavesAt);
            machines.leaveGame(machines[leaving]);
            machines.pumpAll();
            if (atDeparture)
                for (WorldMachine* machine : machines.present())
                    machines.asMachine(*machine, [&] { atDeparture(machines, *machine); });
            battle.run(testsupport::threeSideBattle(), kPlayedUntil);
            machines.pumpAll();
            for (WorldMachine* machine : machines.present()) {
                out.digests.push_back(machines.worldDigest(*machine));
                out.placeless.push_back(machines.worldDigest(*machine, 0));
                out.sessionCounts.push_back(machine->session.sessionSlotCount());
                if (check) machines.asMachine(*machine, [&] { check(machines, *machine); });
            }
            if (!faults) std::printf("after %d s on the host:\n%s", kPlayedUntil / 1000, battle.field(machines.host().slot).describe().c_str());
        }
        out.log = machines.deliveryLog();
        return out;
    }

    ComputerPlayers computers;
};

TEST_F(MachinesBattle, AGuestLeavingMidBattleLeavesTheOtherTwoAlike) {
    const Outcome outcome = play(2, nullptr, [](WorldMachines& machines, WorldMachine& machine) {
        EXPECT_EQ(&machines.host(), &machines[0]);
        EXPECT_EQ(world::isHost(), machine.slot == 0);
        // The side plays on as a computer side on every machine, the host acting for it.
        EXPECT_EQ(game::playerHeader(2).aiLevel, game::kComputerTakeOverType) << machine.name;
        EXPECT_EQ(net::computerSideFlags()[2], 1) << machine.name;
        EXPECT_EQ(net::controlsPlayer(2), machine.slot == 0) << machine.name;
    });
    ASSERT_EQ(outcome.digests.size(), 2u);
    EXPECT_EQ(outcome.digests[0], outcome.digests[1]);
    EXPECT_EQ(outcome.sessionCounts, (std::vector<int>{2, 2}));
    EXPECT_EQ(computers.made, (std::vector<std::pair<int, int>>{{0, 2}})) << "one computer player, on the host";
    EXPECT_TRUE(computers.rebuilt.empty());
}

TEST_F(MachinesBattle, TheHostLeavingMidBattleHandsTheGameToTheNextMachine) {
    const auto atDeparture = [](WorldMachines& machines, WorldMachine& machine) {
        EXPECT_EQ(&machines.host(), &machines[1]);
        EXPECT_EQ(world::isHost(), machine.slot == 1);
        // The old host's clock meant nothing to the new host: every machine cleared the stamps.
        EXPECT_TRUE(stampsClear(machine)) << machine.name;
        // The old host's side plays on as a computer side; the new host acts for it.
        EXPECT_EQ(game::playerHeader(0).aiLevel, game::kComputerTakeOverType) << machine.name;
        EXPECT_EQ(net::computerSideFlags()[0], 1) << machine.name;
        EXPECT_EQ(net::controlsPlayer(0), machine.slot == 1) << machine.name;
        if (machine.slot != 1) return;
        // The new host hands out ids 10 past the highest its side has in use, inside the range.
        world::ObjectRegistry& registry = machine.registry();
        int32_t highest = -1;
        for (int32_t id = world::kIdsPerSide; id < 2 * world::kIdsPerSide; ++id)
            if (const world::IdEntry* entry = registry.idEntry(id); entry && entry->inUse) highest = id;
        ASSERT_GE(highest, world::kIdsPerSide);
        EXPECT_EQ(registry.nextId(1), highest + 10);
    };
    const Outcome outcome = play(
        0, nullptr, [](WorldMachines& machines, WorldMachine&) { EXPECT_EQ(&machines.host(), &machines[1]); },
        atDeparture);
    EXPECT_EQ(computers.rebuilt, std::vector<int>{1}) << "the computer players run on the new host";
    ASSERT_EQ(outcome.digests.size(), 2u);
    EXPECT_EQ(outcome.digests[0], outcome.digests[1]);
    EXPECT_EQ(outcome.sessionCounts, (std::vector<int>{2, 2}));
}

TEST_F(MachinesBattle, ALossyLinkWithDeparturesRepeatsBySeedAndKeepsTheGuaranteedStateAlike) {
    const testsupport::LinkFaults faults{0x5eed3, 10, true};
    for (int leaving : {2, 0}) {
        SCOPED_TRACE(leaving == 0 ? "the host leaves" : "a guest leaves");
        const Outcome first = play(leaving, &faults);
        const Outcome again = play(leaving, &faults);
        int dropped = 0;
        for (const testsupport::LinkDelivery& d : first.log) dropped += d.dropped;
        EXPECT_GT(dropped, 0);
        EXPECT_EQ(first.log, again.log);
        EXPECT_EQ(first.digests, again.digests);
        ASSERT_EQ(first.placeless.size(), 2u);
        EXPECT_EQ(first.placeless[0], first.placeless[1]);
    }
}

}  // namespace
