/*
 * Records who stands on each map cell and what the terrain forbids, and answers whether a mover
 * one to three tiles wide fits at a place. createMovementGrid allocates two layers,
 * computeTerrainBlocks then fills in the terrain, and the mark and clear methods keep objects and
 * loads in step as things move. A load or terrain bit is spread to all anchors whose footprint
 * would cover the cell, and refreshWord condenses it into a 16-bit word, so cellTest can hand a
 * search one mask that settles an anchor in a single test. The footprintFree methods take the
 * slower way through the cells' objects and name the blockers. Layer 0 also carries regions,
 * reservations and trigger zones.
 */
#include "world/movement_grid.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "core/program_heap.h"
#include "world/figures/figure.h"
#include "world/game_object.h"
#include "world/game_services.h"
#include "world/map_queries.h"
#include "world/object_registry.h"

namespace world {

namespace {

// Rounds a positive size up to a multiple of ten: 1 and 10 give 10, 11 gives 20.
int roundUpToTen(int n) { return ((n - 1) / 10 + 1) * 10; }

bool validSize(int size) { return size >= 1 && size <= 3; }

// The bits of a passability word; each group has a bit per size class (bit + size - 1).
constexpr int kWordGround = 0;        // forbidden to ground movers
constexpr int kWordWater = 3;         // ... to water movers
constexpr int kWordBoth = 6;          // ... to both, so to air and amphibious movers
constexpr int kWordUnitLoad = 9;      // a unit's load or more
constexpr int kWordBuildingLoad = 12; // a building's load or more
constexpr uint16_t kWordCell = 0x8000;  // every cell: a mask of it forbids all

// For example, water movers of size 2 use bit 3 + 2 - 1 = 4. Five groups of three bits fill bits 0
// to 14, which leaves bit 15 for kWordCell.
uint16_t wordBit(int group, int size) { return static_cast<uint16_t>(1u << (group + size - 1)); }


}  // namespace

// ---- lifecycle

namespace {

// Every grid draws its feature change counts from one sequence: a grid made where another one
// was never repeats that one's counts.
uint32_t nextFeatureChange() {
    // Grids may draw numbers on different threads, hence the atomic. Relaxed order is enough
    // because only the uniqueness of the number matters, not its order against other memory.
    static std::atomic<uint32_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

// For a grid that owns no layers yet: the layer pointers are set to null without being freed.
void MovementGrid::constructMovementGrid() {
    featureChanges_ = nextFeatureChange();
    layers_[0] = layers_[1] = nullptr;
    width = height = stride = rows = 0;
    created = false;
    exemptX = exemptY = -1;
    view = nullptr;
}

bool MovementGrid::createMovementGrid(const MapQueries* mapView, int newWidth, int newHeight) {
    featureChanges_ = nextFeatureChange();
    // Loads, terrain bits and objects are all kept on this path, so a caller that wants an empty
    // grid must clear it itself.
    if (created && layers_[0] && width == newWidth && height == newHeight) {
        // The same map size keeps its cells, but reads the map it is given now: the last one may
        // be gone.
        if (mapView) view = mapView;
        return true;
    }
    if (!mapView || newWidth < 1 || newHeight < 1 || newWidth > kGridSizeLimit || newHeight > kGridSizeLimit)
        return false;
    // Layers of another map size are never reused: a smaller one would be overrun.
    if (layers_[0] && (width != newWidth || height != newHeight)) freeMovementGrid();
    const int newStride = roundUpToTen(newWidth);
    const int newRows = roundUpToTen(newHeight);
    // Both factors are widened before multiplying so that the product is formed in size_t rather
    // than int.
    const size_t cells = static_cast<size_t>(newStride) * static_cast<size_t>(newRows);
    for (GridCell*& layer : layers_) {
        if (layer) continue;
        void* block = core::allocObject(cells * sizeof(GridCell));
        if (!block) {
            // After a failed allocation width and height are still 0, because they are set only
            // further down. The next call therefore sees a size mismatch and frees the blocks that
            // did succeed before it starts again.
            created = false;
            return false;
        }
        layer = static_cast<GridCell*>(block);
        // The heap returns raw memory, so the cells must be constructed before they are assigned
        // to below.
        std::uninitialized_value_construct_n(layer, cells);
    }
    for (uint16_t*& words : words_) {
        if (words) continue;
        words = static_cast<uint16_t*>(core::allocObject(cells * sizeof(uint16_t)));
        if (!words) {
            created = false;
            return false;
        }
        // All 16 bits are set. A map 45 wide has a stride of 50, and the words of columns 45 to 49
        // are not refreshed later, so any mask finds them blocked and a search that steps over the
        // edge stops there.
        std::fill_n(words, cells, kWordCell | static_cast<uint16_t>(kWordCell - 1));  // cells off the map
    }
    view = mapView;
    width = newWidth;
    height = newHeight;
    stride = newStride;
    rows = newRows;
    for (GridCell* layer : layers_) std::fill_n(layer, cells, GridCell{});
    // Needs the new width, height and stride, as it walks the map and rebuilds the words inside
    // it.
    clearGridCounts();
    created = true;
    return true;
}

void MovementGrid::freeMovementGrid() {
    featureChanges_ = nextFeatureChange();
    for (GridCell*& layer : layers_) {
        core::freeObject(layer);  // cells hold no resources of their own
        layer = nullptr;
    }
    for (uint16_t*& words : words_) {
        core::freeObject(words);
        words = nullptr;
    }
    created = false;
    width = height = stride = rows = 0;
}

// Objects, occupied flags and terrain kinds stay, but the terrain bits are lost.
// computeTerrainBlocks must run again before ground and water movers are held back by terrain, and
// blockers of static objects must be added again.
void MovementGrid::clearGridCounts() {
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                GridCell* cell = cellAt(x, y, layer);
                cell->load[0] = cell->load[1] = cell->load[2] = 0;
                cell->terrainBlock = 0;
            }
    refreshWords();
}

// Only the pointers and occupied flags go. Loads, terrain bits and words keep their values, and
// clearGridCounts resets those.
void MovementGrid::clearGridObjects() {
    featureChanges_ = nextFeatureChange();
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                GridCell* cell = cellAt(x, y, layer);
                cell->object = nullptr;
                cell->flags &= static_cast<uint8_t>(~kCellOccupied);
            }
}

// ---- windows

// Visits every anchor (clipped to the map) whose size-s footprint contains (x, y).
template <typename Visit>
void MovementGrid::forAnchorWindow(int x, int y, int size, Visit visit) {
    // A footprint reaches (size - 1) / 2 columns left of its anchor and size - 1 rows up, and this
    // is the reverse. For the cell (5, 5), size 2 visits anchors x 4 to 5 and y 5 to 6, and size 3
    // visits x 4 to 6 and y 5 to 7.
    const int x0 = std::max(0, x - size + 1 + (size - 1) / 2);
    const int x1 = std::min(width - 1, x + (size - 1) / 2);
    const int y0 = std::max(0, y);
    const int y1 = std::min(height - 1, y + size - 1);
    for (int ay = y0; ay <= y1; ++ay)
        for (int ax = x0; ax <= x1; ++ax) visit(ax, ay);
}

// Away from the map edge one occupied cell changes 1 anchor for size 1, 4 for size 2 and 9 for
// size 3. The loads are plain sums, so what is added for a cell must be taken off with the same
// amount, or the anchors around it stay blocked or open too early.
void MovementGrid::addLoad(int x, int y, int layer, int amount) {
    if (layer < 0 || layer > 1 || !layers_[layer]) return;
    for (int size = 1; size <= 3; ++size)
        forAnchorWindow(x, y, size, [&](int ax, int ay) {
            uint8_t& load = cellAt(ax, ay, layer)->load[size - 1];
            load = static_cast<uint8_t>(load + amount);
            refreshWord(ax, ay, layer);
        });
}

// Bits are only ever added, with no count of how many cells asked for them, so a single blocker
// cannot be withdrawn. They go away through clearGridCounts, for the whole map at once.
void MovementGrid::forbid(int x, int y, uint8_t firstBit) {
    if (!layers_[0]) return;
    for (int size = 1; size <= 3; ++size)
        forAnchorWindow(x, y, size, [&](int ax, int ay) {
            cellAt(ax, ay, 0)->terrainBlock |= static_cast<uint8_t>(1u << (firstBit + size - 1));
            refreshWord(ax, ay, 0);
        });
}

// Setting both groups also sets the combined bit in the word, which stops air and amphibious
// movers tested against layer 0.
void MovementGrid::addStaticBlocker(int x, int y) {
    forbid(x, y, kGroundBits);
    forbid(x, y, kWaterBits);
}

void MovementGrid::computeTerrainBlocks() {
    if (!created || !view) return;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t kind = view->tileTerrainKind(x, y);
            cellAt(x, y, 0)->terrainKind = kind;
            cellAt(x, y, 1)->terrainKind = kind;
            const int terrainClass = pathClassAt(x, y);
            if (terrainCost(kMoveGround, terrainClass) > kForbiddenCost) forbid(x, y, kGroundBits);
            if (terrainCost(kMoveWater, terrainClass) > kForbiddenCost) forbid(x, y, kWaterBits);
        }
    }
    // forbid refreshes only the layer 0 words around a forbidden tile. The full pass is needed for
    // the terrain kinds written to the other cells and to layer 1.
    refreshWords();
}

