#pragma once
// The free-cell search every creator of units shares when it puts something on the map at a
// given point (the triggers' created units, the start positions and heroes, the furnishing of a
// random map).

namespace campaign {

// A free cell near tile (x, y) for an object of a move layer (the unit type's layer byte; 1 is
// the second grid layer) and footprint (the type's footprint byte, -1 counting as 1). The point
// is first clamped onto the map; the search is the movement grid's bounded free-tile search.
// The outputs get the cell, each -1 when none was found (or no world exists); true only when a
// cell was found. A caller places nothing on false and goes on.
bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int footprint);

}  // namespace campaign
