// Speed and path quality of the path finder (sector flood, region legs, bucketed greedy grid
// search) against a textbook A* on the same grid: binary heap, eight neighbours, octile step cost
// and octile estimate, ties to the deeper node, generation stamps instead of clearing its tables.
// Both sides plan the same random reachable tile pairs for a unit of size class 1 on the ground,
// in batches whose order alternates, so both see the same machine load.
//
// One row per map kind and distance band (Chebyshev distance between the ends: up to 10, 11-30,
// 31-100, any). Several maps of 256 x 256 tiles per kind: open fields with rocks and short walls,
// 20%, 30% and 40% random walls, mazes, islands with bridges. Counters: searches per second of
// ours and of the A*, speed_ratio = ours / A*, and the mean octile length of our path against the
// optimum (len_vs_opt; information only, our search is greedy and need not be optimal), and the
// tiles each side's searches met per move (met_ours, met_astar): the work the search order asks
// for, apart from what each tile costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <tuple>
#include <vector>

#include "rules/type_records.h"
#include "world/map_queries.h"
#include "world/path_finder.h"
#include "world/path_mover.h"
#include "world/world_state.h"

namespace {

using namespace world;

constexpr int kMapSize = 256;
constexpr int kMapsPerKind = 3;
constexpr int kPairsPerMap = 100;
constexpr int kBatch = 25;
constexpr int kSize = 1;  // size class of the benchmark's unit

enum MapKind { kOpenField, kWalls20, kWalls30, kWalls40, kMaze, kIslands, kKinds };
constexpr const char* kKindNames[kKinds] = {"open", "walls20", "walls30", "walls40", "maze", "islands"};
struct Band {
    int low, high;  // low < Chebyshev distance <= high
};
constexpr Band kBands[] = {{0, 10}, {10, 30}, {30, 100}, {0, 2 * kMapSize}};
constexpr const char* kBandNames[] = {"le10", "le30", "le100", "any"};

class GeneratedMap final : public world::MapQueries {
public:
    GeneratedMap(int size, MapKind kind, uint32_t seed) : size_(size), kind_(static_cast<size_t>(size * size), 0), walk_(kind_.size(), 1) {
        std::mt19937 random(seed);
        if (kind == kOpenField) openField(random);
        if (kind == kWalls20) walls(random, 20);
        if (kind == kWalls30) walls(random, 30);
        if (kind == kWalls40) walls(random, 40);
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
    // Every tile a wall with a chance of `percent` in a hundred.
    void walls(std::mt19937& random, unsigned percent) {
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x)
                if (random() % 100 < percent) block(x, y);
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

// Octile lengths in thousandths of a straight step.
constexpr int kStraight = 1000, kDiagonal = 1414;
int octile(int dx, int dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return kStraight * std::max(dx, dy) + (kDiagonal - kStraight) * std::min(dx, dy);
}

// The textbook A*: binary heap keyed on (f, h), octile cost and estimate; its tables are kept
// between searches and told apart by a generation number. Returns the path, goal last.
class OctileAStar {
public:
    explicit OctileAStar(const MovementGrid& grid)
        : grid_(grid), w_(grid.width), cost_(static_cast<size_t>(grid.width * grid.height)), parent_(cost_.size()),
          seen_(cost_.size(), 0), closed_(cost_.size(), 0) {}

    bool search(PackedTile from, PackedTile to, std::vector<PackedTile>& path) {
        ++generation_;
        path.clear();
        const int gx = packedTileX(to), gy = packedTileY(to), h = grid_.height;
        auto estimate = [&](int x, int y) { return octile(x - gx, y - gy); };
        using Entry = std::tuple<int, int, int>;  // f, h, index
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const int s = packedTileY(from) * w_ + packedTileX(from), goal = gy * w_ + gx;
        reach(s, 0, -1);
        open.push({estimate(packedTileX(from), packedTileY(from)), 0, s});
        while (!open.empty()) {
            const int i = std::get<2>(open.top());
            open.pop();
            if (closed_[static_cast<size_t>(i)] == generation_) continue;
            closed_[static_cast<size_t>(i)] = generation_;
            if (i == goal) {
                for (int t = i; t != s; t = parent_[static_cast<size_t>(t)])
                    path.push_back(packTile(static_cast<int16_t>(t % w_), static_cast<int16_t>(t / w_)));
                std::reverse(path.begin(), path.end());
                return true;
            }
            const int x = i % w_, y = i / w_;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 1 || ny < 1 || nx > w_ - 2 || ny > h - 2) continue;
                    const int j = ny * w_ + nx;
                    if (closed_[static_cast<size_t>(j)] == generation_) continue;
                    const int cost = cost_[static_cast<size_t>(i)] + (dx && dy ? kDiagonal : kStraight);
                    if (seen_[static_cast<size_t>(j)] == generation_ && cost >= cost_[static_cast<size_t>(j)]) continue;
                    if (!grid_.passableIgnoringUnits(nx, ny, kSize, kMoveGround)) continue;
                    reach(j, cost, i);
                    const int e = estimate(nx, ny);
                    open.push({cost + e, e, j});
                }
        }
        return false;
    }
    // Tiles the last search reached.
    int64_t met() const { return std::count(seen_.begin(), seen_.end(), generation_); }

private:
    void reach(int i, int cost, int parent) {
        cost_[static_cast<size_t>(i)] = cost;
        parent_[static_cast<size_t>(i)] = parent;
        seen_[static_cast<size_t>(i)] = generation_;
    }
    const MovementGrid& grid_;
    int w_;
    std::vector<int> cost_, parent_;
    std::vector<uint32_t> seen_, closed_;
    uint32_t generation_ = 0;
};

// The benchmark's unit: size class 1 on the ground, standing nowhere on the grid.
class BenchMover final : public PathMover {
public:
    explicit BenchMover(WorldState& world) : object_(world) {
        object_.id = 1;
        type_.footprint.width = type_.footprint.height = kSize;
        type_.moveLayer = kMoveGround;
    }
    GameObject& object() override { return object_; }
    const rules::ArmyType* type() const override { return &type_; }
    PackedTile currentTile() const override { return tile; }
    PackedTile tile = 0;

private:
    GameObject object_;
    rules::ArmyType type_{};
};

// Tiles the last grid search met.
[[gnu::noinline]] int64_t metTiles(const PathContext& context) {
    return std::count(context.stamps.begin(), context.stamps.end(), context.generation);
}

// Our whole move: flood, region chain and every leg, appended to `path`; false on failure. With
// `met`, adds the tiles each leg's search met.
bool ourSearch(PathContext& context, PathFinder& pf, BenchMover& mover, PackedTile from, PackedTile to,
               std::vector<PackedTile>& path, int64_t* met = nullptr) {
    path.clear();
    mover.tile = from;
    pf.initPathFinder(context, &mover);
    int n = 0;
    const bool first = pf.findPath(from, to, nullptr, 0, n, false, 0);
    if (met) *met += metTiles(context);
    if (!first) return false;
    path.insert(path.end(), pf.waypoints.begin(), pf.waypoints.end());
    while (pf.regionStepsLeft > 0) {
        pf.stepIndex = pf.count;  // walked to the leg's end
        const bool leg = pf.planLeg(n);
        if (met) *met += metTiles(context);
        if (!leg || pf.count == 0) return false;
        path.insert(path.end(), pf.waypoints.begin(), pf.waypoints.end());
    }
    return !path.empty() && path.back() == to;
}

double octileLength(PackedTile from, const std::vector<PackedTile>& path) {
    int total = 0;
    for (PackedTile t : path) {
        total += octile(packedTileX(t) - packedTileX(from), packedTileY(t) - packedTileY(from));
        from = t;
    }
    return total / static_cast<double>(kStraight);
}

// Random pairs of tiles of the grid's largest connected part whose Chebyshev distance lies in
// the band.
std::vector<std::pair<PackedTile, PackedTile>> bandPairs(const MovementGrid& grid, Band band, uint32_t seed) {
    const int w = grid.width, h = grid.height;
    auto open = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2 && grid.passableIgnoringUnits(x, y, kSize, kMoveGround);
    };
    std::vector<int> part(static_cast<size_t>(w * h), -1);
    std::vector<int> largest;
    for (int start = 0, parts = 0; start < w * h; ++start) {
        if (part[static_cast<size_t>(start)] != -1 || !open(start % w, start / w)) continue;
        std::vector<int> members, stack{start};
        part[static_cast<size_t>(start)] = parts;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            members.push_back(i);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = i % w + dx, ny = i / w + dy, j = ny * w + nx;
                    if (!open(nx, ny) || part[static_cast<size_t>(j)] != -1) continue;
                    part[static_cast<size_t>(j)] = parts;
                    stack.push_back(j);
                }
        }
        if (members.size() > largest.size()) largest.swap(members);
        ++parts;
    }
    const int chosen = part[static_cast<size_t>(largest.front())];
    std::mt19937 random(seed);
    std::vector<std::pair<PackedTile, PackedTile>> pairs;
    auto tileAt = [&](int x, int y) { return packTile(static_cast<int16_t>(x), static_cast<int16_t>(y)); };
    while (pairs.size() < kPairsPerMap) {
        const int a = largest[random() % largest.size()], ax = a % w, ay = a / w;
        const int bx = ax + static_cast<int>(random() % (2 * band.high + 1)) - band.high;
        const int by = ay + static_cast<int>(random() % (2 * band.high + 1)) - band.high;
        const int d = std::max(std::abs(bx - ax), std::abs(by - ay));
        if (d <= band.low || d == 0 || !open(bx, by) || part[static_cast<size_t>(by * w + bx)] != chosen) continue;
        pairs.push_back({tileAt(ax, ay), tileAt(bx, by)});
    }
    return pairs;
}

