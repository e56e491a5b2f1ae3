#pragma once
// The random map generator: its own 16-bit dice (the map generator, seeded alike on every
// machine of a game), the building of a map out of terrain pieces, and the furnishing of the
// map once the world exists.
//
// A piece is 3 x 3 map blocks (30 x 30 tiles) with four edge codes and the features standing on
// it; the pieces of ten terrain sets are entries of "RandomData.xcr". The pieces are laid over a
// grid sized from the map (as many columns as there are multiples of 30 below its width), each
// matching the edges of its left and upper neighbours; when the four corners of the map cannot
// reach each other the map is started again. Every loop of the build is bounded: a map that
// cannot be built within kMaxMapAttempts attempts is not built.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"

namespace ui {
struct InterfaceEvent;
}
namespace view {
class GameView;
}

namespace frontend {

constexpr int kTerrainSetCount = 10;
constexpr int kPieceHeaderBytes = 68;
constexpr int kPieceBlockBytes = 308;
constexpr int kPieceFeatureOffset = kPieceHeaderBytes + kPieceBlockBytes;  // 376
constexpr int kPieceFeatureBytes = 32;       // "FTRH", a length word, 24 bytes of record
constexpr uint16_t kPieceFormatMark = 123;
constexpr uint16_t kMissingPieceMark = 0xFFFF;
constexpr int kPieceTiles = 30;              // a piece is 30 x 30 tiles
constexpr int kPieceBlocks = 9;              // 3 x 3 map blocks
constexpr int kPiecePixelWidth = 960;
constexpr int kPiecePixelHeight = 720;
constexpr int kRejectedSlots = 512;
constexpr int kRejectedDrawLimit = 2000;     // draws in a row that hit the rejected list
constexpr int kMaxMapAttempts = 40;          // attempts (restarts included) of one build
constexpr int kSetNameBytes = 20;            // the current set's name, 19 characters at most
constexpr int kCreatureCodesPerSet = 6;
constexpr int kNeutralPlayerSide = 6;
constexpr int kProgressScreen = 291;
constexpr int kProgressTitleLabel = 12026;
constexpr int kProgressNoteLabel = 12043;
constexpr int kProgressStringGroup = 289;
constexpr int kProgressScreenDepth = 33333;
constexpr int64_t kGenerationCacheRaise = 10000000;
constexpr const char* kRandomDataArchive = "RandomData.xcr";

// ---- the map generator's dice

// x = (x * 25173 + 13849) mod 65536, stored and returned.
uint16_t mapRandom();
void setMapRandomSeed(uint16_t seed);
uint16_t mapRandomState();
// base plus count rolls of 1..sides from the map generator (base alone for count 0 or less).
// The first call in the process seeds the game dice from the clock unless they were already
// seeded (`DiceGenerator::setDiceState`); the map generator is not touched by that.
int32_t rollMapDice(int count, int sides, int base);

// ---- terrain sets and pieces

// The set's name ("clear" ... "jungle"), null above 9; its piece count (99 each in the earlier
// revision), 0 above 9.
const char* terrainSetName(int set);
int terrainSetPieceCount(int set);
// Whether the first piece of a set and the pieces along the top and left edges come from the
// pieces 7 and above (lava, cavern and water).
bool terrainSetHasEdgePieces(int set);

struct TerrainPiece {
    uint16_t formatMark = kMissingPieceMark;
    std::array<uint32_t, kPieceBlocks> terrainCodes{};  // block row x 3 + block column
    std::array<uint16_t, kPieceBlocks> keep{};          // non-zero: the block keeps the map's terrain
    uint16_t top = 0, right = 0, bottom = 0, left = 0;  // edge codes
    bool operator==(const TerrainPiece&) const = default;
};

// The 68-byte header; the reader sets the mark to kMissingPieceMark when fewer bytes are left.
void writeTerrainPiece(platform::ByteWriter& out, const TerrainPiece& piece);
bool readTerrainPiece(platform::ByteReader& in, TerrainPiece& piece);

// A feature standing on a piece: its type code, the three figure settings and its pixel offset
// from the piece's top-left corner.
struct PieceFeature {
    uint32_t code = 0;
    std::array<int32_t, 3> settings{};
    int32_t x = 0, y = 0;
    bool operator==(const PieceFeature&) const = default;
};
void writePieceFeature(platform::ByteWriter& out, const PieceFeature& feature);
// The feature records of a whole piece entry, from offset 376 up to the first record with
// another tag, the first short record or the entry's end; records at a negative x or y are
// left out (the rest is still read).
std::vector<PieceFeature> readPieceFeatures(const uint8_t* entry, size_t size);

// Makes a set current (its piece count and name); a set above 9 changes nothing. Whether the
// current set has pieces.
bool listTerrainPieces(int set);
// The header of piece n of the current set, its mark kMissingPieceMark when the archive has no
// such entry (or the entry is short).
TerrainPiece readPieceHeader(int n);

struct PieceCell {
    int16_t piece = -1;
    TerrainPiece header;
    std::array<uint8_t, kPieceBlockBytes> block{};
};

// The cells laid by the last build, row by row.
struct PieceGrid {
    int columns = 0, rows = 0;
    std::vector<PieceCell> cells;
    PieceCell* cell(int column, int row);
};
PieceGrid& pieceGrid();
// The grid's columns for a map width (rows for a height): the multiples of 30 below it.
int pieceGridCells(int tiles);
// Reads the header and block of piece n into a cell of the grid (nothing when it is missing or
// the cell is off the grid).
bool readPiece(int n, int column, int row);

// ---- the build

// Lays the pieces of a set over the current world's map: terrain, features, the corners'
// connectivity. False when the set has no pieces, the archive is not open, no world exists or no
// map was built within kMaxMapAttempts attempts.
bool buildMapFromPieces(int terrainSet);

struct RandomMapSettings {
    int16_t terrainSet = 0;
    int16_t mapSize = 0;
    int16_t temples = 0;
    int16_t creatureGroups = 0;
    int16_t resourceLevel = 0;
    bool noProgressScreen = false;
    bool noStartBuildings = false;
    int64_t savedCacheLimit = 0;
};
RandomMapSettings& randomMapSettings();

// Builds the map of the world at size x size tiles from the pieces of a terrain set (0-9) and
// keeps the settings for `finishRandomMap`. The build's result; "RandomData.xcr" is closed
// again on every path.
bool generateRandomMap(int terrainSet, int size, int temples, int creatureGroups, int resourceLevel,
                       bool noProgressScreen, bool noStartBuildings);
// The post-load set-up's part for a random map: start positions, flat start areas, cleared
// start areas, the single trigger, and on the host the buildings, sites and creatures.
bool finishRandomMap();

// Around each active side's start the blocks of a big terrain type whose twelve edge values are
// equal become the type's flat variant (`flatTerrainCode`), on the map's own blocks only; a block
// whose flat variant names no terrain type keeps its ground.
void flattenStartAreas(view::GameView& view);

// The creature codes of the sets; `fillCreatureCodes` refills the table.
void fillCreatureCodes();
uint32_t creatureCode(int set, int index);
// The creature groups after the host's roll (-2 to +2) and the map size's factor: 0 stays 0,
// a negative count becomes 0.
int creatureGroupCount(int groups, int roll, int mapSize);
// The flat variant of a terrain code: second letter C/c -> K, U/u -> J, then "X0".
uint32_t flatTerrainCode(uint32_t code);
// The callback of screen 291: a tick presents the display. Always 1.
int onProgressScreenEvent(ui::InterfaceEvent& event);

}  // namespace frontend
