// Damage, healing and conditions of units over two machines of one game: the host decides, its
// commands travel over the session, and both worlds end alike.
#include <gtest/gtest.h>

#include "support/world_machines.h"
#include "world/unit.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Unit;

constexpr int32_t kHostUnit = 10;     // side 0, the host's
constexpr int32_t kGuestUnit = 2010;  // side 1, the guest's

class TwoMachines : public ::testing::Test {
protected:
    TwoMachines() {
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 100;
        stats.damage = 5;
        stats.speed = 10;
        machines.spawnEverywhere(kHostUnit, 0, 3, 3, stats);
        machines.spawnEverywhere(kGuestUnit, 1, 4, 3, stats);
    }
    Unit& unit(WorldMachine& machine, int32_t id) { return *machine.findUnit(id); }

    WorldMachines machines;
};

TEST_F(TwoMachines, ABlowOnTheHostLeavesBothWorldsAlike) {
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    machines.asMachine(host, [&] { unit(host, kGuestUnit).setHitPoints(60, &unit(host, kHostUnit), 1); });
    EXPECT_GT(machines.pumpAll(), 0);
    EXPECT_EQ(unit(guest, kGuestUnit).stats.hitPoints, 60);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
