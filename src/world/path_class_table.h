#pragma once
// The terrain class of every tile as movement costs see it, and the cost of each class for each
// way of moving. Sized from the map, so maps of any size are covered.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace world {

class MapQueries;

// The values of the `moveLayer` byte of a unit type.
enum MoveLayer : uint8_t { kMoveGround = 0, kMoveAir = 1, kMoveWater = 2, kMoveAmphibious = 3 };

constexpr int kTerrainClasses = 13;
constexpr int kUnwalkableClass = 12;
constexpr int16_t kForbiddenCost = 100;  // a cost above this forbids the class

inline constexpr int16_t kTerrainCosts[4][kTerrainClasses] = {
    {2, 2, 2, 1000, 2, 1000, 2, 2, 2, 1000, 1000, 2, 2000},                 // ground
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 1000, 2, 2, 2000},                          // air
    {1000, 1000, 1000, 2, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},  // water
    {2, 2, 2, 2, 2, 1000, 2, 2, 2, 1000, 1000, 2, 2000},                    // amphibious
};

// The cost of a terrain class (0-12) for a move layer (0-3); classes or layers outside the
// table cost as forbidden.
inline int16_t terrainCost(int moveLayer, int terrainClass) {
    if (static_cast<unsigned>(moveLayer) > 3u || static_cast<unsigned>(terrainClass) >= kTerrainClasses) return 2000;
    return kTerrainCosts[moveLayer][terrainClass];
}

class PathClassTable {
public:
    // Interior tiles take their terrain kind, or class 12 where nothing may walk (a kind above
    // 12 also counts as 12); the border is class 0.
    void rebuild(const MapQueries& map);
    // The class of an interior tile; 12 for every other tile.
    uint8_t pathClassAt(int x, int y) const {
        if (x < 1 || y < 1 || x > width_ - 2 || y > height_ - 2) return kUnwalkableClass;
        return classes_[static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y)];
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> classes_;  // x * height + y
};

}  // namespace world
