#pragma once
// What the world asks of the map view: map size and the terrain of a tile. The game view answers
// it; tests fill it from small text maps.
#include <cstdint>

namespace world {

class MapQueries {
public:
    virtual ~MapQueries() = default;
    virtual int mapWidth() const = 0;   // in tiles
    virtual int mapHeight() const = 0;
    // The terrain kind byte of a tile, 0 for negative coordinates.
    virtual uint8_t tileTerrainKind(int x, int y) const = 0;
    // Zero where nothing may walk.
    virtual int tileWalkable(int x, int y) const = 0;
    virtual int tileHeight(int x, int y) const = 0;
};

}  // namespace world
