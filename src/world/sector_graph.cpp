/*
 * Cuts the map into square blocks and each block into connected regions, separately for two size
 * classes, then links regions that touch so that searches run over regions instead of tiles.
 * Blocks own the regions, while grid cells and neighbour lists hold plain pointers to them, so a
 * rebuild must wipe and relink those. A flood spreads from a start region and leaves a distance
 * and a parent in each region it reaches, which the nearest-block searches read. The threat map,
 * refreshed from a list of sources, makes the steps of weighted floods dearer. Building comes
 * first; a rebuild drops the flood in progress.
 */
#include "world/sector_graph.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "world/game_services.h"
#include "world/object_registry.h"

namespace world {

namespace {

// Indexed by terrain class. buildBlock makes regions for kinds 0 and 1 and skips tiles of kind 2
// and above.
constexpr uint8_t kRegionKinds[kTerrainClasses] = {0, 0, 0, 1, 0, 1, 0, 0, 0, 3, 2, 0, 2};
// Rows are move layers and columns are region kinds. No row admits kind 3.
constexpr bool kEnterable[4][4] = {
    {true, false, false, false},  // ground
    {true, true, true, false},    // air
    {false, true, false, false},  // water
    {true, true, false, false},   // amphibious
};
constexpr uint32_t kThreatPeriodMs = 3000;

// Clamps while the value is still an int, so that a large sum cannot wrap in the cast to 16 bits.
int16_t saturateThreat(int value) { return static_cast<int16_t>(std::clamp(value, 0, int{kThreatLimit})); }

}  // namespace

// A class outside the table counts as kind 2, so its tile gets no region.
int regionKindOfClass(int terrainClass) {
    return terrainClass >= 0 && terrainClass < kTerrainClasses ? kRegionKinds[terrainClass] : 2;
}

bool enterableRegionKind(int moveLayer, int kind) {
    return moveLayer >= 0 && moveLayer < 4 && kind >= 0 && kind < 4 && kEnterable[moveLayer][kind];
}

// Hit points are quartered before the sum is quartered again: damage 20, range 5, speed 3, 100 hit
// points and combat value 7 give (20 + 5 + 3 + 25 + 7) >> 2 = 15.
int unitThreatValue(int damage, int range, int speed, int maxHitPoints, int combatValue) {
    return (damage + range + speed + (maxHitPoints >> 2) + combatValue) >> 2;
}

// A building that deals no damage is no threat, however sturdy. Damage 10, range 6 and 200 hit
// points give 3 + 100 + 10 = 113.
int buildingThreatValue(int damage, int range, int maxHitPoints) {
    return damage > 0 ? (range >> 1) + (maxHitPoints >> 1) + damage : 0;
}

void SectorGraph::buildSectorGraph() {
    if (built_) return;
    width = grid_.width;
    height = grid_.height;
    // Rounded up, so a last column or row that the map fills in part still has its block. The
    // threat cells below are counted the same way.
    blocksPerRow = (width + kBlockTiles - 1) / kBlockTiles;
    blockRows = (height + kBlockTiles - 1) / kBlockTiles;
    for (auto& blocks : blocks_) {
        blocks.clear();
        blocks.resize(static_cast<size_t>(blocksPerRow) * static_cast<size_t>(blockRows));
    }
    threatColumns_ = (width + kThreatCellTiles - 1) / kThreatCellTiles;
    threatRows_ = (height + kThreatCellTiles - 1) / kThreatCellTiles;
    const size_t cells = static_cast<size_t>(threatColumns_) * static_cast<size_t>(threatRows_);
    threat_.assign(cells, {});
    threatSmoothed_.assign(cells, {});
    // Set before rebuildSectors, which would otherwise call back into this function without end.
    built_ = true;
    rebuildSectors(0, 0, width, height);
    grid_.clearReservations();
    nextThreatTime = 0;
    floodOwner_ = -1;
}

void SectorGraph::freeSectorGraph() {
    // Cells are cleared while the regions still exist; once the blocks let go of them, a pointer
    // left in the grid would dangle.
    if (grid_.created)
        for (int y = 0; y < grid_.height; ++y)
            for (int x = 0; x < grid_.width; ++x)
                for (int s = 1; s <= 2; ++s) grid_.setCellRegion(x, y, nullptr, s);
    for (auto& blocks : blocks_) blocks.clear();
    floodBuckets_.clear();
    flood_ = {};
    built_ = false;
}

// Takes a rectangle in tiles and rebuilds every block it touches. On an unbuilt graph the
// rectangle does not matter: the whole map is built, through a second call from buildSectorGraph.
void SectorGraph::rebuildSectors(int x, int y, int w, int h) {
    if (!built_) {
        buildSectorGraph();
        return;
    }
    if (w <= 0 || h <= 0) return;
    const int bx0 = std::max(0, x / kBlockTiles), bx1 = std::min((width - 1) / kBlockTiles, (x + w - 1) / kBlockTiles);
    const int by0 = std::max(0, y / kBlockTiles), by1 = std::min((height - 1) / kBlockTiles, (y + h - 1) / kBlockTiles);
    if (bx0 > bx1 || by0 > by1) return;
    // Regions are freed and relinked: no flood goes on or is kept.
    flood_ = {};
    for (int bx = bx0; bx <= bx1; ++bx)
        for (int by = by0; by <= by1; ++by) buildBlock(bx, by);
    // Links are redone one block further out than the rebuild, because regions in the surrounding
    // blocks still list neighbours that were just freed.
    linkRegions(std::max(0, bx0 - 1), std::max(0, by0 - 1), std::min(blocksPerRow - 1, bx1 + 1),
                std::min(blockRows - 1, by1 + 1));
}

void SectorGraph::buildBlock(int bx, int by) {
    const uint32_t now = platform::timeGetTime();
    const int block = bx + by * blocksPerRow;
    // The outermost tiles of the map never get a region: these bounds keep x within 1 to width -
    // 2, and y likewise. The clearing loop below does cover them.
    const int x0 = std::max(1, kBlockTiles * bx), x1 = std::min(kBlockTiles * bx + kBlockTiles, width - 1);
    const int y0 = std::max(1, kBlockTiles * by), y1 = std::min(kBlockTiles * by + kBlockTiles, height - 1);
    for (int s = 1; s <= 2; ++s) {
        for (int y = kBlockTiles * by; y < std::min(kBlockTiles * by + kBlockTiles, height); ++y)
            for (int x = kBlockTiles * bx; x < std::min(kBlockTiles * bx + kBlockTiles, width); ++x)
                grid_.setCellRegion(x, y, nullptr, s);
        SectorBlock& sb = blocks_[s - 1][static_cast<size_t>(block)];
        // Destroys the block's old regions, which is why the cells were set to null first.
        sb.regions.clear();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int c = grid_.pathClassAt(x, y);
                const int kind = regionKindOfClass(c);
                // Tiles of these kinds stay without a region, so no flood passes through them, not
                // even for the air layer.
                if (kind >= 2) continue;
                const int layer = kind == 1 ? kMoveWater : kMoveGround;
                // The second test passes over tiles that an earlier region of this block has
                // already grown across, so each region is started once, from its first tile in row
                // order.
                if (!grid_.terrainPassable(x, y, s, layer) || grid_.cellRegion(x, y, s)) continue;
                auto region = std::make_unique<SectorRegion>();
                // The terrain is known to be passable here. If the tile is still blocked with
                // units ignored, it starts a building region instead of an open one.
                if (grid_.passableIgnoringUnits(x, y, s, layer)) {
                    region->terrainClass = static_cast<uint8_t>(c);
                } else {
                    region->terrainClass = kBuildingRegionClass;
                    GameObject* obj = grid_.cellAt(x, y, 0)->object;
                    region->building = obj && obj->kind == kBuilding ? obj : nullptr;
                }
                if (region->isBuildingRegion()) {
                    // Every layer may reach a building region. advanceFlood then decides whether
                    // the flood may continue beyond it.
                    region->enterLayers = region->cheapLayers = 0xFF;
                } else {
                    for (int l = 0; l < 4; ++l) {
                        // Both masks come from the starting tile's class and hold for the whole
                        // region, although growRegion tests passability and not the class.
                        if (enterableRegionKind(l, kind)) region->enterLayers |= regionLayerBit(l);
                        if (terrainCost(l, c) < kForbiddenCost) region->cheapLayers |= regionLayerBit(l);
                    }
                }
                region->centreX = static_cast<int16_t>(kBlockTiles * bx + kBlockTiles / 2);
                region->centreY = static_cast<int16_t>(kBlockTiles * by + kBlockTiles / 2);
                // The selector is the region's index in its block, read before the push, so the
                // first region gets 0. regionAt relies on this.
                region->selector = static_cast<uint8_t>(sb.regions.size());
                region->block = block;
                // The plain pointer is taken before the move empties the unique_ptr. It stays
                // valid when the vector grows, because the region itself does not move.
                SectorRegion* r = region.get();
                sb.regions.push_back(std::move(region));
                growRegion(x, y, r, s, layer);
            }
        sb.builtTime = now;
    }
}