// A cell's word from its terrain and loads; impassable terrain forbids every size to everyone.
void MovementGrid::refreshWord(int x, int y, int layer) {
    const GridCell& cell = *cellAt(x, y, layer);
    const bool impassable = cell.terrainKind == kImpassableTerrain;
    unsigned word = kWordCell;
    for (int size = 1; size <= 3; ++size) {
        // Impassable terrain counts only at the anchor cell here; for the rest of the footprint
        // the spread terrain bits decide.
        const bool ground = impassable || (cell.terrainBlock & (1u << (kGroundBits + size - 1)));
        const bool water = impassable || (cell.terrainBlock & (1u << (kWaterBits + size - 1)));
        if (ground) word |= wordBit(kWordGround, size);
        if (water) word |= wordBit(kWordWater, size);
        if (ground && water) word |= wordBit(kWordBoth, size);
        if (cell.load[size - 1] >= 1) word |= wordBit(kWordUnitLoad, size);
        // A building's load sets the unit bit too, so a mask that stops at units also stops at
        // buildings.
        if (cell.load[size - 1] >= kBuildingLoad) word |= wordBit(kWordBuildingLoad, size);
    }
    words_[layer][cellIndex(x, y)] = static_cast<uint16_t>(word);
}

void MovementGrid::refreshWords() {
    for (int layer = 0; layer < 2; ++layer)
        if (words_[layer])
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) refreshWord(x, y, layer);
}

