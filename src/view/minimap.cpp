// The minimap's layers: opening and closing, the sampled terrain and masks, the view box, the
// unit, building and feature icon layers, the editor's marker layers and the thumbnail chunk.
#include "view/minimap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/app_globals.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/feature_packs.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/unit.h"

namespace view {

namespace {

// Tiles along one map edge, indexed by size class. Classes 4 and 5 are not in rising order here: 4
// is 384 and 5 is 320, while the earlier revision has them swapped. A class number therefore means
// nothing without the revision.
constexpr int kTilesOfClass[kMinimapSizeClasses] = {64, 128, 192, 256, 384, 320, 448, 512};
constexpr int kTilesOfClassEarlier[kMinimapSizeClasses] = {64, 128, 192, 256, 320, 384, 448, 512};
// Also the highest valid side and colour number, so the tables sized or looped by it hold seven
// entries, 0-6.
constexpr int kNeutralColour = 6;

// View box columns 64, 128, 192, 256, 320, 384 by screen width 1600, 1280, 1024, other.
struct BoxSize {
    int width, height;
};
// The position of a map size here is the column used in kBoxTable, so both must keep the same
// order.
constexpr int kBoxColumnTiles[6] = {64, 128, 192, 256, 320, 384};
constexpr BoxSize kBoxTable[4][6] = {
    {{100, 82}, {50, 40}, {33, 26}, {25, 20}, {20, 16}, {16, 13}},
    {{80, 65}, {40, 32}, {26, 21}, {20, 16}, {16, 13}, {15, 10}},
    {{64, 52}, {32, 26}, {21, 17}, {16, 13}, {13, 10}, {10, 8}},
    {{50, 38}, {25, 19}, {16, 12}, {12, 9}, {10, 7}, {8, 6}},
};

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

gfx::Display* display() { return core::appGlobals().display; }

// A graphic locked for the time of a drawing; unlocked when it goes. A surface smaller than
// the size asked for (the minimap's by default) is not taken.
class LayerLock {
public:
    // The size is tested before locking, so a refused graphic never needs unlocking. Refusal and a
    // failed lock both leave pixels_ null, and callers must ask locked() before they use row().
    LayerLock(gfx::Display& d, int slot, int minWidth = kMinimapSize, int minHeight = kMinimapSize) : display_(d), slot_(slot) {
        int width = 0, height = 0;
        if (!d.graphicSize(slot, width, height) || width < minWidth || height < minHeight) return;
        int pitch = 0;
        pixels_ = d.lockGraphic(slot, nullptr, &pitch);
        pitch_ = pitch;
    }
    ~LayerLock() {
        if (pixels_) display_.unlockGraphic(slot_);
    }
    // A copy would unlock the same slot a second time when it goes.
    LayerLock(const LayerLock&) = delete;
    LayerLock& operator=(const LayerLock&) = delete;

    bool locked() const { return pixels_ != nullptr; }
    // The pitch counts bytes, not pixels, so the row is found on a byte pointer and only then read
    // as 16-bit pixels.
    uint16_t* row(int y) const { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels_) + static_cast<ptrdiff_t>(y) * pitch_); }
    int pitch() const { return pitch_; }

private:
    gfx::Display& display_;
    int slot_;
    uint16_t* pixels_ = nullptr;
    int pitch_ = 0;
};

// The display while the minimap is open, else null.
gfx::Display* openDisplay() {
    // Both tests matter: after a close that failed to unload a slot, open is still set but the
    // base pixels are gone, and drawing must be refused.
    const MinimapState& state = minimapState();
    gfx::Display* d = display();
    return state.open && state.basePixels && d ? d : nullptr;
}

// Valid only while the minimap is open, because it reads through the lock on the base layer that
// openMinimap takes and closeMinimap releases.
const uint16_t* baseRow(int y) {
    const MinimapState& state = minimapState();
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(state.basePixels) + static_cast<ptrdiff_t>(y) * state.basePitch);
}

// Every overlay starts from the blank base layer: one block copy when both are packed rows.
void copyBase(const LayerLock& layer) {
    const MinimapState& state = minimapState();
    constexpr int kRowBytes = kMinimapSize * 2;
    // One block copy is right only when neither surface pads its rows: 128 pixels of 2 bytes make
    // a pitch of exactly 256. With any other pitch the rows would land shifted, so they are copied
    // one by one.
    if (layer.pitch() == kRowBytes && state.basePitch == kRowBytes) {
        std::memcpy(layer.row(0), state.basePixels, kMinimapLayerBytes);
        return;
    }
    for (int y = 0; y < kMinimapSize; ++y) std::memcpy(layer.row(y), baseRow(y), kRowBytes);
}

