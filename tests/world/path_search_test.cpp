// The grid search against a plain one on random maps: the same outcome and the same tiles for
// every move layer, size class and bound, with and without units in the way; and the per-cell
// passability words the search reads against the grid's own passability answers.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <random>

#include "path_fixture.h"

namespace {

using namespace world;
using testsupport::AsciiMap;
using testsupport::tile;

// The search written plainly: a bucket per priority, each taken newest first; a bucket emptied
// once walked; eight neighbours in a fixed order, one step each, twice the larger axis distance
// to the goal as the estimate; a tile is met once. `enter` answers for every tile but the goal.
template <typename Enter>
std::optional<std::vector<PackedTile>> plainSearch(const MovementGrid& grid, PackedTile from, PackedTile to, int limit,
                                                   int maxPriority, Enter enter) {
    if (from == to) return std::vector<PackedTile>{};
    const int gx = packedTileX(to), gy = packedTileY(to);
    auto estimate = [&](int x, int y) { return 2 * std::max(std::abs(x - gx), std::abs(y - gy)); };
    std::vector<std::vector<PackedTile>> buckets(kPathBuckets);
    std::vector<int> met(static_cast<size_t>(grid.width * grid.height), -1);  // cost, -1 unmet
    std::vector<PackedTile> parent(met.size(), kNoTile);
    auto at = [&](int x, int y) { return static_cast<size_t>(y * grid.width + x); };
    int b = estimate(packedTileX(from), packedTileY(from));
    if (b >= kPathBuckets) return std::nullopt;
    met[at(packedTileX(from), packedTileY(from))] = 0;
    buckets[static_cast<size_t>(b)].push_back(from);
    static constexpr int kOrder[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (;;) {
        if (maxPriority != 0 && b > maxPriority) return std::nullopt;
        const std::vector<PackedTile> taken = buckets[static_cast<size_t>(b)];
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            const int x = packedTileX(*it), y = packedTileY(*it);
            if (*it == to) {
                std::vector<PackedTile> path;
                for (PackedTile t = to; t != from; t = parent[at(packedTileX(t), packedTileY(t))]) path.push_back(t);
                return std::vector<PackedTile>(path.rbegin(), path.rend());
            }
            const int cost = met[at(x, y)] + 1;
            for (const auto& d : kOrder) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 1 || ny < 1 || nx > grid.width - 2 || ny > grid.height - 2 || met[at(nx, ny)] != -1) continue;
                met[at(nx, ny)] = INT_MAX;  // met, even when it may not be entered
                const int p = cost + estimate(nx, ny);
                if (!(tile(nx, ny) == to ? enter(nx, ny, true) : enter(nx, ny, false)) || p >= kPathBuckets) continue;
                met[at(nx, ny)] = cost;
                parent[at(nx, ny)] = *it;
                buckets[static_cast<size_t>(p)].push_back(tile(nx, ny));
            }
        }
        buckets[static_cast<size_t>(b)].clear();
        b = std::max(0, b - 1);
        while (b < limit && buckets[static_cast<size_t>(b)].empty()) ++b;
        if (b >= limit) return std::nullopt;
    }
}

