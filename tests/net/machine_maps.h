#pragma once
// Open ground for each machine of a test game: a filled map of one size in every machine's
// movement grid, and the path tables its units plan with. `clear` drops the path tables; call it
// before the machines go (the tables hold their grids).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/path_finder.h"

namespace testsupport {

class MachineMaps {
public:
    ::testing::AssertionResult lay(WorldMachines& machines, int width, int height) {
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            maps_.push_back(std::make_unique<AsciiMap>(AsciiMap::filled(width, height)));
            if (!machine.world.grid().createMovementGrid(maps_.back().get(), width, height))
                return ::testing::AssertionFailure() << "no movement grid for " << machine.name;
            paths_.push_back(std::make_unique<world::PathContext>(machine.world.grid()));
            paths_.back()->rebuildPathGrid();
            machine.pathContext = paths_.back().get();
        }
        return ::testing::AssertionSuccess();
    }
    void clear() { paths_.clear(); }

private:
    std::vector<std::unique_ptr<AsciiMap>> maps_;
    std::vector<std::unique_ptr<world::PathContext>> paths_;
};

}  // namespace testsupport
