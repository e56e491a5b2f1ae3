#pragma once
// What the local player knows of the map: the fog of war (tiles no own or allied viewer sees
// now are drawn grey and their figures hidden) and the hidden map (tiles never seen are drawn
// black). Either rule can be on for a game; with both off every query answers visible and every
// operation returns at once.
//
// One FogMap exists per game beside the game view (fogMap()); it is a single fixed allocation.
// It holds two grids of FogCell: the live grid, which the sight passes write (fog_sight.cpp), and
// the shown grid, which the frame refreshes block by block from the live grid for the blocks in
// and around the view (fog_draw.cpp). Blocks are 3 x 3 tiles, 96 x 72 view pixels; each block of
// each layer keeps a dirty flag and a list of up to four edge pieces, drawn from eleven soft-edged
// pictures "fog1" ... "fogB" of the effects archive (fog_pictures.cpp).
//
// Grids are columns: the cell of tile (x, y) is at x * gridSize + y, gridSize 641 (321 in the
// earlier revision). Cells outside the map, and any tile outside the grid, answer 0 in every byte.
//
// Main thread only; the line-of-sight test keeps its ray in the FogMap, so two FogMaps (two
// machines in one test) do not disturb each other.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/byte_io.h"
#include "view/redraw_list.h"
#include "view/sight_memory.h"

namespace view {

class GameView;

constexpr int kFogGridSize = 641;         // cells a side of a grid
constexpr int kFogGridSizeEarlier = 321;  // in the earlier revision
constexpr int kFogBlockTiles = 3;
constexpr int kFogBlocksMax = (kFogGridSize + kFogBlockTiles - 1) / kFogBlockTiles;  // 214 blocks a side
constexpr int kFogBlockWidth = 96;   // view pixels of a block
constexpr int kFogBlockHeight = 72;
constexpr int kFogPieceCodes = 58;
constexpr int kFogPieceCovered = 56;  // the block is wholly covered
constexpr int kFogPieceClear = 57;    // the block is wholly clear
constexpr int kFogMaxPieces = 4;
constexpr int kFogPictureCount = 11;
constexpr uint32_t kFogChunkTag = 0x43574653;  // "SFWC" read as a little-endian word
constexpr uint32_t kFogChunkLength = 8 + 2u * kFogGridSize * kFogGridSize * 4;                // 3,287,056
constexpr uint32_t kFogChunkLengthEarlier = 8 + 2u * kFogGridSizeEarlier * kFogGridSizeEarlier * 4;  // 824,336

// Sight (fog_sight.cpp).
constexpr int kSightRadiusMax = 30;
constexpr int kSightKinds = 5;           // 0 narrow cone ... 4 full circle
constexpr int kSightKindCircle = 4;
constexpr int kSightFacings = 8;
constexpr int kSightShapeCapacity = 128;  // values a run list can hold (the longest needs 125)
constexpr int kSightRayWindow = 61;       // the ray window is 61 x 61 tiles, the viewer at (30, 30)
constexpr int kSightRayCapacity = 61;     // tiles a ray can hold
constexpr int kSightHeightBonus = 6;      // buildings and high units
constexpr int kSightRegionTiles = 32;     // the mark clock keeps a time per region of 32 x 32 tiles
constexpr int kSightRegions = (kFogGridSize + kSightRegionTiles - 1) / kSightRegionTiles;  // 21 a side
constexpr int kSightEyeCap = 7;

// The fog-of-war setting of the game options: 0 off, 1 on, 2 on with line of sight.
constexpr int kFogSettingLineOfSight = 2;

struct FogCell {
    uint8_t visible = 0;    // in sight of an own or allied viewer now (fog of war)
    uint8_t explored = 0;   // seen at least once (hidden map)
    uint8_t recheck = 0;    // waiting for a viewer to confirm it
    uint8_t confirmed = 0;  // set with visible by the fog-of-war pass; only saved
};

// How a piece code is drawn: picture 0-10 (fog1 ... fog9, fogA, fogB), mirrored, inverted.
struct FogPieceEntry {
    uint8_t picture = 0;
    uint8_t mirrorX = 0;
    uint8_t mirrorY = 0;
    uint8_t inverted = 0;
};

// An 8-bit fog picture: values 0-7 shade, 8 and above are colours of its palette (converted to
// the back buffer's format).
struct FogPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;  // width x height, top row first
    uint16_t colours[256] = {};
};