struct Sample {
    std::unique_ptr<GeneratedMap> map;
    std::unique_ptr<WorldState> world;
    std::unique_ptr<PathContext> context;
    std::unique_ptr<OctileAStar> astar;
    std::vector<std::pair<PackedTile, PackedTile>> pairs;
};

void pathSearches(benchmark::State& state) {
    const auto kind = static_cast<MapKind>(state.range(0));
    const Band band = kBands[state.range(1)];
    state.SetLabel(std::string(kKindNames[kind]) + "/" + kBandNames[state.range(1)]);
    std::vector<Sample> samples(kMapsPerKind);
    for (int m = 0; m < kMapsPerKind; ++m) {
        Sample& s = samples[static_cast<size_t>(m)];
        s.map = std::make_unique<GeneratedMap>(kMapSize, kind, 35u + 101u * static_cast<uint32_t>(kind) + static_cast<uint32_t>(m));
        s.world = std::make_unique<WorldState>();
        if (!s.world->grid().createMovementGrid(s.map.get(), kMapSize, kMapSize)) {
            state.SkipWithError("no grid");
            return;
        }
        s.context = std::make_unique<PathContext>(s.world->grid());
        s.context->rebuildPathGrid();
        s.astar = std::make_unique<OctileAStar>(s.world->grid());
        s.pairs = bandPairs(s.world->grid(), band, 7u + static_cast<uint32_t>(m));
    }
    PathFinder pf;
    std::vector<PackedTile> path;
    for (Sample& s : samples) {  // our tables are made on the first search, the A*'s when made
        BenchMover mover(*s.world);
        ourSearch(*s.context, pf, mover, s.pairs[0].first, s.pairs[0].second, path);
    }
    double oursSeconds = 0, referenceSeconds = 0, lengthRatioSum = 0, optimumSum = 0;
    int64_t searches = 0, found = 0, failed = 0, metOurs = 0, metReference = 0;
    using Clock = std::chrono::steady_clock;
    bool oursFirst = true;
    for (auto _ : state) {
        for (Sample& s : samples) {
            BenchMover mover(*s.world);
            for (size_t b = 0; b < s.pairs.size(); b += kBatch, oursFirst = !oursFirst) {
                const size_t e = std::min(s.pairs.size(), b + kBatch);
                auto runOurs = [&] {
                    const auto t0 = Clock::now();
                    for (size_t k = b; k < e; ++k) ourSearch(*s.context, pf, mover, s.pairs[k].first, s.pairs[k].second, path);
                    oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
                };
                auto runReference = [&] {
                    const auto t0 = Clock::now();
                    for (size_t k = b; k < e; ++k) s.astar->search(s.pairs[k].first, s.pairs[k].second, path);
                    referenceSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
                };
                if (oursFirst) {
                    runOurs();
                    runReference();
                } else {
                    runReference();
                    runOurs();
                }
                searches += static_cast<int64_t>(e - b);
            }
        }
    }
    // Path quality, outside the timing.
    for (Sample& s : samples) {
        BenchMover mover(*s.world);
        for (const auto& [from, to] : s.pairs) {
            std::vector<PackedTile> best;
            const bool reference = s.astar->search(from, to, best);
            metReference += s.astar->met();
            const bool ours = ourSearch(*s.context, pf, mover, from, to, path, &metOurs);
            if (!reference) continue;
            const double optimum = octileLength(from, best);
            optimumSum += optimum;
            if (ours) {
                ++found;
                lengthRatioSum += octileLength(from, path) / optimum;
            } else {
                ++failed;
            }
        }
    }
    const double pairs = static_cast<double>(kMapsPerKind * kPairsPerMap);
    state.counters["ours_per_s"] = static_cast<double>(searches) / oursSeconds;
    state.counters["astar_per_s"] = static_cast<double>(searches) / referenceSeconds;
    state.counters["speed_ratio"] = referenceSeconds / oursSeconds;
    state.counters["opt_len"] = optimumSum / pairs;
    state.counters["len_vs_opt"] = found ? lengthRatioSum / static_cast<double>(found) : 0;
    state.counters["failed_pct"] = 100.0 * static_cast<double>(failed) / pairs;
    state.counters["met_ours"] = static_cast<double>(metOurs) / pairs;
    state.counters["met_astar"] = static_cast<double>(metReference) / pairs;
}

BENCHMARK(pathSearches)
    ->ArgNames({"map", "band"})
    ->ArgsProduct({{kOpenField, kWalls20, kWalls30, kWalls40, kMaze, kIslands}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
