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
#include "gfx/frame_rate.h"
#include "rules/type_code.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/figures/figure.h"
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
        gfx::setSlownessCounter(0);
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
        // per machine after 10 s: the keep's code is the upgraded one, the archer is in the guard
        // house, and whether a unit of each side came through the creation command
        std::vector<bool> keepUpgraded, archerGarrisoned;
        std::vector<std::pair<bool, bool>> created;
    };
    Outcome play(const testsupport::LinkFaults* faults) {
        Outcome out;
        WorldMachines machines(2);
        if (faults) machines.setLinkFaults(*faults);
        {
            InProcessBattle battle(machines);
            for (int32_t at = 10000; at <= testsupport::kBattleLengthMs; at += 10000) {
                battle.run(testsupport::demoBattle(), at);
                if (at == 10000)
                    for (int m = 0; m < machines.size(); ++m) {
                        machines.asMachine(machines[m], [&] {
                            const world::Building* keep = machines[m].findBuilding(testsupport::kKeepId);
                            const uint32_t upgraded = rules::makeTypeCode(testsupport::kUpgradedKeepCode);
                            out.keepUpgraded.push_back(keep && keep->figure && keep->figure->code == upgraded);
                            const world::Unit* archer = machines[m].findUnit(testsupport::kGarrisonedArcherId);
                            out.archerGarrisoned.push_back(archer && archer->inside);
                            out.created.emplace_back(testsupport::createdUnitId(battle.field(m), 0, 10) >= 0,
                                                     testsupport::createdUnitId(battle.field(m), 1, 2010) >= 0);
                        });
                    }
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
    for (int m = 0; m < 2; ++m) {
        EXPECT_TRUE(outcome.keepUpgraded[m]) << "machine " << m;
        EXPECT_TRUE(outcome.archerGarrisoned[m]) << "machine " << m;
        EXPECT_EQ(outcome.created[m], std::make_pair(true, true)) << "machine " << m;
    }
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

// The host's creation of its footman never reaches the guest. The footman's first step names an
// id the guest has never seen: the guest asks the host about it, the host sends the unit again,
// and the guest creates it; the battle then ends alike on both machines.
TEST_F(BattleTest, ALostCreationIsRepairedWhenALaterCommandNamesTheId) {
    WorldMachines machines(2);
    const testsupport::BattleScript script = testsupport::demoBattle();
    testsupport::WorldMachine& host = machines.host();
    testsupport::WorldMachine& guest = machines.guest();
    machines.dropNextCommand(host.playerId, 253);
    {
        InProcessBattle battle(machines);
        battle.run(script, testsupport::kCreatedMarchAt - 25);
        int32_t id = -1;
        machines.asMachine(host, [&] { id = testsupport::createdUnitId(battle.field(0), 0, 10); });
        ASSERT_GE(id, 0) << "the host made no footman";
        EXPECT_EQ(guest.findUnit(id), nullptr) << "the creation was not lost";

        // The footman acts (its first step or blow names it) and the guest asks about the id.
        int32_t elapsed = testsupport::kCreatedMarchAt - 25;
        while (!guest.findUnit(id) && elapsed < 20000) battle.run(script, elapsed += 25);
        std::printf("the guest created the footman after %d ms, having asked %d times\n", elapsed,
                    machines.services(guest).sentCount(320));
        EXPECT_NE(guest.findUnit(id), nullptr) << "the guest never created the footman";
        EXPECT_GT(machines.services(guest).sentCount(320), 0) << "the guest never asked about the id";
        EXPECT_GT(machines.services(host).sentCount(254), 0) << "the host never sent the unit again";
        battle.run(script, testsupport::kBattleLengthMs);
        // The guest's own request was answered although the host's creation was lost.
        int32_t guestsOwn = -1;
        machines.asMachine(host, [&] { guestsOwn = testsupport::createdUnitId(battle.field(0), 1, 2010); });
        EXPECT_GE(guestsOwn, 0);
    }
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
