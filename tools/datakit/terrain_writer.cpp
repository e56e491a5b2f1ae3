/*
 * Turns a terrain type into its two archive entries, a fixed-size binary record and an 8-bit
 * tileset bitmap, and can generate the bitmap procedurally. The size kind decides the picture's
 * width and the distance between frames, and every procedural function takes its layout from the
 * same three size helpers. A pixel's frame, quadrant and tile give a palette index, and that index
 * gives the colour, so a colour seen on screen can be traced back to its place in the tileset.
 */
#include "datakit/terrain_writer.h"

#include "datakit/image_writers.h"
#include "platform/byte_io.h"

#include <algorithm>

namespace datakit {

uint32_t terrainCode(std::string_view code) {
    uint32_t value = 0;
    // The step through uint8_t keeps a negative char from spreading sign bits over the other
    // letters. "TGX0" becomes 0x30584754; letters after the fourth are ignored and a shorter code
    // leaves zero bytes.
    for (size_t i = 0; i < 4 && i < code.size(); ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return value;
}

TerrainTypeData plainTerrainType(std::string_view code, int sizeKind, TerrainTileData tile) {
    TerrainTypeData type;
    type.code = std::string(code);
    type.sizeKind = static_cast<uint8_t>(sizeKind);
    for (auto& column : type.tiles) std::fill(std::begin(column), std::end(column), tile);
    return type;
}

// The size adds up to 4 (code) + 400 * 4 (tiles) + 4 single bytes + 2 * 2 + 9 * 4 (durations) + 4
// = 1652. Fields have no names or tags in the record, so changing the order or width of one shifts
// all that follow.
std::vector<uint8_t> terrainTypeBytes(const TerrainTypeData& type) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u32(terrainCode(type.code));
    // Tiles go out column by column: tile (x, y) starts at byte 4 + (x * 20 + y) * 4.
    for (const auto& column : type.tiles) {
        for (const TerrainTileData& tile : column) {
            out.u8(tile.height);
            out.u8(tile.kind);
            out.u8(tile.walkable);
            out.u8(0);
        }
    }
    out.u8(0);  // tileset loaded
    out.u8(type.animated);
    out.u8(type.frameCount);
    out.u8(type.sizeKind);
    out.i16(0);  // age
    out.u16(0);
    for (int32_t duration : type.durations) out.i32(duration);
    out.u32(0);  // tileset image
    return bytes;
}

std::vector<uint8_t> tilesetBitmapBytes(int width, int height, const std::vector<uint8_t>& pixels,
                                        const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> indexes = pixels;
    // Too few pixels are filled up with index 0 and surplus ones are cut off, so the bitmap gets
    // exactly width * height indexes.
    indexes.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return bitmap8Bytes(width, height, colours, indexes);
}

int tilesetWidth(int sizeKind) { return sizeKind == 1 || sizeKind == 2 ? 640 : 320; }
int tilesetFrameStride(int sizeKind) { return sizeKind == 1 || sizeKind == 3 ? 480 : 240; }
// A frame count of 0 or less still gives a picture of one frame.
int tilesetHeight(int sizeKind, int frames) { return tilesetFrameStride(sizeKind) * std::max(frames, 1); }

uint8_t proceduralTerrainIndex(int first, int quadrant, int frame, int tileX, int tileY) {
    // With first 16, frame 1, quadrant 2 and tile (3, 0) this is 16 + 6 * 2 + 1 = 29. A sum above
    // 255 wraps round in the cast.
    return static_cast<uint8_t>(first + (frame * 4 + quadrant) * 2 + ((tileX + tileY) & 1));
}

uint32_t proceduralTerrainColour(int index, int variant) {
    // Three bits of the index in red, three in green, two in blue; the variant sets two more blue
    // bits. Each component keeps its bits above the three that a 5-bit reduction drops.
    const uint32_t r = static_cast<uint32_t>((index & 7) << 5 | 8);
    // Index 29 with variant 0 splits into 5, 3 and 0, which gives red 168, green 104 and blue 8,
    // or 0xA86808.
    const uint32_t g = static_cast<uint32_t>(((index >> 3) & 7) << 5 | 8);
    const uint32_t b = static_cast<uint32_t>(((index >> 6) & 3) << 6 | (variant & 3) << 4 | 8);
    return r << 16 | g << 8 | b;
}

std::vector<uint32_t> proceduralTerrainColours(int variant) {
    std::vector<uint32_t> colours(256);
    for (int i = 0; i < 256; ++i) colours[static_cast<size_t>(i)] = proceduralTerrainColour(i, variant);
    return colours;
}

std::vector<uint8_t> proceduralTilesetPixels(int sizeKind, int frames, int first) {
    const int width = tilesetWidth(sizeKind), stride = tilesetFrameStride(sizeKind), height = tilesetHeight(sizeKind, frames);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int frame = y / stride, inFrame = y % stride;
        for (int x = 0; x < width; ++x) {
            // Pictures 320 wide never reach quadrants 1 and 3, and those with a stride of 240
            // never reach 2 and 3, so their indexes stay unused.
            const int quadrant = (x >= 320 ? 1 : 0) + (inFrame >= 240 ? 2 : 0);
            pixels[static_cast<size_t>(y) * width + x] =
                proceduralTerrainIndex(first, quadrant, frame, (x % 320) / 32, (inFrame % 240) / 24);
        }
    }
    return pixels;
}

std::vector<uint8_t> proceduralTilesetBytes(int sizeKind, int frames, int first, int variant) {
    return tilesetBitmapBytes(tilesetWidth(sizeKind), tilesetHeight(sizeKind, frames),
                              proceduralTilesetPixels(sizeKind, frames, first), proceduralTerrainColours(variant));
}

std::vector<ArchiveEntrySource> terrainTypeEntries(const TerrainTypeData& type, std::vector<uint8_t> bitmap) {
    ArchiveEntrySource record;
    record.name = type.code + ".ter";
    record.data = terrainTypeBytes(type);
    record.verify = true;
    ArchiveEntrySource picture;
    picture.name = type.code + ".BMP";
    picture.data = std::move(bitmap);
    picture.verify = false;
    return {record, picture};
}

}  // namespace datakit