// An anchor is blocked when its word and the mask share a bit. A ground mover of size 2 that units
// block gets bit 1 for terrain and bit 10 for load, which is 0x0402. An invalid size or unknown
// move layer keeps the bare kWordCell mask; that bit is in every word, so nothing is passable.
CellTest MovementGrid::cellTest(int size, int moveLayer, bool unitsBlock) const {
    CellTest test{words_[cellLayerOf(moveLayer)], kWordCell};
    if (!validSize(size)) return test;
    // When units do not block, only loads of building weight are tested and the mover may pass
    // through units.
    const uint16_t load = wordBit(unitsBlock ? kWordUnitLoad : kWordBuildingLoad, size);
    switch (moveLayer) {
    case kMoveGround: test.mask = static_cast<uint16_t>(load | wordBit(kWordGround, size)); break;
    case kMoveWater: test.mask = static_cast<uint16_t>(load | wordBit(kWordWater, size)); break;
    case kMoveAir:
    case kMoveAmphibious: test.mask = static_cast<uint16_t>(load | wordBit(kWordBoth, size)); break;
    default: break;
    }
    return test;
}

// ---- occupancy

void MovementGrid::markUnitFootprint(GameObject& unit, int x, int y, int w, int h, int layer) {
    // The anchor is in the bottom row, left of centre for even widths: a 2 by 2 unit at (5, 5)
    // covers columns 5 to 6 and rows 4 to 5.
    const int x0 = x - (w - 1) / 2;
    for (int cy = y - h + 1; cy <= y; ++cy)
        for (int cx = x0; cx < x0 + w; ++cx) {
            GridCell* cell = cellAt(cx, cy, layer);
            // The first object in a cell keeps it. Skipping the cell also skips its load, so a
            // cell adds load only for the object it names.
            if (!cell || cell->object) continue;
            cell->object = &unit;
            cell->flags |= kCellOccupied;
            addUnitCell(cx, cy, layer);
        }
}

