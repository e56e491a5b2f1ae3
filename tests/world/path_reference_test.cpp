// The path search floods the sector graph only as far as it needs, keeps a flood between
// searches from the same region, and looks for a region's best tile nearest first. These tests
// hold each to the plain way on random maps: the flood region by region, the best tile against a
// scan of the whole window, and whole moves path by path.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <utility>

#include "path_fixture.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::tile;

// The whole flood as it was before floods became lazy: every region reset first, then bucket by
// bucket until the ring of buckets runs empty. Unweighted.
void referenceFlood(SectorGraph& graph, SectorRegion* start, int moveLayer, int sizeClass) {
    for (int by = 0; by < graph.blockRows; ++by)
        for (int bx = 0; bx < graph.blocksPerRow; ++bx)
            for (auto& r : graph.blockAt(bx, by, sizeClass)->regions) {
                r->distance = -1;
                r->parent = nullptr;
            }
    constexpr int kBuckets = kPlainFloodBuckets;
    std::vector<std::vector<SectorRegion*>> buckets(kBuckets);
    start->distance = 1;
    buckets[0].push_back(start);
    std::vector<SectorRegion*> taken;
    for (int64_t i = 0, emptyRun = 0; emptyRun < kBuckets; ++i) {
        auto& bucket = buckets[static_cast<size_t>(i % kBuckets)];
        if (bucket.empty()) {
            ++emptyRun;
            continue;
        }
        emptyRun = 0;
        taken.swap(bucket);
        bucket.clear();
        for (SectorRegion* r : taken)
            for (SectorRegion* n : r->neighbours) {
                if (n->distance != -1) continue;
                if (!n->isBuildingRegion() && !enterableRegionKind(moveLayer, regionKindOfClass(n->terrainClass)))
                    continue;
                const int step = n->centreX == r->centreX || n->centreY == r->centreY ? 2 : 3;
                n->distance = static_cast<int32_t>(i + step);
                n->parent = r;
                if (n->isBuildingRegion() && moveLayer != kMoveAir) continue;
                buckets[static_cast<size_t>((i + step) % kBuckets)].push_back(n);
            }
        taken.clear();
    }
}

using FloodResult = std::map<const SectorRegion*, std::pair<int32_t, const SectorRegion*>>;

class PathReferenceTest : public testsupport::ClockedPathTest {
protected:
    // A random map: walls, lakes and a few buildings.
    void makeRandom(std::mt19937& random) {
        const int w = 40 + static_cast<int>(random() % 60), h = 40 + static_cast<int>(random() % 60);
        const unsigned wallPercent = random() % 35;
        makeRandomMap(random, w, h, wallPercent);
        sectors().rebuildSectors(0, 0, w, h);
    }
    std::vector<SectorRegion*> regions(int sizeClass) {
        std::vector<SectorRegion*> out;
        for (int by = 0; by < sectors().blockRows; ++by)
            for (int bx = 0; bx < sectors().blocksPerRow; ++bx)
                for (auto& r : sectors().blockAt(bx, by, sizeClass)->regions) out.push_back(r.get());
        return out;
    }
    FloodResult reference(SectorRegion* start, int moveLayer, int sizeClass) {
        referenceFlood(sectors(), start, moveLayer, sizeClass);
        FloodResult out;
        for (SectorRegion* r : regions(sizeClass)) out[r] = {r->distance, r->parent};
        return out;
    }
};

TEST_F(PathReferenceTest, LazyFloodAnswersAsTheWholeFloodRegionByRegion) {
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeRandom(random);
        for (int flood = 0; flood < 6; ++flood) {
            const int sizeClass = 1 + static_cast<int>(random() % 2);
            const int moveLayer = static_cast<int>(random() % 4);
            std::vector<SectorRegion*> all = regions(sizeClass);
            if (all.empty()) continue;
            SectorRegion* start = all[random() % all.size()];
            const FloodResult expected = reference(start, moveLayer, sizeClass);
            // Scribble over the fields: the lazy flood must not rely on them.
            for (SectorRegion* r : all) {
                r->distance = 7;
                r->parent = start;
            }
            // A few rounds of asking for some regions, starting the same flood again in between
            // (its progress is kept), then the rest through finishFlood.
            for (int again = 0; again < 3; ++again) {
                sectors().startFlood(start, moveLayer, sizeClass);
                for (int k = 0; k < 5; ++k) {
                    SectorRegion* r = all[random() % all.size()];
                    EXPECT_EQ(sectors().floodDistance(r), expected.at(r).first);
                    EXPECT_EQ(sectors().floodParent(r), expected.at(r).second);
                }
            }
            sectors().finishFlood();
            for (SectorRegion* r : all) {
                EXPECT_EQ(r->distance, expected.at(r).first);
                EXPECT_EQ(r->parent, expected.at(r).second);
            }
        }
    }
}

