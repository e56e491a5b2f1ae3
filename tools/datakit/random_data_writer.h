#pragma once
// Writes "RandomData.xcr", the terrain pieces of the random map generator: each entry a 68-byte
// header (mark, nine terrain codes, nine keep flags, four edge codes), the 308-byte piece block
// and "FTRH" feature records.
//
// The demo archive holds two sets that the demo terrain lays: "grass" (an ordinary set, whose
// first piece is one of 2-6) and "water" (whose first piece and edge pieces are 7 and above).
// Every piece is meadow along its borders with a patch in its middle (mud, flowers, sand, a
// pond), so every laid map joins its corners; its edge codes take the four bits of the piece
// number, so every cell finds pieces that fit. Some pieces stand on a hill (the big type whose
// flat variant is the meadow), some keep a block of the ground below, and most carry trees or
// a boulder.
#include "datakit/archive_writer.h"
#include "datakit/interface_writer.h"
#include "frontend/random_map.h"

#include <string>
#include <vector>

namespace datakit {

// The bytes of one piece entry: header, block (its bytes, padded or cut to 308) and features.
std::vector<uint8_t> terrainPieceBytes(const frontend::TerrainPiece& header,
                                       const std::vector<frontend::PieceFeature>& features,
                                       const std::vector<uint8_t>& block = {});
// A piece of one terrain code with all four edges `edge`.
frontend::TerrainPiece plainTerrainPiece(const char* terrain, uint16_t edge);
// The demo piece n of a set (1 grass or 8 water).
frontend::TerrainPiece demoTerrainPiece(int set, int n);
std::vector<frontend::PieceFeature> demoPieceFeatures(int set, int n);
// The entries of the demo archive: every piece of the two sets.
std::vector<ArchiveEntrySource> demoRandomDataEntries();
// The progress screen 291 (a backdrop and the centred labels 12026 and 12043) and its texts,
// interface string group 289.
void addRandomMapProgressInterface(InterfaceSource& source);
// Writes "RandomData.xcr" into an installation folder; false on failure.
bool writeDemoRandomData(const std::string& installFolder);

}  // namespace datakit
