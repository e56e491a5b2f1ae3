// Terrain types, map blocks and tile queries.
#include "view/terrain_types.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "game/game_rules_state.h"
#include "platform/byte_io.h"
#include "view/game_view.h"
#include "view/view_host_services.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace view {

namespace {

constexpr int kTypeLoadProgress = 10;  // the loading screen's percentage while the types load

// The per-type tables all have kTerrainTypeSlots entries, so this one test guards the index into
// each of them.
bool validTypeIndex(int index) { return index >= 0 && index < kTerrainTypeSlots; }

// Every terrain draws its height change counts from one sequence: a terrain made where another
// one was never repeats that one's counts.
uint32_t nextHeightChange() {
    // Shared by all terrains in the process, and the first number handed out is 1. Relaxed order
    // is enough, as only the uniqueness of the numbers matters and no other data is published
    // through them.
    static std::atomic<uint32_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

// Maps the thirteen phases onto frames 0 to 3, running up and down: phase 3 gives frame 3, phase 4
// gives frame 2. A phase out of range gives frame 0.
int waterFrameOfPhase(int phase) {
    static constexpr uint8_t kFrames[kWaterPhases] = {0, 1, 2, 3, 2, 1, 2, 3, 2, 1, 0, 0, 1};
    return phase >= 0 && phase < kWaterPhases ? kFrames[phase] : 0;
}

// Packs up to four letters with the first in the lowest byte: "TGX0" gives 0x30584754. Shorter
// text leaves the upper bytes zero and null gives 0. The cast to uint8_t keeps letters above 127
// from spreading their sign into the higher bytes.
uint32_t terrainCodeOf(const char* letters) {
    uint32_t code = 0;
    for (int i = 0; i < 4 && letters && letters[i]; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    return code;
}

// In blocks across by down, kind 0 is 1 x 1, kind 2 is 2 x 1 and kind 3 is 1 x 2; kind 1 and any
// other number give 2 x 2.
void mapBlockSpan(int sizeKind, int& across, int& down) {
    across = sizeKind == 0 || sizeKind == 3 ? 1 : 2;
    down = sizeKind == 0 || sizeKind == 2 ? 1 : 2;
}

// Reads the fixed record field by field, so the order of the reads is the file's layout and must
// not change. The result is built in a local and moved out at the end, which leaves `out`
// untouched on failure.
bool decodeTerrainType(const uint8_t* data, size_t size, TerrainType& out) {
    if (!data || size < static_cast<size_t>(kTerrainTypeBytes)) return false;
    platform::ByteReader in(data, kTerrainTypeBytes);
    TerrainType type;
    type.code = in.u32();
    // The outer index is x and the inner one y, matching the tiles[tx][ty] access in tileAt.
    for (auto& column : type.tiles) {
        for (TileAttributes& tile : column) {
            tile.height = in.u8();
            tile.kind = in.u8();
            tile.walkable = in.u8();
            tile.unused = in.u8();
        }
    }
    in.skip(1);  // tileset loaded: run time
    type.animated = in.u8();
    type.frameCount = in.u8();
    type.sizeKind = in.u8();
    in.skip(2);  // age: run time
    in.skip(2);
    for (int32_t& duration : type.durations) duration = in.i32();
    in.skip(4);  // tileset image: run time
    // The frame count indexes the nine durations and the picture's frames: more than nine is
    // refused, none is one.
    if (in.failed() || type.frameCount > kTerrainFrames) return false;
    if (type.frameCount == 0) type.frameCount = 1;
    out = std::move(type);
    return true;
}

TerrainSystem::TerrainSystem(GameView& view)
    : view_(view),
      types_(kTerrainTypeSlots),
      archives_(kTerrainTypeSlots),
      params_(kTerrainTypeSlots),
      blocks_(static_cast<size_t>(view.blockGrid()) * static_cast<size_t>(view.blockGrid())),
      shared_(kSharedPaletteSets),
      own_(kTerrainTypeSlots),
      sharedChoice_(kTerrainTypeSlots, 0) {}

TerrainSystem::~TerrainSystem() = default;

TerrainType* TerrainSystem::typeAt(int index) { return validTypeIndex(index) ? &types_[static_cast<size_t>(index)] : nullptr; }
const TerrainType* TerrainSystem::type(int index) const {
    return validTypeIndex(index) ? &types_[static_cast<size_t>(index)] : nullptr;
}
const TerrainPackParams* TerrainSystem::packParams(int index) const {
    return validTypeIndex(index) ? &params_[static_cast<size_t>(index)] : nullptr;
}
// Returns a reference, so the empty result for a bad index is a static string that outlives the
// call.
const std::string& TerrainSystem::archiveOf(int index) const {
    static const std::string none;
    return validTypeIndex(index) ? archives_[static_cast<size_t>(index)] : none;
}
// 0 is also the answer for a type with its own palette and for a bad index, so it does not by
// itself prove that shared set 0 is in use.
int TerrainSystem::sharedPaletteOf(int index) const {
    return validTypeIndex(index) ? sharedChoice_[static_cast<size_t>(index)] : 0;
}

// --- loading ---------------------------------------------------------------------------------

bool TerrainSystem::loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette,
                                    int group, int cornerCode, const int16_t* codes, bool fit, bool useInFit,
                                    bool twelveCodes) {
    // A tile number past the type table or a pack number past the shared palette sets would
    // write outside them: the tile is refused.
    if (!validTypeIndex(index) || !archive || !name) return false;
    // The shared number is checked only where it is used; with an own palette it is ignored.
    if (!ownPalette && (sharedPalette < 0 || sharedPalette >= kSharedPaletteSets)) return false;
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives) return false;
    // The name is cut to kTerrainArchiveNameSize - 1 characters; with ".ter" and the terminator
    // that takes kTerrainArchiveNameSize + 4 bytes, which fits.
    char entryName[kTerrainArchiveNameSize + 8];
    std::snprintf(entryName, sizeof entryName, "%.*s.ter", kTerrainArchiveNameSize - 1, name);
    const int32_t handle = archives->openArchiveEntry(archive, entryName);
    if (handle < 0) return false;
    uint8_t bytes[kTerrainTypeBytes];
    // The tests run left to right and stop at the first failure, so nothing is read from an entry
    // that fails its check or is too small. A short read counts as a failure too.
    const bool read = archives->verifyArchiveEntry(handle) && archives->archiveEntrySize(handle) >= kTerrainTypeBytes &&
                      archives->seekArchiveEntry(handle, 0, 0) >= 0 &&
                      archives->readArchiveEntry(handle, bytes, kTerrainTypeBytes) == kTerrainTypeBytes;
    // Closed before the result is judged, so a failed read does not leave the entry open.
    archives->closeArchiveEntry(handle);
    TerrainType& type = types_[static_cast<size_t>(index)];
    TerrainType decoded;
    // The slot has not been changed up to here, so a tile that cannot be read or decoded leaves
    // the previous type in place.
    if (!read || !decodeTerrainType(bytes, sizeof bytes, decoded)) return false;

    // Has to come before the assignment, while the slot still holds the old picture.
    freeImage(type);
    type = std::move(decoded);
    heightChanges_ = nextHeightChange();

    archives_[static_cast<size_t>(index)] = std::string(archive).substr(0, kTerrainArchiveNameSize - 1);
    // A type has either its own palette set or a number of a shared one; resetting the other
    // choice removes what an earlier type left in this slot.
    if (ownPalette) {
        own_[static_cast<size_t>(index)] = std::make_unique<PaletteSet>();
        sharedChoice_[static_cast<size_t>(index)] = 0;
    } else {
        own_[static_cast<size_t>(index)].reset();
        sharedChoice_[static_cast<size_t>(index)] = static_cast<uint8_t>(sharedPalette);
    }
    TerrainPackParams& params = params_[static_cast<size_t>(index)];
    params = TerrainPackParams{};
    params.group = static_cast<int16_t>(group);
    params.cornerCode = static_cast<int16_t>(cornerCode);
    // Eight or twelve codes are copied and the rest keep their defaults, as they do for a null
    // list. The editor's fitting reads only the first eight.
    const int codeCount = twelveCodes ? 12 : 8;
    for (int i = 0; i < codeCount && codes; ++i) params.codes[i] = codes[i];
    params.fit = fit ? 1 : 0;
    params.useInFit = useInFit ? 1 : 0;
    params.twelveCodes = twelveCodes ? 1 : 0;
    return true;
}

// Empties the type table and what is kept per type. Map blocks and shared palette sets stay, so
// the blocks' indexes point at empty types until new ones are loaded.
void TerrainSystem::clearTypes() {
    heightChanges_ = nextHeightChange();
    for (TerrainType& type : types_) {
        freeImage(type);
        type = TerrainType{};
    }
    for (std::string& archive : archives_) archive.clear();
    for (TerrainPackParams& params : params_) params = TerrainPackParams{};
    for (auto& set : own_) set.reset();
    std::fill(sharedChoice_.begin(), sharedChoice_.end(), 0);
}

void TerrainSystem::clearAll() {
    clearTypes();
    for (PaletteSet& set : shared_) set.converted = 0;
    std::fill(blocks_.begin(), blocks_.end(), MapBlock{});
    count_ = 0;
    heightChanges_ = nextHeightChange();
}

// Empties the table and fills it again through the pack walk, which calls back into
// loadTerrainType for each tile. The map blocks are not touched. True means that at least one type
// loaded.
bool TerrainSystem::reloadTerrainTypes() {
    count_ = 0;
    clearTypes();
    viewHostServices().setLoadingProgress(kTypeLoadProgress);
    // Count the types that really loaded: the walk's number includes a refused last tile.
    struct Counting : rules::TerrainTypeLoader {
        explicit Counting(TerrainSystem& s) : terrain(s) {}
        bool loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette, int group,
                             int cornerCode, const int16_t* codes, bool fit, bool useInFit, bool twelveCodes) override {
            const bool ok = terrain.loadTerrainType(archive, name, index, ownPalette, sharedPalette, group, cornerCode, codes,
                                                    fit, useInFit, twelveCodes);
            loaded += ok ? 1 : 0;
            return ok;
        }
        TerrainSystem& terrain;
        int loaded = 0;
    } counting(*this);
    const int handed = rules::loadTerrainPacks(&counting);
    // Keeps the walk's own number, limited to the table, while the return value below goes by the
    // types that really loaded.
    count_ = static_cast<int16_t>(std::clamp(handed, 0, kTerrainTypeSlots));
    return counting.loaded > 0;
}

