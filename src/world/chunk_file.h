#pragma once
// Saved-game chunks of the world's lists between a file and memory. The lists write and read
// their chunks through ByteWriter and ByteReader; these helpers move the bytes to and from the
// saved-game file.
#include <cstdint>
#include <vector>

namespace platform {
class Stream;
}

namespace world {

// Writes the bytes; false when the file took fewer than all of them.
bool writeChunkBytes(platform::Stream& file, const std::vector<uint8_t>& bytes);

enum class ChunkRead { Absent, Read, Refused };
// Reads the whole chunk of `tag` (head included) into `out`. A file whose next chunk carries
// another tag (or that ends) is left where it was and answers Absent. A size word smaller than
// `minSize` or larger than `maxSize`, or a chunk cut short, answers Refused.
ChunkRead readTaggedChunk(platform::Stream& file, uint32_t tag, uint32_t minSize, uint32_t maxSize,
                          std::vector<uint8_t>& out);

}  // namespace world
