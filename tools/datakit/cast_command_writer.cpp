/*
 * Lays the command's fields into a zeroed buffer at fixed offsets, low byte first.
 */
#include "datakit/cast_command_writer.h"

#include <cstddef>

namespace datakit {

namespace {

// Little-endian stores at fixed offsets, so this writer shares nothing with the game's codec.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v, size_t bytes) {
    // Nothing checks the range, so at + bytes must stay within b; 0x0118 in two bytes becomes 18
    // 01.
    for (size_t i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, int16_t v) { put(b, at, static_cast<uint16_t>(v), 2); }
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) { put(b, at, static_cast<uint32_t>(v), 4); }

}  // namespace

std::vector<uint8_t> castCommandPayload(const CastCommandFields& f) {
    // The last store ends at 24 + 4 = 28; bytes 14 and 15 keep this fill, as no store reaches
    // them.
    std::vector<uint8_t> b(28, 0);
    put16(b, 0, f.spellId);
    put16(b, 2, f.casterSide);
    put32(b, 4, f.casterId);
    put16(b, 8, f.level);
    put16(b, 10, f.targetMode);
    put16(b, 12, f.targetModeSide);
    put32(b, 16, f.targetObject);
    put16(b, 20, f.tileX);
    put16(b, 22, f.tileY);
    put32(b, 24, f.choice);
    return b;
}

}  // namespace datakit
