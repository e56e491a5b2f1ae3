/*
 * Generates the terrain pieces of two sets as archive entries, and separately adds the map
 * progress screen to an interface source. For each piece number, demoRandomDataEntries has a
 * header and a feature list made and passes both to terrainPieceBytes, which turns them into the
 * entry's bytes. Everything about a piece follows from its set and number through remainders and
 * bits, so each run gives the same pieces.
 */
#include "datakit/random_data_writer.h"

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "view/terrain_types.h"

namespace datakit {

namespace {

constexpr int kGrassSet = 1, kWaterSet = 8;
constexpr int kCentreBlock = 4;
constexpr int32_t kProgressBackground = 12025;

uint32_t code(const char* letters) { return view::terrainCodeOf(letters); }

}  // namespace

std::vector<uint8_t> terrainPieceBytes(const frontend::TerrainPiece& header,
                                       const std::vector<frontend::PieceFeature>& features,
                                       const std::vector<uint8_t>& block) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    frontend::writeTerrainPiece(out, header);
    std::vector<uint8_t> padded = block;
    // The block is brought to its fixed size whatever was passed, so the features start at the
    // same offset in every piece. No feature count is written here; they simply run to the end of
    // the entry.
    padded.resize(frontend::kPieceBlockBytes, 0);
    out.bytes(padded.data(), padded.size());
    for (const frontend::PieceFeature& f : features) frontend::writePieceFeature(out, f);
    return bytes;
}

frontend::TerrainPiece plainTerrainPiece(const char* terrain, uint16_t edge) {
    frontend::TerrainPiece piece;
    piece.formatMark = frontend::kPieceFormatMark;
    piece.terrainCodes.fill(code(terrain));
    piece.top = piece.right = piece.bottom = piece.left = edge;
    return piece;
}

frontend::TerrainPiece demoTerrainPiece(int set, int n) {
    frontend::TerrainPiece piece = plainTerrainPiece("TGX0", 1);
    // The patch number below indexes this list, 4 being the pond. Piece 6 is a pond in the water
    // set, as 6 % 3 is 0, but TGM1 in the grass set, as 6 % 5 is 1.
    static const char* const patches[] = {"TGX0", "TGM1", "TGF5", "TGS3", "TGW9"};
    // The water set has ponds twice as often.
    const int patch = set == kWaterSet && n % 3 == 0 ? 4 : n % 5;
    piece.terrainCodes[kCentreBlock] = code(patches[patch]);
    if (n % 6 == 1) {
        // A hill over the top-left 2 x 2 blocks: the blocks of its other quadrants keep it.
        piece.terrainCodes[0] = code(set == kWaterSet ? "TCH6" : n % 12 == 7 ? "TUH7" : "TGH2");
        // Blocks 1, 3 and 4 complete the 2 x 2 square that starts at block 0. Block 4 is also the
        // centre, so these pieces carry a keep flag on the block whose patch code was set above.
        piece.keep[1] = piece.keep[3] = piece.keep[kCentreBlock] = 1;
    }
    if (n % 7 == 3) piece.keep[8] = 1;
    // Bits 0 to 3 of the number choose edge code 1 or 2 for left, right, top and bottom, replacing
    // the plain piece's edges. Piece 6 (binary 0110) gets left 1, right 2, top 2, bottom 1. Any 16
    // consecutive numbers cover each combination once.
    piece.left = static_cast<uint16_t>(1 + (n & 1));
    piece.right = static_cast<uint16_t>(1 + (n >> 1 & 1));
    piece.top = static_cast<uint16_t>(1 + (n >> 2 & 1));
    piece.bottom = static_cast<uint16_t>(1 + (n >> 3 & 1));
    return piece;
}

// The three conditions are independent, so a piece has from none to three features. Piece 29 gets
// all three, at (176, 120), (720, 120) and (200, 588); piece 20 gets only the last kind.
std::vector<frontend::PieceFeature> demoPieceFeatures(int set, int n) {
    std::vector<frontend::PieceFeature> features;
    auto add = [&](const char* type, int x, int y) {
        frontend::PieceFeature f;
        f.code = rules::makeTypeCode(type);
        f.x = x;
        f.y = y;
        features.push_back(f);
    };
    // Trees and boulders keep to the border meadow's inner side, away from the edges.
    if (n % 4 != 0) add(set == kWaterSet ? "FTR2" : "FTR1", 96 + 16 * (n % 8), 72 + 12 * (n % 5));
    if (n % 4 == 1) add("FTR2", 800 - 16 * (n % 6), 120);
    if (n % 9 == 2) add("FRK1", 200, 600 - 12 * (n % 4));
    return features;
}

std::vector<ArchiveEntrySource> demoRandomDataEntries() {
    std::vector<ArchiveEntrySource> entries;
    for (int set : {kGrassSet, kWaterSet}) {
        const char* name = frontend::terrainSetName(set);
        const int pieces = frontend::terrainSetPieceCount(set);
        for (int n = 0; n < pieces; ++n) {
            ArchiveEntrySource entry;
            entry.name = std::string(name) + std::to_string(n) + ".GOM";
            // No block is passed, so the demo pieces have one of zeros only.
            entry.data = terrainPieceBytes(demoTerrainPiece(set, n), demoPieceFeatures(set, n));
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

void addRandomMapProgressInterface(InterfaceSource& s) {
    // The list only ever grows, so groups already present survive; the progress group itself is
    // overwritten. The controls and the screen are appended, so a second call on the same source
    // would add them twice.
    if (s.groups.size() <= static_cast<size_t>(frontend::kProgressStringGroup))
        s.groups.resize(static_cast<size_t>(frontend::kProgressStringGroup) + 1);
    s.groups[static_cast<size_t>(frontend::kProgressStringGroup)] = {"Building the map", "Please wait..."};
    XciControl background;
    background.id = kProgressBackground;
    background.name = "Map progress backdrop";
    background.kind = 6;
    background.style = 21;
    background.width = 800;
    background.height = 600;
    background.colours = {XciColour{12, 16, 8}, XciColour{90, 120, 50}, kNoXciColour};
    s.controls.push_back(background);
    const int32_t labels[2] = {frontend::kProgressTitleLabel, frontend::kProgressNoteLabel};
    const char* names[2] = {"Map progress title", "Map progress note"};
    for (int i = 0; i < 2; ++i) {
        XciControl label;
        label.id = labels[i];
        label.name = names[i];
        label.kind = 4;
        label.width = 400;
        label.height = 20;
        label.fonts = {i == 0 ? 2 : 1, 0, 0};
        s.controls.push_back(label);
    }
    XciScreen screen;
    screen.number = frontend::kProgressScreen;
    screen.name = "Random map progress";
    screen.ticks = true;
    // Placements refer to controls by id, so these must be the ids pushed above. The labels are
    // 400 wide at x 200, which centres them on the 800 wide backdrop.
    screen.placements = {XciPlacement{kProgressBackground, 0, 0, 0, 0, 0, 0},
                         XciPlacement{frontend::kProgressTitleLabel, 0, 200, 270, 1, 0, 0},
                         XciPlacement{frontend::kProgressNoteLabel, 0, 200, 300, 1, 0, 0}};
    s.screens.push_back(screen);
}

bool writeDemoRandomData(const std::string& installFolder) {
    return writeArchive(installFolder + "/RandomData.xcr", demoRandomDataEntries());
}

}  // namespace datakit
