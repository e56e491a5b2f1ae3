/*
 * Builds the payloads field by field through a byte writer, both kinds starting with the same
 * four-byte head.
 */
#include "datakit/handshake_command_writer.h"

#include "platform/byte_io.h"

namespace datakit {

namespace {
void writeHead(platform::ByteWriter& out, int16_t player) {
    out.u8(1);
    out.u8(0);
    out.i16(player);
}
}  // namespace

std::vector<uint8_t> playerStagePayload(int16_t player) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeHead(out, player);
    return bytes;
}

std::vector<uint8_t> playerRetinuePayload(int16_t player, const std::array<uint8_t, 8>& flags,
                                          const std::array<int32_t, 8>& values) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeHead(out, player);
    // All flags go before all values, not in pairs: 4 head bytes, 8 flags and 8 values of 4 bytes
    // make 44.
    for (uint8_t flag : flags) out.u8(flag);
    for (int32_t value : values) out.i32(value);
    return bytes;
}

}  // namespace datakit