TEST_F(PathReferenceTest, RebuiltBlocksRestartAKeptFlood) {
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished flood" : "flood in progress");
        context_.reset();
        make(AsciiMap::filled(finished ? 72 : 64, 64));  // a new grid each time
        SectorRegion* start = grid().cellRegion(4, 30, 1);
        sectors().startFlood(start, kMoveGround, 1);
        ASSERT_TRUE(sectors().floodReached(grid().cellRegion(12, 30, 1)));
        if (finished) sectors().finishFlood();
        // A wall across the map, then the same flood once more: nothing beyond it is reached.
        Building* wall = buildingAt(32, 1, 1, 62);
        sectors().rebuildSectors(32, 0, 1, 64);
        ASSERT_EQ(grid().cellRegion(4, 30, 1), start);
        sectors().startFlood(start, kMoveGround, 1);
        EXPECT_TRUE(sectors().floodReached(grid().cellRegion(32, 30, 1)));
        EXPECT_EQ(grid().cellRegion(32, 30, 1)->building, wall);
        EXPECT_FALSE(sectors().floodReached(grid().cellRegion(50, 30, 1)));
    }
}

TEST_F(PathReferenceTest, AskingForTheFloodOwnerCompletesASearchsFlood) {
    std::mt19937 random(5);
    makeRandom(random);
    const rules::ArmyType& type = armyType("G1", 1, kMoveGround);
    Unit* self = unit(0);
    ASSERT_TRUE(self);
    // A short move from a tile with a region, so the flood stops early.
    PackedTile from = kNoTile;
    while (from == kNoTile || !grid().cellRegion(packedTileX(from), packedTileY(from), 1)) from = randomTile(random);
    testsupport::TestMover m(*self, type, from);
    PathFinder pf;
    pf.initPathFinder(context(), &m);
    int n = 0;
    pf.findPath(from, tile(packedTileX(from) + 1, packedTileY(from)), nullptr, 0, n, false, 0);
    SectorRegion* start = grid().cellRegion(packedTileX(from), packedTileY(from), 1);
    std::map<const SectorRegion*, std::pair<int32_t, const SectorRegion*>> seen;
    EXPECT_EQ(sectors().floodOwner(), self->id);
    for (SectorRegion* r : regions(1)) seen[r] = {r->distance, r->parent};
    EXPECT_EQ(seen, reference(start, kMoveGround, 1));
}

// The best tile of a region as a scan of the whole window finds it: column by column, a later
// tile only when strictly nearer.
PackedTile referenceBestCell(PathFinder& pf, MovementGrid& grid, SectorGraph& graph, PackedTile near, int bx, int by,
                             int size, int selector) {
    SectorRegion* region = graph.regionAt(bx, by, selector, size);
    if (!region) return kNoTile;
    const uint32_t stamp = region->stamp;  // as bestCellInRegion left it
    const int x0 = std::max(1, kBlockTiles * bx - 5), x1 = std::min(x0 + 18, grid.width - 2);
    const int y0 = std::max(1, kBlockTiles * by - 5), y1 = std::min(y0 + 18, grid.height - 2);
    PackedTile best = kNoTile;
    int bestDistance = INT_MAX;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const SectorRegion* r = grid.cellRegion(x, y, size);
            BlockerList scratch;
            if (!r || r->stamp != stamp || !grid.footprintFreeOfStatics(x, y, size, pf.moveLayer, scratch, pf.target, nullptr))
                continue;
            const int d = std::max(std::abs(x - packedTileX(near)), std::abs(y - packedTileY(near)));
            if (d < bestDistance) {
                best = tile(x, y);
                bestDistance = d;
            }
        }
    return best;
}

