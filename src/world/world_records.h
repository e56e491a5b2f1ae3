#pragma once
// The per-game world records and world tables as start-up and shut-down handle them.
//
// Interim (particle paths only): the particle path table is empty until it is built.

namespace world {

// Returns every object of the current world to its pool and frees the movement grid.
void freeWorldRecords();
// Destroys the current world with its object pool.
void freeObjectPool();
void initParticlePaths();

}  // namespace world
