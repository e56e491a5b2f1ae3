#pragma once
// The coarse map of the path finder and the computer player. The map is cut into blocks of 8 x 8
// tiles; per block and unit size class (1 and 2) the tiles a unit of that size can reach from one
// another without leaving the block form a region. Regions of neighbouring tiles are linked, so
// the regions form a graph over the whole map that a flood walks to find out what a mover can
// reach and along which chain of regions. The blocks of size class 1 also carry a per-side threat
// grid of 16 x 16-tile cells.
//
// Every table is sized from the map, so maps of any size the grid takes are covered.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/game_object.h"
#include "world/movement_grid.h"

namespace world {

class GameObject;
class ObjectRegistry;

constexpr int kBlockTiles = 8;
constexpr int kThreatCellTiles = 16;
constexpr uint8_t kBuildingRegionClass = 255;
constexpr int16_t kThreatLimit = 32767;
constexpr int kWeightedFloodBuckets = 500;
constexpr int kPlainFloodBuckets = 4;
constexpr int kMaxFloodStep = kWeightedFloodBuckets - 1;

// Region kinds: 0 land, 1 water, 2 blocked ground, 3 impassable.
int regionKindOfClass(int terrainClass);
// Whether a flood for a move layer may enter a region of a kind.
bool enterableRegionKind(int moveLayer, int kind);

struct SectorRegion {
    std::vector<SectorRegion*> neighbours;  // each neighbouring region once, in the order found
    uint8_t terrainClass = 0;               // 255 for a building region
    int16_t centreX = 0;
    int16_t centreY = 0;
    uint8_t selector = 0;  // number within its block and size class
    int32_t block = 0;     // bx + by * blocksPerRow
    SectorRegion* parent = nullptr;
    int32_t distance = -1;  // flood distance; -1 while unreached
    uint32_t floodMark = 0;  // the flood whose distance and parent the region holds
    uint32_t stamp = 0;
    GameObject* building = nullptr;
    // Per move layer (bit 1 << layer; bit 7 for a layer outside 0-3), set by the build: which
    // layers a flood may enter the region on (all for a building region), and for which its
    // terrain costs less than forbidden (all for a building region).
    uint8_t enterLayers = 0;
    uint8_t cheapLayers = 0;

    bool isBuildingRegion() const { return terrainClass == kBuildingRegionClass; }
};

// The bit of a move layer in a region's layer masks.
inline uint8_t regionLayerBit(int moveLayer) {
    return static_cast<uint8_t>(moveLayer >= 0 && moveLayer < 4 ? 1u << moveLayer : 0x80u);
}

struct SectorBlock {
    std::vector<std::unique_ptr<SectorRegion>> regions;  // selector order
    uint32_t builtTime = 0xFFFFFFFFu;                    // -1 before the first build
};

// A block and the selector of one of its regions; bx and by are -1 for none.
struct BlockChoice {
    int bx = -1;
    int by = -1;
    int selector = 0;
    bool found() const { return bx >= 0; }
};

// One thing that threatens the sides not allied with its owner.
struct ThreatSource {
    int x = 0, y = 0;  // tile
    int side = 0;      // owner's side
    int value = 0;
};

// The threat value of a unit and of a building (divisions are arithmetic shifts).
int unitThreatValue(int damage, int range, int speed, int maxHitPoints, int combatValue);
int buildingThreatValue(int damage, int range, int maxHitPoints);

class SectorGraph {
public:
    explicit SectorGraph(MovementGrid& grid) : grid_(grid) {}
    ~SectorGraph() { freeSectorGraph(); }
    SectorGraph(const SectorGraph&) = delete;
    SectorGraph& operator=(const SectorGraph&) = delete;

    bool built() const { return built_; }
    // Sizes the blocks from the grid and builds every block; once per built state.
    void buildSectorGraph();
    // Rebuilds the blocks under a tile rectangle and relinks them with a margin of one block.
    void rebuildSectors(int x, int y, int w, int h);
    void freeSectorGraph();