// Fills outward over all eight neighbours, diagonals included, with a stack of its own instead of
// recursion. The starting tile must lie in the region's block.
void SectorGraph::growRegion(int x, int y, SectorRegion* region, int sizeClass, int testLayer) {
    const int bx = x / kBlockTiles, by = y / kBlockTiles;
    std::vector<PackedTile> stack{packTile(static_cast<int16_t>(x), static_cast<int16_t>(y))};
    grid_.setCellRegion(x, y, region, sizeClass);
    while (!stack.empty()) {
        const int cx = packedTileX(stack.back()), cy = packedTileY(stack.back());
        stack.pop_back();
        for (int nx = cx - 1; nx <= cx + 1; ++nx)
            for (int ny = cy - 1; ny <= cy + 1; ++ny) {
                // Growth stops at the block's edge even where the ground goes on; linkRegions
                // joins the parts afterwards.
                if (nx / kBlockTiles != bx || ny / kBlockTiles != by) continue;
                if (nx < 1 || ny < 1 || nx > width - 2 || ny > height - 2) continue;
                if (grid_.cellRegion(nx, ny, sizeClass)) continue;
                bool joins;
                if (!region->isBuildingRegion()) {
                    joins = grid_.passableIgnoringUnits(nx, ny, sizeClass, testLayer);
                } else {
                    // A building region takes in just the blocked tiles of the same object, so two
                    // adjoining buildings become two regions. Where building is null, it gathers
                    // blocked tiles whose cell holds no object.
                    joins = !grid_.passableIgnoringUnits(nx, ny, sizeClass, testLayer) &&
                            grid_.terrainPassable(nx, ny, sizeClass, testLayer) &&
                            grid_.cellAt(nx, ny, 0)->object == region->building;
                }
                if (!joins) continue;
                // Marked when pushed, not when popped, so no tile enters the stack twice.
                grid_.setCellRegion(nx, ny, region, sizeClass);
                stack.push_back(packTile(static_cast<int16_t>(nx), static_cast<int16_t>(ny)));
            }
    }
}