// A tile's minimap pixel on one axis, moved back so that a mark of `size` pixels stays inside.
int markPosition(int tile, int tiles, int size) {
    // The product is taken in 64 bits before dividing. Tile 255 of 256 gives 255 * 128 / 256 =
    // 127, and a mark of 4 pixels is then moved back to 124. The tile count must not be zero,
    // which holds for every class openMinimap accepts.
    const int64_t p = static_cast<int64_t>(tile) * kMinimapSize / tiles;
    return static_cast<int>(std::clamp<int64_t>(p, 0, kMinimapSize - size));
}

// Nothing is clipped here; x and y must already leave room for the mark, as the positions from
// markPosition do.
void fillMark(const LayerLock& layer, int x, int y, int size, uint16_t colour) {
    for (int dy = 0; dy < size; ++dy) {
        uint16_t* row = layer.row(y + dy);
        for (int dx = 0; dx < size; ++dx) row[x + dx] = colour;
    }
}

// The colour number a side is drawn in: its player header's colour for sides 0-5, the neutral
// colour for the neutral side and for anything that is not a colour.
int colourNumberOfSide(int side) {
    if (side < 0 || side > 5) return kNeutralColour;
    const int colour = game::playerHeader(side).colour;
    return colour >= 0 && colour <= kNeutralColour ? colour : kNeutralColour;
}

// The colours of the sides for one drawing; a side outside 0-6 is drawn as the neutral side.
class SideColourTable {
public:
    // The player headers are read once, here, so a mark costs only an array lookup. Build a new
    // table for each drawing, or a changed player colour will not show.
    SideColourTable() {
        const MinimapColours& colours = minimapState().colours;
        for (int side = 0; side <= kNeutralColour; ++side) {
            const int number = colourNumberOfSide(side);
            plain_[side] = colours.side[number];
            named_[side] = colours.named[number];
        }
    }
    uint16_t of(int side, bool named) const {
        const int s = side >= 0 && side <= kNeutralColour ? side : kNeutralColour;
        return named ? named_[s] : plain_[s];
    }

private:
    uint16_t plain_[kNeutralColour + 1] = {};
    uint16_t named_[kNeutralColour + 1] = {};
};

// Figures are visited row by row, so where marks overlap the later figure wins. The link to the
// next figure is read after visit returns, so visit must not remove or free the figure it is
// given.
template <typename Visit>
void forEachFigure(Visit visit) {
    const world::FigureMap* map = world::figureMap();
    if (!map) return;
    for (int row = 0; row < map->figureRowCount(); ++row) {
        for (world::Figure* f = map->firstFigureInRow(row); f; f = f->rowNext) visit(*f);
    }
}

// Without a fog map every tile counts as visible.
bool tileVisible(int x, int y) {
    const FogMap* fog = fogMap();
    return !fog || fog->isTileVisible(x, y);
}

// The footprint size of a building's type (its width in cells); 0 when the type is unknown.
int buildingFootprintSize(const world::Building& building, rules::TypeCode code) {
    const rules::TypeTables& tables = rules::typeTables();
    // The stored index is used only when the table entry at that place carries the same code.
    // Otherwise the type is searched for by its code.
    if (building.typeIndex >= 0 && building.typeIndex < tables.buildingCount && tables.buildings[building.typeIndex].code == code)
        return tables.buildings[building.typeIndex].footprint.width;
    const rules::BuildingType* type = rules::findBuildingType(code);
    return type ? type->footprint.width : 0;
}

// The kind whose colour a resource building shows: the first when it produces it, else the
// third, the second, the fourth, and the first when none.
int resourceColourKind(const world::BuildingStats& stats) {
    // The order of this list is the priority. Rates of 0, 5, 3, 0 give kind 2, because it is asked
    // before kind 1.
    for (int kind : {0, 2, 1, 3})
        if (stats.resourceRate[kind] > 0) return kind;
    return 0;
}

// All components come back as 0-31. Green has six bits in the 5-6-5 format, so its lowest bit is
// dropped to put it on the same scale as the other two.
int split5(uint16_t c, bool rgb555, int component) {
    switch (component) {
        case 0: return rgb555 ? c >> 10 & 31 : c >> 11 & 31;
        case 1: return rgb555 ? c >> 5 & 31 : (c >> 5 & 63) >> 1;
        default: return c & 31;
    }
}

// Takes components of 0-31 and does not mask them, so a larger value would spill into its
// neighbour. White (31, 31, 31) becomes 0xFFFF in 5-5-5, where the top bit is set, and 0xFFDF in
// 5-6-5, where green's lowest bit stays clear.
uint16_t pack5(int red, int green, int blue, bool rgb555) {
    return rgb555 ? static_cast<uint16_t>(0x8000 | red << 10 | green << 5 | blue)
                  : static_cast<uint16_t>(red << 11 | green << 6 | blue);
}

