// The building life and garrison payloads.
#include "net/building_life_records.h"

#include <algorithm>
#include <vector>

#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"

namespace net {
namespace {

// The width of an object id inside the packed words: 14 bits, so 0 to 16383. The packers mask with
// it before shifting, because a larger or negative id would otherwise spill into the bits of the
// next field; such an id is cut to its low 14 bits (-1 travels as 16383).
constexpr uint32_t kIdMask = 0x3FFFu;

// Shifts first and masks after, since >> binds tighter than &. The mask is that of the value once
// moved down to bit 0, not of its place in the word.
uint32_t field(uint32_t word, int shift, uint32_t mask) { return word >> shift & mask; }

// Every record has one length.
bool sized(const uint8_t* payload, uint32_t length, uint32_t expected) { return payload && length == expected; }

}  // namespace

// Writes 4 + 4 + 4 bytes. The order, the widths and the total must stay in step with
// unpackUpgrade, which refuses any length but 12; the other pairs here are bound in the same way.
std::array<uint8_t, 12> packUpgrade(const UpgradeCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.buildingId);
    out.i32(c.side);
    out.u32(c.code);
    return platform::fixedBytes<12>(bytes);
}

// The side takes four bytes here, two in a repair and one in a boarding, so the layouts can't
// share a common start.
std::array<uint8_t, 14> packConstructionHitPoints(const ConstructionHitPointsCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.buildingId);
    out.i32(c.side);
    out.i16(c.hitPoints);
    out.u32(c.stamp);
    return platform::fixedBytes<14>(bytes);
}

// 4 bytes of building id, four 16-bit values and four 16-bit costs make the 20.
std::array<uint8_t, 20> packStartRepair(const StartRepairCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.buildingId);
    out.i16(c.side);
    out.i16(c.fast);
    out.i16(c.hitPoints);
    out.i16(c.duration);
    for (int16_t cost : c.costs) out.i16(cost);
    return platform::fixedBytes<20>(bytes);
}

std::array<uint8_t, 6> packBoard(const BoardCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.unitId);
    out.u8(c.unitSide);
    out.i16(c.transportId);
    out.u8(c.transportSide);
    return platform::fixedBytes<6>(bytes);
}

// The tile travels as two full 16-bit values, so unlike 524 and 525 the receiver has no high part
// to restore.
std::array<uint8_t, 10> packUnloadUnit(const UnloadUnitCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.transportId);
    out.u8(c.transportSide);
    out.i16(c.unitId);
    out.u8(c.unitSide);
    out.i16(c.x);
    out.i16(c.y);
    return platform::fixedBytes<10>(bytes);
}

std::array<uint8_t, 13> packEjectRequest(const EjectRequest& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // Building id in bits 0-13, x in 14-21, y in 22-29 and the gone flag in 30; bit 31 stays 0.
    // Building 5 at x 10, y 3, not gone, gives 5 + 163840 + 12582912 = 12746757.
    out.u32((static_cast<uint32_t>(c.buildingId) & kIdMask) | uint32_t{c.x} << 14 | uint32_t{c.y} << 22 |
            (c.gone ? 1u << 30 : 0u));
    // Side in bits 0-2 and count in bits 3-5: side 2 with 4 units gives 2 + 32 = 34.
    out.u8(static_cast<uint8_t>((c.side & 7u) | (c.count & 7u) << 3));
    // All four slots are written whatever the count, which keeps the record at 4 + 1 + 8 = 13
    // bytes.
    for (int16_t id : c.unitIds) out.i16(id);
    return platform::fixedBytes<13>(bytes);
}

std::array<uint8_t, 6> packLeaveGarrison(const LeaveGarrisonCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The side sits between the ids, so the unit's id starts at bit 17, not at 18 as in the 276
    // and 522 word. Building 5, side 2, unit 9 gives 5 + 32768 + 1179648 = 1212421.
    out.u32((static_cast<uint32_t>(c.buildingId) & kIdMask) | (c.side & 7u) << 14 |
            (static_cast<uint32_t>(c.unitId) & kIdMask) << 17);
    out.u8(c.x);
    out.u8(c.y);
    return platform::fixedBytes<6>(bytes);
}