// Takes an inclusive range of blocks. Neighbour lists are emptied first and gathered again from
// the tiles, and the scan looks one tile beyond the range, so links to untouched blocks outside
// are found again as well.
void SectorGraph::linkRegions(int bx0, int by0, int bx1, int by1) {
    for (int s = 1; s <= 2; ++s) {
        for (int bx = bx0; bx <= bx1; ++bx)
            for (int by = by0; by <= by1; ++by)
                for (auto& r : blocks_[s - 1][static_cast<size_t>(bx + by * blocksPerRow)].regions) r->neighbours.clear();
        const int x0 = std::max(1, kBlockTiles * bx0), y0 = std::max(1, kBlockTiles * by0);
        const int x1 = std::min(kBlockTiles * (bx1 + 1), width - 1), y1 = std::min(kBlockTiles * (by1 + 1), height - 1);
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) {
                SectorRegion* p = grid_.cellRegion(x, y, s);
                if (!p) continue;
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    for (int ny = y - 1; ny <= y + 1; ++ny) {
                        if (!grid_.inside(nx, ny)) continue;
                        SectorRegion* q = grid_.cellRegion(nx, ny, s);
                        // Touching is enough to be linked, even at a corner and whatever the
                        // terrain; floods sort out by layer which links they can use.
                        if (!q || q == p) continue;
                        if (std::find(p->neighbours.begin(), p->neighbours.end(), q) == p->neighbours.end())
                            p->neighbours.push_back(q);
                    }
            }
    }
}

const SectorBlock* SectorGraph::blockAt(int bx, int by, int sizeClass) const {
    if (!built_ || !validClass(sizeClass) || bx < 0 || by < 0 || bx >= blocksPerRow || by >= blockRows) return nullptr;
    return &blocks_[sizeClass - 1][static_cast<size_t>(bx + by * blocksPerRow)];
}

SectorRegion* SectorGraph::regionAt(int bx, int by, int selector, int sizeClass) const {
    const SectorBlock* b = blockAt(bx, by, sizeClass);
    if (!b || selector < 0 || static_cast<size_t>(selector) >= b->regions.size()) return nullptr;
    return b->regions[static_cast<size_t>(selector)].get();
}

