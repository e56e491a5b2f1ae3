// The fog map record: construction, the visibility queries, the grids' initial state, the
// block marking and the saved-game chunk "SFWC".
#include "view/fog_map.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "game/game_rules_state.h"
#include "platform/clock.h"
#include "view/game_view.h"
#include "view/view_host_services.h"
#include "world/figures/figure_map.h"

namespace view {

namespace {

// The const cell getters return this by reference for tiles outside the grid, so it must live as
// long as the program and stay all zero.
const FogCell kOutsideCell{};
// The eight border tiles of a block clockwise from the top-left one, then the centre.
constexpr uint8_t kRingDx[9] = {0, 1, 2, 2, 2, 1, 0, 0, 1};
// Read in pairs with the table above: entry 2 is (2, 0), the top-right tile, entry 7 is (0, 1),
// and entry 8 is the centre (1, 1).
constexpr uint8_t kRingDy[9] = {0, 0, 0, 1, 2, 2, 2, 1, 1};
constexpr uint32_t kLoadingWaitMs = 100;  // lets the loading screen show its progress
constexpr int kLoadingProgress = 20;

// Works for one-dimensional arrays only: a row of a two-dimensional array cannot be assigned as a
// whole, so those are filled from their first element instead.
template <typename T, size_t N>
void clearArray(T (&array)[N]) {
    std::fill(std::begin(array), std::end(array), T{});
}

// Brings any non-zero byte to 1, so a loaded cell byte of 5 is stored as 1.
uint8_t flag(uint8_t value) { return value ? 1 : 0; }

// Four bytes a cell, column by column. The order of the fields is the saved format and must match
// readGrid.
void writeGrid(platform::ByteWriter& out, const FogCell* grid, size_t cells) {
    for (size_t i = 0; i < cells; ++i) {
        out.u8(grid[i].visible);
        out.u8(grid[i].explored);
        out.u8(grid[i].recheck);
        out.u8(grid[i].confirmed);
    }
}

// Does not stop on short input; the caller must ask in.failed() afterwards and drop what was read.
void readGrid(platform::ByteReader& in, FogCell* grid, size_t cells) {
    for (size_t i = 0; i < cells; ++i) {
        grid[i].visible = flag(in.u8());
        grid[i].explored = flag(in.u8());
        grid[i].recheck = flag(in.u8());
        grid[i].confirmed = flag(in.u8());
    }
}

std::unique_ptr<FogMap>& ownedFogMap() {
    static std::unique_ptr<FogMap> owned;
    return owned;
}

}  // namespace

// Any size but the earlier one falls back to the full grid. The arrays are always sized for the
// full grid, so the earlier size uses only their front part.
FogMap::FogMap(int gridSize) : gridSize_(gridSize == kFogGridSizeEarlier ? kFogGridSizeEarlier : kFogGridSize) {
    std::copy(std::begin(kRingDx), std::end(kRingDx), ringDx_);
    std::copy(std::begin(kRingDy), std::end(kRingDy), ringDy_);
}

// Gives the counted picture bytes back through view_, which must therefore still be alive here.
FogMap::~FogMap() { destroyFogMap(); }

// May run again on the same record: destroyFogMap settles the picture bytes with the old view
// before view_ is replaced below.
void FogMap::constructFogMap(uint8_t fogOfWar, uint8_t hiddenMap, GameView& view) {
    // 1. Everything starts cleared.
    destroyFogMap();
    clearArray(pieceTable_);
    clearArray(fogOfWarPieces_);
    clearArray(hiddenMapPieces_);
    clearArray(liveGrid_);
    clearArray(shownGrid_);
    std::fill_n(&sightShapes_[0][0][0], kSightKinds * (kSightRadiusMax + 1) * kSightFacings, SightShape{});
    std::fill_n(&darkLevels5_[0][0], 32 * 8, uint8_t{0});
    std::fill_n(&darkLevels6_[0][0], 64 * 8, uint8_t{0});
    clearArray(sightRays_);
    clearArray(fogOfWarDirty_);
    clearArray(hiddenMapDirty_);
    scratchRay_ = nullptr;
    scratchStep_ = 0;
    forgetSight();
    // The cleared cells are unexplored again, so nothing remembered from earlier passes may count
    // as current.
    noteAllMarked();

    // 2-3. Progress, switches and the map's size (never more than the grid can hold).
    viewHostServices().setLoadingProgress(kLoadingProgress);
    fogOfWar_ = flag(fogOfWar);
    hiddenMap_ = flag(hiddenMap);
    // Must be set before the pictures load, because their bytes are counted against the budget
    // only when there is a view.
    view_ = &view;
    mapWidth_ = std::clamp(view.mapWidth(), 0, gridSize_ - 1);
    mapHeight_ = std::clamp(view.mapHeight(), 0, gridSize_ - 1);
    // Rounds up so that a partly filled last block counts: 100 tiles give 34 blocks, and the
    // largest width, 640, gives 214, exactly kFogBlocksMax.
    blocksWide_ = (mapWidth_ + kFogBlockTiles - 1) / kFogBlockTiles;
    blocksHigh_ = (mapHeight_ + kFogBlockTiles - 1) / kFogBlockTiles;
    // With both rules off the map's size is still known, but no tables or pictures are built.
    if (!fogOfWar_ && !hiddenMap_) return;

    // 4-5. Pieces, pictures (a missing one does not stop us), shades, sight tables.
    buildFogPieceTable();
    loadFogPictures();
    buildFogShadeTables();
    buildSightShapes();
    platform::sleepMs(kLoadingWaitMs);
    buildSightRays();

    // 6-8. The grids' first state.
    resetFogGrids();
    if (hiddenMap_) resetHiddenMapLayer();
    platform::sleepMs(kLoadingWaitMs);
}

void FogMap::destroyFogMap() {
    for (FogPictureSlot& slot : fogPictures_) {
        slot.picture.reset();
        slot.loaded = 0;
    }
    // Returns the total in one sum; zeroing it next keeps a second call, such as the destructor's,
    // from returning it twice.
    if (view_) view_->terrain().addPictureBytes(-pictureBytes_);
    pictureBytes_ = 0;
    greyShades_.reset();
}

void FogMap::clearSwitches() {
    fogOfWar_ = 0;
    hiddenMap_ = 0;
}

bool FogMap::insideView(int x, int y) const {
    if (!view_) return false;
    const int left = view_->viewX(0), top = view_->viewY(0);
    // Both ends count: a left edge of 10 and a width of 20 take in columns 10 to 30, which is 21
    // columns.
    return x >= left && x <= left + view_->viewWidthTiles() && y >= top && y <= top + view_->viewHeightTiles();
}

const FogCell& FogMap::liveCell(int x, int y) const { return insideGrid(x, y) ? liveGrid_[cellIndex(x, y)] : kOutsideCell; }

const FogCell& FogMap::shownCell(int x, int y) const { return insideGrid(x, y) ? shownGrid_[cellIndex(x, y)] : kOutsideCell; }

// The clock ticks before the caller writes, since a change made through the returned reference
// cannot be noticed later. The index is not checked.
FogCell& FogMap::liveCellRef(int x, int y) {
    noteAllMarked();
    return liveGrid_[cellIndex(x, y)];
}

FogCell& FogMap::shownCellRef(int x, int y) { return shownGrid_[cellIndex(x, y)]; }

// Reads the shown grid even outside the view. With both rules on, a tile must be explored and
// visible; with only the hidden map on, explored is enough.
bool FogMap::isTileVisible(int x, int y) const {
    if (!fogOfWar_ && !hiddenMap_) return true;
    const FogCell& cell = shownCell(x, y);
    if (hiddenMap_ && !cell.explored) return false;
    return !(fogOfWar_ && !cell.visible);
}

bool FogMap::isCellVisible(int x, int y) const {
    if (!fogOfWar_ && !hiddenMap_) return true;
    // The shown grid is kept up only in and around the view, so tiles elsewhere are answered from
    // the live grid.
    const FogCell& cell = insideView(x, y) ? shownCell(x, y) : liveCell(x, y);
    return (fogOfWar_ ? cell.visible : cell.explored) != 0;
}

bool FogMap::isTileExplored(int x, int y) const {
    if (!fogOfWar_ && !hiddenMap_) return true;
    const FogCell& cell = insideView(x, y) ? shownCell(x, y) : liveCell(x, y);
    return cell.explored != 0;
}

// Resets visible and recheck but leaves explored and confirmed as they are.
void FogMap::resetFogGrids() {
    if (!fogOfWar_ && !hiddenMap_) return;
    for (int bx = 0; bx < blocksWide_; ++bx) {
        for (int by = 0; by < blocksHigh_; ++by) {
            fogOfWarPieces_[blockIndex(bx, by)].count = 0;
            fogOfWarDirty_[blockIndex(bx, by)] = 1;
        }
    }
    // Without fog of war nothing would ever need to be seen again, so every map tile starts
    // visible.
    const uint8_t visible = fogOfWar_ ? 0 : 1;
    // Every map tile starts to wait for a recheck below, which the mark clock has to know.
    noteAllMarked();
    for (int x = 0; x < mapWidth_; ++x) {
        for (int y = 0; y < mapHeight_; ++y) {
            FogCell& live = liveGrid_[cellIndex(x, y)];
            live.visible = visible;
            live.recheck = 1;
            shownGrid_[cellIndex(x, y)].visible = visible;
        }
    }
    refreshFogOfWarBlocks(0, 0, mapWidth_, mapHeight_, true);
}

void FogMap::markFogOfWarBlocksDirty(int x, int y, int width, int height) {
    if (!fogOfWar_ && !hiddenMap_) return;
    // 64-bit sums: a rectangle may come from the far ends of the 32-bit range.
    const int64_t first = std::max<int64_t>(0, x / kFogBlockTiles - 1);
    const int64_t top = std::max<int64_t>(0, y / kFogBlockTiles - 1);
    const int64_t last = std::min<int64_t>((static_cast<int64_t>(x) + width) / kFogBlockTiles + 1, blocksWide_ - 1);
    const int64_t bottom = std::min<int64_t>((static_cast<int64_t>(y) + height) / kFogBlockTiles + 1, blocksHigh_ - 1);
    for (int64_t bx = first; bx <= last; ++bx) {
        for (int64_t by = top; by <= bottom; ++by) fogOfWarDirty_[blockIndex(static_cast<int>(bx), static_cast<int>(by))] = 1;
    }
}

void FogMap::markHiddenMapBlocksDirty(int x, int y) {
    if (!fogOfWar_ && !hiddenMap_) return;
    // The tile's block and its neighbours: x 10 lies in block 3, so columns 2 to 4 are marked, cut
    // at the map's edges.
    const int bx = x / kFogBlockTiles, by = y / kFogBlockTiles;
    const int last = std::min(bx + 1, blocksWide_ - 1), bottom = std::min(by + 1, blocksHigh_ - 1);
    for (int column = std::max(0, bx - 1); column <= last; ++column) {
        for (int row = std::max(0, by - 1); row <= bottom; ++row) hiddenMapDirty_[blockIndex(column, row)] = 1;
    }
}

bool FogMap::writeFogChunk(platform::ByteWriter& out) const {
    const size_t cells = static_cast<size_t>(gridSize_) * static_cast<size_t>(gridSize_);
    out.u32(kFogChunkTag);
    // The length includes the 8-byte head: two grids of 1,643,524 bytes plus 8 make 3,287,056.
    out.u32(gridSize_ == kFogGridSize ? kFogChunkLength : kFogChunkLengthEarlier);
    writeGrid(out, liveGrid_, cells);
    writeGrid(out, shownGrid_, cells);
    return true;
}

bool FogMap::readFogChunk(platform::ByteReader& in, uint32_t chunkLength) {
    const uint32_t expected = gridSize_ == kFogGridSize ? kFogChunkLength : kFogChunkLengthEarlier;
    // Checked before anything is touched, so a wrong length leaves the grids unchanged.
    if (chunkLength != expected) return false;
    const size_t cells = static_cast<size_t>(gridSize_) * static_cast<size_t>(gridSize_);
    // Loaded cells may wait or be unexplored again, so earlier sight answers must not be relied
    // on.
    noteAllMarked();
    readGrid(in, liveGrid_, cells);
    readGrid(in, shownGrid_, cells);
    // A short chunk may have filled part of the grids; both are cleared rather than left half
    // loaded.
    if (in.failed()) {
        clearArray(liveGrid_);
        clearArray(shownGrid_);
        return false;
    }
    // Cells outside the map stay 0: the spreading of the block refresh counts them as covered.
    for (int x = 0; x < gridSize_; ++x) {
        for (int y = 0; y < gridSize_; ++y) {
            if (insideMap(x, y)) continue;
            liveGrid_[cellIndex(x, y)] = FogCell{};
            shownGrid_[cellIndex(x, y)] = FogCell{};
        }
    }
    return true;
}

// Reading the chunk changes cells without setting dirty flags, so the blocks of each active layer
// are marked here before their refresh.
void FogMap::refreshAfterLoad() {
    if (!fogOfWar_ && !hiddenMap_) return;
    for (int bx = 0; bx < blocksWide_; ++bx) {
        for (int by = 0; by < blocksHigh_; ++by) {
            if (hiddenMap_) hiddenMapDirty_[blockIndex(bx, by)] = 1;
            if (fogOfWar_) fogOfWarDirty_[blockIndex(bx, by)] = 1;
        }
    }
    if (hiddenMap_) refreshFogBlocks(0, 0, mapWidth_, mapHeight_, true);
    if (fogOfWar_) refreshFogOfWarBlocks(0, 0, mapWidth_, mapHeight_, true);
}

// Returns the pointer itself by reference so that it can be reassigned. It owns nothing;
// ownedFogMap holds the record.
FogMap*& fogMap() {
    static FogMap* current = nullptr;
    return current;
}

FogMap* createFogMap(uint8_t fogOfWar, uint8_t hiddenMap) {
    GameView* view = gameView();
    if (!view) return nullptr;
    // Freed before the new one is allocated, so two records of several megabytes never exist
    // together. If the allocation then fails, the old map is gone as well.
    freeFogMap();
    std::unique_ptr<FogMap> map(new (std::nothrow)
                                    FogMap(view->blockGrid() == kViewBlocksEarlier ? kFogGridSizeEarlier : kFogGridSize));
    if (!map) return nullptr;
    // Built completely before it is published, so fogMap() never hands out this record half built.
    map->constructFogMap(fogOfWar, hiddenMap, *view);
    ownedFogMap() = std::move(map);
    fogMap() = ownedFogMap().get();
    return fogMap();
}

void freeFogMap() {
    std::unique_ptr<FogMap>& owned = ownedFogMap();
    if (!owned) return;
    // A pointer set to some other map is left alone. Otherwise it is cleared before the record is
    // destroyed, so it never dangles.
    if (fogMap() == owned.get()) fogMap() = nullptr;
    owned.reset();
}

void revealWholeMap() {
    // The switches go off first, so the visibility queries already answer true when the redraws
    // are requested. Each object may be absent on its own.
    if (FogMap* map = fogMap()) map->clearSwitches();
    if (world::FigureMap* figures = world::figureMap()) figures->markAllFiguresForRedraw();
    if (GameView* view = gameView()) view->requestRedraw();
}

}  // namespace view