class PathSearchTest : public testsupport::ClockedPathTest {
protected:
    // A random map of walls, impassable ground, water, buildings and units of every size on both
    // layers.
    void makeRandom(std::mt19937& random) {
        const int w = 30 + static_cast<int>(random() % 50), h = 30 + static_cast<int>(random() % 50);
        const unsigned wallPercent = random() % 30;
        placed_.clear();
        for (Building* b : makeRandomMap(random, w, h, wallPercent, 2)) placed_.push_back(b);
        for (int n = static_cast<int>(random() % 30); n > 0; --n) {
            const int s = 1 + static_cast<int>(random() % 3), layer = static_cast<int>(random() % 2);
            Unit* u = unit(static_cast<int16_t>(random() % 3));
            if (!u) break;
            grid().markUnitFootprint(*u, 1 + static_cast<int>(random() % (w - 4)), 1 + static_cast<int>(random() % (h - 4)),
                                     s, s, layer);
            placed_.push_back(u);
        }
    }
    // Takes every cell of an object in a layer off the grid's loads, or puts them back.
    void lift(GameObject* object, int layer, bool off) {
        if (!object) return;
        for (int y = 0; y < grid().height; ++y)
            for (int x = 0; x < grid().width; ++x) {
                if (grid().cellAt(x, y, object->kind == kBuilding ? 0 : layer)->object != object) continue;
                if (object->kind == kBuilding) off ? grid().removeBuildingCell(x, y) : grid().addBuildingCell(x, y);
                else off ? grid().removeUnitCell(x, y, layer) : grid().addUnitCell(x, y, layer);
            }
    }
    // The plain search as a move sees it: the mover's own unit and whatever unit or building
    // stands on the goal are off the grid, and the goal may be entered unless its terrain is
    // impassable.
    std::optional<std::vector<PackedTile>> plain(GameObject* self, const rules::ArmyType& type, PackedTile from,
                                                 PackedTile to, bool avoidUnits, int maxPriority) {
        const int layer = cellLayerOf(type.moveLayer), size = type.footprint.height;
        GameObject* occupant = grid().cellAt(packedTileX(to), packedTileY(to), layer)->object;
        if (occupant == self || (occupant && occupant->kind != kUnit && occupant->kind != kBuilding)) occupant = nullptr;
        lift(self, layer, true);
        lift(occupant, layer, true);
        auto enter = [&](int x, int y, bool goal) {
            if (goal) return grid().cellAt(x, y, layer)->terrainKind != kImpassableTerrain;
            return avoidUnits ? grid().passableWithUnits(x, y, size, type.moveLayer)
                              : grid().passableIgnoringUnits(x, y, size, type.moveLayer);
        };
        auto out = plainSearch(grid(), from, to, avoidUnits ? kSearchLimitAvoiding : kSearchLimit, maxPriority, enter);
        lift(occupant, layer, false);
        lift(self, layer, false);
        return out;
    }

    std::vector<GameObject*> placed_;
};

