// Critical effects over two machines: the host sends them, both machines carry them out, and a
// unit turned to stone dies once on each, whether or not its hit points reached 0 first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/world_machines.h"
#include "two_unit_machines.h"
#include "unit_test_support.h"
#include "world/unit.h"

namespace {

using testsupport::FakeUnitFigure;
using testsupport::MachineServices;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Unit;

using testsupport::kGuestUnit;
using testsupport::kHostUnit;

class DeathCounting : public MachineServices {
public:
    void countUnitLost(int side, int) override { lost.push_back(side); }
    std::vector<int> lost;
};

class TwoMachineCriticals : public ::testing::Test {
protected:
    TwoMachineCriticals() : figures(testsupport::spawnTwoUnits(machines)) {}
    DeathCounting& services(WorldMachine& machine) { return machines.services<DeathCounting>(machine); }

    WorldMachines machines{2, [] { return std::make_unique<DeathCounting>(); }};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    std::vector<std::unique_ptr<FakeUnitFigure>> figures;
};

// A petrifying blow: its 312 brings the unit to 0 before its 526 arrives; and a petrification on
// its own. Either way each machine counts one death and credits the killer once.
TEST_F(TwoMachineCriticals, APetrifiedUnitDiesOnceOnEveryMachine) {
    struct Case {
        const char* what;
        int damage;  // 0: the petrification alone
    } cases[] = {{"lethal petrifying blow", 500}, {"petrification alone", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* victims[2] = {host.findUnit(kGuestUnit), guest.findUnit(kGuestUnit)};
        Unit* killers[2] = {host.findUnit(kHostUnit), guest.findUnit(kHostUnit)};
        for (Unit* k : killers) k->stats.experience = 0;
        machines.advance(10);
        machines.asMachine(host, [&] {
            if (c.damage) killers[0]->hit(victims[0], c.damage, 3, 0);
            else machines.services<MachineServices>(host).sendCriticalEffect(526, *victims[0], 0, *killers[0]);
        });
        machines.pumpAll();
        EXPECT_EQ(services(host).sentCount(526), 1);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = m == 0 ? host : guest;
            SCOPED_TRACE(machine.name);
            EXPECT_TRUE(victims[m]->isDead());
            EXPECT_EQ(machine.findUnit(kGuestUnit), nullptr);
            EXPECT_EQ(services(machine).lost, std::vector<int>{1});
            EXPECT_EQ(killers[m]->stats.experience, 1);
        }
        EXPECT_TRUE(machines.digestsAgree());
        // The next case uses a fresh victim with the same id.
        services(host).lost.clear();
        services(guest).lost.clear();
        services(host).sent.clear();
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 100;
        machines.spawnEverywhere(kGuestUnit, 1, 5, 5, stats);
    }
}

}  // namespace
