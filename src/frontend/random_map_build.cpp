// The building of a random map out of terrain pieces: the pieces laid cell by cell with
// matching edges, their terrain and features, and the test that the map's corners reach each
// other. Every loop is bounded; a map that cannot be built is reported as such.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "campaign/unit_placement.h"
#include "frontend/random_map.h"
#include "frontend/random_map_internal.h"
#include "frontend/start_placement.h"
#include "rules/feature_packs.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "world/feature_records.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace frontend {

namespace {

constexpr int kFirstEdgePiece = 7;    // of lava, cavern and water, and their edge pieces: 7-26
constexpr int kFirstPieceDraws = 5;
constexpr int kFirstEdgeDraws = 25;
constexpr int kCornerInset = 4;
constexpr int kCornerFootprint = 2;   // the size class of the connectivity search
constexpr int kDrawBound = 65536;     // the map generator's period: every value came up once

// The pieces of the current set as the archive holds them, read once per build.
class PieceCache {
public:
    explicit PieceCache(int pieces) : entries_(static_cast<size_t>(std::max(pieces, 0))) {}
    const std::vector<uint8_t>& entry(int n) {
        Slot& slot = entries_[static_cast<size_t>(n)];
        if (!slot.read) {
            slot.bytes = currentPieceEntry(n);
            platform::ByteReader in(slot.bytes.data(), slot.bytes.size());
            readTerrainPiece(in, slot.header);
            slot.read = true;
        }
        return slot.bytes;
    }
    const TerrainPiece& header(int n) {
        entry(n);
        return entries_[static_cast<size_t>(n)].header;
    }
    bool layable(int n) { return n >= 0 && n < count() && header(n).formatMark == kPieceFormatMark; }
    int count() const { return static_cast<int>(entries_.size()); }

private:
    struct Slot {
        bool read = false;
        std::vector<uint8_t> bytes;
        TerrainPiece header;
    };
    std::vector<Slot> entries_;
};

struct Build {
    int set = 0;
    int width = 0, height = 0;
    bool edgeSet = false;
    view::GameView* view = nullptr;
    world::WorldState* world = nullptr;
    world::FigureMap* figures = nullptr;
    world::PathContext* paths = nullptr;
    PieceCache* cache = nullptr;
    std::array<int16_t, kRejectedSlots> rejected{};
    int rejectedCount = 0;
};

void layCell(Build& b, PieceCell& cell, int n) {
    const std::vector<uint8_t>& bytes = b.cache->entry(n);
    cell.piece = static_cast<int16_t>(n);
    cell.header = b.cache->header(n);
    cell.block.fill(0);
    if (bytes.size() > static_cast<size_t>(kPieceHeaderBytes)) {
        const size_t count = std::min<size_t>(bytes.size() - kPieceHeaderBytes, cell.block.size());
        std::copy_n(bytes.begin() + kPieceHeaderBytes, count, cell.block.begin());
    }
    b.rejectedCount = 0;
}

// The first cell: a draw of the set's first pieces until one can be laid.
bool layFirstCell(Build& b, PieceCell& cell) {
    const int candidates = b.edgeSet ? kFirstEdgeDraws + 1 - kFirstEdgePiece : kFirstPieceDraws;
    std::vector<bool> bad(static_cast<size_t>(kFirstEdgeDraws + 2), false);
    int badCount = 0;
    for (int draws = 0; draws < kDrawBound && badCount < candidates; ++draws) {
        const int n = b.edgeSet ? rollMapDice(1, kFirstEdgeDraws, 1) : rollMapDice(1, kFirstPieceDraws, 1);
        if (b.edgeSet && n < kFirstEdgePiece) continue;
        if (b.cache->layable(n)) {
            layCell(b, cell, n);
            return true;
        }
        if (!bad[static_cast<size_t>(n)]) {
            bad[static_cast<size_t>(n)] = true;
            ++badCount;
        }
    }
    return false;
}

bool isRejected(const Build& b, int n) {
    for (int i = 0; i < b.rejectedCount; ++i)
        if (b.rejected[static_cast<size_t>(i)] == n) return true;
    return false;
}

// A cell after the first: the first drawn piece whose edges match its laid neighbours. False
// when no admissible piece fits (every one rejected or never layable) or the draws keep hitting
// the rejected list.
bool layCell(Build& b, int column, int row) {
    PieceGrid& grid = pieceGrid();
    PieceCell& cell = *grid.cell(column, row);
    const PieceCell* left = grid.cell(column - 1, row);
    const PieceCell* above = grid.cell(column, row - 1);
    const int pieces = b.cache->count();
    const bool edgeCell = row == 0 || column == 0;
    const int lowest = edgeCell && b.edgeSet ? kFirstEdgePiece : 1;
    const int admissible = std::max(pieces - lowest, 0);
    std::vector<bool> unusable(static_cast<size_t>(pieces), false);
    int unusableCount = 0;
    auto refuse = [&](int n) {
        if (unusable[static_cast<size_t>(n)]) return;
        unusable[static_cast<size_t>(n)] = true;
        ++unusableCount;
    };
    int hits = 0;
    for (int draws = 0; draws < kDrawBound; ++draws) {
        if (b.rejectedCount >= pieces || unusableCount >= admissible) return false;
        const int n = rollMapDice(1, pieces, -1);
        if (n < lowest && (edgeCell || n == 0)) continue;
        if (isRejected(b, n)) {
            if (++hits > kRejectedDrawLimit) return false;
            continue;
        }
        hits = 0;
        if (!b.cache->layable(n)) {
            refuse(n);
            continue;
        }
        const TerrainPiece& h = b.cache->header(n);
        if ((left && h.left != left->header.right) || (above && h.top != above->header.bottom)) {
            if (b.rejectedCount < kRejectedSlots) b.rejected[static_cast<size_t>(b.rejectedCount++)] = static_cast<int16_t>(n);
            refuse(n);
            continue;
        }
        layCell(b, cell, n);
        return true;
    }
    return false;
}

bool layPieces(Build& b) {
    PieceGrid& grid = pieceGrid();
    for (PieceCell& cell : grid.cells) cell = PieceCell{};
    b.rejected.fill(-1);
    b.rejectedCount = 0;
    if (grid.cells.empty() || !layFirstCell(b, *grid.cell(0, 0))) return false;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = row == 0 ? 1 : 0; column < grid.columns; ++column) {
            keepScreenAlive();
            if (!layCell(b, column, row)) return false;
        }
    }
    return true;
}

