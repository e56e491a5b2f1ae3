/*
 * Builds the byte payloads of commands about buildings changing side, being finished or removed,
 * and of finished research. Each function stands alone and appends its fields in wire order to a
 * fresh vector. Values are narrowed by plain casts, so one that does not fit loses its high bits
 * without an error.
 */
#include "datakit/building_command_writer.h"

#include "platform/byte_io.h"

namespace datakit {

std::vector<uint8_t> convertBuildingsPayload(int side, const std::vector<int32_t>& ids, uint8_t reason) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // Ids past the eighth are dropped, and the count byte tells how many slots are used. Three ids
    // give count 3 and five zero slots, so the length stays the same.
    const size_t count = ids.size() < 8 ? ids.size() : 8;
    out.u8(static_cast<uint8_t>(side));
    out.u8(static_cast<uint8_t>(count));
    out.u8(reason);
    for (size_t i = 0; i < 8; ++i) out.u16(static_cast<uint16_t>(i < count ? ids[i] : 0));
    return payload;
}

std::vector<uint8_t> sideChangePayload(int32_t id, int side, uint32_t stamp) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i16(static_cast<int16_t>(side));
    out.u32(stamp);
    return payload;
}

std::vector<uint8_t> conversionWarningPayload(int32_t id) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    return payload;
}

std::vector<uint8_t> constructionCompletePayload(int32_t id, int side, int hitPoints, uint32_t stamp) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    // The side takes 32 bits here but 16 in `sideChangePayload`; the two layouts are not
    // interchangeable.
    out.i32(side);
    out.i16(static_cast<int16_t>(hitPoints));
    out.u32(stamp);
    return payload;
}

std::vector<uint8_t> removeObjectPayload(int32_t id, int side, uint8_t flags) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    // Flags must sit in the high four bits, as lower ones are masked off: side 3 with flags 0x25
    // gives 0x23.
    out.u8(static_cast<uint8_t>((side & 0x0F) | (flags & 0xF0)));
    return payload;
}

std::vector<uint8_t> objectDestroyedPayload(int32_t id, int32_t killerId) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i32(killerId);
    return payload;
}

std::vector<uint8_t> conversionStartPayload(int32_t id, int tileX, int tileY) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    // Tile 300 goes out as 44, its low byte.
    out.u8(static_cast<uint8_t>(tileX));
    out.u8(static_cast<uint8_t>(tileY));
    return payload;
}

std::vector<uint8_t> researchDonePayload(int32_t buildingId, int32_t player, const std::string& code, int value1,
                                         int value2) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(buildingId);
    out.i32(player);
    // Exactly four bytes whatever the code's length: a shorter one is filled with zeros, a longer
    // one cut.
    for (size_t i = 0; i < 4; ++i) out.u8(i < code.size() ? static_cast<uint8_t>(code[i]) : 0);
    out.i16(static_cast<int16_t>(value1));
    out.i16(static_cast<int16_t>(value2));
    return payload;
}

}  // namespace datakit
