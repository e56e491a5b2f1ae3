#pragma once
// Framing of the chunks of a saved game: every chunk starts with an 8-byte head, a four-letter
// tag stored as a little-endian 32-bit value ("SDIS" is the bytes 'S' 'D' 'I' 'S') and a 32-bit
// size word, normally the size of the whole chunk including its head.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

constexpr size_t kChunkHeadSize = 8;

// The tag of a four-letter text, first letter in the lowest byte.
constexpr uint32_t chunkTag(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

struct SaveChunk {
    uint32_t tag = 0;
    uint32_t size = 0;
};

inline void writeChunkHead(platform::ByteWriter& out, uint32_t tag, uint32_t size) {
    out.u32(tag);
    out.u32(size);
}

// Reads one head; false (and the reader failed) when fewer than 8 bytes are left.
inline bool readChunkHead(platform::ByteReader& in, SaveChunk& head) {
    head.tag = in.u32();
    head.size = in.u32();
    return in.ok();
}

}  // namespace world
