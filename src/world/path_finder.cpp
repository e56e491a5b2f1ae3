/*
 * Plans and walks the routes of moving units. findPath sends air moves and bounded searches
 * straight to gridSearch; a longer ground or water move first floods the region graph, keeps the
 * chain of regions from goal to start and lets planLeg search one stretch of tiles at a time.
 * nextPathTile hands out the waypoints, waits or repairs when the way is blocked, and asks for the
 * next leg when one runs out. The finders of a PathContext share its nodes, stamps and bucket
 * heads, so searches must run one after another, and initPathFinder must come first.
 */
#include "world/path_finder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/program_heap.h"
#include "platform/clock.h"
#include "rules/type_records.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/path_mover.h"
#include "world/world_state.h"

namespace world {

namespace {

// The waits count calls of nextPathTile, not milliseconds: with 10, nine waiting calls answer with
// the current tile and the tenth plans the leg.
constexpr int kWaitBeforeLeg = 10;
constexpr int kWaitBeforeRepair = 5;
constexpr int kRepairsBeforeReplan = 100;
// The region distance moveGoalToRing starts from, large enough that the first tile in a flooded
// region is normally accepted.
constexpr int kRingSearchStart = 1000;
constexpr int kUnitLiftRadius = 3;
constexpr int kBuildingLiftRadius = 16;

// The number of steps between two tiles when a diagonal step costs the same as a straight one:
// from (0, 0) to (3, -5) it is 5.
int chebyshev(PackedTile a, PackedTile b) {
    return std::max(std::abs(packedTileX(a) - packedTileX(b)), std::abs(packedTileY(a) - packedTileY(b)));
}

PackedTile tileOf(int x, int y) { return packTile(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// The occupancy of one object taken out of the grid's loads for a search and put back after.
class LiftedObject {
public:
    // Looks for the object's cells only within the radius of `near`, so `near` must be a tile at
    // or beside the object; a unit gets a window of 7 by 7 tiles. A null object lifts nothing, and
    // the destructor then has nothing to put back.
    LiftedObject(MovementGrid& grid, GameObject* object, PackedTile near, int layer) : grid_(grid), object_(object) {
        if (!object) return;
        layer_ = object->kind == kBuilding ? 0 : layer;
        const int radius = object->kind == kBuilding ? kBuildingLiftRadius : kUnitLiftRadius;
        const int cx = packedTileX(near), cy = packedTileY(near);
        // The window clipped to the map, scanned row by row along the cells.
        const int x0 = std::max(0, cx - radius), x1 = std::min(grid.width - 1, cx + radius);
        const int y0 = std::max(0, cy - radius), y1 = std::min(grid.height - 1, cy + radius);
        for (int y = y0; y <= y1 && x0 <= x1; ++y) {
            const GridCell* const row = grid.cellAt(x0, y, layer_);
            if (!row) return;
            const GridCell* const end = row + (x1 - x0 + 1);
            for (const GridCell* c = row; c != end; ++c)
                if (c->object == object) [[unlikely]]
                    lift(x0 + static_cast<int>(c - row), y);
        }
    }
    // Goes by the noted tiles rather than a second scan, so exactly what was taken out is added
    // again.
    ~LiftedObject() {
        for (int i = 0; i < count_; ++i) change(packedTileX(at(i)), packedTileY(at(i)), +1);
    }
    LiftedObject(const LiftedObject&) = delete;
    LiftedObject& operator=(const LiftedObject&) = delete;

private:
    // A unit's cells fit the inline room; a building's may not.
    static constexpr int kInline = 16;
    // Notes the tile before the load is removed; the first 16 go to the inline array and the rest
    // to the vector, and at() splits the index in the same way.
    [[gnu::noinline]] void lift(int x, int y) {
        if (count_ < kInline) inline_[count_] = tileOf(x, y);
        else more_.push_back(tileOf(x, y));
        ++count_;
        change(x, y, -1);
    }
    PackedTile at(int i) const { return i < kInline ? inline_[i] : more_[static_cast<size_t>(i - kInline)]; }
    // Both directions go through the same branch on the kind, which keeps removal and return
    // symmetrical. Objects that are neither building nor unit change nothing.
    void change(int x, int y, int sign) {
        if (object_->kind == kBuilding) {
            sign < 0 ? grid_.removeBuildingCell(x, y) : grid_.addBuildingCell(x, y);
        } else if (object_->kind == kUnit) {
            sign < 0 ? grid_.removeUnitCell(x, y, layer_) : grid_.addUnitCell(x, y, layer_);
        }
    }
    MovementGrid& grid_;
    GameObject* object_;
    int layer_ = 0;
    int count_ = 0;
    PackedTile inline_[kInline];
    std::vector<PackedTile> more_;
};

// The grid's exempt cell for the length of a search.
class ExemptCell {
public:
    ExemptCell(MovementGrid& grid, PackedTile tile) : grid_(grid) {
        grid.exemptX = packedTileX(tile);
        grid.exemptY = packedTileY(tile);
    }
    // Resets to -1 rather than to an earlier value, so two of these must not overlap on one grid.
    ~ExemptCell() { grid_.exemptX = grid_.exemptY = -1; }
    ExemptCell(const ExemptCell&) = delete;
    ExemptCell& operator=(const ExemptCell&) = delete;

private:
    MovementGrid& grid_;
};

// The goal's word in the cell test for the length of a search: the goal is exempt from loads
// and terrain blocks but not from impassable ground, so it passes the test exactly when it may be
// entered, and the search tests it as any other tile.
class GoalWord {
public:
    // An index of SIZE_MAX stands for a goal outside the grid and leaves the words alone.
    // Otherwise 0 passes whatever the mask is, and 0xFFFF fails for a mask with at least one bit
    // set.
    GoalWord(MovementGrid& grid, size_t index, int layer, bool enterable)
        : grid_(grid), index_(index), layer_(layer), old_(index == SIZE_MAX ? 0 : grid.cellWord(index, layer)) {
        if (index_ != SIZE_MAX) grid.setCellWord(index, layer, enterable ? 0 : 0xFFFF);
    }
    ~GoalWord() {
        if (index_ != SIZE_MAX) grid_.setCellWord(index_, layer_, old_);
    }
    GoalWord(const GoalWord&) = delete;
    GoalWord& operator=(const GoalWord&) = delete;

private:
    MovementGrid& grid_;
    size_t index_;
    int layer_;
    uint16_t old_;
};

}  // namespace

PathMover* moverOf(const GameObject& object) { return object.mover; }

void setMoverOf(const GameObject& object, PathMover* mover) { object.mover = mover; }

// ---- PathContext ----

void PathContext::sizeTables() {
    // Tables that fit the grid are kept from search to search; a change of map size builds them
    // anew and restarts the generations.
    if (searchWidth == grid.width && searchHeight == grid.height && !nodes.empty()) return;
    searchWidth = grid.width;
    searchHeight = grid.height;
    const size_t cells = static_cast<size_t>(std::max(0, grid.stride)) * static_cast<size_t>(std::max(0, grid.rows));
    nodes.assign(cells, {});
    // The largest index change of one step is a row plus a column. A margin of that size before
    // and after the cells lets the search read a neighbour's stamp without a bounds check.
    stampOrigin = static_cast<size_t>(std::max(0, grid.stride)) + 1;
    // Margin and border start as met for good, a value no generation reaches, so a search cannot
    // step onto them; forgetStamps then opens the interior.
    stamps.assign(cells + 2 * stampOrigin, kMetForGood);
    forgetStamps();
    heads.assign(kPathBuckets, -1);
    // Low above high marks an empty range, for which clearHeads has nothing to loop over.
    headsLow = kPathBuckets;
    headsHigh = -1;
    generation = 0;
}

// Leaves the border's stamps as they are, since they are what keeps searches inside the map.
void PathContext::forgetStamps() {
    for (int y = 1; y < searchHeight - 1; ++y)
        std::fill_n(stampAt(nodeIndex(1, y)), std::max(0, searchWidth - 2), Stamp{0});
}

// A tile counts as met when its stamp is at least the current generation, so raising the number
// forgets the previous search without touching the table. Just before the number would reach
// kMetForGood the interior is wiped and counting starts again at 1.
uint32_t PathContext::nextGeneration() {
    if (generation >= kMetForGood - 1) {
        forgetStamps();
        generation = 0;
    }
    return ++generation;
}

// Resets just the span of buckets the last search recorded, which is cheaper than refilling the
// whole array. A search that queued outside its recorded span would leave stale heads for the next
// one.
void PathContext::clearHeads() {
    int32_t* const h = heads.data();
    for (int b = headsLow; b <= headsHigh; ++b) h[b] = -1;
    headsLow = kPathBuckets;
    headsHigh = -1;
}

// Does nothing while the grid is valid, not yet created or without a view, so it can be called
// before every use.
void PathContext::rebuildPathGrid() {
    if (valid_ || !grid.created || !grid.view) return;
    grid.pathClasses().rebuild(*grid.view);
    grid.computeTerrainBlocks();
    sectors.restartRegionStamps();
    // Set before the sector graph is built, so that a call back into this method during the build
    // returns at once instead of starting over. A graph already built is left as it is.
    valid_ = true;
    if (!sectors.built()) sectors.buildSectorGraph();
}

// Rebuilds at once instead of at the next use; while the grid is not created, valid_ stays false
// and a later call does the work.
void PathContext::invalidatePathGrid() {
    valid_ = false;
    rebuildPathGrid();
}

uint8_t PathContext::pathClassAt(int x, int y) {
    rebuildPathGrid();
    return grid.pathClassAt(x, y);
}

// ---- PathFinder ----

void PathFinder::initPathFinder(PathContext& context, PathMover* owner) {
    // Puts the finder back to an empty path. The searches use context_ unchecked, so this has to
    // run before them. Without an owner, or with an owner that has no type, the move counts as a
    // ground move.
    context_ = &context;
    context.rebuildPathGrid();
    context.sizeTables();
    start = goal = 0;
    count = stepIndex = 0;
    stepState = kStepNew;
    regionStepsLeft = 0;
    waypoints.clear();
    regionSteps.clear();
    target = blocker = nullptr;
    waitTicks = stuckCount = 0;
    mover = owner;
    type = owner ? owner->type() : nullptr;
    moveLayer = type ? type->moveLayer : static_cast<uint8_t>(kMoveGround);
}

// Records the tile and plans nothing; findPath sets start and goal itself when it plans into the
// waypoints.
void PathFinder::setPathStart(int x, int y) {
    const PackedTile t = tileOf(x, y);
    if (start != t) start = t;
}

void PathFinder::setPathGoal(int x, int y) {
    const PackedTile t = tileOf(x, y);
    if (goal != t) goal = t;
}

// The footprint's height held to 1-3, so a height of 5 counts as 3 and 0 as 1. A finder without a
// mover counts as 2, a mover without a type as 1.
int PathFinder::sizeClass() const {
    if (!mover) return 2;
    return type ? std::clamp<int>(type->footprint.height, 1, 3) : 1;
}

GameObject* PathFinder::self() const { return mover ? &mover->object() : nullptr; }

int PathFinder::side() const { return mover ? mover->object().side : 255; }

// The tile the path has reached: the waypoint before stepIndex, or start when no step has been
// taken. With five waypoints, stepIndex 3 gives waypoints[2], and an index past the end gives the
// last one.
PackedTile PathFinder::here() const {
    if (stepIndex <= 0 || waypoints.empty()) return start;
    return waypoints[static_cast<size_t>(std::min<int>(stepIndex, static_cast<int>(waypoints.size()))) - 1];
}

namespace {

// The range of buckets a search queued into, handed back to the context however the search ends.
struct QueuedRange {
    explicit QueuedRange(PathContext& context) : ctx(context), low(context.headsLow), high(context.headsHigh) {}
    // Runs on every way out of the search, including the return that finds the goal with tiles
    // still queued, so the next clearHeads knows which buckets to empty.
    ~QueuedRange() {
        ctx.headsLow = low;
        ctx.headsHigh = high;
    }
    QueuedRange(const QueuedRange&) = delete;
    QueuedRange& operator=(const QueuedRange&) = delete;
    PathContext& ctx;
    int low, high;
};

}  // namespace

// A best-first search over buckets: a tile's priority is its steps so far plus twice its distance
// to the goal in steps. The doubled estimate pulls the search towards the goal, at the price that
// the path found need not be the shortest. The result goes to `buffer`, or to the waypoints when
// that is null; a maxPriority of 0 sets no bound of its own.
bool PathFinder::gridSearch(PackedTile from, PackedTile to, bool avoidUnits, PackedTile* buffer, int bufferCapacity,
                            int& countOut, int maxPriority) {
    PathContext& ctx = *context_;
    MovementGrid& grid = ctx.grid;
    ctx.sizeTables();
    // Taken after sizeTables, which may restart the count at 0.
    const auto generation = static_cast<PathContext::Stamp>(ctx.nextGeneration());
    if (from == to) {
        countOut = 0;
        return true;
    }
    const int fx = packedTileX(from), fy = packedTileY(from);
    if (!grid.inside(fx, fy)) return false;
    const int size = sizeClass();
    const int layer = cellLayerOf(moveLayer);
    const int gx = packedTileX(to), gy = packedTileY(to);
    // The unit's own load would otherwise block the tiles around it. Its cells lie round its
    // current tile, which need not be `from`.
    LiftedObject own(grid, self(), mover ? mover->currentTile() : from, layer);
    const GridCell* goalCell = grid.cellAt(gx, gy, layer);
    GameObject* occupant = goalCell ? goalCell->object : nullptr;
    // The unit itself is already lifted, and a second lift would take its load off twice; objects
    // of other kinds carry no load that LiftedObject changes.
    if (occupant && (occupant == self() || (occupant->kind != kUnit && occupant->kind != kBuilding)))
        occupant = nullptr;
    LiftedObject lifted(grid, occupant, to, layer);
    ExemptCell exempt(grid, to);
    ctx.clearHeads();

    // Every tile but the goal is tested by its word; the goal is exempt from loads and terrain
    // blocks but not from impassable ground.
    const CellTest test = grid.cellTest(size, moveLayer, avoidUnits);
    const size_t goalIndex = grid.inside(gx, gy) ? grid.cellIndex(gx, gy) : SIZE_MAX;
    // Asked while the loads are lifted and the exempt cell is set, and before GoalWord overwrites
    // the goal's word with the answer. At the end the guards are undone in reverse order: the word
    // returns first and the loads last.
    const bool goalEnterable = avoidUnits ? grid.passableWithUnits(gx, gy, size, moveLayer)
                                          : grid.passableIgnoringUnits(gx, gy, size, moveLayer);
    const int limit = avoidUnits ? kSearchLimitAvoiding : kSearchLimit;
    // A search from bucket b queues into buckets up to b + 3 and goes on only below its limit;
    // one that starts this far out ends after its first bucket without meeting the goal.
    static_assert(kSearchLimitAvoiding + 3 <= kPathBuckets && kSearchLimit + 3 <= kPathBuckets);
    // A start 5 steps from the goal begins in bucket 10. A step closer gives 1 + 8 = 9, a step
    // that keeps the distance 1 + 10 = 11, and a step away 1 + 12 = 13.
    int b = 2 * std::max(std::abs(fx - gx), std::abs(fy - gy));
    // Keeps b + 3 within the table, so the start's neighbours can be queued without a range check.
    if (b > kPathBuckets - 4) return false;

    GoalWord goalWord(grid, goalIndex, layer, goalEnterable);
    QueuedRange queued(ctx);
    int32_t* const heads = ctx.heads.data();
    PathNode* const nodes = ctx.nodes.data();
    PathContext::Stamp* const stamps = ctx.stampAt(0);
    const uint16_t* const words = test.words;
    const uint16_t mask = test.mask;
    const size_t stride = static_cast<size_t>(grid.stride);
    const size_t fromIndex = grid.cellIndex(fx, fy);
    PathContext::Stamp& fromStamp = stamps[fromIndex];
    // A start on the map's edge already carries kMetForGood; the maximum keeps it, where a plain
    // write would open that tile to later searches.
    fromStamp = std::max(fromStamp, generation);
    nodes[fromIndex] = {from, heads[b], 0, PathNode::kStart};
    heads[b] = static_cast<int32_t>(fromIndex);
    queued.low = std::min(queued.low, b);
    queued.high = std::max(queued.high, b);

    // Expands one tile of bucket b reached by the step (DX, DY) from its parent, (0, 0) for the
    // start. The parent's expansion met all of its own neighbours, so of the tile's neighbours
    // only those outside the parent's ring can be new; the others are left out, as the search
    // would turn them away as met anyway.
    auto expand = [&]<int DX, int DY>(PackedTile tile, size_t here, int cost) __attribute__((always_inline)) {
        const int ex = packedTileX(tile) - gx, ey = packedTileY(tile) - gy;
        auto visit = [&]<int OX, int OY>() __attribute__((always_inline)) {
            // Seen from the parent the neighbour lies at (OX + DX, OY + DY), and it is left out
            // when both parts are within one. After a step (1, 0), the neighbour (0, 1) is at (1,
            // 1) and skipped, while (1, 1) is at (2, 1) and tested. A straight step leaves three
            // neighbours to test and a diagonal one five.
            if constexpr (!(DX == 0 && DY == 0) && (OX + DX) * (OX + DX) <= 1 && (OY + DY) * (OY + DY) <= 1) return;
            // A step of -1 wraps round as size_t, and the unsigned sum still comes out at the
            // right cell.
            const size_t k = here + static_cast<size_t>(OX) + static_cast<size_t>(OY) * stride;
            if (stamps[k] >= generation) return;
            // Stamped before the word is tested, so a blocked tile is turned away at once when
            // another neighbour meets it.
            stamps[k] = generation;
            if (words[k] & mask) return;
            // A tile goes to the front of its bucket's list, so the tile queued last is expanded
            // first.
            int32_t& head = heads[cost + 2 * std::max(std::abs(ex + OX), std::abs(ey + OY))];
            // A queued tile lies inside the map's edge, so a neighbour's packed tile is its own
            // plus the step.
            nodes[k] = {tile + static_cast<PackedTile>(OX + OY * 0x10000), head, static_cast<int16_t>(cost),
                        static_cast<uint8_t>((OX + 1) + 3 * (OY + 1))};
            head = static_cast<int32_t>(k);
        };
        // The neighbours in their order.
        visit.template operator()<-1, -1>();
        visit.template operator()<1, -1>();
        visit.template operator()<-1, 1>();
        visit.template operator()<1, 1>();
        visit.template operator()<-1, 0>();
        visit.template operator()<1, 0>();
        visit.template operator()<0, -1>();
        visit.template operator()<0, 1>();
    };

    for (;;) {
        // Priorities can fall by one from bucket to bucket, so the bound is checked again for each
        // bucket rather than once.
        if (maxPriority != 0 && b > maxPriority) return false;
        // A step costs one and moves the estimate by -2, 0 or +2, so the tiles met from bucket b
        // go to buckets b - 1, b + 1 and b + 3, never to b itself.
        queued.low = std::min(queued.low, std::max(0, b - 1));
        queued.high = std::max(queued.high, std::min(kPathBuckets - 1, b + 3));
        for (int32_t e = heads[b]; e != -1;) {
            const size_t here = static_cast<size_t>(e);
            const PathNode node = nodes[here];
            e = node.next;
            // The goal is recognised when it is taken from its bucket, not when it is met, so
            // tiles of lower priority are still expanded before it.
            if (node.tile == to) return extractPath(buffer, bufferCapacity, to, countOut);
            const int cost = node.steps + 1;  // every entry of bucket b was queued with priority b
            // Turns the step code back into the direction, so that the neighbour set of each
            // direction is fixed at compile time. The start's code falls to the default, which
            // tests all eight neighbours.
            switch (node.from) {
            case 0: expand.template operator()<-1, -1>(node.tile, here, cost); break;
            case 1: expand.template operator()<0, -1>(node.tile, here, cost); break;
            case 2: expand.template operator()<1, -1>(node.tile, here, cost); break;
            case 3: expand.template operator()<-1, 0>(node.tile, here, cost); break;
            case 5: expand.template operator()<1, 0>(node.tile, here, cost); break;
            case 6: expand.template operator()<-1, 1>(node.tile, here, cost); break;
            case 7: expand.template operator()<0, 1>(node.tile, here, cost); break;
            case 8: expand.template operator()<1, 1>(node.tile, here, cost); break;
            default: expand.template operator()<0, 0>(node.tile, here, cost); break;
            }
        }
        heads[b] = -1;
        // The expansion may have filled the bucket below, so the scan goes back by one: after
        // bucket 10 it looks at 9 first, then upwards to the next bucket in use.
        int next = std::max(0, b - 1);
        if (next >= limit) return false;
        while (next < limit && heads[next] == -1) ++next;
        if (next >= limit) return false;
        b = next;
    }
}

// Writes the tiles after the start up to and including the goal, so the number of entries equals
// the number of steps. A buffer that is too small fails with a count of 0 and is left unwritten.
bool PathFinder::extractPath(PackedTile* buffer, int bufferCapacity, PackedTile to, int& countOut) {
    PathContext& ctx = *context_;
    const PathNode* const nodes = ctx.nodes.data();
    const ptrdiff_t stride = ctx.grid.stride;
    size_t k = ctx.grid.cellIndex(packedTileX(to), packedTileY(to));
    const int steps = nodes[k].steps;
    countOut = steps;
    PackedTile* out;
    if (buffer) {
        if (steps > bufferCapacity) {
            countOut = 0;
            return false;
        }
        out = buffer;
    } else {
        waypoints.resize(static_cast<size_t>(steps));  // every entry is written below
        count = static_cast<int16_t>(steps);
        out = waypoints.data();
    }
    // Back along the steps each tile was reached by.
    const ptrdiff_t back[9] = {1 + stride, stride, stride - 1, 1, 0, -1, 1 - stride, -stride, -1 - stride};
    // Filled from the goal backwards. Code 5 was a step of +1 in x, so back[5] is -1 and leads to
    // the parent's cell.
    for (int i = steps - 1; i >= 0; --i) {
        out[i] = nodes[k].tile;
        k += static_cast<size_t>(back[nodes[k].from]);
    }
    // A path found into a repair buffer also ends the run of failed repairs that nextPathTile
    // counts.
    stuckCount = 0;
    return true;
}

// For an attacker with a range above 1, moves the goal to the nearest standable tile exactly
// `range` steps from it. When no tile qualifies the goal stays where it was. With regionCondition
// the regions must have been flooded first, as the distances come from that flood.
void PathFinder::moveGoalToRing(bool regionCondition) {
    if (!target || !mover) return;
    const int range = mover->attackRange();
    if (range <= 1) return;
    MovementGrid& grid = context_->grid;
    const int gx = packedTileX(goal), gy = packedTileY(goal);
    const int size = sizeClass();
    // Clips the sides to the map's interior. A goal at (10, 10) with range 4 gives rows 6 and 14
    // and columns 6 and 14; a row or column outside the interior is dropped, not moved inwards.
    // The corners appear twice, which the strict comparison below makes harmless.
    const int x0 = std::max(1, gx - range), x1 = std::min(grid.width - 2, gx + range);
    const int y0 = std::max(1, gy - range), y1 = std::min(grid.height - 2, gy + range);
    std::vector<PackedTile> ring;
    for (int row : {gy - range, gy + range})
        if (row >= 1 && row <= grid.height - 2)
            for (int x = x0; x <= x1; ++x) ring.push_back(tileOf(x, row));
    for (int col : {gx - range, gx + range})
        if (col >= 1 && col <= grid.width - 2)
            for (int y = y0; y <= y1; ++y) ring.push_back(tileOf(col, y));
    const PackedTile current = mover->currentTile();
    PackedTile best = kNoTile;
    int bestDistance = INT_MAX, bestRegionDistance = kRingSearchStart;
    BlockerList scratch;
    for (PackedTile t : ring) {
        const int x = packedTileX(t), y = packedTileY(t);
        scratch = {};
        if (!grid.footprintFreeOfStatics(x, y, size, moveLayer, scratch, self(), nullptr)) continue;
        SectorRegion* region = grid.cellRegion(x, y, size);
        const int regionDistance = regionCondition ? context_->sectors.floodDistance(region) : -1;
        // Drops tiles the flood did not reach, and tiles more than one region farther than the
        // best so far: with a best of 3, a tile at 4 may still win by being nearer, but one at 5
        // may not.
        if (regionCondition && (regionDistance == -1 || regionDistance > bestRegionDistance + 1)) continue;
        const int d = chebyshev(t, current);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
            if (regionCondition) bestRegionDistance = regionDistance;
        }
    }
    if (best != kNoTile) goal = best;
}

// Without a buffer this replaces the finder's own path, and start and goal are set even if the
// search then fails. A buffer is filled on the direct routes to gridSearch; the region route ends
// in planLeg, which writes the waypoints, so a caller with a buffer passes avoidUnits or a
// maxPriority, as repairPath does.
bool PathFinder::findPath(PackedTile from, PackedTile to, PackedTile* buffer, int bufferCapacity, int& countOut,
                          bool avoidUnits, int maxPriority) {
    PathContext& ctx = *context_;
    MovementGrid& grid = ctx.grid;
    auto interior = [&](PackedTile t) {
        const int x = packedTileX(t), y = packedTileY(t);
        return x >= 1 && y >= 1 && x <= grid.width - 2 && y <= grid.height - 2;
    };
    if (!interior(from) || !interior(to)) return false;
    if (!buffer) {
        start = from;
        goal = to;
    }
    if (from == to) {
        countOut = 0;
        if (!buffer) {
            stepIndex = 0;
            count = 0;
            waypoints.clear();
        }
        return true;
    }
    const int size = sizeClass();
    SectorRegion* startRegion = grid.cellRegion(packedTileX(from), packedTileY(from), size);
    // Ground and water moves need a region to start the flood from; air moves do without regions.
    if (moveLayer != kMoveAir && !startRegion) return false;
    if (maxPriority != 0 || avoidUnits)
        return gridSearch(from, to, avoidUnits, buffer, bufferCapacity, countOut, maxPriority);

    if (moveLayer == kMoveAir) {
        if (!buffer) {
            moveGoalToRing(false);
            to = goal;
        }
        // The whole air route is one search, and with no regions left nextPathTile ends the path
        // when the waypoints run out.
        stepIndex = 0;
        regionSteps.clear();
        regionStepsLeft = 0;
        return gridSearch(from, to, false, buffer, bufferCapacity, countOut, maxPriority);
    }

    // Either call starts the flood from the start's region. It has to come before moveGoalToRing,
    // nearestFloodedBlock and buildRegionChain, which read its distances and parents.
    const bool weighted = mover && mover->computerControlled();
    if (weighted)
        ctx.sectors.floodRegions(startRegion, moveLayer, size, side(), true);
    else
        ctx.sectors.startFlood(startRegion, moveLayer, size);
    ctx.sectors.setFloodOwner(static_cast<int16_t>(mover ? mover->object().id : 0));
    if (!buffer) {
        moveGoalToRing(true);
        to = goal;
    }
    // The goal is replaced by a tile in a block the flood reached, so the path may end short of
    // the tile asked for.
    const BlockChoice block = ctx.sectors.nearestFloodedBlock(to, size);
    if (!block.found()) return false;
    const PackedTile cell = bestCellInRegion(to, block.bx, block.by, size, block.selector);
    if (cell == kNoTile) return false;
    // The unit already stands on the best tile: a success with an empty path.
    if (cell == from) {
        stepIndex = 0;
        countOut = 0;
        regionStepsLeft = 0;
        if (!buffer) {
            count = 0;
            waypoints.clear();
        }
        return true;
    }
    goal = cell;
    goalRegion = grid.cellRegion(packedTileX(cell), packedTileY(cell), size);
    if (!buildRegionChain()) return false;
    regionStepsLeft = static_cast<int32_t>(regionSteps.size());
    return planLeg(countOut);
}

// Finds the tile nearest to `near` that lies in the chosen region or in a neighbouring region
// cheap for this layer, and whose footprint is free of statics.
PackedTile PathFinder::bestCellInRegion(PackedTile near, int bx, int by, int size, int selector) {
    PathContext& ctx = *context_;
    MovementGrid& grid = ctx.grid;
    SectorRegion* region = ctx.sectors.regionAt(bx, by, selector, size);
    if (!region) return kNoTile;
    // A fresh stamp marks the permitted regions, so membership is one comparison per tile and
    // marks from earlier calls lapse by themselves.
    const uint32_t stamp = ctx.sectors.nextRegionStamp();
    region->stamp = stamp;
    const uint8_t layerBit = regionLayerBit(moveLayer);
    for (SectorRegion* n : region->neighbours)
        if (n->cheapLayers & layerBit) n->stamp = stamp;
    // Up to 19 tiles a side, beginning 5 before the block and clipped to the interior: block 0
    // gives 1 to 19 on a map wide enough.
    const int x0 = std::max(1, kBlockTiles * bx - 5), x1 = std::min(x0 + 18, grid.width - 2);
    const int y0 = std::max(1, kBlockTiles * by - 5), y1 = std::min(y0 + 18, grid.height - 2);
    // The window is scanned column by column, and a tile replaces the one found before only when
    // it is strictly nearer: the answer is the nearest qualifying tile, the first in that order
    // among equally near ones. So the window is searched in rings of growing distance from near,
    // each ring in that order, and the first qualifying tile ends the search.
    BlockerList scratch;
    auto qualifies = [&](int x, int y) {
        const SectorRegion* r = grid.cellRegion(x, y, size);
        if (!r || r->stamp != stamp) return false;
        scratch = {};
        return grid.footprintFreeOfStatics(x, y, size, moveLayer, scratch, target, nullptr);
    };
    const int nx = packedTileX(near), ny = packedTileY(near);
    // The distance to the farthest edge of the window, after which no ring can hold a further
    // tile. When `near` lies outside the window, the first rings are simply empty.
    const int farthest = std::max({std::abs(nx - x0), std::abs(nx - x1), std::abs(ny - y0), std::abs(ny - y1)});
    for (int d = 0; d <= farthest; ++d) {
        const int ya = std::max(y0, ny - d), yb = std::min(y1, ny + d);
        for (int x = std::max(x0, nx - d); x <= std::min(x1, nx + d); ++x) {
            // The two outer columns of a ring are tested in full and the columns between only at
            // their two ends; at d = 0 this is the single tile `near`.
            if (std::abs(x - nx) == d) {
                for (int y = ya; y <= yb; ++y)
                    if (qualifies(x, y)) return tileOf(x, y);
            } else {
                if (ny - d >= y0 && ny - d <= y1 && qualifies(x, ny - d)) return tileOf(x, ny - d);
                if (ny + d >= y0 && ny + d <= y1 && qualifies(x, ny + d)) return tileOf(x, ny + d);
            }
        }
    }
    return kNoTile;
}

// Follows the flood's parents from the goal, so entry 0 is the goal's region and the last entry
// the start's. The time lets planLeg notice blocks rebuilt since.
bool PathFinder::buildRegionChain() {
    regionSteps.clear();
    const uint32_t now = platform::timeGetTime();
    SectorGraph& sectors = context_->sectors;
    for (SectorRegion* r = goalRegion; r; r = sectors.floodParent(r)) regionSteps.push_back({r->selector, r->block, now});
    return !regionSteps.empty();
}

// Plans the tiles to the region four entries further down the chain, or to the goal when four or
// fewer are left. A chain of 10 aims at entry 6, then at entry 2, then at the goal, and
// regionStepsLeft goes 10, 6, 2, 0.
bool PathFinder::planLeg(int& countOut) {
    PathContext& ctx = *context_;
    const int size = sizeClass();
    const int i = regionStepsLeft - 4;
    // Taken before the search, which overwrites the waypoints here() reads.
    const PackedTile legStart = here();
    PackedTile legTarget = goal;
    if (i > 0 && static_cast<size_t>(i) < regionSteps.size()) {
        const RegionStep step = regionSteps[static_cast<size_t>(i)];
        const uint32_t built = ctx.sectors.blockBuiltTime(step.block, size);
        // The signed difference stays right when the millisecond clock wraps round. A block built
        // in the same millisecond as the chain counts as changed.
        const bool valid = static_cast<int32_t>(step.planTime - built) > 0;
        if (!valid && !replanning_) {
            // The blocks changed since the chain was made: plan the whole move anew, once.
            replanning_ = true;
            const bool ok = findPath(mover ? mover->currentTile() : legStart, goal, nullptr, 0, countOut, false, 0);
            replanning_ = false;
            return ok;
        }
        const SectorRegion* region = ctx.sectors.regionOfBlock(step.block, step.selector, size);
        if (!region) return false;
        legTarget = bestCellInRegion(tileOf(region->centreX, region->centreY), step.block % ctx.sectors.blocksPerRow,
                                     step.block / ctx.sectors.blocksPerRow, size, step.selector);
        if (legTarget == kNoTile) return false;
    }
    // A failure returns before start, stepIndex and regionStepsLeft change, so the same leg can be
    // tried again later.
    if (!gridSearch(legStart, legTarget, false, nullptr, 0, countOut, kLegPriority)) return false;
    start = legStart;
    stepIndex = 0;
    regionStepsLeft = std::max(i, 0);
    return true;
}

// Needs stepIndex to name an existing waypoint. It leaves in `blockers` what stands in the way,
// which the callers pass on to chooseBlocker.
bool PathFinder::testWaypoint() {
    const PackedTile wp = waypoints[static_cast<size_t>(stepIndex)];
    blockers = {};
    return context_->grid.footprintFree(packedTileX(wp), packedTileY(wp), sizeClass(), moveLayer, blockers, self(),
                                        nullptr);
}

namespace {

// The blockers that stand still for a unit of `side`: objects without an id, non-units, and
// units that block for the side. Ids that no longer resolve are dropped.
BlockerList filterStandingBlockers(const ObjectRegistry& registry, const BlockerList& in, int side) {
    BlockerList out;
    for (int i = 0; i < in.count; ++i) {
        const int16_t id = in.entries[i];
        if (id == -1) {
            out.add(id);
            continue;
        }
        const GameObject* obj = registry.findObject(id);
        if (!obj) continue;
        const PathMover* m = obj->kind == kUnit ? moverOf(*obj) : nullptr;
        // A unit without a mover counts as standing, as a non-unit does.
        if (obj->kind != kUnit || !m || m->blocksFor(side)) out.add(id);
    }
    return out;
}

}  // namespace

// After a successful repair: hands out the repaired waypoint when it is free, else names the
// object in the way (kNoTile) or waits.
std::optional<PackedTile> PathFinder::retestAfterRepair(PackedTile& r, bool& taken) {
    // An empty result tells nextPathTile to go on with the values left in r and taken; a value is
    // its final answer.
    const PackedTile h = here();
    if (testWaypoint()) {
        r = waypoints[static_cast<size_t>(stepIndex)];
        stepState = kStepWalking;
        if (!mover->isCreatureType()) mover->requestObjectSound(1, 1);
        waitTicks = 0;
        return std::nullopt;
    }
    blocker = context_->grid.chooseBlocker(blockers, target, side());
    if (blocker) return kNoTile;
    r = h;
    taken = true;
    stepState = kStepWaiting;
    mover->requestObjectSound(0, -1);
    waitTicks = 0;
    return std::nullopt;
}

// Answers with the next tile, with the current tile while waiting, with kNoTile when `blocker`
// names the object in the way, or with nothing when the path is over or given up. Without
// `advance` the step is not used up, but waits, repairs and new legs still happen.
std::optional<PackedTile> PathFinder::nextPathTile(bool advance) {
    if (!context_ || !mover) return std::nullopt;
    int legCount = 0;
    if (stepIndex >= count) {
        if (regionStepsLeft == 0) return std::nullopt;
        if (stepState == kStepWaiting && ++waitTicks < kWaitBeforeLeg) return here();
        if (!planLeg(legCount)) {
            stepState = kStepWaiting;
            waitTicks = 0;
            return here();
        }
        if (count == 0 || stepIndex != 0) return std::nullopt;
    }
    PackedTile h = here();
    // Looks up to four waypoints past the next one and jumps to the first that is a single step
    // away: from (5, 5) with (6, 6) and then (5, 6) ahead, (6, 6) is skipped.
    for (int k = 1; k <= 4 && stepIndex + k < count; ++k)
        if (chebyshev(waypoints[static_cast<size_t>(stepIndex + k)], h) <= 1) {
            stepIndex = static_cast<int16_t>(stepIndex + k);
            break;
        }
    h = here();
    PackedTile r = h;
    bool taken = false;
    if (testWaypoint()) {
        r = waypoints[static_cast<size_t>(stepIndex)];
    } else {
        blocker = context_->grid.chooseBlocker(blockers, target, side());
        // The target itself is in the way, so there is no reason to wait or go round it.
        if (blocker && blocker == target) return kNoTile;
        const bool lastOfLeg = stepIndex == count - 1;
        // The end of a leg is only a stopover, so a blocked one is not repaired: a new leg is
        // planned from here, and while waiting again on the tenth call. If planning fails the old
        // waypoints stay for the next try.
        if (lastOfLeg && regionStepsLeft > 0) {
            if (stepState == kStepWaiting && ++waitTicks < kWaitBeforeLeg) return h;
            planLeg(legCount);
            stepState = kStepWaiting;
            waitTicks = 0;
            mover->requestObjectSound(0, -1);
            return h;
        }
        const BlockerList standing = filterStandingBlockers(mover->object().world().registry(), blockers, side());
        if (stepState == kStepWaiting) {
            ++waitTicks;
            // Four waiting calls pass and the fifth tries a repair. A failure restarts the wait,
            // so 100 failures in a row take 500 calls; then the next leg is planned, or the path
            // given up when no regions are left.
            if (waitTicks < kWaitBeforeRepair) {
                taken = true;
            } else if (!repairPath()) {
                if (++stuckCount >= kRepairsBeforeReplan) {
                    if (regionStepsLeft == 0) return std::nullopt;
                    planLeg(legCount);
                    stuckCount = 0;
                }
                r = here();
                taken = true;
                waitTicks = 0;
            } else if (auto answer = retestAfterRepair(r, taken)) {
                return answer;
            }
        } else {
            stuckCount = 0;
            waitTicks = 0;
            // What blocks the way is itself on the move, so waiting comes before a detour.
            if (standing.count == 0) {
                taken = true;
                stepState = kStepWaiting;
                mover->requestObjectSound(0, -1);
            } else {
                // The final waypoint is held by something standing, so the path ends here.
                if (lastOfLeg && regionStepsLeft == 0) return std::nullopt;
                if (!repairPath()) {
                    taken = true;
                    stepState = kStepWaiting;
                    mover->requestObjectSound(0, -1);
                } else if (auto answer = retestAfterRepair(r, taken)) {
                    return answer;
                }
            }
        }
    }
    if (advance && !taken) {
        ++stepIndex;
        waitTicks = 0;
        stepState = kStepWalking;
    }
    return r;
}

// Replaces the blocked stretch by a detour that avoids units and rejoins the path at a later
// waypoint.
bool PathFinder::repairPath() {
    PathContext& ctx = *context_;
    const uint32_t now = platform::timeGetTime();
    // The gap is shared by the finders of the context, which limits how often repairs search at
    // all; a call inside it fails like an unsuccessful repair. A time of 0 means none has run yet.
    if (ctx.nextRepairTime != 0 && static_cast<int32_t>(now - ctx.nextRepairTime) < 0) return false;
    ctx.nextRepairTime = now + kRepairGapMs;
    std::vector<int> candidates;
    BlockerList scratch;
    for (int i = stepIndex + 1; i < count;) {
        const PackedTile wp = waypoints[static_cast<size_t>(i)];
        scratch = {};
        if (ctx.grid.footprintFree(packedTileX(wp), packedTileY(wp), sizeClass(), moveLayer, scratch, self(), target)) {
            candidates.push_back(i);
            // After a free waypoint up to eight are passed over, but not the last one: with 20
            // waypoints, 3 leads to 12 and then to 19.
            i += 1 + std::min(8, std::max(0, count - i - 2));
        } else {
            ++i;
        }
    }
    if (candidates.empty()) {
        // With regions still ahead, the leg's last tile is tried although it is occupied, since
        // the search exempts its goal from loads.
        if (regionStepsLeft == 0 || count == 0) return false;
        candidates.push_back(count - 1);
    }
    PackedTile buffer[kRepairBufferTiles];
    // The candidates run from near to far, so the first one reached rejoins the path soonest.
    for (int c : candidates) {
        int found = 0;
        if (!findPath(here(), waypoints[static_cast<size_t>(c)], buffer, kRepairBufferTiles, found, true,
                      kRepairPriority))
            continue;
        // The detour ends on the candidate's own tile, so that entry is removed as well. With
        // stepIndex 2, candidate 5 and six tiles found, four entries go and six come, and
        // stepIndex names the detour's first tile.
        waypoints.erase(waypoints.begin() + stepIndex, waypoints.begin() + c + 1);
        waypoints.insert(waypoints.begin() + stepIndex, buffer, buffer + found);
        count = static_cast<int16_t>(waypoints.size());
        return true;
    }
    return false;
}

// Plans anew from the tile reached so far; a path without waypoints is left alone, and a failed
// search keeps the old waypoints.
void PathFinder::retargetPath(int x, int y) {
    if (waypoints.empty() || !context_) return;
    int n = 0;
    if (findPath(here(), tileOf(x, y), nullptr, 0, n, false, 0)) {
        count = static_cast<int16_t>(waypoints.size());
        stuckCount = 0;
    }
}

void PathFinder::freePath() {
    waypoints.clear();
    // Clearing keeps the vector's capacity; this asks for the memory to be given back.
    waypoints.shrink_to_fit();
    count = 0;
}

// Accepts null. The pointer must not be used after the call.
void freePath(PathFinder* path) {
    if (!path) return;
    path->freePath();
    core::deleteObject(path);
}

}  // namespace world
