/*
 * Builds the byte payloads of unit commands. Each builder appends its fields to a fresh vector
 * through a ByteWriter, so the order of the calls is the layout the reader must follow. Type
 * codes, costs and group slots go through shared helpers that fill missing input with zeros, which
 * keeps each payload at a fixed length.
 */
#include "datakit/ability_command_writer.h"

#include "platform/byte_io.h"

namespace datakit {

namespace {

// Each of the four group lists takes this many slots however many units are sent: 32 + 32 bytes of
// ids, 1 of side and count, 4 of code, 16 + 16 of tiles and 8 of costs make 109.
constexpr size_t kGroupMax = 16;

// The first letter lands in the lowest byte, so "BHTW" becomes 0x57544842 and travels as its
// letters in order. A shorter code leaves zero bytes at the end, and letters past the fourth are
// ignored. The cast to uint8_t stops a negative char from spreading its sign over the other bytes.
uint32_t codeWord(const std::string& code) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && i < code.size(); ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return word;
}

// The array parameter is really a pointer and may be null; four zeros are then written.
void writeCosts(platform::ByteWriter& out, const int16_t costs[4]) {
    for (int i = 0; i < 4; ++i) out.i16(costs ? costs[i] : 0);
}

template <typename T>
T at(const std::vector<T>& values, size_t i) {
    return i < values.size() ? values[i] : T{};
}

}  // namespace

std::vector<uint8_t> morphUnitPayload(int32_t unitId, int32_t newId, int side, bool sound, const std::string& code,
                                      int x, int y, const int16_t costs[4]) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    out.i16(static_cast<int16_t>(newId));
    // Side 3 with sound gives 0x13, without it 0x03.
    out.u8(static_cast<uint8_t>((side & 0x0F) | (sound ? 0x10 : 0)));
    out.u32(codeWord(code));
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    writeCosts(out, costs);
    return payload;
}

std::vector<uint8_t> transformUnitPayload(int32_t unitId, int side, int32_t newId, const std::string& code, int x, int y,
                                          const int16_t costs[4]) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    // Here the side comes before the new id and fills a whole byte, unlike in the morph payload.
    out.u8(static_cast<uint8_t>(side));
    out.i16(static_cast<int16_t>(newId));
    out.u32(codeWord(code));
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    writeCosts(out, costs);
    return payload;
}

std::vector<uint8_t> morphGroupPayload(const std::vector<int16_t>& unitIds, const std::vector<int16_t>& newIds, int side,
                                       int count, const std::string& code, const std::vector<uint8_t>& xs,
                                       const std::vector<uint8_t>& ys, const int16_t costs[4]) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    for (size_t i = 0; i < kGroupMax; ++i) out.i16(at(unitIds, i));
    for (size_t i = 0; i < kGroupMax; ++i) out.i16(at(newIds, i));
    // The shift binds tighter than the OR, so side 2 with count 5 gives 2 | 40 = 42.
    out.u8(static_cast<uint8_t>((side & 0x07) | (count & 0x1F) << 3));
    out.u32(codeWord(code));
    for (size_t i = 0; i < kGroupMax; ++i) out.u8(at(xs, i));
    for (size_t i = 0; i < kGroupMax; ++i) out.u8(at(ys, i));
    writeCosts(out, costs);
    return payload;
}

std::vector<uint8_t> clearEffectsPayload(int32_t unitId, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    out.u8(static_cast<uint8_t>(side));
    return payload;
}

std::vector<uint8_t> unitManaPayload(int32_t unitId, int32_t side, int mana) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(unitId));
    out.i32(side);
    out.i16(static_cast<int16_t>(mana));
    return payload;
}

std::vector<uint8_t> assassinationPayload(int x, int y, int offsetX, int offsetY, int killerId, int killerSide,
                                          int reward) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The list order is the wire order, two bytes for each value.
    for (int value : {x, y, offsetX, offsetY, killerId, killerSide, reward}) out.i16(static_cast<int16_t>(value));
    return payload;
}

std::vector<uint8_t> unitShoutPayload(int32_t unitId) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(unitId);
    return payload;
}

}  // namespace datakit
