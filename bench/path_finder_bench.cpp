// Speed and path quality of the path finder (sector flood, region legs, bucketed greedy grid
// search) against a textbook A* with a binary heap on the same grid, measured in the same run,
// between random reachable tile pairs of generated maps: open fields, mazes, islands with bridges.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "view/map_queries.h"
#include "world/path_finder.h"
#include "world/world_state.h"

namespace {

using namespace world;

constexpr int kPairs = 300;
constexpr int kSize = 2;  // the connectivity test's size class on the ground

enum MapKind { kOpenField = 0, kMaze = 1, kIslands = 2 };

class GeneratedMap final : public view::MapQueries {
public:
    GeneratedMap(int size, MapKind kind, uint32_t seed) : size_(size), kind_(static_cast<size_t>(size * size), 0), walk_(kind_.size(), 1) {
        std::mt19937 random(seed);
        if (kind == kOpenField) openField(random);
        if (kind == kMaze) maze(random);
        if (kind == kIslands) islands(random);
    }
    int mapWidth() const override { return size_; }
    int mapHeight() const override { return size_; }
    uint8_t tileTerrainKind(int x, int y) const override { return inside(x, y) ? kind_[index(x, y)] : 0; }
    int tileWalkable(int x, int y) const override { return inside(x, y) ? walk_[index(x, y)] : 0; }
    int tileHeight(int, int) const override { return 0; }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }
    size_t index(int x, int y) const { return static_cast<size_t>(y * size_ + x); }
    void block(int x, int y) {
        if (inside(x, y)) walk_[index(x, y)] = 0;
    }
    void water(int x, int y) {
        if (inside(x, y)) kind_[index(x, y)] = 3;
    }
    void land(int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (inside(x, y)) kind_[index(x, y)] = 0;
    }
    // Scattered rocks and short walls.
    void openField(std::mt19937& random) {
        for (int n = 0; n < size_ * size_ / 40; ++n) block(static_cast<int>(random() % size_), static_cast<int>(random() % size_));
        for (int n = 0; n < size_ / 4; ++n) {
            const int x = static_cast<int>(random() % size_), y = static_cast<int>(random() % size_);
            const bool across = random() % 2;
            for (int k = 0; k < 12; ++k) block(across ? x + k : x, across ? y : y + k);
        }
    }
    // Cells of 6 x 6 tiles with one-tile walls, opened along a random spanning tree.
    void maze(std::mt19937& random) {
        constexpr int kCell = 6;
        const int cells = size_ / kCell;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x)
                if (x % kCell == 0 || y % kCell == 0) block(x, y);
        std::vector<char> seen(static_cast<size_t>(cells * cells), 0);
        std::vector<int> stack{0};
        seen[0] = 1;
        while (!stack.empty()) {
            const int c = stack.back(), cx = c % cells, cy = c / cells;
            int options[4], n = 0;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                const int nx = cx + dx[d], ny = cy + dy[d];
                if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[static_cast<size_t>(ny * cells + nx)]) options[n++] = d;
            }
            if (n == 0) {
                stack.pop_back();
                continue;
            }
            const int d = options[random() % n];
            const int nx = cx + dx[d], ny = cy + dy[d];
            seen[static_cast<size_t>(ny * cells + nx)] = 1;
            stack.push_back(ny * cells + nx);
            // Open the wall between the two cells.
            const int wx = dx[d] ? std::max(cx, nx) * kCell : cx * kCell + 1, wy = dy[d] ? std::max(cy, ny) * kCell : cy * kCell + 1;
            for (int k = 0; k < kCell - 1; ++k) walk_[index(dx[d] ? wx : wx + k, dy[d] ? wy : wy + k)] = 1;
        }
    }
    // Islands of 20 x 20 tiles every 32 tiles in water, bridged to the east always and to the
    // south by chance.
    void islands(std::mt19937& random) {
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) water(x, y);
        constexpr int kStep = 32, kIsland = 20, kBridge = 4;
        for (int iy = 0; iy + kIsland < size_; iy += kStep)
            for (int ix = 0; ix + kIsland < size_; ix += kStep) {
                land(ix + 6, iy + 6, kIsland, kIsland);
                if (ix + kStep + kIsland < size_) land(ix + 6 + kIsland, iy + 14, kStep - kIsland, kBridge);
                if (iy + kStep + kIsland < size_ && random() % 2) land(ix + 14, iy + 6 + kIsland, kBridge, kStep - kIsland);
            }
    }

    int size_;
    std::vector<uint8_t> kind_;
    std::vector<uint8_t> walk_;
};