SectorRegion* SectorGraph::regionOfBlock(int block, int selector, int sizeClass) const {
    // Block numbers run row by row: with 10 blocks per row, block 23 is column 3 of row 2. The
    // guard also prevents a division by zero before the graph has a size.
    if (blocksPerRow <= 0 || block < 0) return nullptr;
    return regionAt(block % blocksPerRow, block / blocksPerRow, selector, sizeClass);
}

// The largest 32-bit value stands for a block or size class that does not exist.
uint32_t SectorGraph::blockBuiltTime(int block, int sizeClass) const {
    if (blocksPerRow <= 0 || block < 0) return 0xFFFFFFFFu;
    const SectorBlock* b = blockAt(block % blocksPerRow, block / blocksPerRow, sizeClass);
    return b ? b->builtTime : 0xFFFFFFFFu;
}

int SectorGraph::threatCell(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return (y / kThreatCellTiles) * threatColumns_ + x / kThreatCellTiles;
}

void SectorGraph::floodRegions(SectorRegion* start, int moveLayer, int sizeClass, int side, bool weighted) {
    beginFlood(start, moveLayer, sizeClass, side, weighted);
    finishFlood();
}

// An identical plain flood is kept, with whatever it has reached so far. A weighted one is not
// taken over, since its distances include threat. The 255 passed as side is not read in a plain
// flood.
void SectorGraph::startFlood(SectorRegion* start, int moveLayer, int sizeClass) {
    const Flood& f = flood_;
    const bool same = f.start && f.start == start && f.moveLayer == moveLayer && f.sizeClass == sizeClass && !f.weighted;
    if (!same) beginFlood(start, moveLayer, sizeClass, 255, false);
    if (!lazyFloods) finishFlood();
}

void SectorGraph::beginFlood(SectorRegion* start, int moveLayer, int sizeClass, int side, bool weighted) {
    // On these inputs the earlier flood and its marks stay as they are.
    if (!built_ || !validClass(sizeClass) || !start) return;
    const int bucketCount = weighted ? kWeightedFloodBuckets : kPlainFloodBuckets;
    if (floodBuckets_.size() < static_cast<size_t>(bucketCount)) floodBuckets_.resize(static_cast<size_t>(bucketCount));
    for (auto& bucket : floodBuckets_) bucket.clear();
    // Raising the mark makes every region count as unreached at once, without visiting any of
    // them.
    if (++floodMark_ == 0) {
        // The marks wrapped: no region may keep one that could come round again.
        for (auto& blocks : blocks_)
            for (SectorBlock& b : blocks)
                for (auto& r : b.regions) r->floodMark = 0;
        floodMark_ = 1;
    }
    flood_ = {start, moveLayer, sizeClass, side, weighted, false, false, 0, 0};
    start->distance = 1;
    start->parent = nullptr;
    start->floodMark = floodMark_;
    floodBuckets_[0].push_back(start);
}

// Takes the next bucket that holds regions and reaches their neighbours, then returns, so a caller
// can stop as soon as its region is marked. The counter i is the distance being handled, and its
// remainder picks the bucket. False means that nothing is left to spread.
bool SectorGraph::advanceFlood() {
    Flood& f = flood_;
    const int bucketCount = f.weighted ? kWeightedFloodBuckets : kPlainFloodBuckets;
    while (!f.ended) {
        const int64_t i = f.i++;
        auto& bucket = floodBuckets_[static_cast<size_t>(i % bucketCount)];
        if (bucket.empty()) {
            // One full round of empty buckets proves that no region is waiting, because each
            // queued one lies less than a round ahead.
            if (++f.emptyRun >= bucketCount) f.ended = true;
            continue;
        }
        f.emptyRun = 0;
        // A step is shorter than the ring of buckets, so nothing is queued into this bucket
        // while it is taken.
        const uint8_t layerBit = regionLayerBit(f.moveLayer);
        for (SectorRegion* r : bucket)
            for (SectorRegion* n : r->neighbours) {
                // A region keeps the distance and parent of its first arrival.
                if (n->floodMark == floodMark_) continue;
                if (!(n->enterLayers & layerBit)) continue;
                // Blocks in the same row or column are 2 apart and diagonal ones 3. The start is
                // taken at i = 0, so a straight neighbour gets distance 2 and a diagonal one after
                // that 5.
                int step = n->centreX == r->centreX || n->centreY == r->centreY ? 2 : 3;
                if (f.weighted) {
                    // The centre of a block that the map fills in part can lie beyond the edge;
                    // the cell is then -1 and adds no threat.
                    const int cell = threatCell(n->centreX, n->centreY);
                    const int threat = cell >= 0 && f.side >= 0 && f.side < kSideCount
                                           ? threatSmoothed_[static_cast<size_t>(cell)][static_cast<size_t>(f.side)]
                                           : 0;
                    // The upper limit keeps a highly threatened step within the ring of buckets.
                    step = std::clamp(step + threat, 2, kMaxFloodStep);
                }
                const int64_t reached = std::min<int64_t>(i + step, INT32_MAX);
                // Weighted floods also leave the distance on the building itself, capped at 32767
                // to fit its 16-bit field.
                if (f.weighted && n->isBuildingRegion() && n->building)
                    n->building->waitCount = static_cast<int16_t>(std::min<int64_t>(reached, INT16_MAX));
                n->distance = static_cast<int32_t>(reached);
                n->parent = r;
                n->floodMark = floodMark_;
                // A building region can be a destination but not a passage: it has its distance
                // and parent by now, yet is not queued, so the flood does not go through it. Air
                // units pass over.
                if (n->isBuildingRegion() && f.moveLayer != kMoveAir) continue;
                floodBuckets_[static_cast<size_t>((i + step) % bucketCount)].push_back(n);
            }
        bucket.clear();
        return true;
    }
    return false;
}