void MovementGrid::clearUnitFootprint(GameObject& unit, int x, int y, int w, int h, int layer) {
    const int x0 = x - (w - 1) / 2;
    for (int cy = y - h + 1; cy <= y; ++cy)
        for (int cx = x0; cx < x0 + w; ++cx) {
            GridCell* cell = cellAt(cx, cy, layer);
            // Only cells that name this unit are released, which mirrors the marking and keeps the
            // loads balanced. Call it with the position and size used for marking, or cells
            // outside the new rectangle stay taken.
            if (!cell || cell->object != &unit) continue;
            cell->object = nullptr;
            cell->flags &= static_cast<uint8_t>(~kCellOccupied);
            removeUnitCell(cx, cy, layer);
        }
}

// Buildings take cells one at a time and in layer 0 only, so a building of another shape than a
// rectangle needs no special case.
void MovementGrid::markBuildingCell(GameObject& building, int x, int y) {
    GridCell* cell = cellAt(x, y, 0);
    if (!cell || cell->object) return;
    cell->object = &building;
    cell->flags |= kCellOccupied;
    addBuildingCell(x, y);
}

void MovementGrid::clearBuildingCell(GameObject& building, int x, int y) {
    GridCell* cell = cellAt(x, y, 0);
    if (!cell || cell->object != &building) return;
    cell->object = nullptr;
    cell->flags &= static_cast<uint8_t>(~kCellOccupied);
    removeBuildingCell(x, y);
}

void MovementGrid::markStaticCell(GameObject& object, int x, int y) {
    GridCell* cell = cellAt(x, y, 0);
    if (!cell || cell->object) return;
    cell->object = &object;
    cell->flags |= kCellOccupied;
    // A static object blocks through terrain bits rather than through a load, so the block does
    // not depend on whether a mover ignores units or buildings.
    addStaticBlocker(x, y);
    featureChanges_ = nextFeatureChange();
}

// Sets the flag without an object or a load. cellBlocked refuses such a cell, while cellTest masks
// and the blocker lists take no notice of it.
void MovementGrid::markGridRect(int x, int y, int w, int h) {
    for (int cy = std::max(0, y); cy < std::min(height, y + h); ++cy)
        for (int cx = std::max(0, x); cx < std::min(width, x + w); ++cx) cellAt(cx, cy, 0)->flags |= kCellOccupied;
}

// Drops the pointers so that none is left to an object that is going away. Flags and loads stay,
// and the footprint clearing methods recognise their cells by this pointer, so they must run
// before it to open the cells.
void MovementGrid::forgetObject(const GameObject* object) {
    featureChanges_ = nextFeatureChange();
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                GridCell* cell = cellAt(x, y, layer);
                if (cell->object == object) cell->object = nullptr;
            }
}

void MovementGrid::noteObjectReplaced(const GameObject* before, const GameObject* after) {
    // The change count moves only when a feature is involved, since a new number tells holders of
    // older feature data that it is out of date.
    if ((before && before->kind == kFeature) || (after && after->kind == kFeature)) featureChanges_ = nextFeatureChange();
}

void MovementGrid::dropDistantReferences(const GameObject& object) {
    if (!object.figure) return;
    if (object.kind == kFeature) featureChanges_ = nextFeatureChange();
    const int fx = object.figure->tileX;
    const int fy = object.figure->tileY;
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                GridCell* cell = cellAt(x, y, layer);
                // The distance is the larger of the two axis distances. With the figure at (20,
                // 20) the cell (24, 16) keeps its reference and (25, 20) loses it.
                if (cell->object == &object && std::max(std::abs(x - fx), std::abs(y - fy)) > 4) cell->object = nullptr;
            }
}

// ---- passability

bool MovementGrid::terrainAllowsFootprint(int x, int y, int moveLayer, int size) const {
    if (!validSize(size)) return false;
    const int x0 = x - (size - 1) / 2;
    for (int cy = y - size + 1; cy <= y; ++cy)
        for (int cx = x0; cx < x0 + size; ++cx)
            if (inside(cx, cy) && terrainCost(moveLayer, pathClassAt(cx, cy)) > kForbiddenCost) return false;
    return true;
}