TEST_F(PathSearchTest, GridSearchFindsThePlainSearchsTiles) {
    std::mt19937 random(77);
    Unit* self = unit(0);
    ASSERT_TRUE(self);
    const rules::ArmyType* types[] = {
        &armyType("G1", 1, kMoveGround), &armyType("G2", 2, kMoveGround),     &armyType("G3", 3, kMoveGround),
        &armyType("W1", 1, kMoveWater),  &armyType("A2", 2, kMoveAmphibious), &armyType("F1", 1, kMoveAir),
        &armyType("F3", 3, kMoveAir),    &armyType("X1", 1, 7),  // a move layer no terrain lets through
    };
    int found = 0, total = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeRandom(random);
        if (round % 3 != 0) {  // searches across the wrap of the stamps, and after a count out of their range
            context().sizeTables();
            context().generation = round % 3 == 1 ? PathContext::kMetForGood - 20u : UINT32_MAX - 20u;
        }
        for (int k = 0; k < 40; ++k) {
            const rules::ArmyType& type = *types[random() % std::size(types)];
            const PackedTile from = randomTile(random);
            // Mostly goals on the grid's own units and buildings or near the start.
            PackedTile to = randomTile(random);
            if (k % 4 == 0 && !placed_.empty()) {
                GameObject* o = placed_[random() % placed_.size()];
                for (int y = 1; y < grid().height - 1; ++y)
                    for (int x = 1; x < grid().width - 1; ++x)
                        if (grid().cellAt(x, y, 0)->object == o || grid().cellAt(x, y, 1)->object == o) to = tile(x, y);
            } else if (k % 4 == 1) {
                to = tile(std::clamp(packedTileX(from) + static_cast<int>(random() % 21) - 10, 1, grid().width - 2),
                          std::clamp(packedTileY(from) + static_cast<int>(random() % 21) - 10, 1, grid().height - 2));
            }
            const bool avoidUnits = random() % 2;
            const int maxPriority = std::array{0, 0, kRepairPriority, kLegPriority}[random() % 4];
            const bool buffered = random() % 3 == 0;
            SCOPED_TRACE(::testing::Message() << "order " << k << " layer " << int{type.moveLayer} << " size " << int{type.footprint.height} << " " << packedTileX(from) << ","
                                              << packedTileY(from) << " -> " << packedTileX(to) << "," << packedTileY(to)
                                              << " avoid " << avoidUnits << " bound " << maxPriority);
            // The mover stands on its start.
            const int layer = cellLayerOf(type.moveLayer), s = type.footprint.height;
            const int ax = packedTileX(from), ay = packedTileY(from);
            grid().markUnitFootprint(*self, ax, ay, s, s, layer);
            testsupport::TestMover m(*self, type, from);
            const auto expected = plain(self, type, from, to, avoidUnits, maxPriority);
            const std::vector<uint8_t> before = gridBytes();

            PathFinder pf;
            pf.initPathFinder(context(), &m);
            PackedTile buffer[kRepairBufferTiles];
            int n = -1;
            const bool ok = pf.gridSearch(from, to, avoidUnits, buffered ? buffer : nullptr, kRepairBufferTiles, n, maxPriority);
            const bool fits = expected && (!buffered || expected->size() <= kRepairBufferTiles);
            EXPECT_EQ(ok, fits);
            if (ok && fits) {
                const std::vector<PackedTile> got = buffered ? std::vector<PackedTile>(buffer, buffer + n) : pf.waypoints;
                EXPECT_EQ(got, *expected);
            }
            EXPECT_EQ(gridBytes(), before);
            grid().clearUnitFootprint(*self, ax, ay, s, s, layer);
            found += ok;
            ++total;
        }
    }
    EXPECT_GT(found, total / 4);
    EXPECT_LT(found, total * 3 / 4);
}

// Every word agrees with the grid's answer for every size, move layer and load bound while loads,
// static blockers and terrain come and go.
TEST_F(PathSearchTest, CellTestsFollowLoadsAndTerrain) {
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeRandom(random);
        for (int change = 0; change < 60; ++change) {
            const int x = static_cast<int>(random() % grid().width), y = static_cast<int>(random() % grid().height);
            const int layer = static_cast<int>(random() % 2);
            switch (random() % 6) {
            case 0: grid().addUnitCell(x, y, layer); break;
            case 1: grid().removeUnitCell(x, y, layer); break;
            case 2: grid().addBuildingCell(x, y); break;
            case 3: grid().removeBuildingCell(x, y); break;
            case 4: grid().addStaticBlocker(x, y); break;
            default:
                if (change % 20 == 0) grid().computeTerrainBlocks();
                else if (change % 20 == 10) grid().clearGridCounts();
            }
        }
        for (int size = 0; size <= 4; ++size)
            for (int moveLayer = 0; moveLayer <= 4; ++moveLayer)
                for (const bool unitsBlock : {false, true}) {
                    const CellTest test = grid().cellTest(size, moveLayer, unitsBlock);
                    for (int y = 0; y < grid().height; ++y)
                        for (int x = 0; x < grid().width; ++x) {
                            const bool expected = unitsBlock ? grid().passableWithUnits(x, y, size, moveLayer)
                                                             : grid().passableIgnoringUnits(x, y, size, moveLayer);
                            ASSERT_EQ(test.passable(grid().cellIndex(x, y)), expected)
                                << x << "," << y << " size " << size << " layer " << moveLayer << " units " << unitsBlock;
                        }
                }
    }
}

}  // namespace