// Sets the new budget and drops all pictures at once. The used bytes can then restart at 0, and
// drawPiece asks for a picture again when it next needs one.
bool TerrainSystem::setPictureBudget(int32_t bytes) {
    budget_ = bytes;
    for (TerrainType& type : types_) {
        type.image.reset();
        type.loaded = 0;
    }
    bytesUsed_ = 0;
    return true;
}

// Searches from slot 0, so the lowest index wins if two types share a code. Returns -1 if none has
// it.
int16_t TerrainSystem::findTerrainType(uint32_t code) const {
    for (int i = 0; i < kTerrainTypeSlots; ++i) {
        if (types_[static_cast<size_t>(i)].code == code) return static_cast<int16_t>(i);
    }
    return -1;
}

// --- map blocks ------------------------------------------------------------------------------

MapBlock* TerrainSystem::block(int bx, int by) {
    const int grid = view_.blockGrid();
    if (bx < 0 || by < 0 || bx >= grid || by >= grid) return nullptr;
    // Stored column by column: in a grid of 100, block (2, 3) is entry 203. Code that walks or
    // saves the blocks in sequence depends on this order.
    return &blocks_[static_cast<size_t>(bx) * static_cast<size_t>(grid) + static_cast<size_t>(by)];
}
// Shares the bounds test and layout of the other overload, which does not modify anything itself.
const MapBlock* TerrainSystem::block(int bx, int by) const { return const_cast<TerrainSystem*>(this)->block(bx, by); }

