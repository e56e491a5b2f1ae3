#pragma once
// The small placement services every creator of units shares when it puts something on the map
// at a given point: the search for a free cell near it; the start positions and heroes of the
// sides, the furnishing passes of a random map and the map's climate.
#include <cstdint>

namespace frontend {

// A free cell near tile (x, y) for an object of a move layer (the unit type's layer byte; 1 is
// the second grid layer) and footprint (the type's footprint byte, -1 counting as 1). The point
// is first clamped onto the map; the search is the movement grid's bounded free-tile search.
// The outputs get the cell, each -1 when none was found (or no world exists); true only when a
// cell was found. A caller places nothing on false and goes on.
bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int footprint);

// A start position for a side with its random-start flag, from the map generator's dice when
// useMapDice is set, else the game dice: y in the high and x in the low 16 bits.
int32_t chooseStartPosition(int side, bool useMapDice);
// Puts the side's hero on its start and fills the side's hero record (nothing when the game
// places no heroes or this machine does not act for the side).
void placeSideHero(int side);
// The furnishing passes of a random map (the host's): towers near each start, resource sites
// (returns 4, or 0 when none are due), the quest buildings and the neutral temples.
void placeStartAreaBuildings();
int placeResourceSites(int resourceLevel);
void placeExtraBuildings();
void placeTemples(int count);
// The map's climate: sets `climateName` and returns the EAX environment code (0, 1, 2 or 4).
int16_t climateOfMap();
// "Plains", "Prairie", "Desert", "Arctic", "Coast" or empty; at most 16 bytes.
char* climateName();

}  // namespace frontend
