#pragma once
// The random map generator: its own 16-bit dice (the map generator, seeded alike on every
// machine of a game), the building of a map out of terrain pieces, and the furnishing of the
// map once the world exists.
//
// Interim: the map generator's dice are built; generating a map lays nothing and finishing it
// places nothing yet.
#include <cstdint>

namespace frontend {

// x = (x * 25173 + 13849) mod 65536, stored and returned.
uint16_t mapRandom();
void setMapRandomSeed(uint16_t seed);
// base plus count rolls of 1..sides from the map generator (base alone for count 0 or less).
int32_t rollMapDice(int count, int sides, int base);

// Builds the map of the world at size x size tiles from the pieces of a terrain set (0-9);
// always true. creatureGroups and resourceLevel (0-2) are kept for `finishRandomMap`.
bool generateRandomMap(int terrainSet, int size, int temples, int creatureGroups, int resourceLevel,
                       bool noProgressScreen, bool noStartBuildings);
// The post-load set-up's part for a random map: start positions, flat start areas, cleared
// start areas, the single trigger, and on the host the buildings, sites and creatures.
bool finishRandomMap();

}  // namespace frontend
