#pragma once
// The map's ground: terrain types (20 x 20-tile pieces of ground with per-tile height, kind and
// walkability and a tileset picture of up to nine frames), the map blocks of 10 x 10 tiles that
// each show one quadrant of a type, the tileset pictures loaded on demand under a memory budget,
// their palettes in eight lighting variants, water and ground animation, the drawing of the
// view's terrain and the editor's fitting of terrain edges.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/feature_packs.h"

namespace view {

class GameView;
struct ViewRect;

constexpr int kTerrainTypeSlots = 4096;
constexpr int kSharedPaletteSets = 128;
constexpr int kTerrainTypeBytes = 1652;  // a ".ter" entry and a type record
constexpr int kTerrainTiles = 20;        // a type is 20 x 20 tiles
constexpr int kTerrainFrames = 9;
constexpr int kWaterFrameCount = 9;      // the frame count that marks water
constexpr int kTerrainPalettes = 8;
constexpr int kQuadrantWidth = 320;      // pixels of one quadrant of a tileset frame
constexpr int kQuadrantHeight = 240;
constexpr int kWaterPhases = 13;
constexpr int kTerrainArchiveNameSize = 32;
constexpr uint32_t kAgeingPeriodMs = 10000;
constexpr uint32_t kWaterStepMs = 200;

// The frame a water block shows in each water phase: 0, 1, 2, 3, 2, 1, 2, 3, 2, 1, 0, 0, 1.
int waterFrameOfPhase(int phase);
// The four letters as a code, the first in the low byte ("TGX0").
uint32_t terrainCodeOf(const char* letters);
// The map blocks that `setMapBlock` sets for a type of this size kind, counted across and down
// from the block of its tile: 1 x 1 for kind 0, 2 x 1 for kind 2, 1 x 2 for kind 3 and 2 x 2 for
// any other kind (the block grid's edge may cut them).
void mapBlockSpan(int sizeKind, int& across, int& down);

struct TileAttributes {
    uint8_t height = 0;
    uint8_t kind = 0;
    uint8_t walkable = 0;
    uint8_t unused = 0;
};

// The 8-bit picture of a terrain type: palette indexes, top row first, width bytes per row.
struct TilesetImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

struct TerrainType {
    uint32_t code = 0;  // four letters, the first in the low byte
    TileAttributes tiles[kTerrainTiles][kTerrainTiles] = {};  // [x][y]
    uint8_t loaded = 0;      // run time: the tileset is loaded
    uint8_t animated = 0;
    uint8_t frameCount = 0;  // 9: water
    uint8_t sizeKind = 0;    // 0 one block, 1 two by two, 2 two wide, 3 two high
    int16_t age = 0;         // run time: ten-second steps since the tileset was used
    int32_t durations[kTerrainFrames] = {};
    std::unique_ptr<TilesetImage> image;  // run time
};

// Reads a ".ter" record (at least kTerrainTypeBytes bytes; the run-time fields start cleared).
// False for a short record or a frame count above 9; a frame count of 0 is taken as 1.
bool decodeTerrainType(const uint8_t* data, size_t size, TerrainType& out);

// A tileset bitmap as read from its entry: 8 bits per pixel, the 256 colours as 0xRRGGBB, the
// pixels top row first.
struct TilesetBitmap {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t colours[256] = {};
    std::vector<uint8_t> pixels;
};
// Reads a whole tileset bitmap entry: "BM", the file and information headers, an 8-bit picture,
// the colour table and rows (bottom first, each padded to 4 bytes), all within `size`. False
// for anything else, without touching `out`'s pixels.
bool decodeTilesetBitmap(const uint8_t* data, size_t size, TilesetBitmap& out);

struct TerrainPackParams {
    int16_t group = 0;
    int16_t cornerCode = 0;
    int16_t codes[12] = {};  // north, north-east, east, ... north-west (12 with twelveCodes)
    uint8_t fit = 0;
    uint8_t useInFit = 0;
    uint8_t twelveCodes = 0;
};

struct MapBlock {
    uint32_t code = 0;
    int16_t index = 0;
    uint8_t quadrant = 0;  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    uint8_t animated = 0;
    uint8_t frame = 0;
    uint8_t frameCount = 0;
    uint8_t unused = 0;
    uint8_t sizeKind = 0;
    uint32_t nextFrameTime = 0;
};

// Eight palettes of 256 colours in the back buffer's format: 0 the file's colours, 1-7 the
// lighting and fog variants.
struct PaletteSet {
    uint8_t converted = 0;
    uint16_t palettes[kTerrainPalettes][256] = {};
};

// Palette 0 from the 256 colours of a tileset (0xRRGGBB) and palettes 1-7 derived from it with
// the pixel effect routines of the given format; marks the set converted.
void convertPaletteSet(PaletteSet& set, const uint32_t colours[256], bool rgb555);

// Colour j (0-14) of team colour ramp r (0-7) in the given format.
uint16_t teamColourRampColour(int ramp, int j, bool rgb555);
// The team colour ramps of the sprite drawing, built once per program run in the back buffer's
// format (gfx::teamColourRamps); later calls do nothing.
void buildTeamColourRamps(bool rgb555);

// Loads the terrain types of the terrain packs (it is the packs' loader, so rules::loadTerrainPacks
// hands it every tile), keeps the map blocks, answers tile queries, loads and draws tilesets.
class TerrainSystem : public rules::TerrainTypeLoader {
public:
    explicit TerrainSystem(GameView& view);
    ~TerrainSystem() override;
    TerrainSystem(const TerrainSystem&) = delete;
    TerrainSystem& operator=(const TerrainSystem&) = delete;

