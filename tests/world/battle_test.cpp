// The demo battle played by two machines of one process: over a clean link both worlds end alike;
// over a link that loses and reorders packets, one seed plays the same battle every time, and
// what travels guaranteed still agrees.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <memory>
#include <vector>

#include "battle_scripts.h"
#include "demo_set_fixture.h"
#include "support/world_machines.h"
#include "view/map_queries.h"
#include "world/game_services.h"
#include "world/unit.h"
#include "world/unit_net_steps.h"
#include "world/world_digest.h"

namespace {

using testsupport::InProcessBattle;
using testsupport::WorldMachines;

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::resetGameServicesForTest();
        view::setRenderLoadLevel(0);
        ASSERT_TRUE(demo_.load());
    }
    void TearDown() override {
        demo_.unload();
        world::resetGameServicesForTest();
    }

    // What one run of the battle ended with.
    struct Outcome {
        std::vector<uint64_t> digests;        // per machine, every part
        std::vector<uint64_t> placeless;      // per machine, without tiles and vitals
        std::vector<testsupport::LinkDelivery> log;
        int hostAlive[2] = {};
        int sentBlows = 0;
    };
    Outcome play(const testsupport::LinkFaults* faults) {
        Outcome out;
        WorldMachines machines(2);
        if (faults) machines.setLinkFaults(*faults);
        {
            InProcessBattle battle(machines);
            for (int32_t at = 10000; at <= testsupport::kBattleLengthMs; at += 10000) {
                battle.run(testsupport::demoBattle(), at);
                if (!faults) std::printf("at %d s on the host:\n%s", at / 1000, battle.field(0).describe().c_str());
            }
            for (int side : {0, 1}) out.hostAlive[side] = battle.field(0).aliveUnits(side);
            for (int m = 0; m < machines.size(); ++m) {
                out.digests.push_back(machines.worldDigest(machines[m]));
                out.placeless.push_back(machines.worldDigest(machines[m], 0));
            }
        }
        out.log = machines.deliveryLog();
        out.sentBlows = machines.services(machines.host()).sentCount(312);
        return out;
    }

    testsupport::DemoSetGame demo_;
};

TEST_F(BattleTest, BothMachinesEndTheBattleAlike) {
    const Outcome outcome = play(nullptr);
    std::printf("after %d s: side 0 has %d units, side 1 %d; the host sent %d blows\n",
                testsupport::kBattleLengthMs / 1000, outcome.hostAlive[0], outcome.hostAlive[1], outcome.sentBlows);
    EXPECT_GT(outcome.sentBlows, 0) << "nobody fought";
    EXPECT_LT(outcome.hostAlive[0] + outcome.hostAlive[1], 6) << "nobody died";
    EXPECT_EQ(outcome.digests[0], outcome.digests[1]);
}

TEST_F(BattleTest, ALossyLinkRepeatsBySeedAndKeepsTheGuaranteedStateAlike) {
    const testsupport::LinkFaults faults{0x5eed, 10, true};
    const Outcome first = play(&faults);
    const Outcome again = play(&faults);
    int dropped = 0, overtaking = 0;
    for (const testsupport::LinkDelivery& d : first.log) {
        EXPECT_FALSE(d.dropped && d.guaranteed);
        dropped += d.dropped;
        overtaking += !d.dropped && d.position < d.waiting;
    }
    std::printf("%zu packets, %d lost, %d overtook others\n", first.log.size(), dropped, overtaking);
    EXPECT_GT(dropped, 0);
    EXPECT_GT(overtaking, 0);
    EXPECT_EQ(first.log, again.log);
    EXPECT_EQ(first.digests, again.digests);
    // The deaths, sides, buildings and levels travel guaranteed.
    EXPECT_EQ(first.placeless[0], first.placeless[1]);

    const testsupport::LinkFaults other{0x5eed + 1, 10, true};
    EXPECT_NE(play(&other).log, first.log);
}


// A command the link loses on purpose: the host's first step of the march never reaches the
// guest, which shows the soldier where it stood until the soldier's next step arrives.
TEST_F(BattleTest, ALostStepLeavesTheGuestBehindUntilTheNextOne) {
    WorldMachines machines(2);
    InProcessBattle battle(machines);
    const testsupport::BattleScript script = testsupport::demoBattle();
    machines.dropNextCommand(machines.host().playerId, 310);
    const auto& sent = machines.services(machines.host()).sent;
    const auto stepsOf = [&](int32_t id) {
        int steps = 0;
        for (const testsupport::SentCommand& c : sent)
            steps += c.code == 310 && world::unpackMoveStep(c.payload.data()).unitId == id;
        return steps;
    };
    int32_t elapsed = 0;
    while (machines.services(machines.host()).sentCount(310) == 0 && elapsed < 5000) battle.run(script, elapsed += 25);
    ASSERT_GT(machines.services(machines.host()).sentCount(310), 0);
    const int32_t id = world::unpackMoveStep(machines.services(machines.host()).sentPayloads(310)[0].data()).unitId;
    const auto tileOf = [&](testsupport::WorldMachine& m) {
        const world::Unit* u = m.findUnit(id);
        return u ? std::make_pair(u->tileX(), u->tileY()) : std::make_pair(int16_t{-1}, int16_t{-1});
    };
    EXPECT_NE(tileOf(machines.host()), tileOf(machines.guest()));
    EXPECT_NE(machines.worldDigest(machines.host(), world::kAgreedDigest),
              machines.worldDigest(machines.guest(), world::kAgreedDigest));
    EXPECT_EQ(machines.worldDigest(machines.host(), 0), machines.worldDigest(machines.guest(), 0));
    while (stepsOf(id) < 2 && elapsed < 10000) battle.run(script, elapsed += 25);
    EXPECT_EQ(tileOf(machines.host()), tileOf(machines.guest()));
}

}  // namespace