void layTerrain(Build& b) {
    view::TerrainSystem& terrain = b.view->terrain();
    PieceGrid& grid = pieceGrid();
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const PieceCell& cell = *grid.cell(column, row);
            if (cell.piece < 0) continue;
            for (int k = 0; k < kPieceBlocks; ++k) {
                const int16_t index = terrain.findTerrainType(cell.header.terrainCodes[static_cast<size_t>(k)]);
                if (index < 0 || cell.header.keep[static_cast<size_t>(k)] != 0) continue;
                terrain.setMapBlock(kPieceTiles * column + view::kBlockTiles * (k % 3),
                                    kPieceTiles * row + view::kBlockTiles * (k / 3), index);
            }
        }
    }
}

void placeFeatures(Build& b) {
    world::ObjectPool* pool = b.world->objectPool();
    if (!pool) return;
    PieceGrid& grid = pieceGrid();
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const PieceCell& cell = *grid.cell(column, row);
            if (cell.piece < 0) continue;
            const std::vector<uint8_t>& bytes = b.cache->entry(cell.piece);
            for (const PieceFeature& f : readPieceFeatures(bytes.data(), bytes.size())) {
                keepScreenAlive();
                if (rules::findFeaturePackIndex(f.code) == -1) continue;
                if (f.x / 10 + kPieceTiles * column >= b.width || f.y / 10 + kPieceTiles * row >= b.height) continue;
                std::vector<uint8_t> body;
                platform::ByteWriter out(body);
                out.u32(f.code);
                for (int32_t setting : f.settings) out.i32(setting);
                out.i32(f.x + kPiecePixelWidth * column);
                out.i32(f.y + kPiecePixelHeight * row);
                platform::ByteReader in(body.data(), body.size());
                world::FeatureFigure* figure = world::loadScenarioFeature(in, *pool, kNeutralPlayerSide);
                if (figure && figure->owner) figure->owner->joinSideList();
            }
        }
    }
}