bool SectorGraph::floodReached(SectorRegion* region) {
    if (!region) return false;
    while (region->floodMark != floodMark_ && advanceFlood()) {
    }
    // The mark alone is not enough, because finishFlood also marks the regions it found
    // unreachable and gives them distance -1.
    return region->floodMark == floodMark_ && region->distance != -1;
}

void SectorGraph::finishFlood() {
    if (flood_.complete) return;
    while (advanceFlood()) {
    }
    // Regions the flood missed still hold values from earlier floods. They get -1 and no parent
    // here, so that a finished flood can be read by distance alone.
    if (validClass(flood_.sizeClass))
        for (SectorBlock& b : blocks_[flood_.sizeClass - 1])
            for (auto& r : b.regions)
                if (r->floodMark != floodMark_) {
                    r->distance = -1;
                    r->parent = nullptr;
                    r->floodMark = floodMark_;
                }
    flood_.complete = true;
}

// The side's buildings start at -1, and the weighted flood overwrites those it reaches, so -1
// afterwards means that a building was not reached.
void SectorGraph::floodForSide(const ObjectRegistry& registry, SectorRegion* start, int side) {
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext)
        if (o->kind == kBuilding) o->waitCount = -1;
    floodRegions(start, kMoveGround, 1, side, true);
}

// Reads distances as they stand, so the flood must be finished first. nearestFloodedBlock instead
// advances the flood as far as each question needs.
BlockChoice SectorGraph::nearestReachedBlock(PackedTile tile, int sizeClass) const {
    return nearestBlockBy(tile, sizeClass, [](const SectorRegion* r) { return r->distance != -1; });
}

BlockChoice SectorGraph::nearestFloodedBlock(PackedTile tile, int sizeClass) {
    return nearestBlockBy(tile, sizeClass, [this](SectorRegion* r) { return floodReached(r); });
}

