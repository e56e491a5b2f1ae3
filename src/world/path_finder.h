#pragma once
// The path a unit's order is following, and the search that plans it. Ground, water and
// amphibious movers first flood the sector graph and follow the chain of regions to the goal,
// searching the movement grid in legs of at most four regions; flying movers search the grid
// straight to the goal. While the unit walks, the path finder hands out one tile at a time,
// waits for moving friends, repairs the path around standing obstacles with short searches
// (one repair for all units every 100 ms of real time) and names the object in the way.
//
// The grid search is a best-first search over tiles with a bucket queue: eight neighbours, unit
// cost per step, twice the larger axis distance to the goal as its estimate; each tile is queued
// once. Its tables are shared by every search on a grid (PathContext) and sized from the map.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/movement_grid.h"
#include "world/sector_graph.h"

namespace rules {
struct ArmyType;
}

namespace world {

class GameObject;
class PathMover;

constexpr int kPathBuckets = 5000;
constexpr int kSearchLimit = 2000;            // bucket bound of a search that ignores units
constexpr int kSearchLimitAvoiding = 4000;    // ... and of one that avoids them
constexpr int kLegPriority = 150;
constexpr int kRepairPriority = 90;
constexpr int kRepairBufferTiles = 100;
constexpr uint32_t kRepairGapMs = 100;

// What a search keeps of a tile it queued: the tile, the next tile queued in the same bucket
// before it (a cell index, -1 for none), the steps to it and the step from its parent
// ((dx + 1) + 3 * (dy + 1); kStart for the start), which also finds the parent.
struct PathNode {
    static constexpr uint8_t kStart = 4;
    PackedTile tile = kNoTile;
    int32_t next = -1;
    int16_t steps = 0;
    uint8_t from = kStart;
};

// The shared state of every path search on one grid: the path grid's validity, the sector
// graph, the search tables and the time of the next allowed repair.
class PathContext {
public:
    explicit PathContext(MovementGrid& movementGrid) : grid(movementGrid), sectors(movementGrid) {}
    PathContext(const PathContext&) = delete;
    PathContext& operator=(const PathContext&) = delete;

    // Only when invalid: path classes, terrain bits, region stamps, and the sector graph when it
    // was not built.
    void rebuildPathGrid();
    void invalidatePathGrid();
    bool pathGridValid() const { return valid_; }
    uint8_t pathClassAt(int x, int y);

    MovementGrid& grid;
    SectorGraph sectors;
    uint32_t nextRepairTime = 0;

    // Search tables, indexed as the grid's cells.
    // A byte per tile keeps the table small enough to stay in the cache; the stamps are forgotten
    // every 254 searches.
    using Stamp = uint8_t;
    static constexpr Stamp kMetForGood = 0xFF;  // the stamp of tiles no search enters
    std::vector<PathNode> nodes;
    // The generation that last met each tile, apart so the test is dense. Tiles off the interior
    // (the map's edge, the padding of the rows and a margin before and after) are met for good,
    // so the search needs no bounds test.
    std::vector<Stamp> stamps;
    size_t stampOrigin = 0;  // the stamp of cell index 0
    // One list per priority value: the cell index of the newest node queued, -1 when empty.
    std::vector<int32_t> heads;
    int headsLow = kPathBuckets, headsHigh = -1;  // the buckets queued into since the last clearing
    uint32_t generation = 0;  // the last search's stamp
    int searchWidth = 0, searchHeight = 0;

    size_t nodeIndex(int x, int y) const { return grid.cellIndex(x, y); }
    PathNode& node(int x, int y) { return nodes[nodeIndex(x, y)]; }
    Stamp* stampAt(size_t index) { return stamps.data() + stampOrigin + index; }
    void sizeTables();
    // The generation of the next search; when the count runs out, every tile is forgotten first.
    uint32_t nextGeneration();
    // Empties every bucket (only those queued into hold anything).
    void clearHeads();

private:
    void forgetStamps();
    bool valid_ = false;
};

struct RegionStep {
    uint8_t selector = 0;
    int32_t block = 0;
    uint32_t planTime = 0;
};

enum StepState : int16_t { kStepNew = 0, kStepWalking = 1, kStepWaiting = 2 };

class PathFinder {
public:
    // With a mover its type gives the size class and move layer; without one (the random map
    // generator's connectivity test) size class 2 on the ground, no own footprint, an unweighted
    // flood for no side and flood owner 0.
    void initPathFinder(PathContext& context, PathMover* mover);
    void setPathStart(int x, int y);
    void setPathGoal(int x, int y);
    bool findPath(PackedTile from, PackedTile to, PackedTile* buffer, int bufferCapacity, int& countOut,
                  bool avoidUnits, int maxPriority);
    // The tile to step to next: nullopt when the move is over, kNoTile when `blocker` holds the
    // next tile, the unit's own tile to wait this turn.
    std::optional<PackedTile> nextPathTile(bool advance);
    void retargetPath(int x, int y);
    bool repairPath();
    void freePath();

    // The unit's current path position.
    PackedTile here() const;
    int sizeClass() const;

    const rules::ArmyType* type = nullptr;
    BlockerList blockers;
    PackedTile start = 0;
    PackedTile goal = 0;
    std::vector<PackedTile> waypoints;
    int16_t count = 0;
    int16_t stepIndex = 0;
    int16_t stepState = kStepNew;
    uint8_t waitTicks = 0;
    uint8_t stuckCount = 0;
    GameObject* target = nullptr;
    GameObject* blocker = nullptr;
    PathMover* mover = nullptr;
    uint8_t moveLayer = kMoveGround;
    SectorRegion* goalRegion = nullptr;
    std::vector<RegionStep> regionSteps;  // goal region first, start region last
    int32_t regionStepsLeft = 0;

    bool gridSearch(PackedTile from, PackedTile to, bool avoidUnits, PackedTile* buffer, int bufferCapacity,
                    int& countOut, int maxPriority);
    bool planLeg(int& countOut);
    PackedTile bestCellInRegion(PackedTile near, int bx, int by, int sizeClass, int selector);
    bool buildRegionChain();

private:
    bool extractPath(PackedTile* buffer, int bufferCapacity, PackedTile to, int& countOut);
    void moveGoalToRing(bool regionCondition);
    GameObject* self() const;
    bool testWaypoint();
    std::optional<PackedTile> retestAfterRepair(PackedTile& r, bool& taken);
    int side() const;

    PathContext* context_ = nullptr;
    bool replanning_ = false;
};

// Tears down a path and returns its block to the program heap; null does nothing.
void freePath(PathFinder* path);

}  // namespace world