// Whether every corner reaches every other on the ground, for a mover of the connectivity
// search's size. Passing is the same both ways, so one flood from the first corner answers for
// every pair; tiles on the map's outer rows and columns are never entered.
bool cornersConnected(Build& b) {
    int corners[4][2] = {{kCornerInset, kCornerInset},
                         {b.width - kCornerInset, kCornerInset},
                         {b.width - kCornerInset, b.height - kCornerInset},
                         {kCornerInset, b.height - kCornerInset}};
    for (auto& corner : corners) {
        int x = -1, y = -1;
        if (campaign::placeUnit(corner[0], corner[1], x, y, world::kMoveGround, kCornerFootprint)) {
            corner[0] = x;
            corner[1] = y;
        }
    }
    keepScreenAlive();
    b.paths->rebuildPathGrid();
    const world::MovementGrid& grid = b.world->grid();
    auto open = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= b.width - 2 && y <= b.height - 2 &&
               grid.passableIgnoringUnits(x, y, kCornerFootprint, world::kMoveGround);
    };
    for (const auto& corner : corners)
        if (!open(corner[0], corner[1])) return false;
    const size_t width = static_cast<size_t>(b.width);
    std::vector<uint8_t> seen(width * static_cast<size_t>(b.height), 0);
    std::vector<std::pair<int, int>> queue = {{corners[0][0], corners[0][1]}};
    seen[static_cast<size_t>(corners[0][1]) * width + static_cast<size_t>(corners[0][0])] = 1;
    for (size_t next = 0; next < queue.size(); ++next) {
        const auto [x, y] = queue[next];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || !open(nx, ny)) continue;
                // A diagonal step needs both tiles beside it free: no corner is cut.
                if (dx != 0 && dy != 0 && (!open(x + dx, y) || !open(x, y + dy))) continue;
                uint8_t& mark = seen[static_cast<size_t>(ny) * width + static_cast<size_t>(nx)];
                if (mark) continue;
                mark = 1;
                queue.emplace_back(nx, ny);
            }
        }
    }
    for (const auto& corner : corners)
        if (!seen[static_cast<size_t>(corner[1]) * width + static_cast<size_t>(corner[0])]) return false;
    return true;
}

// A new movement grid for the map, empty of objects; false when it cannot be made.
bool renewMovementGrid(Build& b) {
    b.paths->sectors.freeSectorGraph();
    world::MovementGrid& grid = b.world->grid();
    grid.freeMovementGrid();
    if (!grid.createMovementGrid(b.view, b.width, b.height)) return false;
    grid.clearGridObjects();
    b.paths->invalidatePathGrid();
    return true;
}

// Takes every figure and its object off the map.
void clearFigures(Build& b) {
    for (int row = 0; row < b.figures->figureRowCount(); ++row) {
        while (world::Figure* figure = b.figures->firstFigureInRow(row)) {
            b.figures->deleteFigure(figure);
            if (b.figures->firstFigureInRow(row) == figure) break;  // never loop on a figure that stays
        }
    }
    b.world->registry().remarkAllObjects();
}

}  // namespace

bool buildMapFromPieces(int terrainSet) {
    if (!listTerrainPieces(terrainSet)) return false;
    Build b;
    b.view = view::gameView();
    b.world = world::currentWorld();
    b.figures = world::figureMap();
    if (!b.view || !b.world || !b.figures || !b.world->grid().created) return false;
    b.set = terrainSet >= 0 && terrainSet < kTerrainSetCount ? terrainSet : 0;
    b.edgeSet = terrainSetHasEdgePieces(b.set);
    b.width = b.view->mapWidth();
    b.height = b.view->mapHeight();
    if (b.width <= 2 * kCornerInset || b.height <= 2 * kCornerInset) return false;
    // The path tables of the world's grid (a table of its own when the game has none yet).
    std::unique_ptr<world::PathContext> ownPaths;
    b.paths = world::unitPathContext();
    if (!b.paths || &b.paths->grid != &b.world->grid()) {
        ownPaths = std::make_unique<world::PathContext>(b.world->grid());
        b.paths = ownPaths.get();
    }
    PieceCache cache(currentTerrainSetPieces());
    b.cache = &cache;
    PieceGrid& grid = pieceGrid();
    grid.columns = pieceGridCells(b.width);
    grid.rows = pieceGridCells(b.height);
    grid.cells.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), PieceCell{});

    for (int attempt = 0; attempt < kMaxMapAttempts; ++attempt) {
        if (attempt > 0 && !listTerrainPieces(terrainSet)) return false;
        if (!layPieces(b)) continue;
        layTerrain(b);
        placeFeatures(b);
        b.world->registry().remarkAllObjects();
        // The sector graph is made again from the new ground.
        b.paths->sectors.freeSectorGraph();
        b.paths->invalidatePathGrid();
        if (cornersConnected(b)) return renewMovementGrid(b);
        clearFigures(b);
        if (!renewMovementGrid(b)) return false;
    }
    return false;
}

}  // namespace frontend