struct FogPictureSlot {
    uint8_t loaded = 0;
    std::unique_ptr<FogPicture> picture;
    char name[5] = {};  // "fog1" ... "fog9", "fogA", "fogB"
    int32_t countedBytes = 0;  // what the picture counts against the view's picture budget
};

// A block's pieces in one layer; a count of 0 draws nothing.
struct FogBlockPieces {
    int16_t codes[kFogMaxPieces] = {};
    uint8_t count = 0;
};

// A sight shape: a run list over the (2R + 1) square walked column by column (see fog_sight.cpp).
struct SightShape {
    int16_t values[kSightShapeCapacity] = {};
    int16_t length = 0;  // values used, the closing 0 included
};

// The tiles a line from the viewer's tile to a target passes through, in window coordinates.
struct SightRay {
    int16_t tiles[kSightRayCapacity][2] = {};
    int32_t count = 0;
};

// The program's grey shade table: for every 16-bit colour c, [c][0] its grey, [c][1] 2/3 grey,
// [c][2] 1/3 grey, [c][3] c itself, in one pixel format. Shared by its users (the fog maps and
// the minimap); it lives while any of them holds it.
struct GreyShadeTable {
    bool rgb555 = false;
    uint16_t entries[65536][4] = {};
};
// The table for a pixel format, made on first use (null when it cannot be allocated).
std::shared_ptr<const GreyShadeTable> sharedGreyShadeTable(bool rgb555);

class FogMap {
public:
    // gridSize: kFogGridSize, or kFogGridSizeEarlier for the earlier revision. Allocate with
    // std::make_unique: the record is several megabytes.
    explicit FogMap(int gridSize = kFogGridSize);
    ~FogMap();
    FogMap(const FogMap&) = delete;
    FogMap& operator=(const FogMap&) = delete;

    // --- the record and its queries (fog_map.cpp) --------------------------------------------
    // Builds the record for the view's map: switches, tables, pictures, grids. The view must
    // outlive the FogMap.
    void constructFogMap(uint8_t fogOfWar, uint8_t hiddenMap, GameView& view);
    // Frees the fog pictures and lets go of the grey shade table.
    void destroyFogMap();
    bool fogFlagA() const { return fogOfWar_ != 0; }
    bool fogFlagB() const { return hiddenMap_ != 0; }
    // The map-revealing upgrade: both switches off for the rest of the game (the grids stay).
    void clearSwitches();
    bool isTileVisible(int x, int y) const;
    bool isCellVisible(int x, int y) const;
    bool isTileExplored(int x, int y) const;
    void resetFogGrids();
    void markFogOfWarBlocksDirty(int x, int y, int width, int height);
    void markHiddenMapBlocksDirty(int x, int y);
    // The saved-game chunk "SFWC": the 8-byte head and both grids.
    bool writeFogChunk(platform::ByteWriter& out) const;
    // Reads the two grids after the head; `chunkLength` is the head's length field, which must
    // be this revision's. False (the load fails) for another length or a short chunk.
    bool readFogChunk(platform::ByteReader& in, uint32_t chunkLength);
    // After the last chunk of a load: every block of both layers dirty, both refreshed with redraw.
    void refreshAfterLoad();

    int gridSize() const { return gridSize_; }
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    int blocksWide() const { return blocksWide_; }
    int blocksHigh() const { return blocksHigh_; }
    GameView* view() const { return view_; }
    // Cells of a tile (a zero cell for a tile outside the grid).
    const FogCell& liveCell(int x, int y) const;
    const FogCell& shownCell(int x, int y) const;
    // The tile must be inside the grid. A cell changed through it may wait again or be
    // unexplored again: the sight passes take nothing for granted after it.
    FogCell& liveCellRef(int x, int y);
    FogCell& shownCellRef(int x, int y);
    bool insideMap(int x, int y) const { return x >= 0 && y >= 0 && x < mapWidth_ && y < mapHeight_; }
    uint8_t fogOfWarDirty(int bx, int by) const { return fogOfWarDirty_[blockIndex(bx, by)]; }
    uint8_t hiddenMapDirty(int bx, int by) const { return hiddenMapDirty_[blockIndex(bx, by)]; }
    const FogBlockPieces& fogOfWarPieces(int bx, int by) const { return fogOfWarPieces_[blockIndex(bx, by)]; }
    const FogBlockPieces& hiddenMapPieces(int bx, int by) const { return hiddenMapPieces_[blockIndex(bx, by)]; }

