#pragma once
// The two units of the two-machine tests, on every machine: the host's (side 0) at (3, 3) and the
// guest's (side 1) beside it, each with 100 hit points, damage 5 and speed 10, and a test figure
// per machine.
#include <cstdint>
#include <memory>
#include <vector>

#include "support/world_machines.h"
#include "unit_test_support.h"
#include "world/unit_stats.h"

namespace testsupport {

constexpr int32_t kHostUnit = 10;     // side 0, the host's
constexpr int32_t kGuestUnit = 2010;  // side 1, the guest's

inline std::vector<std::unique_ptr<FakeUnitFigure>> spawnTwoUnits(WorldMachines& machines) {
    world::UnitStats stats;
    stats.hitPoints = stats.maxHitPoints = 100;
    stats.damage = 5;
    stats.speed = 10;
    machines.spawnEverywhere(kHostUnit, 0, 3, 3, stats);
    machines.spawnEverywhere(kGuestUnit, 1, 4, 3, stats);
    std::vector<std::unique_ptr<FakeUnitFigure>> figures;
    for (int m = 0; m < machines.size(); ++m)
        for (int32_t id : {kHostUnit, kGuestUnit}) figures.push_back(std::make_unique<FakeUnitFigure>(*machines[m].findUnit(id)));
    return figures;
}

}  // namespace testsupport
