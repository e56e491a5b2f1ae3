#pragma once
// The per-game table of map cells that answers whether something may stand or move on a tile.
// Two layers: the first for everything on the ground or on water, the second for flying units,
// which meet only other flying units there. Per cell it keeps the occupying object, the
// occupancy of the footprints of sizes 1-3 anchored there, which of those footprints terrain
// forbids to ground and water movers, the terrain kind, the trigger zone, the sector regions,
// a reservation for planned buildings and the item lying on the tile.
//
// A footprint of size s anchored at (x, y) covers columns x - (s-1)/2 to x - (s-1)/2 + s - 1 and
// rows y - s + 1 to y.
#include <cstdint>

#include "world/path_class_table.h"

namespace world {

class MapQueries;

class Figure;
class GameObject;
class Item;
class ObjectRegistry;
struct SectorRegion;

constexpr uint8_t kCellOccupied = 0x80;
constexpr uint8_t kBuildingLoad = 16;
constexpr uint8_t kImpassableTerrain = 9;
constexpr int kGridSizeLimit = 1024;  // tiles a side a grid can be made for

// A tile in one value: x in the low 16 bits, y in the high 16 bits, (-1, -1) for none.
using PackedTile = uint32_t;
constexpr PackedTile packTile(int16_t x, int16_t y) {
    return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}
constexpr int16_t packedTileX(PackedTile t) { return static_cast<int16_t>(t & 0xFFFF); }
constexpr int16_t packedTileY(PackedTile t) { return static_cast<int16_t>(t >> 16); }
constexpr PackedTile kNoTile = packTile(-1, -1);

struct GridCell {
    uint8_t flags = 0;           // bit 7: occupied
    uint8_t load[3] = {};        // occupancy of the footprints of sizes 1, 2, 3 anchored here
    uint8_t terrainBlock = 0;    // bits 0-2 forbidden to ground movers, 3-5 to water movers
    uint8_t terrainKind = 0;
    int16_t triggerZone = -1;
    GameObject* object = nullptr;
    SectorRegion* region[3] = {};
    uint8_t reserved = 0;
    Item* groundItem = nullptr;
};

// Objects found in a footprint: the id of a unit or building, -1 for an object without an id.
struct BlockerList {
    static constexpr int kCapacity = 9;  // one per cell of a size-3 footprint
    int16_t count = 0;
    int16_t entries[kCapacity] = {};
    bool add(int16_t entry) {
        if (count >= kCapacity) return false;
        entries[count++] = entry;
        return true;
    }
};

// One read per tile for a search: a view of a layer's passability words (one per cell, indexed
// as the cells are) and the bits that forbid a tile for one size class, move layer and kind of
// load. The goal's exemption is the search's own business.
struct CellTest {
    const uint16_t* words = nullptr;
    uint16_t mask = 0;
    bool passable(size_t index) const { return (words[index] & mask) == 0; }
};

// The cell layer a move layer uses: the second for flying units.
inline int cellLayerOf(int moveLayer) { return moveLayer == kMoveAir ? 1 : 0; }

class MovementGrid {
public:
    explicit MovementGrid(const ObjectRegistry& registry) : registry_(registry) { constructMovementGrid(); }
    ~MovementGrid() { freeMovementGrid(); }
    MovementGrid(const MovementGrid&) = delete;
    MovementGrid& operator=(const MovementGrid&) = delete;

    // Lifecycle.
    void constructMovementGrid();
    // Makes both layers for a map size and resets every cell; false without a view, for a size
    // outside 1-1024 or when memory runs out. A grid of another size is made anew.
    bool createMovementGrid(const MapQueries* view, int width, int height);
    void freeMovementGrid();
    void clearGridCounts();
    void clearGridObjects();

    // Terrain.
    PathClassTable& pathClasses() { return pathClasses_; }
    const PathClassTable& pathClasses() const { return pathClasses_; }
    uint8_t pathClassAt(int x, int y) const { return pathClasses_.pathClassAt(x, y); }
    // Terrain kinds from the view, then the forbidden footprints from the path class table.
    void computeTerrainBlocks();

    // Occupancy; every window is clipped to the map.
    void addUnitCell(int x, int y, int layer) { addLoad(x, y, layer, 1); }
    void removeUnitCell(int x, int y, int layer) { addLoad(x, y, layer, -1); }
    void addBuildingCell(int x, int y) { addLoad(x, y, 0, kBuildingLoad); }
    void removeBuildingCell(int x, int y) { addLoad(x, y, 0, -kBuildingLoad); }
    void addStaticBlocker(int x, int y);
    // A unit's own footprint (width x height anchored at (x, y)) in a layer: marks the cells
    // that hold no object, unmarks those that hold the unit. Cells outside the map are left out.
    void markUnitFootprint(GameObject& unit, int x, int y, int width, int height, int layer);
    void clearUnitFootprint(GameObject& unit, int x, int y, int width, int height, int layer);
    // One building cell of the first layer (outside the map: nothing).
    void markBuildingCell(GameObject& building, int x, int y);
    void clearBuildingCell(GameObject& building, int x, int y);
    // A feature or item on a cell of the first layer: occupies it and blocks like terrain.
    void markStaticCell(GameObject& object, int x, int y);
    void markGridRect(int x, int y, int w, int h);
    void forgetObject(const GameObject* object);
    void dropDistantReferences(const GameObject& object);