// Average colours of the tiles met in one drawing, by type and source rectangle.
using TileColourCache = std::unordered_map<uint64_t, uint16_t>;

// Finds the part of the tileset image that the tile shows and averages its pixels. The answer is
// 0xFFFF when there is no view, block or usable image. The cache may be null for a single
// question.
uint16_t tileColour(int x, int y, TileColourCache* cache) {
    GameView* view = gameView();
    if (!view || x < 0 || y < 0) return 0xFFFF;
    TerrainSystem& terrain = view->terrain();
    const MapBlock* block = terrain.block(x / kBlockTiles, y / kBlockTiles);
    if (!block) return 0xFFFF;
    const int index = block->index;
    // A tileset image is treated as four quadrants numbered left to right, then top to bottom: 1
    // and 3 are on the right, 2 and 3 below. The block's quadrant shifts the source rectangle
    // accordingly.
    const bool right = block->quadrant == 1 || block->quadrant == 3;
    const bool lower = block->quadrant == 2 || block->quadrant == 3;
    const int srcX = x % kBlockTiles * kTileWidth + (right ? kQuadrantWidth : 0);
    const int srcY = y % kBlockTiles * kTileHeight + (lower ? kQuadrantHeight : 0);
    // Type index, source column and source row each get their own 16 bits or more, so different
    // tiles cannot share a key while the source positions stay below 65536. The index is narrowed
    // first so that a negative one cannot fill the upper bits.
    const uint64_t key = static_cast<uint64_t>(static_cast<uint16_t>(index)) << 32 | static_cast<uint64_t>(srcX) << 16 | static_cast<uint64_t>(srcY);
    if (cache) {
        const auto found = cache->find(key);
        if (found != cache->end()) return found->second;
    }
    uint16_t colour = 0xFFFF;
    const TilesetImage* image = terrain.tileTilesetImage(index);
    const PaletteSet* palettes = terrain.paletteSetOf(index);
    // A tileset smaller than the tile's source rectangle has no colour for it.
    if (image && palettes && srcX + kTileWidth <= image->width && srcY + kTileHeight <= image->height &&
        image->pixels.size() >= static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) {
        const bool rgb555 = minimapState().rgb555;
        // The average is taken from the first palette of the set, whatever the tile's place on the
        // map.
        const uint16_t* palette = palettes->palettes[0];
        int sums[3] = {};
        for (int row = 0; row < kTileHeight; ++row) {
            const uint8_t* src = &image->pixels[static_cast<size_t>(srcY + row) * static_cast<size_t>(image->width) + static_cast<size_t>(srcX)];
            for (int column = 0; column < kTileWidth; ++column) {
                const uint16_t c = palette[src[column]];
                for (int k = 0; k < 3; ++k) sums[k] += split5(c, rgb555, k);
            }
        }
        constexpr int kPixels = kTileWidth * kTileHeight;
        // The division rounds down, and an average of values 0-31 stays in that range, as pack5
        // needs.
        colour = pack5(sums[0] / kPixels, sums[1] / kPixels, sums[2] / kPixels, rgb555);
    }
    // A tile without a usable image is remembered too, so its 0xFFFF is not worked out again in
    // the same drawing.
    if (cache) cache->emplace(key, colour);
    return colour;
}

// Whether the sampling layers draw for the open size class in this revision.
bool terrainDrawn() {
    // Class 6 is 448 tiles, a size minimapSampledTile has no rule for. The earlier revision stops
    // after its class 4, which is 320 tiles there.
    const int sizeClass = minimapState().sizeClass;
    return sizeClass != 6 && (!earlierRevision() || sizeClass <= 4);
}
bool masksDrawn() {
    // The earlier revision stops one class sooner than for the terrain, so its 320-tile maps have
    // terrain but neither hidden map nor fog.
    const int sizeClass = minimapState().sizeClass;
    return sizeClass != 6 && (!earlierRevision() || sizeClass <= 3);
}

// Calls visit(px, py, tileX, tileY) for every pixel of the sampling and its tile on the map.
template <typename Visit>
void forEachSampledPixel(Visit visit) {
    const int tiles = minimapState().tiles;
    for (int py = 0; py < kMinimapSize; ++py) {
        const int ty = minimapSampledTile(tiles, py);
        // A negative tile depends on the map size alone, so an unsupported size ends at the first
        // pixel and visit is never called.
        if (ty < 0) return;
        for (int px = 0; px < kMinimapSize; ++px) {
            const int tx = minimapSampledTile(tiles, px);
            if (tx < 0) return;
            visit(px, py, tx, ty);
        }
    }
}

