// The shared free-cell search of the placement services.
#include "campaign/unit_placement.h"

#include <algorithm>

#include "world/free_tile.h"
#include "world/movement_grid.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace campaign {

bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int footprint) {
    outX = outY = -1;
    world::WorldState* world = world::currentWorld();
    if (!world) return false;
    const world::MovementGrid& grid = world->grid();
    if (!grid.created || grid.width < 1 || grid.height < 1) return false;
    world::FreeTileQuery query;
    query.x = std::clamp(x, 0, grid.width - 1);
    query.y = std::clamp(y, 0, grid.height - 1);
    query.layer = moveLayer;
    query.size = footprint == -1 ? 1 : footprint;
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile = world::findFreeTileNear(grid, context ? &context->sectors : nullptr, query);
    if (tile == world::kNoTile) return false;
    outX = world::packedTileX(tile);
    outY = world::packedTileY(tile);
    return outX != -1 && outY != -1;
}

}  // namespace campaign
