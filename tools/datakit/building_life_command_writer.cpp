/*
 * Builds the byte payloads of commands for building upgrades, construction and repair, and for
 * units entering and leaving buildings and transports. Some commands use plain fields appended one
 * after another, others pack ids, tiles and sides into one 32-bit word. The two masking helpers
 * keep a packed value within its bits, so an oversized one cannot spill into its neighbour. Lists
 * are filled up or cut to a fixed number of slots, which keeps each payload's length constant.
 */
#include "datakit/building_life_command_writer.h"

#include "platform/byte_io.h"

namespace datakit {
namespace {

// Converted to unsigned first, so that negative ids mask and shift predictably: -1 becomes 16383,
// and 16384 becomes 0.
uint32_t low14(int32_t id) { return static_cast<uint32_t>(id) & 0x3FFFu; }
uint32_t low8(int value) { return static_cast<uint32_t>(value) & 0xFFu; }

}  // namespace

std::vector<uint8_t> upgradePayload(int32_t id, int32_t side, uint32_t code) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i32(side);
    out.u32(code);
    return payload;
}

std::vector<uint8_t> constructionStatePayload(int32_t id, int hitPoints, int frame, int32_t remaining, int32_t total,
                                              bool builderLeaves, int32_t builderId, int stage) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i16(static_cast<int16_t>(hitPoints));
    out.i16(static_cast<int16_t>(frame));
    out.i32(remaining);
    out.i32(total);
    out.u8(builderLeaves ? 1 : 0);
    // Bytes 17 to 20; without them the builder's id and the stage would move forward from offsets
    // 21 and 25.
    out.zeros(4);
    out.i32(builderId);
    out.u8(static_cast<uint8_t>(stage));
    return payload;
}

std::vector<uint8_t> startRepairPayload(int32_t id, int side, int fast, int hitPoints, int seconds,
                                        const std::vector<int>& costs) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    // The order in the braces is the field order in the payload.
    for (int v : {side, fast, hitPoints, seconds}) out.i16(static_cast<int16_t>(v));
    // Missing costs count as 0, and those past the fourth are ignored.
    for (size_t r = 0; r < 4; ++r) out.i16(static_cast<int16_t>(r < costs.size() ? costs[r] : 0));
    return payload;
}

std::vector<uint8_t> unitIntoBuildingPayload(int32_t unitId, int32_t buildingId) {
    std::vector<uint8_t> payload;
    // The shift binds tighter than the or. Unit 3 and building 5 give 5 * 262144 + 3 = 1310723;
    // bits 14 to 17 stay zero.
    platform::ByteWriter(payload).u32(low14(unitId) | low14(buildingId) << 18);
    return payload;
}

std::vector<uint8_t> boardPayload(int32_t unitId, int unitSide, int32_t transportId, int transportSide) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    out.u8(static_cast<uint8_t>(unitSide));
    out.i16(static_cast<int16_t>(transportId));
    out.u8(static_cast<uint8_t>(transportSide));
    return payload;
}

std::vector<uint8_t> unloadRequestPayload(int32_t transportId, int transportSide, const std::vector<int32_t>& ids,
                                          const std::vector<int>& sides, int x, int y, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(transportId));
    out.u8(static_cast<uint8_t>(transportSide));
    // Any negative count means the number of ids, so a negative one cannot be sent. Others go out
    // as given, even if they disagree with the slots; ten ids give count 10 but fill eight slots.
    out.i16(static_cast<int16_t>(count < 0 ? static_cast<int>(ids.size()) : count));
    for (size_t i = 0; i < 8; ++i) out.i16(static_cast<int16_t>(i < ids.size() ? ids[i] : 0));
    // Filled up separately from the ids, so a shorter `sides` gives the remaining units side 0.
    for (size_t i = 0; i < 8; ++i) out.u8(static_cast<uint8_t>(i < sides.size() ? sides[i] : 0));
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    return payload;
}

std::vector<uint8_t> unloadUnitPayload(int32_t transportId, int transportSide, int32_t unitId, int unitSide, int x,
                                       int y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(transportId));
    out.u8(static_cast<uint8_t>(transportSide));
    out.i16(static_cast<int16_t>(unitId));
    out.u8(static_cast<uint8_t>(unitSide));
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    return payload;
}

std::vector<uint8_t> ejectRequestPayload(int32_t buildingId, int x, int y, bool gone, int side, int count,
                                         const std::vector<int32_t>& ids) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // Building 5, tile (1, 2) and gone give 5 + 16384 + 8388608 + 1073741824 = 1082146821. Bit 31
    // stays zero.
    out.u32(low14(buildingId) | low8(x) << 14 | low8(y) << 22 | (gone ? 1u << 30 : 0u));
    // Three bits each: side 2 and count 3 give 2 + 24 = 26, while a count of 8 wraps to 0. The
    // count is independent of how many ids are given.
    out.u8(static_cast<uint8_t>((side & 7) | (count & 7) << 3));
    // Empty slots hold -1 here, unlike the zeros of `unloadRequestPayload`.
    for (size_t i = 0; i < 4; ++i) out.i16(static_cast<int16_t>(i < ids.size() ? ids[i] : -1));
    return payload;
}

std::vector<uint8_t> leaveGarrisonPayload(int32_t buildingId, int side, int32_t unitId, int x, int y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The side's three bits push the unit id to bit 17, one lower than the second id in
    // `unitIntoBuildingPayload`. The tile does not fit in the word and follows as two bytes.
    out.u32(low14(buildingId) | (static_cast<uint32_t>(side) & 7u) << 14 | low14(unitId) << 17);
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    return payload;
}

std::vector<uint8_t> placeOutsidePayload(int32_t unitId, int x, int y) {
    std::vector<uint8_t> payload;
    // The same bit positions as the word in `ejectRequestPayload`, with a unit id in place of the
    // building's and no gone bit.
    platform::ByteWriter(payload).u32(low14(unitId) | low8(x) << 14 | low8(y) << 22);
    return payload;
}

std::vector<uint8_t> unitInsidePayload(int32_t unitId, int x, int y, int comeOut) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    // Tiles keep 16 bits here, so 300 survives, whereas `placeOutsidePayload` would send 44.
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    out.u8(static_cast<uint8_t>(comeOut));
    return payload;
}

std::vector<uint8_t> carriedCapPayload(int32_t transportId, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(transportId));
    // A count of -1 and one of 65535 give the same two bytes.
    out.i16(static_cast<int16_t>(count));
    return payload;
}

}  // namespace datakit