// Draws 4 by 4 marks for editor sprites in one of two ways. With colourMarkers, the fourth letter
// of the code picks a side colour; without it, only codes starting with three E's are drawn, in
// one fixed colour.
void editorSpriteMarks(const LayerLock& layer, bool colourMarkers) {
    const MinimapState& state = minimapState();
    forEachFigure([&](const world::Figure& f) {
        if (f.type != world::kEditorSprite) return;
        uint16_t colour = state.colours.markerSprite;
        if (colourMarkers) {
            // A letter's place in this string is the index of its colour, so the order must match
            // the side colours: G or g is at 2 and takes side[2].
            static constexpr char kLetters[] = "RBGPKY";
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rules::typeCodeLetter(f.code, 3))));
            // The zero test is needed because strchr also finds the terminating zero, which would
            // make a missing letter look like index 6.
            const char* found = letter ? std::strchr(kLetters, letter) : nullptr;
            if (!found) return;
            colour = state.colours.side[found - kLetters];
        } else {
            for (int i = 0; i < 3; ++i)
                if (rules::typeCodeLetter(f.code, i) != 'E') return;
        }
        fillMark(layer, markPosition(f.tileX, state.tiles, 4), markPosition(f.tileY, state.tiles, 4), 4, colour);
    });
}

// An overlay layer redrawn from the blank base: false while the minimap is closed or when the
// layer cannot be locked; otherwise draw(display, layer)'s answer.
template <typename Draw>
bool redrawOverlay(int slot, Draw draw) {
    // The layer stays locked while draw runs and is unlocked on return. Since the base is copied
    // first, a draw that returns early still leaves a blank layer, not last time's marks.
    gfx::Display* d = openDisplay();
    if (!d) return false;
    const LayerLock layer(*d, slot);
    if (!layer.locked()) return false;
    copyBase(layer);
    return draw(*d, layer);
}

}  // namespace

MinimapColours minimapColours(bool rgb555) {
    MinimapColours c;
    // In these tables row 0 holds 5-6-5 values and row 1 holds 5-5-5 values with the top bit set.
    // Columns are colour numbers, or resource kinds in the last table.
    static constexpr uint16_t kSide[2][7] = {{0xF800, 0x001F, 0x07E0, 0xA01F, 0x0000, 0xD466, 0x6228},
                                             {0xFC00, 0x801F, 0x83E0, 0xD01F, 0x8000, 0xEA26, 0xB108}};
    static constexpr uint16_t kNamed[2][7] = {{0xFC31, 0x5B5F, 0x4D29, 0xBBBC, 0x4A46, 0xFD48, 0x7B2C},
                                              {0xFE11, 0xADBF, 0xA689, 0xDDDC, 0xA526, 0xFEA8, 0xBD8C}};
    static constexpr uint16_t kResource[2][4] = {{0xC605, 0xC65F, 0x2594, 0x8C51}, {0xE305, 0xE33F, 0x92D4, 0xC631}};
    const int f = rgb555 ? 1 : 0;
    std::copy(std::begin(kSide[f]), std::end(kSide[f]), c.side);
    std::copy(std::begin(kNamed[f]), std::end(kNamed[f]), c.named);
    std::copy(std::begin(kResource[f]), std::end(kResource[f]), c.resource);
    c.questSite = rgb555 ? 0xFFFF : 0xFFDF;
    c.viewBox = rgb555 ? 0x83E0 : 0x07E0;
    c.unexplored = rgb555 ? 0x8000 : 0x0000;
    // The drawing code compares pixels with this value exactly, so it must match the key colour in
    // the icon graphics for the same format.
    c.transparent = rgb555 ? 0xFC1F : 0xF81F;
    c.markerSprite = rgb555 ? 0xB19F : 0x633F;
    return c;
}

// One state shared by all the layers, created on first use.
MinimapState& minimapState() {
    static MinimapState state;
    return state;
}

int minimapTilesOfClass(int sizeClass) {
    if (sizeClass < 0 || sizeClass >= kMinimapSizeClasses) return 0;
    return earlierRevision() ? kTilesOfClassEarlier[sizeClass] : kTilesOfClass[sizeClass];
}

void minimapViewBoxSize(int screenWidth, int tiles, int& width, int& height) {
    // Any width other than the three listed takes the last row, the smallest boxes.
    const int row = screenWidth == 1600 ? 0 : screenWidth == 1280 ? 1 : screenWidth == 1024 ? 2 : 3;
    // The earlier revision knows the columns 64, 128 and 192 only; every other size is 256's.
    if (earlierRevision() && tiles != 64 && tiles != 128 && tiles != 192) tiles = 256;
    for (int column = 0; column < 6; ++column) {
        if (kBoxColumnTiles[column] == tiles) {
            width = kBoxTable[row][column].width;
            height = kBoxTable[row][column].height;
            return;
        }
    }
    // 448 and 512 tiles: half of the box for 256.
    width = kBoxTable[row][3].width / 2;
    // On a 1024-pixel screen the 256 column is 16 by 13, so these large maps get 8 by 6 after
    // rounding down.
    height = kBoxTable[row][3].height / 2;
}