    // --- sight and line of sight (fog_sight.cpp) ---------------------------------------------
    // A negative radius sees nothing but the viewer's tile; radii above 30 use 30; the facing is
    // taken mod 8; kinds outside 0-4 are circles (sightShape answers the same way). Coordinates
    // are tiles, any 32-bit value: a viewer further than its radius off the map sees nothing.
    // hasLineOfSight is false for a target more than 30 tiles from the viewer either way.
    bool revealSight(int x, int y, int radius, int facing, int kind, int heightBonus);
    bool refreshSight(int x, int y, int radius, int facing, int kind, int heightBonus);
    void markSightRecheck(int x, int y, int radius);
    void expireSightRechecks(int x, int y, int width, int height);
    bool hasLineOfSight(int targetX, int targetY, int viewerX, int viewerY, int heightBonus);
    int sightHeightAt(int x, int y) const;
    void buildSightShapes();
    void buildSightRays();
    const SightShape& sightShape(int kind, int radius, int facing) const;
    const SightRay& sightRay(int dx, int dy) const;
    // The passes keep what their line-of-sight walks found per viewer place (sight_memory.h)
    // while the terrain's and the movement grid's change counts stay; off, every tile is walked
    // on every pass (the grids come out the same either way). A view that answers heights of
    // its own (an override of tileHeight) calls forgetSight when its answers change.
    void setSightMemory(bool on);
    void forgetSight();
    size_t rememberedSightPlaces() const { return sightMemory_.places(); }

    // --- fog drawing (fog_draw.cpp, fog_pictures.cpp) ----------------------------------------
    void buildFogPieceTable();
    const FogPieceEntry& pieceEntry(int code) const { return pieceTable_[code]; }
    // The piece of a covered run of ring positions from `start` up to (not including) the clear
    // position `end` (both 0-7, different); -1 for start == end or a position outside 0-7.
    static int fogRunCode(int start, int end);
    // How a piece code 0-57 is drawn (the rule that fills the piece table); the covered entry 56
    // for a code outside.
    static FogPieceEntry fogPieceEntryOf(int code);
    // Chooses a block's pieces from its eight ring values (clockwise from the top-left tile;
    // 0 covered, anything else clear): one to four codes, the single 56 when all are covered,
    // the single 57 when all are clear.
    static FogBlockPieces selectFogPieces(const uint8_t (&ring)[8]);
    // Refresh the dirty blocks of a tile rectangle: the fog-of-war layer and the hidden-map layer.
    void refreshFogOfWarBlocks(int x, int y, int width, int height, bool addRedraw);
    void refreshFogBlocks(int x, int y, int width, int height, bool addRedraw);
    void resetHiddenMapLayer();
    // rect: view pixels; null for the whole view.
    void drawFogOfWarPass(const ViewRect* rect);
    void drawHiddenMapPass(const ViewRect* rect);
    // Map pixels (x, y, width, height): 0 every tile visible, 1 none, 2 mixed; 0 without fog of war.
    int fogStateOfRect(int x, int y, int width, int height) const;
    // Whether the fog-of-war block over a tile is wholly unseen (its pieces are the single 56).
    bool blockWhollyUnseen(int tileX, int tileY) const;
    bool loadFogPictures();
    bool loadFogPicture(int index);
    // Reads an 8-bit bitmap file into a picture under the view's picture budget, evicting other
    // fog pictures when needed. False for anything but a whole 8-bit bitmap of at least 96 x 72.
    bool readFogBitmap(const uint8_t* data, size_t size, FogPicture& picture);
    // Puts a picture into a slot as loaded, freeing the one it held; `countedBytes` is what the
    // reader already counted for it against the budget (given back when it is freed).
    void installFogPicture(int index, std::unique_ptr<FogPicture> picture, int32_t countedBytes = 0);
    // Frees a slot's picture and gives back what it counted against the budget.
    void freeFogPicture(int index);
    int32_t fogPictureBytes() const { return pictureBytes_; }
    void buildFogShadeTables();
    const FogPictureSlot& pictureSlot(int index) const { return fogPictures_[index]; }
    const GreyShadeTable* greyShadeTable() const { return greyShades_.get(); }
    uint8_t darkLevel5(int component, int level) const { return darkLevels5_[component][level]; }
    uint8_t darkLevel6(int component, int level) const { return darkLevels6_[component][level]; }

private:
    size_t cellIndex(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(gridSize_) + static_cast<size_t>(y); }
    bool insideGrid(int x, int y) const { return x >= 0 && y >= 0 && x < gridSize_ && y < gridSize_; }
    static size_t blockIndex(int bx, int by) { return static_cast<size_t>(bx) * kFogBlocksMax + static_cast<size_t>(by); }
    // Whether a tile counts as inside the view for the queries (both ends included).
    bool insideView(int x, int y) const;

