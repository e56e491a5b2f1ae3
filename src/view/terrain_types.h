#pragma once
// The map's ground: terrain types (20 x 20-tile pieces of ground with per-tile height, kind and
// walkability and a tileset picture of up to nine frames), the map blocks of 10 x 10 tiles that
// each show one quadrant of a type, the tileset pictures loaded on demand under a memory budget,
// their palettes in eight lighting variants, water and ground animation, the drawing of the
// view's terrain and the editor's fitting of terrain edges.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The team colour ramps of the sprite drawing, built once per program run in the back buffer's
// format (gfx::teamColourRamps).
void buildTeamColourRamps(bool rgb555);

class TerrainSystem {
public:
    explicit TerrainSystem(GameView& view);
    ~TerrainSystem();
    TerrainSystem(const TerrainSystem&) = delete;
    TerrainSystem& operator=(const TerrainSystem&) = delete;

    // --- loading ------------------------------------------------------------------------------
    bool loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette,
                         int group, int cornerCode, const int16_t* codes, bool fit, bool useInFit, bool twelveCodes);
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
    // The block at block column bx, row by; null outside the grid.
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
    const TilesetImage* tileTilesetImage(int index);

    // --- pictures and drawing -----------------------------------------------------------------
    bool ensureTileset(int index);
    // Reads a tileset bitmap from an open archive entry handle.
    bool readTilesetBitmap(int32_t entry, int index);
    // Draws the terrain under a view rectangle, or the whole view for null.
    void drawTerrain(const ViewRect* rect);
    bool drawTerrainPiece(int index, int srcX, int srcY, int width, int height, int dstX, int dstY,
                          bool transparent, int fogMode);
    void animateTerrain(uint32_t now);

    // --- state read by tests and the view ----------------------------------------------------
    const TerrainType* type(int index) const;
    const TerrainPackParams* packParams(int index) const;
    const PaletteSet* paletteSetOf(int index) const;
    int32_t pictureBudget() const { return budget_; }
    int32_t pictureBytesUsed() const { return bytesUsed_; }
    int waterPhase() const { return waterPhase_; }
    void resetWaterPhase() {
        waterPhase_ = 0;
        nextWaterStep_ = 0;
    }
    void setNextAgeingTime(uint32_t time) { nextAgeing_ = time; }

private:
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
};

}  // namespace view