bool MovementGrid::cellBlocked(int x, int y, int layer, bool unitsBlock, bool buildingsBlock,
                               const GameObject* except1, const GameObject* except2) const {
    const GridCell* cell = cellAt(x, y, layer);
    if (!cell) return true;
    if (cell->terrainKind == kImpassableTerrain) return true;
    // An excepted object, usually the mover itself, frees the cell before its kind is looked at.
    // An occupied cell without an object falls through to the end and blocks regardless of both
    // switches.
    if (!(cell->flags & kCellOccupied) || (cell->object && (cell->object == except1 || cell->object == except2)))
        return false;
    if (cell->object && cell->object->kind == kBuilding && !buildingsBlock) return false;
    if (cell->object && cell->object->kind == kUnit && !unitsBlock) return false;
    return true;
}

// ---- blockers

void MovementGrid::collectFootprintObjects(int x, int y, int size, int layer, BlockerList& out,
                                           const GameObject* except1, const GameObject* except2) const {
    out.count = 0;
    if (!validSize(size)) return;
    const int x0 = x - (size - 1) / 2;
    for (int cy = y - size + 1; cy <= y; ++cy)
        for (int cx = x0; cx < x0 + size; ++cx) {
            const GridCell* cell = cellAt(cx, cy, layer);
            if (!cell || !cell->object || cell->object == except1 || cell->object == except2) continue;
            GameObject* object = cell->object;
            const bool named = object->kind == kUnit || object->kind == kBuilding;
            // Objects other than units and buildings are entered as -1, without a name. An object
            // that covers several cells is entered once for each, and collectFiltered removes the
            // repeats.
            out.add(named ? static_cast<int16_t>(object->id) : static_cast<int16_t>(-1));
            // Clears the mark that collectFiltered uses to spot repeats. All marks in the
            // footprint are reset in this pass, before the next one sets any.
            object->scanMark = 0;
        }
}

template <typename Keep>
void MovementGrid::collectFiltered(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                                   const GameObject* except2, Keep keep) const {
    // The raw list goes into a scratch list because out is filled in a second pass. A building
    // under four cells comes back as four equal entries, and its scanMark lets only the first
    // through. The marks live in the objects, so two collections must not run at the same time.
    BlockerList scratch;
    collectFootprintObjects(x, y, size, layer, scratch, except1, except2);
    out.count = 0;
    for (int i = 0; i < scratch.count; ++i) {
        const int16_t entry = scratch.entries[i];
        // Nameless entries pass without the filter or the repeat check, so three such cells give
        // three entries of -1.
        if (entry == -1) {
            out.add(entry);
            continue;
        }
        GameObject* object = registry_.findObject(entry);
        if (!object || object->scanMark || !keep(*object)) continue;
        object->scanMark = 1;
        out.add(entry);
    }
}

void MovementGrid::collectBlockers(int x, int y, int size, int layer, BlockerList& out, const GameObject* except1,
                                   const GameObject* except2) const {
    collectFiltered(x, y, size, layer, out, except1, except2, [](const GameObject&) { return true; });
}

void MovementGrid::collectStaticBlockers(int x, int y, int size, int layer, BlockerList& out,
                                         const GameObject* except1, const GameObject* except2) const {
    collectFiltered(x, y, size, layer, out, except1, except2, [](const GameObject& o) { return o.kind != kUnit; });
}

template <typename Collect>
bool MovementGrid::footprintFreeBy(int x, int y, int size, int moveLayer, const GameObject* except1,
                                   const GameObject* except2, Collect collect) const {
    const int layer = cellLayerOf(moveLayer);
    const GridCell* cell = cellAt(x, y, layer);
    if (!cell || cell->terrainKind == kImpassableTerrain) return false;
    // Terrain is checked across the whole footprint only for layer 0; in layer 1 just the
    // impassable test of the anchor cell applies.
    if (layer == 0 && !terrainAllowsFootprint(x, y, moveLayer, size)) return false;
    // Mostly no object stands in the footprint: then nothing is collected.
    bool objects = !validSize(size);
    const int x0 = x - (size - 1) / 2;
    for (int cy = y - size + 1; cy <= y && !objects; ++cy)
        for (int cx = x0; cx < x0 + size; ++cx) {
            const GridCell* c = cellAt(cx, cy, layer);
            if (c && c->object && c->object != except1 && c->object != except2) {
                objects = true;
                break;
            }
        }
    return objects ? collect(layer) : true;
}