int minimapSampledTile(int tiles, int p) {
    switch (tiles) {
        case 64: return p / 2;
        case 128: return p;
        // Pixels 0, 1, 2, 3 show tiles 0, 1, 3, 4, and pixel 127 shows tile 190.
        case 192: return p / 2 * 3 + p % 2;  // two of every three: the third dropped
        case 256: return p * 2;
        // Two of every five: the first and the fourth, the first tile of each pixel's span at
        // the map scale (tiles 0-2 lie on the even pixel, 3-4 on the odd one), so a sampled tile
        // shows where its units are plotted.
        case 320: return p / 2 * 5 + (p % 2 ? 3 : 0);
        case 384: return p * 3;
        case 512: return p * 4;
        // 448 tiles ends up here, as it would need three and a half tiles per pixel.
        default: return -1;
    }
}

uint16_t minimapTileColour(int x, int y) { return tileColour(x, y, nullptr); }

bool openMinimap(int sizeClass, int screenX, int screenY) {
    MinimapState& state = minimapState();
    // An open minimap keeps its class and screen position, whatever is passed now. Close it first
    // to change them.
    if (state.open) return true;
    // The class indexes the size tables: anything outside 0-7 is refused before a slot is loaded.
    if (sizeClass < 0 || sizeClass >= kMinimapSizeClasses) return false;
    gfx::Display* d = display();
    if (!d) return false;
    for (int slot : kMinimapSlots)
        if (!d->loadGraphic(slot)) return false;
    int width = 0, height = 0;
    if (!d->graphicSize(kMinimapBaseSlot, width, height) || width < kMinimapSize || height < kMinimapSize) return false;
    int pitch = 0;
    // This lock is held until closeMinimap, so that every overlay can copy from the base without
    // locking it again.
    uint16_t* base = d->lockGraphic(kMinimapBaseSlot, nullptr, &pitch);
    if (!base) return false;
    state.basePixels = base;
    state.basePitch = pitch;
    state.layerBytes = kMinimapLayerBytes;
    state.sizeClass = sizeClass;
    state.tiles = minimapTilesOfClass(sizeClass);
    // The order counts here: the box size needs the tile count set just above, and the colours and
    // grey table need the pixel format read next.
    minimapViewBoxSize(d->screenWidth(), state.tiles, state.boxWidth, state.boxHeight);
    state.rgb555 = d->isRgb555();
    state.colours = minimapColours(state.rgb555);
    state.greyShades = sharedGreyShadeTable(state.rgb555);
    state.open = true;
    state.screenX = screenX;
    state.screenY = screenY;
    return true;
}

bool closeMinimap() {
    MinimapState& state = minimapState();
    gfx::Display* d = display();
    // The base must be unlocked before its slot is unloaded. Clearing the pointer afterwards keeps
    // a second call from unlocking it twice.
    if (d && state.basePixels) d->unlockGraphic(kMinimapBaseSlot);
    state.basePixels = nullptr;
    state.basePitch = 0;
    if (!state.open) return true;
    state.greyShades.reset();
    if (d) {
        // A failed unload returns with open still set, so a later call tries the slots again.
        // Until then openDisplay answers null and nothing is drawn.
        for (int slot : kMinimapSlots)
            if (!d->unloadGraphic(slot)) return false;
    }
    state.open = false;
    return true;
}

bool drawMinimapTerrain(bool on, int x, int y, int width, int height) {
    // Switched off counts as success, and the layer keeps its old pixels.
    if (!on) return true;
    gfx::Display* d = openDisplay();
    if (!d) return false;
    // Unlike the overlays, this layer is not reset from the base. Pixels outside the asked
    // rectangle keep their colours, which is what makes a partial redraw possible.
    const LayerLock layer(*d, kMinimapTerrainSlot);
    if (!layer.locked()) return false;
    if (!terrainDrawn()) return true;
    const MinimapState& state = minimapState();
    const GameView* view = gameView();
    // Without a game view the map size is 0 and no pixel is touched.
    const int mapWidth = std::min(state.tiles, view ? view->mapWidth() : 0);
    const int mapHeight = std::min(state.tiles, view ? view->mapHeight() : 0);
    int x0 = 0, y0 = 0, x1 = mapWidth, y1 = mapHeight;
    // The rectangle is in tiles, and a single -1 among the four values means the whole map.
    if (x != -1 && y != -1 && width != -1 && height != -1) {
        x0 = std::max(x, 0);
        y0 = std::max(y, 0);
        // The sum is taken in 64 bits so that a very large width is cut to the map edge and does
        // not wrap around.
        x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + width, mapWidth));
        y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + height, mapHeight));
    }
    // Lives for this call only, so no colour outlasts a change of tileset.
    TileColourCache cache;
    forEachSampledPixel([&](int px, int py, int tx, int ty) {
        // Only sampled tiles can match. On a 256-tile map the even tiles are sampled, so a
        // rectangle covering just column 5 changes nothing.
        if (tx < x0 || tx >= x1 || ty < y0 || ty >= y1) return;
        layer.row(py)[px] = tileColour(tx, ty, &cache);
    });
    return true;
}