    // Passability for a size class (1-3) and a move layer; false outside the map.
    bool passableIgnoringUnits(int x, int y, int size, int moveLayer) const {
        return passable(x, y, size, moveLayer, kBuildingLoad);
    }
    bool passableWithUnits(int x, int y, int size, int moveLayer) const { return passable(x, y, size, moveLayer, 1); }
    bool terrainPassable(int x, int y, int size, int moveLayer) const { return passable(x, y, size, moveLayer, 256); }
    bool terrainAllowsFootprint(int x, int y, int moveLayer, int size) const;
    // What passableWithUnits (unitsBlock) or passableIgnoringUnits answers, for every cell of the
    // layer at once, leaving out the exempt cell; valid until the grid is made anew.
    CellTest cellTest(int size, int moveLayer, bool unitsBlock) const;
    size_t cellIndex(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(stride); }
    // One cell's word in the cell tests of a layer, and a word put in its place for the length of
    // a search; the search puts the old word back before anything changes the grid again.
    uint16_t cellWord(size_t index, int layer) const { return words_[layer][index]; }
    void setCellWord(size_t index, int layer, uint16_t word) { words_[layer][index] = word; }
    bool cellBlocked(int x, int y, int layer, bool unitsBlock, bool buildingsBlock, const GameObject* except1,
                     const GameObject* except2) const;

    // Blockers of a footprint.
    void collectFootprintObjects(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                                 const GameObject* except2) const;
    void collectBlockers(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                         const GameObject* except2) const;
    void collectStaticBlockers(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                               const GameObject* except2) const;
    bool footprintFree(int x, int y, int size, int moveLayer, BlockerList& out, const GameObject* except1,
                       const GameObject* except2) const;
    bool footprintFreeOfStatics(int x, int y, int size, int moveLayer, BlockerList& out,
                                const GameObject* except1, const GameObject* except2) const;
    GameObject* chooseBlocker(const BlockerList& list, const GameObject* target, int side) const;

    // Regions and reservations.
    SectorRegion* cellRegion(int x, int y, int size) const {
        const GridCell* cell = cellAt(x, y, 0);
        return cell && size >= 1 && size <= 3 ? cell->region[size - 1] : nullptr;
    }
    void setCellRegion(int x, int y, SectorRegion* region, int size);
    bool reserveRect(int x, int y, int w, int h);
    void clearReservations();

    // Trigger zones.
    void setTriggerZone(int x, int y, int16_t zone);
    void enterTriggerZone(int side, int x, int y, Figure* figure, int oldX, int oldY);

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The cell of a tile in a layer (0 or 1); null outside the map or before creation.
    GridCell* cellAt(int x, int y, int layer) {
        if (!inside(x, y) || layer < 0 || layer > 1 || !layers_[layer]) return nullptr;
        return &layers_[layer][x + y * stride];
    }
    const GridCell* cellAt(int x, int y, int layer) const { return const_cast<MovementGrid*>(this)->cellAt(x, y, layer); }

    // Counts the changes that may have put a feature on a cell or taken one off (features add
    // their height to the ground for the line of sight): making, clearing and freeing the grid,
    // static objects marked, objects forgotten. Readers compare it with the count they last saw.
    uint32_t featureChanges() const { return featureChanges_; }
    // For code that writes a cell's object itself: a feature put there or taken off counts.
    void noteObjectReplaced(const GameObject* before, const GameObject* after);

    int16_t exemptX = -1;
    int16_t exemptY = -1;
    bool created = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t rows = 0;
    const MapQueries* view = nullptr;

private:
    template <typename Visit>
    void forAnchorWindow(int x, int y, int size, Visit visit);
    void addLoad(int x, int y, int layer, int amount);
    void refreshWord(int x, int y, int layer);
    void refreshWords();
    void forbid(int x, int y, uint8_t firstBit);
    // Bits of terrainBlock: size s is forbidden to ground movers by bit s - 1, to water movers
    // by bit 3 + s - 1.
    static constexpr uint8_t kGroundBits = 0;
    static constexpr uint8_t kWaterBits = 3;
    bool passable(int x, int y, int size, int moveLayer, int loadLimit) const {
        const GridCell* cell = cellAt(x, y, cellLayerOf(moveLayer));
        if (!cell || size < 1 || size > 3 || cell->terrainKind == kImpassableTerrain) return false;
        if (x == exemptX && y == exemptY) return true;
        if (cell->load[size - 1] >= loadLimit) return false;
        const bool ground = cell->terrainBlock & (1u << (kGroundBits + size - 1));
        const bool water = cell->terrainBlock & (1u << (kWaterBits + size - 1));
        switch (moveLayer) {
        case kMoveGround: return !ground;
        case kMoveWater: return !water;
        case kMoveAir:
        case kMoveAmphibious: return !(ground && water);
        default: return false;
        }
    }
    template <typename Keep>
    void collectFiltered(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                         const GameObject* except2, Keep keep) const;
    template <typename Collect>
    bool footprintFreeBy(int x, int y, int size, int moveLayer, const GameObject* except1, const GameObject* except2,
                         Collect collect) const;

    const ObjectRegistry& registry_;
    GridCell* layers_[2] = {};
    uint16_t* words_[2] = {};  // a passability word per cell, see cellTest
    PathClassTable pathClasses_;
    uint32_t featureChanges_ = 0;
};

}  // namespace world