bool MovementGrid::footprintFree(int x, int y, int size, int moveLayer, BlockerList& out, const GameObject* except1,
                                 const GameObject* except2) const {
    // Emptied up front because the collecting step may not run. A false result with an empty list
    // thus means that the map edge or the terrain refused the place, and one with entries names
    // the objects in the way.
    out.count = 0;
    return footprintFreeBy(x, y, size, moveLayer, except1, except2, [&](int layer) {
        collectBlockers(x, y, size, layer, out, except1, except2);
        return out.count == 0;
    });
}

bool MovementGrid::footprintFreeOfStatics(int x, int y, int size, int moveLayer, BlockerList& out,
                                          const GameObject* except1, const GameObject* except2) const {
    out.count = 0;
    return footprintFreeBy(x, y, size, moveLayer, except1, except2, [&](int layer) {
        // Units in the footprint are filtered out, so a place held only by units counts as free.
        collectStaticBlockers(x, y, size, layer, out, except1, except2);
        return out.count == 0;
    });
}

GameObject* MovementGrid::chooseBlocker(const BlockerList& list, const GameObject* target, int side) const {
    // The mover's own target wins if it is among the blockers, provided the registry still holds
    // that very object under its id.
    if (target && registry_.findObject(target->id) == target)
        for (int i = 0; i < list.count; ++i)
            if (list.entries[i] == target->id) return registry_.findObject(target->id);
    GameObject* chosen = nullptr;
    for (int i = 0; i < list.count; ++i) {
        GameObject* object = registry_.findObject(list.entries[i]);
        // There is no early exit, so of several blockers not allied with the side the last in the
        // list is chosen. With allies alone in the way the result is null.
        if (object && !sidesAllied(object->side, side)) chosen = object;
    }
    return chosen;
}

// ---- regions, reservations, trigger zones

void MovementGrid::setCellRegion(int x, int y, SectorRegion* region, int size) {
    GridCell* cell = cellAt(x, y, 0);
    // Each size class has its own region, because a passage open to size 1 may be closed to size
    // 3.
    if (cell && validSize(size)) cell->region[size - 1] = region;
}

bool MovementGrid::reserveRect(int x, int y, int w, int h) {
    bool allFree = true;
    // The outermost ring of cells is left out: on a map 100 wide only columns 1 to 98 are
    // reserved, and a rectangle wholly on the edge reports free.
    for (int cy = std::max(1, y); cy <= std::min(height - 2, y + h - 1); ++cy)
        for (int cx = std::max(1, x); cx <= std::min(width - 2, x + w - 1); ++cx) {
            GridCell* cell = cellAt(cx, cy, 0);
            // The scan does not stop or undo at a taken cell. Even when the result is false, the
            // free cells of the rectangle are now reserved, until clearReservations frees them
            // all.
            if (cell->reserved) allFree = false;
            else cell->reserved = 1;
        }
    return allFree;
}

void MovementGrid::clearReservations() {
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) cellAt(x, y, 0)->reserved = 0;
}

void MovementGrid::setTriggerZone(int x, int y, int16_t zone) {
    if (GridCell* cell = cellAt(x, y, 0)) cell->triggerZone = zone;
}

void MovementGrid::enterTriggerZone(int side, int x, int y, Figure* figure, int oldX, int oldY) {
    const GridCell* cell = cellAt(x, y, 0);
    // Conditions are evaluated on the host alone; -1 marks a cell without a zone.
    if (!isHost() || !cell || cell->triggerZone == -1) return;
    if (oldX != -1) {
        const GridCell* old = cellAt(oldX, oldY, 0);
        // Moving within one zone does not fire again: a step from zone 3 to zone 3 ends here,
        // while one from 3 to 4 goes on. An oldX of -1 means there is no earlier position, so the
        // zone counts as newly entered.
        if (old && old->triggerZone == cell->triggerZone) return;
    }
    evaluateTriggerConditions(side, cell->triggerZone, figure);
}

}  // namespace world