TEST_F(PathReferenceTest, BestCellIsTheNearestOfTheWholeWindowScan) {
    std::mt19937 random(4321);
    Unit* self = unit(0);
    ASSERT_TRUE(self);
    const rules::ArmyType* types[] = {&armyType("G1", 1, kMoveGround), &armyType("G2", 2, kMoveGround),
                                      &armyType("W1", 1, kMoveWater)};
    int found = 0, total = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeRandom(random);
        for (int k = 0; k < 100; ++k) {
            const rules::ArmyType& type = *types[random() % 3];
            testsupport::TestMover m(*self, type, tile(1, 1));
            PathFinder pf;
            pf.initPathFinder(context(), &m);
            const int bx = static_cast<int>(random() % sectors().blocksPerRow);
            const int by = static_cast<int>(random() % sectors().blockRows);
            const int size = type.footprint.height;
            const SectorBlock* block = sectors().blockAt(bx, by, size);
            const int selector = block->regions.empty() ? 0 : static_cast<int>(random() % block->regions.size());
            // Near the block, at its centre, or anywhere on the map.
            const PackedTile near = k % 3 == 0   ? tile(kBlockTiles * bx + kBlockTiles / 2, kBlockTiles * by + kBlockTiles / 2)
                                    : k % 3 == 1 ? tile(kBlockTiles * bx + static_cast<int>(random() % 8),
                                                        kBlockTiles * by + static_cast<int>(random() % 8))
                                                 : randomTile(random);
            const PackedTile best = pf.bestCellInRegion(near, bx, by, size, selector);
            EXPECT_EQ(best, referenceBestCell(pf, grid(), sectors(), near, bx, by, size, selector)) << bx << "," << by;
            found += best != kNoTile;
            ++total;
        }
    }
    EXPECT_GT(found, total / 2);
    EXPECT_LT(found, total);
}

// One whole move: the outcome of findPath, the region chain and every leg's waypoints.
struct Move {
    bool found = false;
    PackedTile goal = kNoTile;
    std::vector<std::pair<int, int>> chain;
    std::vector<PackedTile> tiles;
    bool operator==(const Move&) const = default;
};

TEST_F(PathReferenceTest, WholeMovesMatchThoseOfWholeFloods) {
    std::mt19937 random(99);
    Unit* self = unit(0);
    Unit* target = unit(1);
    ASSERT_TRUE(self && target);
    const rules::ArmyType* types[] = {
        &armyType("G1", 1, kMoveGround), &armyType("G2", 2, kMoveGround), &armyType("W1", 1, kMoveWater),
        &armyType("A1", 1, kMoveAmphibious),
    };
    int found = 0, total = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeRandom(random);
        // A batch of moves from a few starts (so floods are kept between searches), some with
        // a target to stand off from, some to walls, lakes or out of reach.
        struct Order {
            const rules::ArmyType* type;
            PackedTile from, to;
            int range;
        };
        std::vector<PackedTile> starts;
        for (int k = 0; k < 4; ++k) starts.push_back(randomTile(random));
        std::vector<Order> orders;
        for (int k = 0; k < 24; ++k)
            orders.push_back({types[random() % 4], starts[random() % starts.size()], randomTile(random),
                              random() % 3 == 0 ? 2 + static_cast<int>(random() % 5) : 0});
        auto run = [&](bool lazy) {
            sectors().lazyFloods = lazy;
            std::vector<Move> moves;
            for (const Order& o : orders) {
                testsupport::TestMover m(*self, *o.type, o.from);
                m.range = o.range;
                PathFinder pf;
                pf.initPathFinder(context(), &m);
                pf.target = o.range ? target : nullptr;
                Move move;
                int n = 0;
                move.found = pf.findPath(o.from, o.to, nullptr, 0, n, false, 0);
                move.goal = pf.goal;
                for (const RegionStep& s : pf.regionSteps) move.chain.push_back({s.selector, s.block});
                for (int leg = 0; move.found && leg < 200; ++leg) {
                    move.tiles.insert(move.tiles.end(), pf.waypoints.begin(), pf.waypoints.end());
                    if (pf.regionStepsLeft == 0) break;
                    pf.stepIndex = pf.count;
                    m.tile = pf.here();
                    if (!pf.planLeg(n)) {
                        move.tiles.push_back(kNoTile);
                        break;
                    }
                }
                moves.push_back(move);
            }
            return moves;
        };
        const std::vector<Move> lazy = run(true);
        const std::vector<Move> whole = run(false);
        for (size_t k = 0; k < orders.size(); ++k) {
            EXPECT_TRUE(lazy[k] == whole[k]) << "order " << k;
            found += whole[k].found;
            ++total;
        }
    }
    // The batch covers both outcomes.
    EXPECT_GT(found, total / 4);
    EXPECT_LT(found, total);
}

}  // namespace
