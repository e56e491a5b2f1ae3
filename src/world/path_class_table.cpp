/*
 * Sorts the map's tiles into the classes that movement costs are looked up by, one fresh
 * column-major array per rebuild.
 */
#include "world/path_class_table.h"

#include "world/map_queries.h"

namespace world {

void PathClassTable::rebuild(const MapQueries& map) {
    width_ = map.mapWidth() > 0 ? map.mapWidth() : 0;
    height_ = map.mapHeight() > 0 ? map.mapHeight() : 0;
    classes_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    // The outermost ring is skipped and keeps the 0 assigned above.
    for (int x = 1; x < width_ - 1; ++x) {
        for (int y = 1; y < height_ - 1; ++y) {
            const uint8_t kind = map.tileTerrainKind(x, y);
            const bool walkable = map.tileWalkable(x, y) != 0;
            classes_[static_cast<size_t>(x) * height_ + y] =
                walkable && kind < kUnwalkableClass ? kind : static_cast<uint8_t>(kUnwalkableClass);
        }
    }
}

}  // namespace world
