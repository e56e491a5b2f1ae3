#pragma once
// The open maps and path contexts of the in-memory machines of the network fuzz targets: each
// machine gets a size x size map of open ground with its path grid. Declared after the machines,
// it goes before them.
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/path_finder.h"

namespace fuzzmachines {

class OpenMaps {
public:
    OpenMaps(testsupport::WorldMachines& machines, int size) {
        for (int m = 0; m < machines.size(); ++m) {
            maps_.push_back(std::make_unique<testsupport::AsciiMap>(testsupport::AsciiMap::filled(size, size)));
            if (!machines[m].world.grid().createMovementGrid(maps_.back().get(), size, size)) std::abort();
            paths_.push_back(std::make_unique<world::PathContext>(machines[m].world.grid()));
            paths_.back()->rebuildPathGrid();
            machines[m].pathContext = paths_.back().get();
        }
    }

private:
    std::vector<std::unique_ptr<testsupport::AsciiMap>> maps_;
    std::vector<std::unique_ptr<world::PathContext>> paths_;
};

}  // namespace fuzzmachines
