// Drawing the view's terrain through the tileset palettes, and the ageing and animation step.
#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "gfx/sprite_set.h"
#include "platform/surfaces.h"
#include "view/back_buffer_lock.h"
#include "view/game_view.h"
#include "view/render_hooks.h"
#include "view/terrain_types.h"

#include <algorithm>
#include <vector>

namespace view {

namespace {

constexpr int kGridLineLastRow = 450;  // the editor's block grid stops above the control panel

// Rounds down for negative a too, for a positive b. With b = 4, a = -1 gives -((1 + 3) / 4) = -1
// and a = -5 gives -2, where plain division would give 0 and -1 and merge the tile left of the
// view with tile 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The frame stride of a size kind: two blocks high kinds stack their frames 480 pixels apart.
int frameStride(int sizeKind) { return sizeKind == 1 || sizeKind == 3 ? 2 * kQuadrantHeight : kQuadrantHeight; }

// Real-time comparison that survives the wrap of the 32-bit millisecond clock; 0 is always due.
bool reached(uint32_t now, uint32_t when) { return when == 0 || static_cast<int32_t>(now - when) >= 0; }

// May be null; animateTerrain tests for that before it reads the minimised flag.
gfx::Display* display() { return core::appGlobals().display; }

}  // namespace

// The locked back buffer a piece is drawn into, with the view's place for the fog's tiles.
struct TerrainSystem::PieceTarget : BackBufferLock {};

// Copies one rectangle of a type's picture into the locked back buffer. srcX and srcY are picture
// pixels, dstX and dstY back buffer pixels. Fog mode 1 draws with the grey palette, mode 2 picks
// grey or lit per tile, and other modes use the lighting palette. Returns false when the tileset
// is not available or clipping leaves nothing.
bool TerrainSystem::drawPiece(const PieceTarget& target, int index, int srcX, int srcY, int width, int height, int dstX,
                              int dstY, bool transparent, int fogMode) {
    // ensureTileset has to succeed before the image is dereferenced below, because
    // setPictureBudget drops the pictures of all types.
    if (width < 1 || height < 1 || !ensureTileset(index)) return false;
    const TilesetImage& image = *types_[static_cast<size_t>(index)].image;
    const PaletteSet& set = *paletteSetFor(index);
    const int lighting = std::clamp<int>(gfx::mainSpriteSet().defaultPalette, 0, kTerrainPalettes - 1);
    // Keeps the lowest bit of the lighting palette and sets the next two, so the result is 6 or 7:
    // lighting 3 gives 7, lighting 4 gives 6.
    const int greyPalette = (lighting & 1) | 6;
    const int firstPalette = fogMode == 1 ? greyPalette : lighting;
    // Both grid flags are taken from the source position as passed in, since the clipping below
    // moves it. A multiple of the quadrant size means the piece starts exactly on a block's edge.
    const bool gridTop = view_.tileGrid() && srcY >= 0 && srcY % kQuadrantHeight == 0;
    const bool gridLeft = view_.tileGrid() && srcX >= 0 && srcX % kQuadrantWidth == 0;

    // Clip the source to the picture and the destination to the back buffer, moving the other
    // side by what is cut.
    const int cutLeft = std::max({0, -srcX, -dstX});
    // The larger overhang counts for both sides: srcY = -3 with dstY = -5 cuts 5 rows, leaving
    // srcY = 2 and dstY = 0.
    const int cutTop = std::max({0, -srcY, -dstY});
    srcX += cutLeft;
    dstX += cutLeft;
    width -= cutLeft;
    srcY += cutTop;
    dstY += cutTop;
    height -= cutTop;
    // Source and destination starts are at least 0 by now, so only the right and bottom ends
    // remain to be limited. A piece lying wholly outside ends with a size below 1 and is refused
    // before any pixel pointer is formed.
    width = std::min({width, image.width - srcX, target.width - dstX});
    height = std::min({height, image.height - srcY, target.height - dstY});
    if (width < 1 || height < 1) return false;

    const ViewRect& viewRect = view_.viewRect();
    const int left = view_.viewX(0), top = view_.viewY(0);
    const RenderHooks& hooks = renderHooks();
    std::vector<const uint16_t*> tilePalettes;  // fog mode 2: one palette per tile column
    int paletteRow = -1;
    // Measured after clipping, so entry 0 of tilePalettes belongs to the tile that holds the first
    // pixel drawn.
    const int firstColumn = floorDiv(dstX - viewRect.x, kTileWidth);
    for (int row = 0; row < height; ++row) {
        const int y = dstY + row;
        const uint8_t* src = &image.pixels[static_cast<size_t>(srcY + row) * static_cast<size_t>(image.width) + static_cast<size_t>(srcX)];
        // The pitch counts bytes, so the row is found on a byte pointer; dstX is added after the
        // cast back because it counts 16-bit pixels.
        uint16_t* dst = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(target.pixels) + static_cast<ptrdiff_t>(y) * target.pitch) + dstX;
        if (fogMode == 2) {
            const int tileRow = floorDiv(y - viewRect.y, kTileHeight);
            // The palettes are chosen again only when the pixel row enters another tile row, so
            // the fog hook is asked once per tile and not once per pixel.
            if (tileRow != paletteRow) {
                paletteRow = tileRow;
                const int lastColumn = floorDiv(dstX + width - 1 - viewRect.x, kTileWidth);
                tilePalettes.clear();
                for (int column = firstColumn; column <= lastColumn; ++column) {
                    const bool unseen = hooks.blockWhollyUnseen(left + column, top + tileRow);
                    tilePalettes.push_back(set.palettes[unseen ? greyPalette : lighting]);
                }
            }
            for (int x = 0; x < width; ++x) {
                const uint8_t value = src[x];
                // Value 255 is a hole only in transparent pieces; in the others it is looked up in
                // the palette like the rest.
                if (transparent && value == 255) continue;
                const int column = floorDiv(dstX + x - viewRect.x, kTileWidth) - firstColumn;
                dst[x] = tilePalettes[static_cast<size_t>(column)][value];
            }
            continue;
        }
        const uint16_t* palette = set.palettes[firstPalette];
        if (transparent) {
            for (int x = 0; x < width; ++x) {
                if (src[x] != 255) dst[x] = palette[src[x]];
            }
        } else {
            for (int x = 0; x < width; ++x) dst[x] = palette[src[x]];
        }
    }