bool drawMinimapViewBox(int centreX, int centreY) {
    gfx::Display* d = openDisplay();
    if (!d) return false;
    const LayerLock layer(*d, kMinimapViewBoxSlot);
    if (!layer.locked()) return false;
    const MinimapState& state = minimapState();
    // Filling the whole layer also removes the box drawn last time.
    for (int y = 0; y < kMinimapSize; ++y) std::fill_n(layer.row(y), kMinimapSize, state.colours.transparent);
    const auto start = [&](int centre, int size) {
        // Centres the box, then keeps it off the last row and column. With 256 tiles and a width
        // of 16, centre 128 gives 64 - 8 = 56. Centre 250 gives 117, which would end past the
        // edge, so it becomes 127 - 16 = 111 and the box covers 111-126.
        int64_t first = static_cast<int64_t>(centre) * kMinimapSize / state.tiles - size / 2;
        if (first < 0) first = 0;
        if (first + size >= kMinimapSize) first = kMinimapSize - 1 - size;
        return static_cast<int>(std::max<int64_t>(first, 0));
    };
    const int width = std::clamp(state.boxWidth, 0, kMinimapSize - 1);
    const int height = std::clamp(state.boxHeight, 0, kMinimapSize - 1);
    if (width < 1 || height < 1) return true;
    const int left = start(centreX, width), top = start(centreY, height);
    const uint16_t colour = state.colours.viewBox;
    std::fill_n(layer.row(top) + left, width, colour);
    // The first and last rows are drawn whole, so the sides need only the rows between them. For a
    // height of 1 or 2 this loop does nothing.
    for (int y = top + 1; y < top + height - 1; ++y) {
        layer.row(y)[left] = colour;
        layer.row(y)[left + width - 1] = colour;
    }
    std::fill_n(layer.row(top + height - 1) + left, width, colour);
    return true;
}

bool drawMinimapUnits() {
    return redrawOverlay(kMinimapUnitsSlot, [&](gfx::Display&, const LayerLock& layer) {
        const MinimapState& state = minimapState();
        const int local = net::localSide();
        const bool earlier = earlierRevision();
        const SideColourTable sides;
        forEachFigure([&](const world::Figure& f) {
            if (!f.owner || f.owner->kind != world::kUnit) return;
            const auto& unit = static_cast<const world::Unit&>(*f.owner);
            if (unit.isDead()) return;
            const bool hidden = unit.concealed != 0;
            // A unit inside something is left out, unless it is concealed and belongs to the local
            // side.
            if (unit.inside && !(hidden && unit.side == local)) return;
            const int side = unit.stats.side;
            // Concealed units are drawn for their own side only.
            if (hidden && side != local) return;
            if (earlier && unit.isCreature()) return;
            // A unit with a name of its own gets the named shade of its side's colour.
            const uint16_t colour = sides.of(side, unit.stats.name[0] != 0);
            fillMark(layer, markPosition(f.tileX, state.tiles, 2), markPosition(f.tileY, state.tiles, 2), 2, colour);
        });
        return true;
    });
}

