// The random map generator's dice, terrain sets, piece records and piece grid.
#include "frontend/random_map.h"
#include "frontend/random_map_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/revision.h"
#include "world/save_chunk.h"

namespace frontend {

namespace {

// Supplies the map build with repeatable random numbers and with terrain pieces decoded from the
// archive, which the caller must have opened. One set is current at a time: listTerrainPieces
// selects it, and its name and piece count then decide which entry a piece number opens, so a set
// has to be selected before pieces are read. An entry holds a fixed header, a raw block and a run
// of tagged feature records, and the write functions produce the same layouts that the readers
// accept. The dice state, the current set and the grid are process-wide and unlocked.
uint16_t mapState = 0;
bool firstMapRoll = true;

struct TerrainSet {
    const char* name;
    int pieces;
};
constexpr TerrainSet kSets[kTerrainSetCount] = {
    {"clear", 61}, {"grass", 81}, {"HighGrass", 81}, {"oasis", 61}, {"lava", 41},
    {"sand", 68},  {"cavern", 34}, {"snow", 61},     {"water", 55}, {"jungle", 73},
};
constexpr int kEarlierPieceCount = 99;
constexpr uint32_t kFeatureTag = world::chunkTag("FTRH");

// The current set.
struct CurrentSet {
    int pieces = 0;
    char name[kSetNameBytes] = {};
};
CurrentSet& currentSet() {
    static CurrentSet set;
    return set;
}

// Name and number are joined without padding or separator: piece 7 of "lava" is "lava7.GOM".
std::string pieceEntryName(int n) { return std::string(currentSet().name) + std::to_string(n) + ".GOM"; }

// The whole entry of piece n of the current set; empty when it is missing or unreadable.
std::vector<uint8_t> readPieceEntry(int n) {
    std::vector<uint8_t> bytes;
    core::ArchiveManager* archives = core::appGlobals().archives;
    // Before a set has been selected the piece count is 0, so this test refuses every number.
    if (!archives || n < 0 || n >= currentSet().pieces) return bytes;
    const std::string name = pieceEntryName(n);
    const int32_t handle = archives->openArchiveEntry(kRandomDataArchive, name.c_str());
    if (handle < 0) return bytes;
    const int32_t size = archives->archiveEntrySize(handle);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        const int32_t got = archives->readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(size));
        // A short read shrinks the buffer and a failed one empties it, so the zeros put in by the
        // first resize are never decoded as data.
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    archives->closeArchiveEntry(handle);
    return bytes;
}

}  // namespace

// ---- dice

uint16_t mapRandom() {
    // The 32-bit product cannot overflow for a 16-bit state, and the cast performs the modulo:
    // state 0 gives 13849, and that gives 48742.
    mapState = static_cast<uint16_t>(mapState * 25173u + 13849u);
    return mapState;
}

void setMapRandomSeed(uint16_t seed) { mapState = seed; }
uint16_t mapRandomState() { return mapState; }

int32_t rollMapDice(int count, int sides, int base) {
    if (firstMapRoll) {
        // Cleared whether or not a seed is pending, so the shared dice are looked at once per
        // process; setMapRandomSeed does not bring the check back.
        firstMapRoll = false;
        // A seed the launch set stands: every machine of the game set the same one.
        core::DiceGenerator& shared = core::dice();
        if (shared.lazySeedPending()) shared.setDiceState(core::clockSeed(), 0xFFFFFFFFu);
    }
    int32_t sum = base;
    for (int i = 0; i < count; ++i) {
        // Dividing by 65535 lets the highest draw land one past the range, which the clamp below
        // catches. With 5 sides a draw of 13107 gives 2, while 65535 gives 6 and is cut to 5.
        int32_t value =
            static_cast<int32_t>(static_cast<uint32_t>(mapRandom()) * static_cast<uint32_t>(sides) / 65535u) + 1;
        if (value < 1) value = 1;
        if (value > sides) value = sides;
        sum += value;
    }
    return sum;
}

// ---- sets

const char* terrainSetName(int set) { return set >= 0 && set < kTerrainSetCount ? kSets[set].name : nullptr; }

int terrainSetPieceCount(int set) {
    if (set < 0 || set >= kTerrainSetCount) return 0;
    return core::revision().id == core::RevisionId::Earlier ? kEarlierPieceCount : kSets[set].pieces;
}

bool terrainSetHasEdgePieces(int set) { return set == 4 || set == 6 || set == 8; }

// An out-of-range set leaves the earlier selection in place, so the answer can still be true: it
// speaks for the current set, not for the argument.
bool listTerrainPieces(int set) {
    CurrentSet& current = currentSet();
    if (set >= 0 && set < kTerrainSetCount) {
        current.pieces = terrainSetPieceCount(set);
        std::snprintf(current.name, sizeof current.name, "%s", kSets[set].name);
    }
    return current.pieces > 0;
}