std::array<uint8_t, 4> packPlaceOutside(const PlaceOutsideCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The same places for id, x and y as in the eject request's word, with bits 30 and 31 left 0.
    out.u32((static_cast<uint32_t>(c.unitId) & kIdMask) | uint32_t{c.x} << 14 | uint32_t{c.y} << 22);
    return platform::fixedBytes<4>(bytes);
}

std::array<uint8_t, 7> packUnitInside(const UnitInsideCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.unitId);
    out.i16(c.x);
    out.i16(c.y);
    out.u8(c.comeOut);
    return platform::fixedBytes<7>(bytes);
}

std::array<uint8_t, 4> packCarriedCap(const CarriedCapCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.transportId);
    out.i16(c.count);
    return platform::fixedBytes<4>(bytes);
}

// A null payload or a wrong length is refused before the first write, so the caller's record is
// then left as it was. This holds for each reader below.
bool unpackUpgrade(const uint8_t* payload, uint32_t length, UpgradeCommand& c) {
    if (!sized(payload, length, 12)) return false;
    platform::ByteReader in(payload, length);
    c.buildingId = in.i32();
    c.side = in.i32();
    c.code = in.u32();
    return in.ok();
}

bool unpackConstructionState(const uint8_t* payload, uint32_t length, world::ConstructionState& c) {
    if (!sized(payload, length, 26)) return false;
    platform::ByteReader in(payload, length);
    c.buildingId = in.i32();
    c.hitPoints = in.i16();
    c.frame = in.i16();
    c.remaining = in.i32();
    c.total = in.i32();
    c.builderLeaves = in.u8();
    // Four bytes that have no field in the record; they count towards the 26, and without the skip
    // builderId and stage would be read from the wrong place.
    in.skip(4);
    c.builderId = in.i32();
    c.stage = in.u8();
    return in.ok();
}

bool unpackConstructionHitPoints(const uint8_t* payload, uint32_t length, ConstructionHitPointsCommand& c) {
    if (!sized(payload, length, 14)) return false;
    platform::ByteReader in(payload, length);
    c.buildingId = in.i32();
    c.side = in.i32();
    c.hitPoints = in.i16();
    // Decoded although the handlers have no use for it, and its four bytes are part of the
    // required 14.
    c.stamp = in.u32();
    return in.ok();
}

bool unpackStartRepair(const uint8_t* payload, uint32_t length, StartRepairCommand& c) {
    if (!sized(payload, length, 20)) return false;
    platform::ByteReader in(payload, length);
    c.buildingId = in.i32();
    c.side = in.i16();
    c.fast = in.i16();
    c.hitPoints = in.i16();
    c.duration = in.i16();
    for (int16_t& cost : c.costs) cost = in.i16();
    return in.ok();
}

bool unpackUnitIntoBuilding(const uint8_t* payload, uint32_t length, UnitIntoBuilding& c) {
    if (!sized(payload, length, 4)) return false;
    // The length check has already made sure of the four bytes this read takes, so the function
    // returns true without asking the reader.
    const uint32_t word = platform::ByteReader(payload, length).u32();
    c.unitId = static_cast<int32_t>(field(word, 0, kIdMask));
    // Bits 14-17 lie between the two ids and are ignored. The word 1310729 is 5 * 262144 + 9:
    // building 5, unit 9.
    c.buildingId = static_cast<int32_t>(field(word, 18, kIdMask));
    return true;
}

bool unpackBoard(const uint8_t* payload, uint32_t length, BoardCommand& c) {
    if (!sized(payload, length, 6)) return false;
    platform::ByteReader in(payload, length);
    c.unitId = in.i16();
    c.unitSide = in.u8();
    c.transportId = in.i16();
    c.transportSide = in.u8();
    return in.ok();
}

