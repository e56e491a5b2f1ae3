#pragma once
// The chunks of a scenario file or saved game that describe the map and what stands on it: the
// map blocks ("MAPH"), the sides ("SIDH", "SAIH"), type overrides ("GBDH", "GAMH"), units,
// buildings, features, item piles and effect emitters, and the end mark ("ENDX").
//
// The loaders read each 8-byte chunk head themselves and hand the chunk here with the file at
// the start of its body; the reader always leaves the file at the body's end.
#include <cstdint>

namespace platform {
class ByteReader;
class ByteWriter;
class File;
}  // namespace platform

namespace view {

// Reads one chunk body of `size` bytes (the size word of its head, which counts the 8-byte
// head) from the file and acts on it. 0 when read; -1 when the body is shorter than the tag's
// record or the size is below 8 (the load fails). Surplus bytes and the bodies of tags this
// reader does not take are skipped.
int readScenarioChunks(uint32_t tag, uint32_t size, platform::File& file);

struct MapBlock;

// One 16-byte map block of a "MAPH" body, field by field.
constexpr uint32_t kMapBlockBytes = 16;
void writeMapBlock(platform::ByteWriter& out, const MapBlock& block);
void readMapBlock(platform::ByteReader& in, MapBlock& block);

// Writes the "MAPH" chunk of the current game view's map blocks: 0, or -1 when a write fails.
int writeMapChunk(platform::File& file);

}  // namespace view
