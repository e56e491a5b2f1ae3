#pragma once
// The per-game world records and world tables as start-up and shut-down handle them.
//
// Interim: until the world subsystem is built there are no world records to free, and the
// particle path table is empty.

namespace world {

// Destroys the figure map, the running game's sprite set, the object registry and the movement
// grid, each when it exists.
void freeWorldRecords();
void freeObjectPool();
void initParticlePaths();

}  // namespace world
