// The three-side battle played by three machines of one process while players leave: a guest
// leaving mid-battle, the host leaving (the next machine takes over), and both over a link that
// loses and reorders packets, where one seed plays the same game every time and what travels
// guaranteed still agrees on the machines that stay.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "battle_scripts.h"
#include "frontend/game_setup.h"
#include "net/control_authority.h"
#include "support/world_machines.h"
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

class MachinesBattle : public testsupport::DemoBattleTest {
protected:
    // What one game ended with on the machines that stayed.
    struct Outcome {
        std::vector<uint64_t> digests;    // every part
        std::vector<uint64_t> placeless;  // without tiles and vitals: what travels guaranteed
        std::vector<testsupport::LinkDelivery> log;
        std::vector<int> sessionCounts;
    };
    // The battle of three machines; the machine `leaving` leaves at kLeavesAt. `check` looks at
    // each machine that stayed (installed) at the end.
    Outcome play(int leaving, const testsupport::LinkFaults* faults,
                 const std::function<void(WorldMachines&, WorldMachine&)>& check = {}) {
        Outcome out;
        WorldMachines machines(3);
        machines.separateGameValues();
        if (faults) machines.setLinkFaults(*faults);
        {
            InProcessBattle battle(machines);
            battle.run(testsupport::threeSideBattle(), kLeavesAt);
            machines.leaveGame(machines[leaving]);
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
};

TEST_F(MachinesBattle, AGuestLeavingMidBattleLeavesTheOtherTwoAlike) {
    const Outcome outcome = play(2, nullptr, [](WorldMachines& machines, WorldMachine& machine) {
        EXPECT_EQ(&machines.host(), &machines[0]);
        EXPECT_EQ(world::isHost(), machine.slot == 0);
    });
    ASSERT_EQ(outcome.digests.size(), 2u);
    EXPECT_EQ(outcome.digests[0], outcome.digests[1]);
    EXPECT_EQ(outcome.sessionCounts, (std::vector<int>{2, 2}));
}

TEST_F(MachinesBattle, TheHostLeavingMidBattleHandsTheGameToTheNextMachine) {
    const Outcome outcome = play(0, nullptr, [](WorldMachines& machines, WorldMachine& machine) {
        EXPECT_EQ(&machines.host(), &machines[1]);
        EXPECT_EQ(world::isHost(), machine.slot == 1);
    });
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