// Places a type with its first quadrant on the block holding tile (x, y) and the remaining
// quadrants on the blocks its size kind covers. It returns true even when nothing was placed.
bool TerrainSystem::setMapBlock(int x, int y, int index) {
    view_.requestRedraw();
    MapBlock* first = const_cast<MapBlock*>(blockOfTile(x, y));
    const TerrainType* t = type(index);
    if (!first || !t) return true;  // outside the grid or the type table: nothing changes
    heightChanges_ = nextHeightChange();
    MapBlock value;
    value.code = t->code;
    value.index = static_cast<int16_t>(index);
    value.quadrant = 0;
    value.animated = t->animated;
    value.frame = 0;
    value.frameCount = t->frameCount;
    value.sizeKind = t->sizeKind;
    // Time 0 counts as due, so an animated block takes its first step at the next animation pass
    // that reaches it.
    value.nextFrameTime = 0;
    *first = value;
    // Each further block gets a full copy first and its quadrant second; the copy carries quadrant
    // 0 and would overwrite a number set before it.
    forOtherQuadrants(x / kBlockTiles, y / kBlockTiles, t->sizeKind, [&](MapBlock& b, uint8_t quadrant, int, int) {
        b = value;
        b.quadrant = quadrant;
    });
    return true;
}

// A block's code names its type, while the index depends on which slot the type was loaded into.
// This derives the indexes from the codes and is needed after codes or slots change.
void TerrainSystem::resolveMapBlockTypes() {
    heightChanges_ = nextHeightChange();
    uint32_t lastCode = 0;
    // -2 means nothing has been looked up yet, as distinct from -1 for a code not found.
    // Neighbouring blocks with the same code, known or not, then share one search of the table.
    int16_t lastIndex = -2;
    for (MapBlock& b : blocks_) {
        if (lastIndex == -2 || b.code != lastCode) {
            lastCode = b.code;
            lastIndex = findTerrainType(b.code);
        }
        // An unknown code falls back to type 0, but the block keeps its code, so a later call can
        // still find the right type.
        b.index = lastIndex < 0 ? 0 : lastIndex;
    }
}

