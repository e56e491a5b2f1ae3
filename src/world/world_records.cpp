/*
 * Empties the current world's registry and movement grid, or destroys that world together with its
 * pool.
 */
#include "world/world_records.h"

#include "world/world_state.h"

namespace world {

void freeWorldRecords() {
    WorldState* world = currentWorld();
    if (!world) return;
    world->registry().clearObjectRegistry();
    world->grid().freeMovementGrid();
}

void freeObjectPool() { freeWorldState(); }

}  // namespace world