// ---- records

void writeTerrainPiece(platform::ByteWriter& out, const TerrainPiece& piece) {
    // The field order must match readTerrainPiece. Mark and filler take 4 bytes, the codes 36, the
    // keep words 18, the edges 8 and the closing filler 2, which makes the 68 of
    // kPieceHeaderBytes.
    out.u16(piece.formatMark);
    out.u16(0);
    for (uint32_t code : piece.terrainCodes) out.u32(code);
    for (uint16_t keep : piece.keep) out.u16(keep);
    out.u16(piece.top);
    out.u16(piece.right);
    out.u16(piece.bottom);
    out.u16(piece.left);
    out.u16(0);
}

bool readTerrainPiece(platform::ByteReader& in, TerrainPiece& piece) {
    // Decoding goes into a local piece, so a short entry never leaves the caller with a
    // half-filled header.
    TerrainPiece p;
    p.formatMark = in.u16();
    in.u16();
    for (uint32_t& code : p.terrainCodes) code = in.u32();
    for (uint16_t& keep : p.keep) keep = in.u16();
    p.top = in.u16();
    p.right = in.u16();
    p.bottom = in.u16();
    p.left = in.u16();
    in.u16();
    if (!in.ok()) {
        piece = TerrainPiece{};
        return false;
    }
    piece = p;
    return true;
}

void writePieceFeature(platform::ByteWriter& out, const PieceFeature& feature) {
    // The length written is that of the whole record, 8 bytes of head and 24 of body, not of the
    // body alone.
    world::writeChunkHead(out, kFeatureTag, kPieceFeatureBytes);
    out.u32(feature.code);
    for (int32_t setting : feature.settings) out.i32(setting);
    out.i32(feature.x);
    out.i32(feature.y);
}

std::vector<PieceFeature> readPieceFeatures(const uint8_t* entry, size_t size) {
    std::vector<PieceFeature> features;
    // Testing the size first also keeps the unsigned subtraction below from wrapping on a short
    // entry.
    if (!entry || size <= static_cast<size_t>(kPieceFeatureOffset)) return features;
    platform::ByteReader in(entry + kPieceFeatureOffset, size - kPieceFeatureOffset);
    while (in.remaining() >= static_cast<size_t>(kPieceFeatureBytes)) {
        world::SaveChunk head;
        if (!world::readChunkHead(in, head) || head.tag != kFeatureTag) break;
        PieceFeature f;
        f.code = in.u32();
        for (int32_t& setting : f.settings) setting = in.i32();
        f.x = in.i32();
        f.y = in.i32();
        if (!in.ok()) break;
        // The record's fields have been consumed by now, so skipping it leaves the reader at the
        // next head.
        if (f.x < 0 || f.y < 0) continue;
        features.push_back(f);
    }
    return features;
}

TerrainPiece readPieceHeader(int n) {
    const std::vector<uint8_t> bytes = readPieceEntry(n);
    platform::ByteReader in(bytes.data(), bytes.size());
    TerrainPiece piece;
    // The result can be ignored: on failure the piece has already been reset to kMissingPieceMark.
    readTerrainPiece(in, piece);
    return piece;
}

// ---- the grid

PieceCell* PieceGrid::cell(int column, int row) {
    // Null for positions off the grid lets the build ask for the left and upper neighbours of
    // border cells without testing first.
    if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    return &cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
}

PieceGrid& pieceGrid() {
    static PieceGrid grid;
    return grid;
}

// Rounds up, so the last piece may reach past the map: 120 tiles need 4 cells, 128 need 5.
int pieceGridCells(int tiles) { return tiles <= 0 ? 0 : (tiles + kPieceTiles - 1) / kPieceTiles; }

bool readPiece(int n, int column, int row) {
    PieceCell* cell = pieceGrid().cell(column, row);
    if (!cell) return false;
    const std::vector<uint8_t> bytes = readPieceEntry(n);
    platform::ByteReader in(bytes.data(), bytes.size());
    TerrainPiece header;
    // The header is decoded before the cell is touched, so a failed read keeps the cell's old
    // contents.
    if (!readTerrainPiece(in, header)) return false;
    cell->piece = static_cast<int16_t>(n);
    cell->header = header;
    // An entry may hold fewer than the block's 308 bytes; zeroing first keeps the previous piece's
    // data out of the tail.
    cell->block.fill(0);
    in.bytes(cell->block.data(), std::min<size_t>(in.remaining(), cell->block.size()));
    return true;
}

const char* currentTerrainSetName() { return currentSet().name; }
// The piece count stays as it was, so a valid set has to be listed again before pieces are read.
void clearCurrentTerrainSetName() { currentSet().name[0] = 0; }
int currentTerrainSetPieces() { return currentSet().pieces; }
std::vector<uint8_t> currentPieceEntry(int n) { return readPieceEntry(n); }

}  // namespace frontend
