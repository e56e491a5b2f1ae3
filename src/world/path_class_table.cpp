#include "world/path_class_table.h"

#include "world/map_queries.h"

namespace world {

namespace {

constexpr int16_t kCosts[4][kTerrainClasses] = {
    {2, 2, 2, 1000, 2, 1000, 2, 2, 2, 1000, 1000, 2, 2000},                 // ground
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 1000, 2, 2, 2000},                          // air
    {1000, 1000, 1000, 2, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},  // water
    {2, 2, 2, 2, 2, 1000, 2, 2, 2, 1000, 1000, 2, 2000},                    // amphibious
};

}  // namespace

int16_t terrainCost(int moveLayer, int terrainClass) {
    if (moveLayer < 0 || moveLayer > 3 || terrainClass < 0 || terrainClass >= kTerrainClasses) return 2000;
    return kCosts[moveLayer][terrainClass];
}

void PathClassTable::rebuild(const MapQueries& map) {
    width_ = map.mapWidth() > 0 ? map.mapWidth() : 0;
    height_ = map.mapHeight() > 0 ? map.mapHeight() : 0;
    classes_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    for (int x = 1; x < width_ - 1; ++x) {
        for (int y = 1; y < height_ - 1; ++y) {
            const uint8_t kind = map.tileTerrainKind(x, y);
            const bool walkable = map.tileWalkable(x, y) != 0;
            classes_[static_cast<size_t>(x) * height_ + y] =
                walkable && kind < kUnwalkableClass ? kind : static_cast<uint8_t>(kUnwalkableClass);
        }
    }
}

uint8_t PathClassTable::pathClassAt(int x, int y) const {
    if (x < 1 || y < 1 || x > width_ - 2 || y > height_ - 2) return kUnwalkableClass;
    return classes_[static_cast<size_t>(x) * height_ + y];
}

}  // namespace world
