// The free-tile search.
#include "world/free_tile.h"

#include <algorithm>
#include <cstdlib>

#include "world/game_object.h"
#include "world/map_queries.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// With 2 steps per tile before a find, a search that finds nothing gives up after 150 tiles.
constexpr int kStepLimit = 300;        // the search ends when its step counter reaches this
constexpr int kStepsBeforeFind = 2;    // per visited tile until the first find
constexpr int kTilesAfterFind = 11;    // tiles still looked at after the first find
constexpr int kHeightWeight = 8;

class Search {
public:
    // The grid and the query are held by reference and must outlive the search; a size outside 1-3
    // is clamped here.
    Search(const MovementGrid& grid, SectorGraph* sectors, const FreeTileQuery& q)
        : grid_(grid), sectors_(sectors), q_(q), size_(std::clamp(q.size, 1, 3)) {}

    // Has to run before acceptable, which relies on the area class and the flood set up here.
    // False means that an area limit was asked for but there is no sector graph or start region,
    // and the caller then answers kNoTile.
    bool prepareArea() {
        areaLimited_ = q_.sameArea && cellLayerOf(q_.layer) == 0;
        if (!areaLimited_) return true;
        // Sector regions exist for size classes 1 and 2; the larger footprint walks where 2 does.
        areaClass_ = std::min(size_, 2);
        if (!sectors_ || !sectors_->built()) return false;
        const bool fromPoint = q_.areaStart == kNoTile;
        const int sx = fromPoint ? q_.x : packedTileX(q_.areaStart);
        const int sy = fromPoint ? q_.y : packedTileY(q_.areaStart);
        SectorRegion* start = grid_.inside(sx, sy) ? grid_.cellRegion(sx, sy, areaClass_) : nullptr;
        if (!start) return false;
        sectors_->startFlood(start, q_.layer, areaClass_);
        sectors_->setFloodOwner(-1);
        return true;
    }

    bool acceptable(int x, int y) const {
        if (!grid_.inside(x, y)) return false;
        const GridCell* cell = grid_.cellAt(x, y, cellLayerOf(q_.layer));
        if (!cell) return false;
        // An occupied cell gets past this test only when its object is a unit; one marked occupied
        // without an object is refused.
        if ((cell->flags & kCellOccupied) && (!cell->object || cell->object->kind != kUnit)) return false;
        if (terrainCost(q_.layer, grid_.pathClassAt(x, y)) > kForbiddenCost) return false;
        if (areaLimited_ && !sectors_->floodReached(grid_.cellRegion(x, y, areaClass_))) return false;
        return grid_.passableIgnoringUnits(x, y, size_, q_.layer);
    }

    bool excluded(int x, int y) const {
        const PackedTile t = packTile(static_cast<int16_t>(x), static_cast<int16_t>(y));
        // A null list excludes nothing, and a negative count is treated as 0 so that the range
        // never runs backwards.
        return q_.excluded && std::find(q_.excluded, q_.excluded + std::max(0, q_.excludedCount), t) !=
                                  q_.excluded + std::max(0, q_.excludedCount);
    }

    int height(int x, int y) const { return grid_.view ? grid_.view->tileHeight(x, y) : 0; }

private:
    const MovementGrid& grid_;
    SectorGraph* sectors_;
    const FreeTileQuery& q_;
    int size_;
    bool areaLimited_ = false;
    int areaClass_ = 1;
};

}  // namespace

PackedTile findFreeTileNear(const MovementGrid& grid, SectorGraph* sectors, const FreeTileQuery& q) {
    if (!grid.created) return kNoTile;
    Search search(grid, sectors, q);
    if (!search.prepareArea()) return kNoTile;
    // The point itself is tested without the excluded list, so it can be answered even when it is
    // listed there.
    if (search.acceptable(q.x, q.y)) return packTile(static_cast<int16_t>(q.x), static_cast<int16_t>(q.y));

    // The point may lie off the map. Its height then counts as 0, and the spiral can still reach
    // tiles on the map, though the tiles outside use up steps too.
    const int baseHeight = grid.inside(q.x, q.y) ? search.height(q.x, q.y) : 0;
    PackedTile best = kNoTile;
    int bestCost = 0;
    int steps = 0;
    int afterFind = -1;  // tiles visited since the first find; -1 before it
    // The square spiral: legs of 1, 1, 2, 2, 3, 3, ... tiles turning east, south, west, north.
    static constexpr int kLegX[4] = {1, 0, -1, 0};
    static constexpr int kLegY[4] = {0, 1, 0, -1};
    int x = q.x, y = q.y;
    for (int leg = 0;; ++leg) {
        const int length = leg / 2 + 1;
        for (int i = 0; i < length; ++i) {
            x += kLegX[leg % 4];
            y += kLegY[leg % 4];
            // Taken before the test so that the tile of the first find still counts as a tile
            // before it: it costs 2 steps and is not one of the 11 that follow.
            const bool foundBefore = afterFind >= 0;
            if (!search.excluded(x, y) && search.acceptable(x, y)) {
                const int dx = std::abs(x - q.x), dy = std::abs(y - q.y);
                // A straight step costs 2, a diagonal one 3 and each unit of height difference 8.
                // A tile 3 across and 1 down at a height difference of 1 costs 1 + 6 + 8 = 15, so
                // a farther level tile can beat a near one on a slope.
                const int cost = std::min(dx, dy) + 2 * std::max(dx, dy) +
                                 kHeightWeight * std::abs(search.height(x, y) - baseHeight);
                // On equal cost the tile met first on the spiral stays.
                if (best == kNoTile || cost < bestCost) {
                    best = packTile(static_cast<int16_t>(x), static_cast<int16_t>(y));
                    bestCost = cost;
                }
                if (!foundBefore) afterFind = 0;
            }
            if (foundBefore) {
                ++afterFind;
                ++steps;
            } else {
                steps += kStepsBeforeFind;
            }
            // Either limit can end the search. A first find on tile 145 leaves the counter at 290,
            // so only 10 more tiles are looked at instead of 11.
            if (steps >= kStepLimit || afterFind >= kTilesAfterFind) return best;
        }
    }
}

PackedTile findGroundTileNear(const MovementGrid& grid, int x, int y) {
    FreeTileQuery query;
    query.x = x;
    query.y = y;
    PathContext* context = unitPathContext();
    // The sector graph is handed over only when the path context refers to this very grid object,
    // compared by address. A null graph does not fail the search here, because sameArea stays off.
    return findFreeTileNear(grid, context && &context->grid == &grid ? &context->sectors : nullptr, query);
}

bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int size) {
    outX = outY = -1;
    WorldState* world = currentWorld();
    if (!world) return false;
    const MovementGrid& grid = world->grid();
    // An empty grid must be turned away before the clamps below, whose upper bound would otherwise
    // be less than 0.
    if (!grid.created || grid.width < 1 || grid.height < 1) return false;
    FreeTileQuery query;
    query.x = std::clamp(x, 0, grid.width - 1);
    query.y = std::clamp(y, 0, grid.height - 1);
    query.layer = moveLayer;
    query.size = size == -1 ? 1 : size;
    PathContext* context = unitPathContext();
    const PackedTile tile = findFreeTileNear(grid, context && &context->grid == &grid ? &context->sectors : nullptr, query);
    if (tile == kNoTile) return false;
    outX = packedTileX(tile);
    outY = packedTileY(tile);
    return outX != -1 && outY != -1;
}

}  // namespace world
