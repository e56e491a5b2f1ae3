/*
 * Flattens the struct into bytes in a single pass, so the order of the writes is itself the
 * chunk's layout and moving one line shifts all that follows.
 */
#include "datakit/screen_state_chunk_writer.h"

#include "platform/byte_io.h"

namespace datakit {

std::vector<uint8_t> screenStateChunkBytes(const ScreenStateFields& fields) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u32(static_cast<uint32_t>('S') | static_cast<uint32_t>('D') << 8 | static_cast<uint32_t>('I') << 16 |
            static_cast<uint32_t>('G') << 24);
    out.u32(fields.sizeWord);
    out.u8(fields.reserved);
    out.u8(fields.heroSightRings);
    out.zeros(2);
    for (const ScreenStateGroupFields& group : fields.groups) {
        out.u8(group.used);
        // Fill bytes widen the flag to four bytes: a group takes 4 + 32 * 4 + 32 * 2 = 196 bytes,
        // ten take 1960.
        out.zeros(3);
        for (int32_t id : group.ids) out.i32(id);
        for (int16_t side : group.sides) out.i16(side);
    }
    for (int16_t spell : fields.hotkeys) out.i16(spell);
    for (uint8_t used : fields.placeUsed) out.u8(used);
    for (int32_t x : fields.placeX) out.i32(x);
    for (int32_t y : fields.placeY) out.i32(y);
    out.i32(fields.lastJumpTime);
    out.i32(fields.lastJumpIndex);
    return bytes;
}

}  // namespace datakit