    int gridSize_;
    GameView* view_ = nullptr;

    FogPieceEntry pieceTable_[kFogPieceCodes] = {};
    FogPictureSlot fogPictures_[kFogPictureCount];
    FogBlockPieces fogOfWarPieces_[kFogBlocksMax * kFogBlocksMax] = {};
    FogBlockPieces hiddenMapPieces_[kFogBlocksMax * kFogBlocksMax] = {};
    FogCell liveGrid_[kFogGridSize * kFogGridSize] = {};
    FogCell shownGrid_[kFogGridSize * kFogGridSize] = {};
    SightShape sightShapes_[kSightKinds][kSightRadiusMax + 1][kSightFacings] = {};
    uint8_t fogOfWar_ = 0;
    uint8_t hiddenMap_ = 0;
    uint8_t darkLevels5_[32][8] = {};
    uint8_t darkLevels6_[64][8] = {};
    SightRay sightRays_[kSightRayWindow * kSightRayWindow] = {};
    int32_t blocksWide_ = 0, blocksHigh_ = 0;
    int32_t mapWidth_ = 0, mapHeight_ = 0;
    uint8_t fogOfWarDirty_[kFogBlocksMax * kFogBlocksMax] = {};
    uint8_t hiddenMapDirty_[kFogBlocksMax * kFogBlocksMax] = {};
    uint8_t ringDx_[9] = {};
    uint8_t ringDy_[9] = {};
    std::shared_ptr<const GreyShadeTable> greyShades_;
    int32_t pictureBytes_ = 0;  // what the loaded fog pictures count against the view's budget
    // The line-of-sight test's scratch: the ray being walked and the step reached.
    const SightRay* scratchRay_ = nullptr;
    int32_t scratchStep_ = 0;
    // The line-of-sight walk with heights from heightAt(x, y) (fog_sight.cpp).
    template <typename Heights>
    bool walkLineOfSight(int targetX, int targetY, int viewerX, int viewerY, int heightBonus, Heights&& heightAt);
    // The remembered answers of a viewer place (none with the memory off), everything forgotten
    // first when the heights may have changed since the last pass.
    SightAnswers recallSight(int x, int y, int radius, int heightBonus);
    // The fog-of-war pass of a place whose waiting tiles can only have become fewer.
    bool refreshUnchanged(const SightAnswers& answers, int y, int radius);
    // Of the tiles first + i of column tileX whose bit i is set in `asked`, those that the viewer
    // at (x, y) sees (bit i again): from the answers where they hold the tile, else walked over
    // the square's heights and added to the answers.
    template <typename Heights>
    uint64_t seenAmong(const SightAnswers& answers, int tileX, int first, uint64_t asked, int x, int y,
                       int heightBonus, Heights& heights);
    // The mark clock: it ticks whenever a cell may start to wait for a recheck or become unexplored
    // again, and each region of the grid keeps the time of its last such change (everything
    // at once: everythingMarked_). A pass remembered at a time after every change to the regions
    // of its square can only find its waiting (or unexplored) tiles fewer, never others.
    void noteMarked(int firstX, int endX, int firstY, int endY);
    void noteAllMarked() { everythingMarked_ = ++markClock_; }
    bool markedSince(int x, int y, int radius, uint64_t clock) const;
    uint64_t markClock_ = 0;
    uint64_t everythingMarked_ = 0;
    uint64_t regionMarked_[kSightRegions * kSightRegions] = {};
    SightMemory sightMemory_;
    bool sightMemoryOn_ = true;
    const void* memoryGrid_ = nullptr;  // the movement grid, terrain and counts the memory holds for
    const void* memoryTerrain_ = nullptr;
    uint32_t memoryFeatureChanges_ = 0;
    uint32_t memoryHeightChanges_ = 0;
};

// The program's fog map for the running game (null when none); a test may point it at its own.
FogMap*& fogMap();
// Builds the fog map of a new or loaded game (or of the editor, both switches off) over the
// program's game view, freeing the one before; null without a game view. Freeing the game view
// frees its fog map too.
FogMap* createFogMap(uint8_t fogOfWar, uint8_t hiddenMap);
void freeFogMap();
// The local side gained the map-revealing upgrade: both switches off, every figure shown, the
// whole view redrawn.
void revealWholeMap();

}  // namespace view