bool drawMinimapBuildings(bool skip) {
    // Skipping also leaves out the updates of what the local player has seen, made in the loop
    // below.
    if (skip) return true;
    return redrawOverlay(kMinimapBuildingsSlot, [&](gfx::Display&, const LayerLock& layer) {
        const MinimapState& state = minimapState();
        const int local = net::localSide();
        const SideColourTable sides;
        // The figure is not const because this drawing also records state: the side last seen on
        // the building and whether the figure was ever seen. These change only when the layer is
        // really drawn.
        forEachFigure([&](world::Figure& f) {
            if (!f.owner || f.owner->kind != world::kBuilding) return;
            auto& building = static_cast<world::Building&>(*f.owner);
            const bool seenNow = f.seen != 0 || tileVisible(f.tileX, f.tileY);
            const int ownerSide = building.stats.player;
            // What the local player last saw of the building stays until it is seen again.
            if (seenNow || ownerSide == local) building.shownSide = static_cast<int16_t>(ownerSide);
            // Once set here it is not cleared by this drawing, so a building stays on the minimap
            // after the fog returns.
            if (seenNow) f.everSeen = 1;
            if (!f.everSeen) return;
            // Marks use the remembered side, so a building that changes hands out of sight keeps
            // its old colour until it is seen again.
            const int shown = building.shownSide;
            const bool named = building.stats.customName[0] != 0;
            int size = 1;
            if (building.producesResources() || building.isQuestSite()) {
                size = 4;
            } else {
                const int footprint = buildingFootprintSize(building, f.code);
                // Footprints of 2 and 3 give 2 pixels, 4 and above give 4. An unknown type has
                // footprint 0 and still gets one pixel.
                size = footprint >= 4 ? 4 : footprint >= 2 ? 2 : 1;
            }
            const int x = markPosition(f.tileX, state.tiles, size), y = markPosition(f.tileY, state.tiles, size);
            if (building.producesResources()) {
                const uint16_t plain = sides.of(shown, false);
                const uint16_t resource = state.colours.resource[resourceColourKind(building.stats)];
                for (int dy = 0; dy < 4; ++dy) {
                    uint16_t* row = layer.row(y + dy);
                    // Splits the square along a diagonal: the rows start with 3, 2, 1 and 0 pixels
                    // of the side's colour, and the rest shows the resource.
                    for (int dx = 0; dx < 4; ++dx) row[x + dx] = dx < 3 - dy ? plain : resource;
                }
            } else if (building.isQuestSite()) {
                fillMark(layer, x, y, 4, state.colours.questSite);
            } else {
                fillMark(layer, x, y, size, sides.of(shown, named));
            }
        });
        return true;
    });
}

bool drawMinimapFeatureIcons() {
    return redrawOverlay(kMinimapFeaturesSlot, [&](gfx::Display& d, const LayerLock& layer) {
        const MinimapState& state = minimapState();
        // The icon strips are locked only when a feature needs them.
        std::unique_ptr<LayerLock> strips[2];
        // Remembers an attempt even when it failed, so a missing strip is not tried again for each
        // feature. A strip that was locked stays so until the whole drawing ends.
        bool tried[2] = {};
        const auto strip = [&](int which, int slot, int w, int h) -> const LayerLock* {
            if (!tried[which]) {
                tried[which] = true;
                strips[which] = std::make_unique<LayerLock>(d, slot, w, h);
            }
            return strips[which]->locked() ? strips[which].get() : nullptr;
        };
        forEachFigure([&](const world::Figure& f) {
            if (!f.owner || f.owner->kind != world::kFeature) return;
            // 1-8 are small icons and 10-20 large ones. Any other number, 9 included, has no icon
            // and the feature is skipped.
            const int number = rules::featureIconOfCode(f.code);
            int w = 0, h = 0, sx = 0;
            const LayerLock* icons = nullptr;
            if (number >= 1 && number <= 8) {
                w = h = 5;
                sx = (number - 1) * 5;
                icons = strip(1, kMinimapSmallIconSlot, 8 * 5, 5);
            } else if (number >= 10 && number <= 20) {
                w = 10;
                h = 8;
                // Icons lie side by side in the strip, so number 12 starts at column 20.
                sx = (number - 10) * 10;
                icons = strip(0, kMinimapLargeIconSlot, 11 * 10, 8);
            }
            if (!icons) return;
            // Unlike the marks of the other layers, an icon is cropped at the edge and not moved
            // back, so markPosition is not used.
            const int64_t px64 = static_cast<int64_t>(f.tileX) * kMinimapSize / state.tiles;
            const int64_t py64 = static_cast<int64_t>(f.tileY) * kMinimapSize / state.tiles;
            if (px64 < 0 || py64 < 0 || px64 >= kMinimapSize || py64 >= kMinimapSize) return;
            const int px = static_cast<int>(px64), py = static_cast<int>(py64);
            // An icon that would reach column or row 127 ends at 126 and keeps its right or bottom part.
            int sy = 0;
            // At column 124 a 5-pixel icon is 124 + 4 - 126 = 2 too long: it skips its first two
            // columns and fills 124-126.
            const int overX = std::max(0, px + w - 1 - (kMinimapSize - 2));
            const int overY = std::max(0, py + h - 1 - (kMinimapSize - 2));
            sx += overX;
            sy += overY;
            w -= overX;
            h -= overY;
            // An icon starting at 127 loses its full width or height and is not drawn.
            if (w < 1 || h < 1) return;
            const uint16_t key = state.colours.transparent;
            for (int dy = 0; dy < h; ++dy) {
                const uint16_t* src = icons->row(sy + dy) + sx;
                uint16_t* dst = layer.row(py + dy) + px;
                for (int dx = 0; dx < w; ++dx)
                    if (src[dx] != key) dst[dx] = src[dx];
            }
        });
        return true;
    });
}