    // --- loading ------------------------------------------------------------------------------
    // Reads "<name>.ter" of the archive into type `index` (0-4095) with its palette choice
    // (sharedPalette 0-127 unless ownPalette) and pack parameters (8 codes, 12 with twelveCodes).
    bool loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette,
                         int group, int cornerCode, const int16_t* codes, bool fit, bool useInFit,
                         bool twelveCodes) override;
    bool reloadTerrainTypes();
    bool setPictureBudget(int32_t bytes);
    int16_t findTerrainType(uint32_t code) const;
    int terrainTypeCount() const { return count_; }
    // Clears every type record, own palette, shared palette's converted flag and map block.
    void clearAll();

    // --- map blocks ---------------------------------------------------------------------------
    bool setMapBlock(int x, int y, int index);
    void resolveMapBlockTypes();
    void resetMapTerrain();
    void prepareMapBlocks();
    void smoothMapBlocks();
    void setTileGrid(bool on);
    // The block at block column bx, row by; null outside the grid. Whoever changes a block's
    // type through it calls resolveMapBlockTypes after (which counts a height change).
    MapBlock* block(int bx, int by);
    const MapBlock* block(int bx, int by) const;

    // --- tile queries (0 for a tile outside the block grid) -----------------------------------
    int tileHeight(int x, int y) const;
    uint8_t tileTerrainKind(int x, int y) const;
    int tileWalkable(int x, int y) const;
    uint32_t tileTerrainCode(int x, int y) const;
    int tileTerrainIndex(int x, int y) const;
    int tileQuadrant(int x, int y) const;
    int terrainSizeKind(int index) const;
    // Counts the changes that may have changed a tile's height (types loaded or cleared, blocks
    // set or resolved); the line of sight remembers what it found while the count stays.
    uint32_t heightChanges() const { return heightChanges_; }
    const TilesetImage* tileTilesetImage(int index);

    // --- pictures and drawing -----------------------------------------------------------------
    bool ensureTileset(int index);
    // Reads a tileset bitmap from an open archive entry handle into type `index`'s image under
    // the picture budget, evicting the oldest pictures when needed.
    bool readTilesetBitmap(int32_t entry, int index);
    // The same from the entry's bytes.
    bool readTilesetBitmapBytes(const uint8_t* data, size_t size, int index);
    // Draws the terrain under a view rectangle, or the whole view for null.
    void drawTerrain(const ViewRect* rect);
    // Copies a rectangle of type `index`'s tileset through its palette to back-buffer point
    // (dstX, dstY) (the view's pixels at the view rectangle's place); locks graphic slot 0 itself.
    bool drawTerrainPiece(int index, int srcX, int srcY, int width, int height, int dstX, int dstY,
                          bool transparent, int fogMode);
    void animateTerrain(uint32_t now);

    // --- state read by tests and the view ----------------------------------------------------
    const TerrainType* type(int index) const;
    const TerrainPackParams* packParams(int index) const;
    const PaletteSet* paletteSetOf(int index) const;
    const std::string& archiveOf(int index) const;
    int sharedPaletteOf(int index) const;
    int32_t pictureBudget() const { return budget_; }
    int32_t pictureBytesUsed() const { return bytesUsed_; }
    // The fog pictures count against the same budget: their bytes added or (negative) given back.
    void addPictureBytes(int32_t bytes) { bytesUsed_ = bytesUsed_ + bytes < 0 ? 0 : bytesUsed_ + bytes; }
    int waterPhase() const { return waterPhase_; }
    void resetWaterPhase() {
        waterPhase_ = 0;
        nextWaterStep_ = 0;
    }
    void setNextAgeingTime(uint32_t time) { nextAgeing_ = time; }
    uint32_t nextAgeingTime() const { return nextAgeing_; }

private:
    struct PieceTarget;
    TerrainType* typeAt(int index);
    PaletteSet* paletteSetFor(int index);
    const MapBlock* blockOfTile(int x, int y) const;  // null outside the grid
    const TileAttributes* tileAt(int x, int y) const;
    // Calls fn(block, quadrant, bx, by) for the other blocks that a type of `sizeKind` at (bx, by) covers.
    template <typename Fn>
    void forOtherQuadrants(int bx, int by, int sizeKind, Fn fn);
    void freeImage(TerrainType& type);
    bool evictOldestImage();
    void clearTypes();
    bool drawPiece(const PieceTarget& target, int index, int srcX, int srcY, int width, int height, int dstX, int dstY,
                   bool transparent, int fogMode);

    GameView& view_;
    int16_t count_ = 0;
    std::vector<TerrainType> types_;              // kTerrainTypeSlots
    std::vector<std::string> archives_;           // the archive of each type
    std::vector<TerrainPackParams> params_;
    std::vector<MapBlock> blocks_;                // blockGrid x blockGrid, by column then row
    std::vector<PaletteSet> shared_;              // kSharedPaletteSets
    std::vector<std::unique_ptr<PaletteSet>> own_;
    std::vector<uint8_t> sharedChoice_;
    int32_t budget_ = 0;
    int32_t bytesUsed_ = 0;
    uint32_t nextAgeing_ = 0;
    int16_t waterPhase_ = 0;
    uint32_t nextWaterStep_ = 0;
    uint32_t heightChanges_ = 0;
};

template <typename Fn>
void TerrainSystem::forOtherQuadrants(int bx, int by, int sizeKind, Fn fn) {
    int across = 1, down = 1;
    mapBlockSpan(sizeKind, across, down);
    for (int dy = 0; dy < down; ++dy) {
        for (int dx = 0; dx < across; ++dx) {
            if (dx == 0 && dy == 0) continue;
            if (MapBlock* b = block(bx + dx, by + dy)) fn(*b, static_cast<uint8_t>(dx + 2 * dy), bx + dx, by + dy);
        }
    }
}

}  // namespace view
