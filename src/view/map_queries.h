#pragma once
// What the world asks of the map view: map size, terrain of a tile and the render load.
//
// Interim: until the map view is built the queries are this interface, which the game view
// will implement; tests fill it from small text maps. The render load level is kept here.
#include <cstdint>

namespace view {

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

// The view render's load level, 0-20: it rises while the frame rate is at or below 12 frames
// per second and falls while it is above.
int renderLoadLevel();
void setRenderLoadLevel(int level);

}  // namespace view
