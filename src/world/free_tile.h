#pragma once
// The search for a tile near a point where a unit can stand: the tile itself when it will do,
// otherwise the cheapest standable tile of a short square spiral around it, optionally only
// among the tiles a unit starting from a given tile could walk to.
#include <cstdint>

#include "world/movement_grid.h"

namespace world {

class SectorGraph;

struct FreeTileQuery {
    int x = 0, y = 0;
    int layer = 0;                      // move layer 0-3 of the unit
    const PackedTile* excluded = nullptr;  // tiles never answered (the point itself excepted)
    int excludedCount = 0;
    // Only tiles of the sector areas reachable from `areaStart` (kNoTile: from (x, y)); applies
    // to movers of the first cell layer. Without a sector area to start from nothing is reachable.
    bool sameArea = false;
    PackedTile areaStart = kNoTile;
    int size = 1;  // size class 1-3
};

// The tile as y * 65536 + x, or kNoTile (-1) when none is acceptable within the search.
PackedTile findFreeTileNear(const MovementGrid& grid, SectorGraph* sectors, const FreeTileQuery& query);
// The same for a ground unit of size 1 near (x, y), with the sector graph of the units' path
// context when that context is the grid's.
PackedTile findGroundTileNear(const MovementGrid& grid, int x, int y);

// The running world's free tile near (x, y) for a move layer and size class (-1 counting as 1),
// the point first clamped onto the map, searched with the units' sector areas. The outputs get
// the tile, each -1 when none was found (or no world or grid exists); true only when found.
bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int size);

}  // namespace world