    // The editor's block grid: a black top row at a block's top, a black left column at its left
    // edge (above the control panel).
    const uint16_t black = gfx::buildColour(0, 0, 0, target.rgb555);
    auto rowAt = [&](int y) {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(target.pixels) + static_cast<ptrdiff_t>(y) * target.pitch);
    };
    // If the top was cut, the first row drawn is not the block's edge and gets no line. The left
    // column follows the same rule.
    if (gridTop && cutTop == 0) std::fill(rowAt(dstY) + dstX, rowAt(dstY) + dstX + width, black);
    if (gridLeft && cutLeft == 0) {
        for (int row = 0; row < height && dstY + row < kGridLineLastRow; ++row) rowAt(dstY + row)[dstX] = black;
    }
    return true;
}

// Takes the back buffer lock for this one piece, whereas drawTerrain holds a single lock for all
// its blocks. An empty size returns before the lock is taken.
bool TerrainSystem::drawTerrainPiece(int index, int srcX, int srcY, int width, int height, int dstX, int dstY,
                                     bool transparent, int fogMode) {
    if (width < 1 || height < 1) return false;
    const PieceTarget target;
    return target.locked() && drawPiece(target, index, srcX, srcY, width, height, dstX, dstY, transparent, fogMode);
}

// Redraws the blocks under a rectangle given in pixels relative to the view, or the whole view for
// null. The area is clipped to the view, turned into a range of blocks, and each block's visible
// part goes to drawPiece with its frame and fog mode.
void TerrainSystem::drawTerrain(const ViewRect* rect) {
    const ViewRect& viewRect = view_.viewRect();
    ViewRect area = rect ? *rect : ViewRect{0, 0, viewRect.width, viewRect.height};
    const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.width, viewRect.width), y1 = std::min(area.y + area.height, viewRect.height);
    if (x1 <= x0 || y1 <= y0) return;

    const PieceTarget target;
    if (!target.locked()) return;

    const int grid = view_.blockGrid();
    const int left = view_.viewX(0), top = view_.viewY(0);
    // Goes from pixels to tiles to blocks: with left = kBlockTiles + 1 and x0 = 0 the first column
    // is 1. The last column uses x1 - 1 because x1 is exclusive; otherwise an area ending on a
    // block's edge would take in the next block.
    const int firstColumn = std::max(0, floorDiv(left + x0 / kTileWidth, kBlockTiles));
    const int lastColumn = std::min(grid - 1, floorDiv(left + (x1 - 1) / kTileWidth, kBlockTiles));
    const int firstRow = std::max(0, floorDiv(top + y0 / kTileHeight, kBlockTiles));
    const int lastRow = std::min(grid - 1, floorDiv(top + (y1 - 1) / kTileHeight, kBlockTiles));
    const RenderHooks& hooks = renderHooks();
    const bool fog = hooks.fogOfWarOn();
    for (int by = firstRow; by <= lastRow; ++by) {
        for (int bx = firstColumn; bx <= lastColumn; ++bx) {
            const MapBlock& b = *block(bx, by);
            // A block whose index lies outside the type table is skipped, and its pixels stay as
            // they were.
            if (!type(b.index)) continue;
            // A type's picture can span up to four blocks. Quadrants 1 and 3 show its right half,
            // 2 and 3 its lower half.
            int srcX = b.quadrant == 1 || b.quadrant == 3 ? kQuadrantWidth : 0;
            int srcY = b.quadrant == 2 || b.quadrant == 3 ? kQuadrantHeight : 0;
            if (b.animated) {
                // The block's frame fields may come from a map file: a frame outside its count
                // shows the first frame.
                int frame = 0;
                // Water blocks take their frame from the shared phase, so they move in step and
                // their own frame field is not read here.
                if (b.frameCount == kWaterFrameCount) frame = waterFrameOfPhase(waterPhase_);
                else if (b.frame < std::max<int>(b.frameCount, 1) && b.frameCount < kWaterFrameCount) frame = b.frame;
                // The stride is added to the quadrant's offset: quadrant 2 of a two blocks high
                // kind at frame 2 starts at 1 + 2 * 2 = 5 quadrant heights.
                srcY += frame * frameStride(b.sizeKind);
            }
            const int px = (bx * kBlockTiles - left) * kTileWidth, py = (by * kBlockTiles - top) * kTileHeight;
            const int cx0 = std::max(px, x0), cy0 = std::max(py, y0);
            const int cx1 = std::min(px + kQuadrantWidth, x1), cy1 = std::min(py + kQuadrantHeight, y1);
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            // The fog hook is asked about the clipped part only, in map pixels. With the fog off,
            // mode 0 selects the lighting palette.
            const int fogMode = fog ? hooks.fogStateOfArea(left * kTileWidth + cx0, top * kTileHeight + cy0, cx1 - cx0, cy1 - cy0) : 0;
            // The source moves by as much as clipping cut from the block's left and top, and the
            // view's origin turns the position into back buffer pixels.
            drawPiece(target, b.index, srcX + cx0 - px, srcY + cy0 - py, cx1 - cx0, cy1 - cy0, viewRect.x + cx0, viewRect.y + cy0,
                      false, fogMode);
        }
    }
}

