#pragma once
// Writes terrain data: the 1652-byte ".ter" record of a terrain type, the 8-bit tileset bitmap
// of its picture, procedural tileset pictures whose quadrants and frames each show their own
// colours, and the two archive entries of a type ("<CODE>.ter" and "<CODE>.BMP").
//
// Tileset layout: quadrant q of a frame lies at x = 320 for quadrants 1 and 3, y = 240 for
// quadrants 2 and 3, each 320 x 240 pixels (10 x 10 tiles of 32 x 24); frames are stacked
// downwards, 480 pixels apart for size kinds 1 and 3 (two blocks high), 240 apart otherwise.
#include "datakit/archive_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

constexpr int kTerrainRecordBytes = 1652;
constexpr int kTerrainSide = 20;  // tiles per side of a terrain type

struct TerrainTileData {
    uint8_t height = 0;
    uint8_t kind = 0;
    uint8_t walkable = 1;  // 0: nothing may stand or be built here
};

// A terrain type as written to its ".ter" entry; the run-time fields (loaded flag, age, image)
// are always written as zero.
struct TerrainTypeData {
    std::string code = "TGX0";  // four letters; fewer are padded with zero bytes
    TerrainTileData tiles[kTerrainSide][kTerrainSide] = {};  // [x][y]
    uint8_t animated = 0;
    uint8_t frameCount = 1;  // 9 marks water
    uint8_t sizeKind = 0;    // 0 one block, 1 two by two, 2 two wide, 3 two high
    int32_t durations[9] = {};  // milliseconds per frame
};

// The four letters as the game stores them: the first letter in the low byte.
uint32_t terrainCode(std::string_view code);

// A type of the given code and size kind whose tiles all hold `tile`.
TerrainTypeData plainTerrainType(std::string_view code, int sizeKind, TerrainTileData tile = {});

// The 1652-byte record, field by field.
std::vector<uint8_t> terrainTypeBytes(const TerrainTypeData& type);

// An 8-bit tileset bitmap: BM file and information headers, 256 colours (0xRRGGBB, stored
// blue-green-red-0; missing ones are black), rows bottom first, each padded to 4 bytes.
// pixels: width * height palette indexes, top row first.
std::vector<uint8_t> tilesetBitmapBytes(int width, int height, const std::vector<uint8_t>& pixels,
                                        const std::vector<uint32_t>& colours);

// --- procedural tilesets -----------------------------------------------------------------------
// Width of a tileset picture: 640 for size kinds 1 and 2 (two blocks wide), else 320.
int tilesetWidth(int sizeKind);
// Distance between frames: 480 for size kinds 1 and 3 (two blocks high), else 240.
int tilesetFrameStride(int sizeKind);
int tilesetHeight(int sizeKind, int frames);

// The palette index of tile (tileX, tileY) (0-9 inside the quadrant) of quadrant q of frame f in
// a procedural tileset whose indexes start at `first`: first + (f * 4 + q) * 2, plus 1 on every
// other tile like a chequerboard. A picture of F frames uses first .. first + 8F - 1 (never 255
// while first + 8F <= 255).
uint8_t proceduralTerrainIndex(int first, int quadrant, int frame, int tileX, int tileY);
// The colour (0xRRGGBB) of palette index i in a procedural table: every index has its own
// colour, also after the reduction to 5 bits per component. Tables of different variants (0-3)
// differ in every colour.
uint32_t proceduralTerrainColour(int index, int variant = 0);
std::vector<uint32_t> proceduralTerrainColours(int variant = 0);
// The pixels (top row first) of a procedural tileset of `frames` frames. Water types (frame
// count 9) show frames 0-3 only, so four frames suffice for them.
std::vector<uint8_t> proceduralTilesetPixels(int sizeKind, int frames, int first);
// The whole bitmap of a procedural tileset with the colours of `variant`.
std::vector<uint8_t> proceduralTilesetBytes(int sizeKind, int frames, int first, int variant = 0);

// The two archive entries of a type: "<CODE>.ter" (checksum tested on every open) and
// "<CODE>.BMP" holding `bitmap`.
std::vector<ArchiveEntrySource> terrainTypeEntries(const TerrainTypeData& type, std::vector<uint8_t> bitmap);

}  // namespace datakit
