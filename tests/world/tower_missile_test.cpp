// A garrisoned tower's shot: the attack step it sends launches, where it is received, a missile from
// the tower's figure whose flight strikes the target; the next shot waits for the shot interval.
#include <gtest/gtest.h>

#include "building_ops_support.h"
#include "impact_support.h"
#include "world/building.h"
#include "world/building_shots.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_net_steps.h"

namespace {

using namespace world;

class TowerMissileTest : public testsupport::BuildingOpsTest {
protected:
    void SetUp() override {
        BuildingOpsTest::SetUp();
        setFigureServices(&figures);
    }
    void TearDown() override {
        setFigureServices(nullptr);
        BuildingOpsTest::TearDown();
    }

    // Fires when the tick says so and runs the attack step it sent, as its handler does.
    int tickAndReceive(Building& tower, int32_t now) {
        const int before = buildings.codesSent(kCmdAttackStep);
        tower.towerTick(now);
        const int fired = buildings.codesSent(kCmdAttackStep) - before;
        if (fired) applyTowerShot(*world_, tower, unpackAttackStep(buildings.payloads(kCmdAttackStep).back().data()));
        return fired;
    }

    testsupport::ImpactFigureServices figures;
};

TEST_F(TowerMissileTest, AGarrisonedTowerStrikesItsTargetByTheShotInterval) {
    BuildingStats stats;
    stats.fireRateClass = 5;
    stats.baseCombat = 10;
    stats.attackValues[0] = 30;
    stats.attackValues[1] = 2;
    stats.attackValues[2] = 6;
    Building& tower = place("BHTW", 10, 10, 0, stats);
    tower.garrisonUnit(soldier("AFOO", 0));  // a plain unit: one fire-rate class more
    Unit& enemy = placeWithHitPoints(13, 12, 1, 200);
    tower.setTowerTarget(enemy.id, 1);

    ASSERT_EQ(tickAndReceive(tower, 10000), 1);
    EXPECT_EQ(tower.nextShot, 11200);  // class 6: every 1200 ms
    ASSERT_EQ(pool().missiles.used(), 1);
    const Missile& missile = *pool().missiles.slot(0);
    EXPECT_EQ(missile.source, tower.figure);
    EXPECT_EQ(missile.sourceSide, 0);
    EXPECT_EQ(missile.missileCode, towerMissileCode(tower));
    EXPECT_EQ(missile.strength, 30);
    EXPECT_EQ(missile.damageKind, 2);
    EXPECT_EQ(missile.targetTileX, 13);
    EXPECT_EQ(missile.targetTileY, 12);
    EXPECT_EQ(enemy.hitPoints(), 200);  // nothing is struck before the missile arrives

    int32_t now = 10000;
    EXPECT_EQ(testsupport::flyMissiles(pool(), now), 1);
    const int afterFirst = enemy.hitPoints();
    EXPECT_LT(afterFirst, 200);

    // No second shot before the interval has passed; then one, and it strikes again.
    EXPECT_EQ(tickAndReceive(tower, 11199), 0);
    EXPECT_EQ(pool().missiles.used(), 0);
    EXPECT_EQ(tickAndReceive(tower, 11200), 1);
    EXPECT_EQ(tower.nextShot, 12400);
    now = 11200;
    EXPECT_EQ(testsupport::flyMissiles(pool(), now), 1);
    EXPECT_LT(enemy.hitPoints(), afterFirst);
}

}  // namespace
