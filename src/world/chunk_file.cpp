/*
 * Moves whole chunks between the saved-game file and byte vectors, reading the next head first so
 * that a caller can ask for an optional chunk and, when it is absent, go on from the same place.
 */
#include "world/chunk_file.h"

#include <cstdio>

#include "platform/byte_io.h"
#include "platform/files.h"
#include "world/save_chunk.h"

namespace world {

bool writeChunkBytes(platform::Stream& file, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return true;
    return file.write(bytes.data(), 1, bytes.size()) == bytes.size();
}

ChunkRead readTaggedChunk(platform::Stream& file, uint32_t tag, uint32_t minSize, uint32_t maxSize,
                          std::vector<uint8_t>& out) {
    out.clear();
    uint8_t head[kChunkHeadSize];
    const size_t got = file.read(head, 1, sizeof head);
    platform::ByteReader reader(head, got);
    SaveChunk chunk;
    if (!readChunkHead(reader, chunk) || chunk.tag != tag) {
        // Goes back by the bytes really read, which near the end of the file may be fewer than a
        // head.
        if (got > 0) file.seek(-static_cast<long>(got), SEEK_CUR);
        return ChunkRead::Absent;
    }
    // The size includes the head; a smaller one would wrap the unsigned subtraction below.
    if (chunk.size < minSize || chunk.size > maxSize || chunk.size < kChunkHeadSize) return ChunkRead::Refused;
    out.assign(head, head + kChunkHeadSize);
    out.resize(chunk.size);
    const size_t body = chunk.size - kChunkHeadSize;
    if (body > 0 && file.read(out.data() + kChunkHeadSize, 1, body) != body) {
        out.clear();
        return ChunkRead::Refused;
    }
    return ChunkRead::Read;
}

}  // namespace world
