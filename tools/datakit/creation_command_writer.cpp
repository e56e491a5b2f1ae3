/*
 * Builds the byte payloads of three creation commands for a caller to send. Each function appends
 * its fields in order through a ByteWriter, so the order and width of the calls are the format
 * itself: adding, dropping or resizing one moves every field after it.
 */
#include "datakit/creation_command_writer.h"

#include "platform/byte_io.h"

namespace datakit {

namespace {

// A four-letter code as the game keeps it: the first letter in the low byte.
uint32_t codeWord(const std::string& code) {
    uint32_t word = 0;
    // The cast to uint8_t keeps a character above 127 from spreading its sign into the higher
    // bytes. "AHWK" gives 0x4B574841; a shorter code leaves the upper bytes zero, and letters past
    // the fourth are ignored.
    for (size_t i = 0; i < 4 && i < code.size(); ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return word;
}

}  // namespace

std::vector<uint8_t> spawnUnitPayload(int32_t id, int32_t side, const std::string& code, int x, int y,
                                      const std::string& name, int experience) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i32(side);
    out.u32(codeWord(code));
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    out.i16(static_cast<int16_t>(experience));
    out.u8(0);
    // Always writes 24 bytes, from offset 19 to 42, so the fields after the name stay in place
    // whatever its length.
    for (size_t i = 0; i < 24; ++i) out.u8(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    out.i16(-1);
    out.i16(-1);
    out.u32(0);
    out.i32(0);
    out.u8(0);
    out.u8(0xFF);  // no behaviour profile
    out.i16(0);
    out.u8(0);
    return payload;
}

std::vector<uint8_t> startConstructionPayload(int32_t id, const std::string& code, const int16_t costs[4],
                                              int32_t buildTime, int side, int32_t builderId, int x, int y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // Only the low 16 bits of the id fit here, while the two spawn payloads carry all 32.
    out.i16(static_cast<int16_t>(id));
    out.u32(codeWord(code));
    for (int i = 0; i < 4; ++i) out.i16(costs[i]);
    out.i32(buildTime);
    // The masks keep each value inside its own bits: side 2 with builder 5 gives 0x00050002, and a
    // side of -1 would become 7.
    out.u32((static_cast<uint32_t>(side) & 7u) | (static_cast<uint32_t>(builderId) & 0x3FFFu) << 16);
    // Only the low byte of a coordinate is kept, so 300 would be written as 44.
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    out.u8(0);
    return payload;
}

std::vector<uint8_t> spawnBuildingPayload(int32_t id, int32_t side, const std::string& code, int x, int y,
                                          const std::string& effect, int32_t lifetime) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i32(side);
    out.u32(codeWord(code));
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    for (int i = 0; i < 12; ++i) out.u8(0);
    out.u32(effect.empty() ? 0 : codeWord(effect));
    out.i32(lifetime);
    return payload;
}

}  // namespace datakit