// Ages the types, advances the shared water phase and steps the frames of animated blocks near the
// view, marking the changed areas dirty. It draws nothing itself. An invalid view or a minimised
// display stops all three.
void TerrainSystem::animateTerrain(uint32_t now) {
    const gfx::Display* d = display();
    if (!view_.isGameViewValid() || (d && d->minimised)) return;
    if (reached(now, nextAgeing_)) {
        for (TerrainType& t : types_) {
            // The age stops at INT16_MAX, as one more step would not fit its 16 bits.
            if (t.age < INT16_MAX) ++t.age;
        }
        // Counted from now and not from the missed due time, so a long pause causes one ageing
        // step and no burst of them.
        nextAgeing_ = now + kAgeingPeriodMs;
    }
    // Switching the water animation off also stops the other animated blocks below; the ageing
    // above still runs.
    if (!view_.waterAnimation()) return;
    const bool stepped = nextWaterStep_ == 0 || static_cast<int32_t>(now - nextWaterStep_) > 0;
    if (stepped) {
        nextWaterStep_ = now + kWaterStepMs;
        waterPhase_ = static_cast<int16_t>(waterPhase_ >= kWaterPhases - 1 ? 0 : waterPhase_ + 1);
    }

    const int grid = view_.blockGrid();
    const int left = view_.viewX(0), top = view_.viewY(0);
    // Starts one block further left and up: only quadrant 0 is stepped, and a large kind whose
    // first quadrant lies just outside the view still reaches into it.
    const int firstColumn = std::max(0, left / kBlockTiles - 1), firstRow = std::max(0, top / kBlockTiles - 1);
    const int lastColumn = std::min(grid - 1, (left + view_.viewWidthTiles() - 1) / kBlockTiles);
    const int lastRow = std::min(grid - 1, (top + view_.viewHeightTiles() - 1) / kBlockTiles);
    auto addArea = [&](int bx, int by, int sizeKind) {
        const int w = sizeKind == 1 || sizeKind == 2 ? 2 * kQuadrantWidth : kQuadrantWidth;
        const int h = sizeKind == 1 || sizeKind == 3 ? 2 * kQuadrantHeight : kQuadrantHeight;
        view_.addDirtyRect((bx * kBlockTiles - left) * kTileWidth, (by * kBlockTiles - top) * kTileHeight, w, h, true);
    };
    for (int by = firstRow; by <= lastRow; ++by) {
        for (int bx = firstColumn; bx <= lastColumn; ++bx) {
            MapBlock& b = *block(bx, by);
            // Quadrant 0 steps for the whole picture and hands its frame to the others. Stepping
            // each quadrant would advance one picture several times.
            if (!b.animated || b.quadrant != 0) continue;
            if (b.frameCount == kWaterFrameCount) {
                if (stepped) addArea(bx, by, b.sizeKind);
                continue;
            }
            // Frame fields from a map file are checked here: no count is one, beyond nine none.
            const TerrainType* t = type(b.index);
            if (!t || b.frameCount > kTerrainFrames || !reached(now, b.nextFrameTime)) continue;
            const int count = std::max<int>(b.frameCount, 1);
            // The modulo keeps the frame below the count, so the index into the durations stays in
            // range: frame 3 of 4 goes to 0.
            b.frame = static_cast<uint8_t>((b.frame + 1) % count);
            // The waiting time is that of the frame now shown, so it is read after the step.
            b.nextFrameTime = now + static_cast<uint32_t>(t->durations[b.frame]);
            addArea(bx, by, b.sizeKind);
            const uint8_t frame = b.frame;
            // drawTerrain reads the frame of each block separately, so the other quadrants need
            // the same number or the picture would show parts of different frames.
            forOtherQuadrants(bx, by, b.sizeKind, [&](MapBlock& other, uint8_t, int ox, int oy) {
                if (ox <= lastColumn && oy <= lastRow) other.frame = frame;
            });
        }
    }
}

}  // namespace view
