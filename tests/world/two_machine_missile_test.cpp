// Missiles over two machines: an attack step (311) makes the same missile on both; the host's
// strike alone sends the hit points (312), the poison (518) and the critical effect, the guest
// shows blood, and both end with the same world. A thrown creature's splash asks the host for a
// new creature from one machine only.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ascii_map.h"
#include "impact_support.h"
#include "support/world_machines.h"
#include "unit_test_support.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_commands.h"

namespace {

using testsupport::MachineServices;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Missile;
using world::Unit;

constexpr int32_t kArcher = 10;     // side 0, the host's
constexpr int32_t kTarget = 2010;   // side 1, the guest's

// Services whose own dice the test sets, and that keep the blood bursts shown.
class MissileMachineServices : public MachineServices {
public:
    int localRoll(int count, int sides) override {
        if (sides == 8) return eightRoll;
        if (sides == 100) return hundredRoll;
        return MachineServices::localRoll(count, sides);
    }
    void particleBurst(const Unit& unit, int particles, int) override { bursts.push_back({unit.id, particles}); }

    int eightRoll = 1;
    int hundredRoll = 1;
    std::vector<std::pair<int32_t, int>> bursts;
};

class TwoMachineMissiles : public ::testing::Test {
protected:
    void SetUp() override {
        world::setFigureServices(&figures);
        for (int m = 0; m < machines.size(); ++m)
            ASSERT_TRUE(machines[m].world.grid().createMovementGrid(&map, map.mapWidth(), map.mapHeight()));
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 100;
        stats.damage = 10;
        stats.speed = 10;
        place(kArcher, 0, 3, 3, stats, "AKMX");
        place(kTarget, 1, 9, 3, stats, "AFOO");
    }
    void TearDown() override { world::setFigureServices(nullptr); }

    void place(int32_t id, int16_t side, int x, int y, const world::UnitStats& stats, const char* code) {
        machines.spawnEverywhere(id, side, x, y, stats, rules::makeTypeCode(code));
        for (int m = 0; m < machines.size(); ++m) {
            Unit& u = *machines[m].findUnit(id);
            machines[m].world.grid().markUnitFootprint(u, x, y, 1, 1, 0);
            bodies.push_back(std::make_unique<testsupport::FakeUnitFigure>(u));
        }
    }
    MissileMachineServices& services(WorldMachine& machine) { return machines.services<MissileMachineServices>(machine); }
    // The missiles in flight on a machine: code, step count and the tiles of every step.
    std::vector<int> missilesOf(WorldMachine& machine) {
        std::vector<int> out;
        world::ObjectPool& pool = *machine.world.objectPool();
        for (int i = 0; i < pool.missiles.capacity(); ++i) {
            if (!pool.missiles.slotInUse(i)) continue;
            const Missile& m = *pool.missiles.slot(i);
            out.push_back(static_cast<int>(m.missileCode));
            out.push_back(m.stepCount);
            for (int s = 0; s < m.stepCount; ++s) {
                out.push_back(m.path[s].tileX);
                out.push_back(m.path[s].tileY);
            }
        }
        return out;
    }

    testsupport::AsciiMap map = testsupport::AsciiMap::filled(24, 16);
    testsupport::ImpactFigureServices figures;
    WorldMachines machines{2, [] { return std::make_unique<MissileMachineServices>(); }};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    std::vector<std::unique_ptr<testsupport::FakeUnitFigure>> bodies;
};

TEST_F(TwoMachineMissiles, TheHostsStrikeKeepsBothMachinesAlike) {
    world::AttackStep step;
    step.attackerId = kArcher;
    step.targetId = kTarget;
    step.attackerSide = 0;
    step.targetSide = 1;
    step.damage = 40;
    step.damageKind = 11;  // a flaming shot: the poisoned fire arrow of this shooter
    step.range = 6;
    step.roll = 1;
    step.attackerX = 3;
    step.attackerY = 3;
    step.targetX = 9;
    step.targetY = 3;
    machines.asMachine(host, [&] { world::sendAttackStep(step); });
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m)
        machines.asMachine(machines[m], [&] { machines[m].findUnit(kArcher)->shoot(world::kFigureAttack); });
    const std::vector<int> hostMissiles = missilesOf(host);
    ASSERT_FALSE(hostMissiles.empty());
    EXPECT_EQ(hostMissiles[0], static_cast<int>(rules::makeTypeCode("EMFP")));
    EXPECT_EQ(missilesOf(guest), hostMissiles);

    for (int m = 0; m < machines.size(); ++m) {
        int32_t now = machines.gameTime();
        machines.asMachine(machines[m], [&] { testsupport::flyMissiles(*machines[m].world.objectPool(), now); });
    }
    machines.pumpAll();

    for (uint16_t code : {312, 518, 516}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(services(host).sentCount(code), 1);
        EXPECT_EQ(services(guest).sentCount(code), 0);
    }
    // The guest shows the blood of the strike it did not decide.
    ASSERT_EQ(services(guest).bursts.size(), 1u);
    EXPECT_EQ(services(guest).bursts[0].first, kTarget);
    for (int m = 0; m < machines.size(); ++m) {
        SCOPED_TRACE(machines[m].name);
        const Unit& target = *machines[m].findUnit(kTarget);
        EXPECT_EQ(target.stats.hitPoints, 40);  // 40 piercing and 20 fire
        EXPECT_TRUE(target.poisoned);
    }
    EXPECT_TRUE(machines.digestsAgree());
}

// A thrown "AOSX" explodes on both machines; only the machine that plays its side rolls for a new
// creature and asks the host for it.
TEST_F(TwoMachineMissiles, AThrownCreaturesSplashAsksOnce) {
    std::vector<std::unique_ptr<Missile>> thrown;
    for (int m = 0; m < machines.size(); ++m) {
        machines[m].registry().armyLimit[1] = 10;
        machines.asMachine(machines[m], [&] {
            thrown.push_back(std::make_unique<Missile>());
            Missile& aosx = *thrown.back();
            aosx.code = aosx.missileCode = rules::makeTypeCode("AOSX");
            aosx.sourceSide = 1;
            aosx.flags = 0x4508;
            aosx.stepCount = 1;
            aosx.path[0].tileX = 12;
            aosx.path[0].tileY = 8;
            world::splashImpact(aosx, nullptr);
        });
    }
    EXPECT_EQ(services(host).sentCount(250), 0);
    ASSERT_EQ(services(guest).sentCount(250), 1);
    const std::vector<uint8_t> request = services(guest).sentPayloads(250)[0];
    ASSERT_EQ(request.size(), 60u);
    EXPECT_EQ(request[4], 1);     // the side
    EXPECT_EQ(request[12], 12);   // the tile
    EXPECT_EQ(request[14], 8);
    EXPECT_EQ(request[56], 4);    // behaviour profile
    machines.pumpAll();
}

}  // namespace