// Fills the whole grid with the plain type, or with type 0 if its code is not in the table.
// prepareMapBlocks comes last because it copies animation fields from the types that were just
// reloaded.
void TerrainSystem::resetMapTerrain() {
    const uint32_t code = terrainCodeOf("TGX0");
    const int16_t found = findTerrainType(code);
    MapBlock plain;
    plain.code = code;
    plain.index = found < 0 ? 0 : found;
    plain.frameCount = 1;
    std::fill(blocks_.begin(), blocks_.end(), plain);
    resolveMapBlockTypes();
    view_.setWorldLoaded();
    view_.requestRedraw();
    reloadTerrainTypes();
    prepareMapBlocks();
}

// Asks for the tilesets of the blocks within the map and restarts their animation from the types'
// data. Blocks beyond the map's size are left alone.
void TerrainSystem::prepareMapBlocks() {
    const int grid = view_.blockGrid();
    const int columns = std::min(grid, (std::max(view_.mapWidth(), 0) + kBlockTiles - 1) / kBlockTiles);
    const int rows = std::min(grid, (std::max(view_.mapHeight(), 0) + kBlockTiles - 1) / kBlockTiles);
    for (int bx = 0; bx < columns; ++bx) {
        for (int by = 0; by < rows; ++by) {
            MapBlock& b = *block(bx, by);
            const TerrainType* t = type(b.index);
            if (!t) continue;
            // The result is not needed here: drawPiece asks again and skips the piece if the
            // tileset is still not available.
            ensureTileset(b.index);
            b.animated = t->animated;
            b.frameCount = t->frameCount;
            b.frame = 0;
            b.nextFrameTime = 0;
        }
    }
}

// The lines are drawn into the terrain pieces themselves, so they appear or vanish only when the
// terrain is redrawn.
void TerrainSystem::setTileGrid(bool on) {
    view_.setTileGridFlag(on);
    view_.requestRedraw();
}

// --- tile queries ----------------------------------------------------------------------------

const MapBlock* TerrainSystem::blockOfTile(int x, int y) const {
    // The sign is tested before dividing, because division rounds toward zero and would place a
    // tile just left of the map in block column 0.
    return x < 0 || y < 0 ? nullptr : block(x / kBlockTiles, y / kBlockTiles);
}

const TileAttributes* TerrainSystem::tileAt(int x, int y) const {
    const MapBlock* b = blockOfTile(x, y);
    const TerrainType* t = b ? type(b->index) : nullptr;
    if (!t) return nullptr;
    // The remainder is the tile's place in its block, and the quadrant shifts it into the right
    // part of the type's tiles: x = kBlockTiles + 1 in quadrant 1 gives tx = 1 + kBlockTiles.
    const int tx = x % kBlockTiles + (b->quadrant == 1 || b->quadrant == 3 ? kBlockTiles : 0);
    const int ty = y % kBlockTiles + (b->quadrant == 2 || b->quadrant == 3 ? kBlockTiles : 0);
    return &t->tiles[tx][ty];
}

// 0 stands both for a real height of 0 and for a tile outside the grid; the kind and walkable
// queries below answer in the same way.
int TerrainSystem::tileHeight(int x, int y) const {
    const TileAttributes* tile = tileAt(x, y);
    return tile ? tile->height : 0;
}
uint8_t TerrainSystem::tileTerrainKind(int x, int y) const {
    const TileAttributes* tile = tileAt(x, y);
    return tile ? tile->kind : 0;
}
int TerrainSystem::tileWalkable(int x, int y) const {
    const TileAttributes* tile = tileAt(x, y);
    return tile ? tile->walkable : 0;
}
// Gives the code of the type the block resolves to, not the one stored in the block. They differ
// when an unknown code fell back to type 0.
uint32_t TerrainSystem::tileTerrainCode(int x, int y) const {
    const MapBlock* b = blockOfTile(x, y);
    const TerrainType* t = b ? type(b->index) : nullptr;
    return t ? t->code : 0;
}
// 0 outside the grid is also a valid type index, so a caller that must tell them apart has to
// check the position itself.
int TerrainSystem::tileTerrainIndex(int x, int y) const {
    const MapBlock* b = blockOfTile(x, y);
    return b ? b->index : 0;
}
int TerrainSystem::tileQuadrant(int x, int y) const {
    const MapBlock* b = blockOfTile(x, y);
    return b ? b->quadrant : 0;
}
// A bad index gives 0, the kind of a single block.
int TerrainSystem::terrainSizeKind(int index) const {
    const TerrainType* t = type(index);
    return t ? t->sizeKind : 0;
}

}  // namespace view
