#pragma once
// The per-game world records and world tables as start-up and shut-down handle them; the
// particle path table that start-up builds is in particle_paths.h.
#include "world/figures/particle_paths.h"

namespace world {

// Returns every object of the current world to its pool and frees the movement grid.
void freeWorldRecords();
// Destroys the current world with its object pool.
void freeObjectPool();

}  // namespace world