// A textbook A*: binary heap, eight neighbours, unit cost, the larger axis distance as estimate.
int aStarLength(const MovementGrid& grid, PackedTile from, PackedTile to) {
    const int w = grid.width, h = grid.height;
    static std::vector<int> g;
    static std::vector<uint8_t> closed;
    g.assign(static_cast<size_t>(w * h), INT32_MAX);
    closed.assign(static_cast<size_t>(w * h), 0);
    const int gx = packedTileX(to), gy = packedTileY(to);
    auto estimate = [&](int x, int y) { return std::max(std::abs(x - gx), std::abs(y - gy)); };
    using Entry = std::pair<int, int>;  // f, index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int s = packedTileY(from) * w + packedTileX(from);
    g[static_cast<size_t>(s)] = 0;
    open.push({estimate(packedTileX(from), packedTileY(from)), s});
    while (!open.empty()) {
        const int i = open.top().second;
        open.pop();
        if (closed[static_cast<size_t>(i)]) continue;
        closed[static_cast<size_t>(i)] = 1;
        const int x = i % w, y = i / w;
        if (x == gx && y == gy) return g[static_cast<size_t>(i)];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 1 || ny < 1 || nx > w - 2 || ny > h - 2) continue;
                const int j = ny * w + nx;
                if (closed[static_cast<size_t>(j)] || !grid.passableIgnoringUnits(nx, ny, kSize, kMoveGround)) continue;
                const int cost = g[static_cast<size_t>(i)] + 1;
                if (cost >= g[static_cast<size_t>(j)]) continue;
                g[static_cast<size_t>(j)] = cost;
                open.push({cost + estimate(nx, ny), j});
            }
    }
    return -1;
}

// Our whole move: flood, region chain and every leg; the total number of steps, -1 on failure.
int ourLength(PathContext& context, PathFinder& pf, PackedTile from, PackedTile to) {
    pf.initPathFinder(context, nullptr);
    int n = 0;
    if (!pf.findPath(from, to, nullptr, 0, n, false, 0)) return -1;
    int total = pf.count;
    while (pf.regionStepsLeft > 0) {
        pf.stepIndex = pf.count;  // walked to the leg's end
        if (!pf.planLeg(n) || pf.count == 0) return -1;
        total += pf.count;
    }
    return pf.waypoints.empty() || pf.waypoints.back() == to ? total : -1;
}

// Random pairs of distinct tiles in one connected part of the grid.
std::vector<std::pair<PackedTile, PackedTile>> reachablePairs(const MovementGrid& grid, uint32_t seed) {
    const int w = grid.width, h = grid.height;
    std::vector<int> part(static_cast<size_t>(w * h), -1);
    std::vector<std::vector<int>> parts;
    for (int start = 0; start < w * h; ++start) {
        const int sx = start % w, sy = start / w;
        if (part[static_cast<size_t>(start)] != -1 || sx < 1 || sy < 1 || sx > w - 2 || sy > h - 2 ||
            !grid.passableIgnoringUnits(sx, sy, kSize, kMoveGround))
            continue;
        parts.emplace_back();
        std::vector<int> stack{start};
        part[static_cast<size_t>(start)] = static_cast<int>(parts.size() - 1);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            parts.back().push_back(i);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = i % w + dx, ny = i / w + dy, j = ny * w + nx;
                    if (nx < 1 || ny < 1 || nx > w - 2 || ny > h - 2 || part[static_cast<size_t>(j)] != -1 ||
                        !grid.passableIgnoringUnits(nx, ny, kSize, kMoveGround))
                        continue;
                    part[static_cast<size_t>(j)] = part[static_cast<size_t>(start)];
                    stack.push_back(j);
                }
        }
    }
    const auto& largest = *std::max_element(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
    std::mt19937 random(seed);
    std::vector<std::pair<PackedTile, PackedTile>> pairs;
    auto tileAt = [&](int i) { return packTile(static_cast<int16_t>(i % w), static_cast<int16_t>(i / w)); };
    while (pairs.size() < kPairs) {
        const int a = largest[random() % largest.size()], b = largest[random() % largest.size()];
        if (a != b) pairs.push_back({tileAt(a), tileAt(b)});
    }
    return pairs;
}

void pathSearches(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const auto kind = static_cast<MapKind>(state.range(1));
    GeneratedMap map(size, kind, 35u + static_cast<uint32_t>(kind));
    auto world = std::make_unique<WorldState>();
    if (!world->grid().createMovementGrid(&map, size, size)) {
        state.SkipWithError("no grid");
        return;
    }
    PathContext context(world->grid());
    context.rebuildPathGrid();
    const auto pairs = reachablePairs(world->grid(), 7u);
    PathFinder pf;
    double oursSeconds = 0, referenceSeconds = 0, lengthRatioSum = 0;
    int64_t searches = 0, found = 0, failed = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            const auto t0 = Clock::now();
            const int ours = ourLength(context, pf, from, to);
            const auto t1 = Clock::now();
            const int shortest = aStarLength(world->grid(), from, to);
            const auto t2 = Clock::now();
            oursSeconds += std::chrono::duration<double>(t1 - t0).count();
            referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
            ++searches;
            if (ours > 0 && shortest > 0) {
                ++found;
                lengthRatioSum += static_cast<double>(ours) / shortest;
            } else if (shortest > 0) {
                ++failed;
            }
        }
    }
    state.counters["ours_per_s"] = static_cast<double>(searches) / oursSeconds;
    state.counters["astar_per_s"] = static_cast<double>(searches) / referenceSeconds;
    state.counters["speed_ratio"] = referenceSeconds / oursSeconds;
    state.counters["length_ratio"] = found ? lengthRatioSum / static_cast<double>(found) : 0;
    state.counters["failed_pct"] = 100.0 * static_cast<double>(failed) / static_cast<double>(searches);
}

BENCHMARK(pathSearches)
    ->ArgNames({"size", "map"})
    ->ArgsProduct({{128, 256}, {kOpenField, kMaze, kIslands}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