// The eight ids come first and the eight sides after them, so unit i is unitIds[i] with
// unitSides[i]. Every slot is read even when count is smaller, which puts the landing tile at byte
// 29.
bool unpackUnloadRequest(const uint8_t* payload, uint32_t length, UnloadRequest& c) {
    if (!sized(payload, length, 33)) return false;
    platform::ByteReader in(payload, length);
    c.transportId = in.i16();
    c.transportSide = in.u8();
    // Signed and unchecked here: it can be negative or above kMaxUnloaded, so it must be bounded
    // before it is used to index the arrays.
    c.count = in.i16();
    for (int16_t& id : c.unitIds) id = in.i16();
    for (uint8_t& side : c.unitSides) side = in.u8();
    c.landX = in.i16();
    c.landY = in.i16();
    return in.ok();
}

bool unpackUnloadUnit(const uint8_t* payload, uint32_t length, UnloadUnitCommand& c) {
    if (!sized(payload, length, 10)) return false;
    platform::ByteReader in(payload, length);
    c.transportId = in.i16();
    c.transportSide = in.u8();
    c.unitId = in.i16();
    c.unitSide = in.u8();
    c.x = in.i16();
    c.y = in.i16();
    return in.ok();
}

bool unpackEjectRequest(const uint8_t* payload, uint32_t length, EjectRequest& c) {
    if (!sized(payload, length, 13)) return false;
    platform::ByteReader in(payload, length);
    const uint32_t word = in.u32();
    c.buildingId = static_cast<int32_t>(field(word, 0, kIdMask));
    c.x = static_cast<uint8_t>(field(word, 14, 0xFF));
    c.y = static_cast<uint8_t>(field(word, 22, 0xFF));
    c.gone = field(word, 30, 1) != 0;
    const uint8_t packed = in.u8();
    c.side = packed & 7u;
    // Three bits can give 5 to 7, more than the kMaxEjected slots of unitIds, so the range must be
    // checked before looping up to it.
    c.count = packed >> 3 & 7u;
    for (int16_t& id : c.unitIds) id = in.i16();
    return in.ok();
}

bool unpackLeaveGarrison(const uint8_t* payload, uint32_t length, LeaveGarrisonCommand& c) {
    if (!sized(payload, length, 6)) return false;
    platform::ByteReader in(payload, length);
    const uint32_t word = in.u32();
    c.buildingId = static_cast<int32_t>(field(word, 0, kIdMask));
    c.side = static_cast<uint8_t>(field(word, 14, 7));
    // The shift must match the 17 in packLeaveGarrison; the two ids and the side fill bits 0-30.
    c.unitId = static_cast<int32_t>(field(word, 17, kIdMask));
    c.x = in.u8();
    c.y = in.u8();
    return in.ok();
}

bool unpackPlaceOutside(const uint8_t* payload, uint32_t length, PlaceOutsideCommand& c) {
    if (!sized(payload, length, 4)) return false;
    const uint32_t word = platform::ByteReader(payload, length).u32();
    c.unitId = static_cast<int32_t>(field(word, 0, kIdMask));
    // Just the low byte of the tile: a tile x of 300 arrives as 44, and the handler needs the
    // unit's own tile to make it whole.
    c.x = static_cast<uint8_t>(field(word, 14, 0xFF));
    c.y = static_cast<uint8_t>(field(word, 22, 0xFF));
    return true;
}

bool unpackUnitInside(const uint8_t* payload, uint32_t length, UnitInsideCommand& c) {
    if (!sized(payload, length, 7)) return false;
    platform::ByteReader in(payload, length);
    c.unitId = in.i16();
    c.x = in.i16();
    c.y = in.i16();
    // Kept as the raw byte, so values other than 0 and 1 can reach the handler.
    c.comeOut = in.u8();
    return in.ok();
}

bool unpackCarriedCap(const uint8_t* payload, uint32_t length, CarriedCapCommand& c) {
    if (!sized(payload, length, 4)) return false;
    platform::ByteReader in(payload, length);
    c.transportId = in.i16();
    // Signed, so a negative cap passes this reader and is left to the handler's range check.
    c.count = in.i16();
    return in.ok();
}

}  // namespace net