// Answers with the tile's own region if that is reached. Otherwise it walks a spiral of blocks
// around the tile and keeps the reached region with the lowest score. The result stays not found
// when the walk meets none.
template <typename Reached>
BlockChoice SectorGraph::nearestBlockBy(PackedTile tile, int sizeClass, Reached reached) const {
    BlockChoice choice;
    const int tx = packedTileX(tile), ty = packedTileY(tile);
    if (!built_ || !validClass(sizeClass)) return choice;
    if (grid_.inside(tx, ty)) {
        SectorRegion* own = grid_.cellRegion(tx, ty, sizeClass);
        if (own && reached(own)) {
            choice.bx = own->block % blocksPerRow;
            choice.by = own->block / blocksPerRow;
            choice.selector = own->selector;
            return choice;
        }
    }
    auto scoreOf = [&](int cx, int cy) {
        const int dx = std::abs(cx - tx), dy = std::abs(cy - ty);
        // Approximates the straight distance without a root: 10 across and 4 down score 10 + 4 / 2
        // = 12.
        return std::max(dx, dy) + std::min(dx, dy) / 2;
    };
    int bx = tx / kBlockTiles, by = ty / kBlockTiles;
    int chosenScore = 0, firstStep = -1, insideCount = 0;
    auto visit = [&](int step) {
        // The spiral may leave the map; blocks outside are skipped but still count as steps.
        if (bx < 0 || by < 0 || bx >= blocksPerRow || by >= blockRows) return;
        ++insideCount;
        for (const auto& r : blocks_[sizeClass - 1][static_cast<size_t>(bx + by * blocksPerRow)].regions) {
            if (!reached(r.get())) continue;
            const int score = scoreOf(r->centreX, r->centreY);
            if (!choice.found() || ((bx != choice.bx || by != choice.by) && score < chosenScore)) {
                if (!choice.found()) firstStep = step;
                choice.bx = bx;
                choice.by = by;
                choice.selector = r->selector;
                chosenScore = score;
            }
        }
    };
    // Square spiral: 1 east, 1 south, 2 west, 2 north, 3 east, 3 south, ...
    static constexpr int kDirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int step = 0;
    visit(step);
    for (int leg = 0;; ++leg) {
        // The length grows every second leg: 1, 1, 2, 2, 3, 3.
        const int length = leg / 2 + 1;
        const int* d = kDirs[leg % 4];
        for (int k = 0; k < length; ++k) {
            bx += d[0];
            by += d[1];
            ++step;
            visit(step);
            // The walk goes nine steps past the first find, since a block met a little later in
            // the spiral can still score lower. It also ends once 500 blocks inside the map have
            // been looked at.
            if ((firstStep >= 0 && step >= firstStep + 9) || insideCount >= 500) return choice;
            // Far enough past every block of the map: nothing more can be found.
            if (length > 2 * (blocksPerRow + blockRows) + 2) return choice;
        }
    }
}

void SectorGraph::updateThreatMap(uint32_t now, const std::vector<ThreatSource>& sources, unsigned sidesInPlay) {
    // The signed difference stays right when the millisecond clock wraps: a due time of 0xFFFFFFF0
    // and a clock of 5 give 21, so the update is due.
    if (!built_ || static_cast<int32_t>(now - nextThreatTime) < 0) return;
    nextThreatTime = now + kThreatPeriodMs;
    for (auto& cell : threat_) cell.fill(0);
    sidesInPlay |= 1u << kNeutralSide;
    for (const ThreatSource& src : sources) {
        const int cell = threatCell(src.x, src.y);
        if (cell < 0) continue;
        for (int s = 0; s < kSideCount; ++s) {
            if (!(sidesInPlay & (1u << s))) continue;
            // A source threatens the sides not allied with its own. For the neutral side every
            // source counts.
            if (s != kNeutralSide && sidesAllied(s, src.side)) continue;
            int16_t& v = threat_[static_cast<size_t>(cell)][static_cast<size_t>(s)];
            v = saturateThreat(v + src.value);
        }
    }
    const int cells = static_cast<int>(threat_.size());
    const int row = threatColumns_;
    const int offsets[8] = {-1, 1, -row, row, -row - 1, -row + 1, row - 1, row + 1};
    for (int i = 0; i < cells; ++i)
        for (int s = 0; s < kSideCount; ++s) {
            // Sides out of play are skipped here too and keep their earlier smoothed values.
            if (!(sidesInPlay & (1u << s))) continue;
            int sum = threat_[static_cast<size_t>(i)][static_cast<size_t>(s)];
            for (int off : offsets) {
                const int j = i + off;
                // Each adjoining cell adds half its raw threat: 40 in the cell and 21 in one
                // neighbour give 40 + 10 = 50.
                if (j >= 0 && j < cells) sum += threat_[static_cast<size_t>(j)][static_cast<size_t>(s)] >> 1;
            }
            // Written to a second array, so the cells still to come read raw threat and not sums
            // already smoothed.
            threatSmoothed_[static_cast<size_t>(i)][static_cast<size_t>(s)] = saturateThreat(sum);
        }
}

// Gives the smoothed value, the same one weighted floods use, and 0 for a tile off the map or an
// invalid side.
int16_t SectorGraph::threatAt(int side, PackedTile tile) const {
    const int cell = threatCell(packedTileX(tile), packedTileY(tile));
    if (cell < 0 || side < 0 || side >= kSideCount || static_cast<size_t>(cell) >= threatSmoothed_.size()) return 0;
    return threatSmoothed_[static_cast<size_t>(cell)][static_cast<size_t>(side)];
}

}  // namespace world
