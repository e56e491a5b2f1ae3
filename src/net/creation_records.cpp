// The creation records.
#include "net/creation_records.h"

#include <algorithm>
#include <vector>

#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"

namespace net {
namespace {

// Writes and reads the unit and building creation records field by field, so the wire layout comes
// from the order of the calls and not from the structs in memory. The plain packs and the resend
// packs share one writer per record, and the unpack functions read in that same order, so a field
// added or moved has to change in both places. A resend puts five bytes behind the plain record,
// and the stamp functions fetch the last four of them.
void writeUnit(platform::ByteWriter& out, const CreateUnitCommand& c) {
    out.i32(c.id);
    out.i32(c.side);
    out.u32(c.code);
    out.i16(c.x);
    out.i16(c.y);
    out.i16(c.experienceBonus);
    world::writeUnitStats(out, c.stats);
    out.u8(c.retinue);
    out.i16(c.retinueSlot);
}

// The stats sit between a head of 16 bytes and the three figure values; unpackCreateBuilding has
// to follow this order.
void writeBuilding(platform::ByteWriter& out, const CreateBuildingCommand& c) {
    out.i32(c.id);
    out.i32(c.side);
    out.u32(c.code);
    out.i16(c.x);
    out.i16(c.y);
    world::writeBuildingStats(out, c.stats);
    for (int32_t value : c.figureValues) out.i32(value);
}

// A stamp is read only when all four of its bytes are there: for a unit it starts at 158, so 161
// bytes give 0 and 162 give the stamp.
uint32_t stampAt(const uint8_t* payload, uint32_t length, uint32_t offset) {
    if (length < offset + 4) return 0;
    platform::ByteReader in(payload + offset, 4);
    return in.u32();
}

}  // namespace

std::array<uint8_t, kCreateUnitBytes> packCreateUnit(const CreateUnitCommand& command) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeUnit(out, command);
    return platform::fixedBytes<kCreateUnitBytes>(bytes);
}

std::array<uint8_t, kCreateBuildingBytes> packCreateBuilding(const CreateBuildingCommand& command) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeBuilding(out, command);
    return platform::fixedBytes<kCreateBuildingBytes>(bytes);
}

bool unpackCreateUnit(const uint8_t* payload, uint32_t length, CreateUnitCommand& command) {
    // Longer payloads pass too, so a 162-byte resend can be read here as the plain record at its
    // front.
    if (length < kCreateUnitBytes) return false;
    platform::ByteReader in(payload, length);
    CreateUnitCommand c;
    c.id = in.i32();
    c.side = in.i32();
    c.code = in.u32();
    c.x = in.i16();
    c.y = in.i16();
    c.experienceBonus = in.i16();
    if (!world::readUnitStats(in, c.stats)) return false;
    c.retinue = in.u8();
    c.retinueSlot = in.i16();
    if (!in.ok()) return false;
    // Filled in only now, so a failed read leaves the caller's command as it was.
    command = c;
    return true;
}

bool unpackCreateBuilding(const uint8_t* payload, uint32_t length, CreateBuildingCommand& command) {
    if (length < kCreateBuildingBytes) return false;
    platform::ByteReader in(payload, length);
    CreateBuildingCommand c;
    c.id = in.i32();
    c.side = in.i32();
    c.code = in.u32();
    c.x = in.i16();
    c.y = in.i16();
    if (!world::readBuildingStats(in, c.stats)) return false;
    for (int32_t& value : c.figureValues) value = in.i32();
    if (!in.ok()) return false;
    command = c;
    return true;
}

std::array<uint8_t, kUnitResentBytes> packUnitResent(CreateUnitCommand command, uint32_t stamp) {
    // The command is a copy, so clearing the bonus does not touch the caller's.
    command.experienceBonus = 0;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeUnit(out, command);
    out.u8(0);
    out.u32(stamp);
    return platform::fixedBytes<kUnitResentBytes>(bytes);
}

std::array<uint8_t, kBuildingResentBytes> packBuildingResent(const CreateBuildingCommand& command, uint32_t stamp) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeBuilding(out, command);
    out.u8(0);
    out.u32(stamp);
    return platform::fixedBytes<kBuildingResentBytes>(bytes);
}

uint32_t unitResentStamp(const uint8_t* payload, uint32_t length) {
    return stampAt(payload, length, kCreateUnitBytes + 1);
}
uint32_t buildingResentStamp(const uint8_t* payload, uint32_t length) {
    return stampAt(payload, length, kCreateBuildingBytes + 1);
}

}  // namespace net