bool drawMinimapHiddenMap() {
    return redrawOverlay(kMinimapHiddenMapSlot, [&](gfx::Display&, const LayerLock& layer) {
        // Classes without sampling keep the blank base, and this counts as success.
        if (!masksDrawn()) return true;
        const FogMap* fog = fogMap();
        if (!fog) return true;
        const uint16_t unexplored = minimapState().colours.unexplored;
        forEachSampledPixel([&](int px, int py, int tx, int ty) {
            if (!fog->isTileExplored(tx, ty)) layer.row(py)[px] = unexplored;
        });
        return true;
    });
}

bool drawMinimapFogOfWar() {
    return redrawOverlay(kMinimapFogOfWarSlot, [&](gfx::Display& d, const LayerLock& layer) {
        if (!masksDrawn()) return true;
        const FogMap* fog = fogMap();
        // Without the grey table a fogged pixel stays transparent.
        const GreyShadeTable* grey = minimapState().greyShades.get();
        if (!fog || !grey) return true;
        // The fog pixels are made from the terrain layer, so the terrain must be drawn before this
        // and the fog drawn again after it changes.
        const LayerLock terrain(d, kMinimapTerrainSlot);
        if (!terrain.locked()) return false;
        forEachSampledPixel([&](int px, int py, int tx, int ty) {
            // The terrain pixel's value is itself the index into the grey table, so both must be
            // in the same pixel format. Visible tiles keep the blank base.
            if (!fog->isCellVisible(tx, ty)) layer.row(py)[px] = grey->entries[terrain.row(py)[px]][0];
        });
        return true;
    });
}

bool drawMinimapMarkerSprites() {
    return redrawOverlay(kMinimapMarkerSpritesSlot, [&](gfx::Display&, const LayerLock& layer) {
        editorSpriteMarks(layer, false);
        return true;
    });
}

bool drawMinimapColourMarkers() {
    return redrawOverlay(kMinimapColourMarkersSlot, [&](gfx::Display&, const LayerLock& layer) {
        editorSpriteMarks(layer, true);
        return true;
    });
}

void markMinimapDirty() {
    // Only asks for the screen area to be refreshed, at the position given to openMinimap; no
    // layer is redrawn here.
    const MinimapState& state = minimapState();
    gfx::Display* d = display();
    if (state.open && d) d->invalidateRect(state.screenX, state.screenY, kMinimapSize, kMinimapSize);
}

// Lays the feature icons over the terrain and writes the picture as a tagged chunk. It reads those
// two layers as they stand, so they must have been drawn before.
bool writeMinimapThumbnail(platform::File& file) {
    gfx::Display* d = openDisplay();
    if (!d || !d->loadGraphic(kMinimapThumbnailSlot)) return false;
    const MinimapState& state = minimapState();
    std::vector<uint8_t> chunk;
    chunk.reserve(kMinimapThumbnailLength);
    {
        // The three locks belong to this inner block and are released before the file is written.
        const LayerLock thumbnail(*d, kMinimapThumbnailSlot);
        const LayerLock terrain(*d, kMinimapTerrainSlot);
        const LayerLock features(*d, kMinimapFeaturesSlot);
        if (!thumbnail.locked() || !terrain.locked() || !features.locked()) return false;
        const uint16_t key = state.colours.transparent;
        for (int y = 0; y < kMinimapSize; ++y) {
            uint16_t* row = thumbnail.row(y);
            const uint16_t* ground = terrain.row(y);
            const uint16_t* icons = features.row(y);
            for (int x = 0; x < kMinimapSize; ++x) row[x] = icons[x] != key ? icons[x] : ground[x];
        }
        platform::ByteWriter out(chunk);
        out.u32(kMinimapThumbnailTag);
        out.u32(kMinimapThumbnailLength);
        for (int y = 0; y < kMinimapSize; ++y) {
            const uint16_t* row = thumbnail.row(y);
            for (int x = 0; x < kMinimapSize; ++x) {
                const uint16_t c = row[x];
                const int red = split5(c, state.rgb555, 0);
                // Green is taken with all six bits in 5-6-5, as split5 would drop the lowest one.
                const int green = state.rgb555 ? c >> 5 & 31 : c >> 5 & 63;
                // Bytes go out as blue, green, red. Each component is shifted to the top of its
                // byte, so a full 5-bit value of 31 becomes 248 and a full 6-bit value of 63
                // becomes 252.
                out.u8(static_cast<uint8_t>((c & 31) << 3));
                out.u8(static_cast<uint8_t>(state.rgb555 ? green << 3 : green << 2));
                out.u8(static_cast<uint8_t>(red << 3));
            }
        }
    }
    // A partial write counts as failure.
    return file.write(chunk.data(), chunk.size()) == static_cast<int64_t>(chunk.size());
}

}  // namespace view
