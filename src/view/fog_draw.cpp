// Fog drawing: the piece table, the block refresh of both layers and the two drawing passes.
//
// Every 3 x 3-tile block of each layer keeps up to four edge pieces chosen from its eight border
// tiles (the ring). A covered run of the ring, from its first covered position up to the first
// clear one after it, names one piece; the piece table says which of the eleven fog pictures
// draws it, mirrored how and whether its shading is inverted. The frame refreshes the dirty
// blocks in and around the view and draws the fog of war (grey, before the figures) and the
// hidden map (black, after them) over the rectangles it redraws.
#include "view/fog_map.h"

#include <algorithm>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "platform/surfaces.h"
#include "view/back_buffer_lock.h"
#include "view/game_view.h"

namespace view {

namespace {

// The piece of the covered run from ring position s (row) up to the clear position e (column).
constexpr int8_t kRunCodes[8][8] = {
    {-1, 0, 8, 48, 52, 26, 18, 32},  {1, -1, 45, 12, 29, 40, 36, 16}, {9, 44, -1, 4, 21, 39, 43, 24},
    {49, 13, 5, -1, 35, 23, 31, 54}, {53, 28, 20, 34, -1, 6, 14, 50}, {27, 41, 38, 22, 7, -1, 47, 10},
    {19, 37, 42, 30, 15, 46, -1, 2}, {33, 17, 25, 55, 51, 11, 3, -1},
};

constexpr int kCoveredPicture = 10;  // fogB draws the wholly covered and wholly clear blocks

// The outer neighbours each tile of a block takes its spread value from, by ring position
// (clockwise from the top-left tile, the centre last), as offsets from the block's top-left tile.
struct Offset {
    int8_t dx, dy;
};
struct Neighbours {
    Offset tile;
    int8_t count;
    Offset outer[3];
};
constexpr Neighbours kSpread[9] = {
    {{0, 0}, 3, {{-1, 0}, {0, -1}, {-1, -1}}}, {{1, 0}, 1, {{1, -1}}},
    {{2, 0}, 3, {{3, 0}, {2, -1}, {3, -1}}},   {{2, 1}, 1, {{3, 1}}},
    {{2, 2}, 3, {{3, 2}, {2, 3}, {3, 3}}},     {{1, 2}, 1, {{1, 3}}},
    {{0, 2}, 3, {{-1, 2}, {0, 3}, {-1, 3}}},   {{0, 1}, 1, {{-1, 1}}},
    {{1, 1}, 0, {}},
};

// The blocks of a refresh: the tile rectangle clipped to the map (x and y below 0 become 0, the
// size is cut at the map's far edges). Empty when nothing of the map is left.
struct BlockRange {
    int firstX = 0, firstY = 0, lastX = -1, lastY = -1;
};

BlockRange refreshRange(int x, int y, int width, int height, int mapWidth, int mapHeight) {
    // 64-bit: the rectangle may come from anywhere in the 32-bit range.
    const int64_t left = std::max(x, 0), top = std::max(y, 0);
    const int64_t w = std::min<int64_t>(width, mapWidth - left), h = std::min<int64_t>(height, mapHeight - top);
    if (w <= 0 || h <= 0) return {};
    BlockRange range;
    range.firstX = static_cast<int>(left / kFogBlockTiles);
    range.firstY = static_cast<int>(top / kFogBlockTiles);
    range.lastX = std::min(static_cast<int>((left + w - 1) / kFogBlockTiles), kFogBlocksMax - 1);
    range.lastY = std::min(static_cast<int>((top + h - 1) / kFogBlockTiles), kFogBlocksMax - 1);
    return range;
}

// Stores a block's new pieces; when they differ from the old ones and the caller asks, the
// block's place in the view is redrawn. The block is clean afterwards.
void storePieces(FogBlockPieces& slot, const FogBlockPieces& fresh, uint8_t& dirty, GameView* view, bool addRedraw, int bx,
                 int by) {
    bool changed = slot.count != fresh.count;
    for (int i = 0; i < fresh.count && !changed; ++i) changed = slot.codes[i] != fresh.codes[i];
    slot = fresh;
    if (addRedraw && changed && view) {
        view->addDirtyRect((kFogBlockTiles * bx - view->viewX(0)) * kTileWidth, (kFogBlockTiles * by - view->viewY(0)) * kTileHeight,
                           kFogBlockWidth, kFogBlockHeight, true);
    }
    dirty = 0;
}

// The locked back buffer the fog is drawn into; nothing is drawn without one.
using FogTarget = BackBufferLock;

enum class FogLayer { FogOfWar, HiddenMap };

// A part of a block to draw: the source rectangle inside the block's 96 x 72 pixels and where its
// top-left pixel lands in the back buffer.
struct BlockPart {
    int bx = 0, by = 0;
    int srcX = 0, srcY = 0, width = 0, height = 0;
    int dstX = 0, dstY = 0;
};

// Cuts a part to the back buffer, moving the source with what is cut; false when nothing is left.
bool clipToTarget(BlockPart& part, const FogTarget& target) {
    const int cutLeft = std::max(0, -part.dstX), cutTop = std::max(0, -part.dstY);
    part.srcX += cutLeft;
    part.dstX += cutLeft;
    part.width -= cutLeft;
    part.srcY += cutTop;
    part.dstY += cutTop;
    part.height -= cutTop;
    part.width = std::min(part.width, target.width - part.dstX);
    part.height = std::min(part.height, target.height - part.dstY);
    return part.width > 0 && part.height > 0;
}

// The hidden map's darkening of one pixel at a level 0 (black) to 7 (unchanged), component by
// component; bit 15 of a 5-5-5 pixel stays as it was.
uint16_t darken(const FogMap& map, uint16_t d, int level, bool rgb555) {
    if (rgb555) {
        const int r = (d >> 10) & 31, g = (d >> 5) & 31, b = d & 31;
        return static_cast<uint16_t>((d & 0x8000) | map.darkLevel5(r, level) << 10 | map.darkLevel5(g, level) << 5 |
                                     map.darkLevel5(b, level));
    }
    const int r = d >> 11, g = (d >> 5) & 63, b = d & 31;
    return static_cast<uint16_t>(map.darkLevel5(r, level) << 11 | map.darkLevel6(g, level) << 5 | map.darkLevel5(b, level));
}

// Draws one piece of a block over a part of it.
void drawPiece(FogMap& map, FogLayer layer, int code, BlockPart part, const FogTarget& target) {
    if (!clipToTarget(part, target)) return;
    if (layer == FogLayer::HiddenMap && code == kFogPieceCovered) {
        for (int v = 0; v < part.height; ++v) std::fill_n(target.row(part.dstY + v) + part.dstX, part.width, uint16_t{0});
        return;
    }
    const FogPieceEntry& entry = map.pieceEntry(code);
    if (!map.pictureSlot(entry.picture).loaded && !map.loadFogPicture(entry.picture)) return;
    const FogPicture* picture = map.pictureSlot(entry.picture).picture.get();
    // A picture smaller than a block would be read outside its pixels, mirrored or not.
    if (!picture || !picture->pixels || picture->width < kFogBlockWidth || picture->height < kFogBlockHeight) return;

    const GreyShadeTable* grey = map.greyShadeTable();
    if (grey && grey->rgb555 != target.rgb555) grey = nullptr;  // a table of the other format would miscolour
    // Per value 0-7 the shade level it draws with.
    int levels[8];
    for (int p = 0; p < 8; ++p) {
        const int shade = entry.inverted ? 7 - p : p;
        levels[p] = layer == FogLayer::FogOfWar ? shade / 2 : shade;
    }
    const int pictureWidth = picture->width;
    const int stepX = entry.mirrorX ? -1 : 1;
    for (int v = 0; v < part.height; ++v) {
        const int sv = part.srcY + v;
        const int pv = entry.mirrorY ? picture->height - 1 - sv : sv;
        const int pu = entry.mirrorX ? pictureWidth - 1 - part.srcX : part.srcX;
        const uint8_t* src = &picture->pixels[static_cast<size_t>(pv) * static_cast<size_t>(pictureWidth) + static_cast<size_t>(pu)];
        uint16_t* dst = target.row(part.dstY + v) + part.dstX;
        for (int u = 0; u < part.width; ++u, src += stepX) {
            const uint8_t p = *src;
            if (p >= 8) {
                dst[u] = picture->colours[p];
            } else if (layer == FogLayer::FogOfWar) {
                if (grey) dst[u] = grey->entries[dst[u]][levels[p]];
            } else {
                dst[u] = darken(map, dst[u], levels[p], target.rgb555);
            }
        }
    }
}

}  // namespace

int FogMap::fogRunCode(int start, int end) {
    if (start < 0 || start > 7 || end < 0 || end > 7) return -1;
    return kRunCodes[start][end];
}

FogBlockPieces FogMap::selectFogPieces(const uint8_t (&ring)[8]) {
    FogBlockPieces pieces;
    auto append = [&pieces](int start, int end) {
        if (pieces.count < kFogMaxPieces) pieces.codes[pieces.count++] = static_cast<int16_t>(kRunCodes[start][end]);
    };
    int open = -1, firstEnd = -1;
    bool anyClear = false, anyCovered = false;
    for (int position = 0; position < 8; ++position) {
        if (!ring[position]) {
            anyCovered = true;
            if (open < 0) open = position;
            continue;
        }
        anyClear = true;
        if (open < 0) continue;
        append(open, position);
        if (firstEnd < 0) firstEnd = position;
        open = -1;
    }
    if (!anyClear || !anyCovered) {
        pieces.codes[0] = static_cast<int16_t>(anyClear ? kFogPieceClear : kFogPieceCovered);
        pieces.count = 1;
        return pieces;
    }
    if (open >= 0) {
        // A run still open at the end goes round to position 0: when that is covered it is the
        // first run's beginning, and the two are one run.
        if (ring[0]) append(open, 0);
        else pieces.codes[0] = static_cast<int16_t>(kRunCodes[open][firstEnd]);
    }
    return pieces;
}

FogPieceEntry FogMap::fogPieceEntryOf(int i) {
    if (i < 0 || i >= kFogPieceCodes) i = kFogPieceCovered;
    if (i < 32) {
        return {static_cast<uint8_t>((i / 8) % 4), static_cast<uint8_t>((i >> 2) & 1), static_cast<uint8_t>((i >> 1) & 1),
                static_cast<uint8_t>(i & 1)};
    }
    if (i < 44) {
        const int k = i - 32;
        return {static_cast<uint8_t>(4 + (k / 4) % 4), static_cast<uint8_t>((k >> 1) & 1), 0, static_cast<uint8_t>(k & 1)};
    }
    if (i < 56) {
        const int k = i - 44;
        return {static_cast<uint8_t>(7 + (k / 4) % 4), 0, static_cast<uint8_t>((k >> 1) & 1), static_cast<uint8_t>(k & 1)};
    }
    return {kCoveredPicture, 0, 0, static_cast<uint8_t>(i == kFogPieceClear ? 1 : 0)};
}

void FogMap::buildFogPieceTable() {
    for (int i = 0; i < kFogPieceCodes; ++i) pieceTable_[i] = fogPieceEntryOf(i);
}

void FogMap::refreshFogOfWarBlocks(int x, int y, int width, int height, bool addRedraw) {
    if (!fogOfWar_ && !hiddenMap_) return;
    const BlockRange range = refreshRange(x, y, width, height, mapWidth_, mapHeight_);
    // A live tile's value; tiles off the map count as covered.
    auto live = [this](int tx, int ty) -> uint8_t { return insideMap(tx, ty) && liveGrid_[cellIndex(tx, ty)].visible ? 1 : 0; };
    for (int bx = range.firstX; bx <= range.lastX; ++bx) {
        for (int by = range.firstY; by <= range.lastY; ++by) {
            const size_t block = blockIndex(bx, by);
            if (!fogOfWarDirty_[block]) continue;
            const int left = kFogBlockTiles * bx, top = kFogBlockTiles * by;
            // The shown grid takes each tile ORed with its outer neighbours, so a clear tile also
            // clears the touching border tile of the next block and their edges meet.
            for (const Neighbours& n : kSpread) {
                const int tx = left + n.tile.dx, ty = top + n.tile.dy;
                if (!insideMap(tx, ty)) continue;
                uint8_t value = live(tx, ty);
                for (int i = 0; i < n.count; ++i) value |= live(left + n.outer[i].dx, top + n.outer[i].dy);
                shownGrid_[cellIndex(tx, ty)].visible = value;
            }
            uint8_t ring[8];
            for (int p = 0; p < 8; ++p) ring[p] = shownCell(left + ringDx_[p], top + ringDy_[p]).visible;
            storePieces(fogOfWarPieces_[block], selectFogPieces(ring), fogOfWarDirty_[block], view_, addRedraw, bx, by);
        }
    }
}

void FogMap::refreshFogBlocks(int x, int y, int width, int height, bool addRedraw) {
    if (!fogOfWar_ && !hiddenMap_) return;
    const BlockRange range = refreshRange(x, y, width, height, mapWidth_, mapHeight_);
    // 1. The dirty blocks take the live grid's explored bytes.
    for (int bx = range.firstX; bx <= range.lastX; ++bx) {
        for (int by = range.firstY; by <= range.lastY; ++by) {
            if (!hiddenMapDirty_[blockIndex(bx, by)]) continue;
            for (const Neighbours& n : kSpread) {
                const int tx = kFogBlockTiles * bx + n.tile.dx, ty = kFogBlockTiles * by + n.tile.dy;
                if (insideMap(tx, ty)) shownGrid_[cellIndex(tx, ty)].explored = liveGrid_[cellIndex(tx, ty)].explored;
            }
        }
    }
    // 2. Then each spreads in place in the shown grid and chooses its pieces.
    auto shown = [this](int tx, int ty) -> uint8_t { return insideMap(tx, ty) && shownGrid_[cellIndex(tx, ty)].explored ? 1 : 0; };
    for (int bx = range.firstX; bx <= range.lastX; ++bx) {
        for (int by = range.firstY; by <= range.lastY; ++by) {
            const size_t block = blockIndex(bx, by);
            if (!hiddenMapDirty_[block]) continue;
            const int left = kFogBlockTiles * bx, top = kFogBlockTiles * by;
            for (const Neighbours& n : kSpread) {
                const int tx = left + n.tile.dx, ty = top + n.tile.dy;
                if (!insideMap(tx, ty) || n.count == 0) continue;
                uint8_t value = shown(tx, ty);
                for (int i = 0; i < n.count; ++i) value |= shown(left + n.outer[i].dx, top + n.outer[i].dy);
                shownGrid_[cellIndex(tx, ty)].explored = value;
            }
            uint8_t ring[8];
            for (int p = 0; p < 8; ++p) ring[p] = shownCell(left + ringDx_[p], top + ringDy_[p]).explored;
            storePieces(hiddenMapPieces_[block], selectFogPieces(ring), hiddenMapDirty_[block], view_, addRedraw, bx, by);
        }
    }
}

void FogMap::resetHiddenMapLayer() {
    if (!fogOfWar_ && !hiddenMap_) return;
    for (int bx = 0; bx < blocksWide_; ++bx) {
        for (int by = 0; by < blocksHigh_; ++by) {
            hiddenMapPieces_[blockIndex(bx, by)].count = 0;
            hiddenMapDirty_[blockIndex(bx, by)] = 1;
        }
    }
    noteAllMarked();
    for (int x = 0; x < mapWidth_; ++x) {
        for (int y = 0; y < mapHeight_; ++y) {
            liveGrid_[cellIndex(x, y)].explored = 0;
            shownGrid_[cellIndex(x, y)].explored = 0;
        }
    }
    refreshFogBlocks(0, 0, mapWidth_, mapHeight_, true);
}

namespace {

// Walks the blocks under a view rectangle (null: the whole view) and hands each block's part
// inside it to `drawBlock` (bx, by, part). The rectangle is cut to the view, so nothing is drawn
// outside it.
template <typename DrawBlock>
void walkBlocks(const FogMap& map, const ViewRect* rect, DrawBlock&& drawBlock) {
    const GameView* view = map.view();
    if (!view) return;
    const int viewWidth = view->viewWidthPixels(), viewHeight = view->viewHeightPixels();
    const ViewRect area = rect ? *rect : ViewRect{0, 0, viewWidth, viewHeight};
    // The size is taken before the corner is moved into the view.
    const int64_t left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int64_t right = std::min<int64_t>(left + std::min(area.width, viewWidth), viewWidth);
    const int64_t bottom = std::min<int64_t>(top + std::min(area.height, viewHeight), viewHeight);
    if (right <= left || bottom <= top) return;

    const int64_t originX = static_cast<int64_t>(view->viewX(0)) * kTileWidth, originY = static_cast<int64_t>(view->viewY(0)) * kTileHeight;
    const int64_t mapLeft = left + originX, mapTop = top + originY, mapRight = right + originX, mapBottom = bottom + originY;
    if (mapLeft < 0 || mapTop < 0) return;
    const int lastX = static_cast<int>(std::min<int64_t>(mapRight / kFogBlockWidth, map.blocksWide() - 1));
    const int lastY = static_cast<int>(std::min<int64_t>(mapBottom / kFogBlockHeight, map.blocksHigh() - 1));
    const ViewRect& place = view->viewRect();
    for (int bx = static_cast<int>(mapLeft / kFogBlockWidth); bx <= lastX; ++bx) {
        const int64_t blockLeft = static_cast<int64_t>(bx) * kFogBlockWidth;
        const int64_t srcX = std::max<int64_t>(mapLeft - blockLeft, 0), endX = std::min<int64_t>(mapRight - blockLeft, kFogBlockWidth);
        if (endX <= srcX) continue;  // an empty part at a block border
        for (int by = static_cast<int>(mapTop / kFogBlockHeight); by <= lastY; ++by) {
            const int64_t blockTop = static_cast<int64_t>(by) * kFogBlockHeight;
            const int64_t srcY = std::max<int64_t>(mapTop - blockTop, 0), endY = std::min<int64_t>(mapBottom - blockTop, kFogBlockHeight);
            if (endY <= srcY) continue;
            BlockPart part;
            part.bx = bx;
            part.by = by;
            part.srcX = static_cast<int>(srcX);
            part.srcY = static_cast<int>(srcY);
            part.width = static_cast<int>(endX - srcX);
            part.height = static_cast<int>(endY - srcY);
            part.dstX = static_cast<int>(blockLeft + srcX - originX) + place.x;
            part.dstY = static_cast<int>(blockTop + srcY - originY) + place.y;
            drawBlock(part);
        }
    }
}

}  // namespace

void FogMap::drawFogOfWarPass(const ViewRect* rect) {
    if (!fogOfWar_) return;
    FogTarget target;
    if (!target.locked()) return;
    walkBlocks(*this, rect, [&](const BlockPart& part) {
        const FogBlockPieces& fog = fogOfWarPieces(part.bx, part.by);
        if (fog.count == 0 || fog.codes[0] == kFogPieceClear || fog.codes[0] == kFogPieceCovered) return;  // terrain greys 56
        if (hiddenMap_) {
            const FogBlockPieces& hidden = hiddenMapPieces(part.bx, part.by);
            if (hidden.count > 0 && hidden.codes[0] == kFogPieceCovered) return;  // black over it
            // The hidden map's black edge covers the same edge.
            if (fog.count == 1 && hidden.count == 1 && hidden.codes[0] == fog.codes[0]) return;
        }
        for (int i = 0; i < fog.count; ++i) drawPiece(*this, FogLayer::FogOfWar, fog.codes[i], part, target);
    });
}

void FogMap::drawHiddenMapPass(const ViewRect* rect) {
    if (!hiddenMap_) return;
    FogTarget target;
    if (!target.locked()) return;
    walkBlocks(*this, rect, [&](const BlockPart& part) {
        const FogBlockPieces& hidden = hiddenMapPieces(part.bx, part.by);
        if (hidden.count == 0 || hidden.codes[0] == kFogPieceClear) return;
        for (int i = 0; i < hidden.count; ++i) drawPiece(*this, FogLayer::HiddenMap, hidden.codes[i], part, target);
    });
}

int FogMap::fogStateOfRect(int x, int y, int width, int height) const {
    if (!fogOfWar_) return 0;
    // Tiles outside the grid are covered; one of them stands for all, which keeps the walk short.
    auto clampTile = [this](int64_t t) { return static_cast<int>(std::clamp<int64_t>(t, -1, gridSize_)); };
    const int firstX = clampTile(x / kTileWidth), firstY = clampTile(y / kTileHeight);
    const int lastX = clampTile((static_cast<int64_t>(x) + width) / kTileWidth);
    const int lastY = clampTile((static_cast<int64_t>(y) + height) / kTileHeight);
    int state = -1;
    for (int tx = firstX; tx <= lastX; ++tx) {
        for (int ty = firstY; ty <= lastY; ++ty) {
            const int covered = shownCell(tx, ty).visible ? 0 : 1;
            if (state < 0) state = covered;
            else if (state != covered) return 2;
        }
    }
    return state == 1 ? 1 : 0;
}

bool FogMap::blockWhollyUnseen(int tileX, int tileY) const {
    if (!fogOfWar_ || tileX < 0 || tileY < 0) return false;
    const int bx = tileX / kFogBlockTiles, by = tileY / kFogBlockTiles;
    if (bx >= blocksWide_ || by >= blocksHigh_) return false;
    const FogBlockPieces& pieces = fogOfWarPieces(bx, by);
    return pieces.count == 1 && pieces.codes[0] == kFogPieceCovered;
}

}  // namespace view