    SectorRegion* regionAt(int bx, int by, int selector, int sizeClass) const;
    SectorRegion* regionOfBlock(int block, int selector, int sizeClass) const;
    const SectorBlock* blockAt(int bx, int by, int sizeClass) const;
    uint32_t blockBuiltTime(int block, int sizeClass) const;

    // The whole flood: afterwards every region of the size class holds its distance and parent.
    void floodRegions(SectorRegion* start, int moveLayer, int sizeClass, int side, bool weighted);
    // The path search's flood, unweighted: it only starts here and goes on bucket by bucket while
    // floodReached asks for a region it has not met yet, so a search pays only for the part of the
    // graph up to its goal. A region's distance and parent are final once the flood meets it, so
    // each answer is the one the whole flood gives. When the same flood was started last and the
    // graph has not changed since, its progress is kept. finishFlood completes it.
    void startFlood(SectorRegion* start, int moveLayer, int sizeClass);
    bool floodReached(SectorRegion* region);
    int32_t floodDistance(SectorRegion* region) { return floodReached(region) ? region->distance : -1; }
    SectorRegion* floodParent(SectorRegion* region) { return floodReached(region) ? region->parent : nullptr; }
    void finishFlood();
    // Off: startFlood floods the whole graph at once (the reference behaviour).
    bool lazyFloods = true;

    void setFloodOwner(int16_t id) { floodOwner_ = id; }
    // The unit the last flood was made for; from here on the distances and parents of every
    // region are those of that flood.
    int16_t floodOwner() {
        finishFlood();
        return floodOwner_;
    }
    // The computer player's flood: the side's buildings forget their wait counts first.
    void floodForSide(const ObjectRegistry& registry, SectorRegion* start, int side);
    // By the distances the regions hold, and by the flood in progress.
    BlockChoice nearestReachedBlock(PackedTile tile, int sizeClass) const;
    BlockChoice nearestFloodedBlock(PackedTile tile, int sizeClass);

    // Rebuilds the threat grid from the sources when 3000 ms have passed since the last time.
    // sidesInPlay: bit s set when side s is played (side 6 always counts).
    void updateThreatMap(uint32_t now, const std::vector<ThreatSource>& sources, unsigned sidesInPlay);
    int16_t threatAt(int side, PackedTile tile) const;

    uint32_t nextRegionStamp() { return ++regionStamp_; }
    void restartRegionStamps() { regionStamp_ = 0; }

    int width = 0, height = 0;
    int blocksPerRow = 0, blockRows = 0;
    uint32_t nextThreatTime = 0;

private:
    void buildBlock(int bx, int by);
    void growRegion(int x, int y, SectorRegion* region, int sizeClass, int testLayer);
    void linkRegions(int bx0, int by0, int bx1, int by1);
    int threatCell(int x, int y) const;
    bool validClass(int sizeClass) const { return sizeClass == 1 || sizeClass == 2; }
    void beginFlood(SectorRegion* start, int moveLayer, int sizeClass, int side, bool weighted);
    // Takes the next bucket of the flood in progress; false once the flood has ended.
    bool advanceFlood();
    template <typename Reached>
    BlockChoice nearestBlockBy(PackedTile tile, int sizeClass, Reached reached) const;

    MovementGrid& grid_;
    bool built_ = false;
    std::vector<SectorBlock> blocks_[2];  // size classes 1 and 2
    int threatColumns_ = 0, threatRows_ = 0;
    std::vector<std::array<int16_t, kSideCount>> threat_, threatSmoothed_;
    int16_t floodOwner_ = -1;
    uint32_t regionStamp_ = 0;

    // The flood in progress, or the last one.
    struct Flood {
        SectorRegion* start = nullptr;
        int moveLayer = 0, sizeClass = 0, side = 0;
        bool weighted = false;
        bool ended = true;      // no bucket left
        bool complete = true;   // ... and every unreached region says so
        int64_t i = 0;          // the next bucket to take
        int emptyRun = 0;
    };
    Flood flood_;
    uint32_t floodMark_ = 0;
    std::vector<std::vector<SectorRegion*>> floodBuckets_;
};

}  // namespace world
