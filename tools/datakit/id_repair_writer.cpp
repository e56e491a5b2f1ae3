/*
 * Builds the bytes of four id repair messages. The two short ones are written field by field, so
 * the order of the calls is the wire layout; the two long ones fill a creation command and leave
 * the packing to the net code, then copy the result into a vector.
 */
#include "datakit/id_repair_writer.h"

#include "net/creation_records.h"
#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace datakit {

std::vector<uint8_t> idQueryPayload(int32_t id, uint8_t kind) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(id);
    out.u8(kind);
    return bytes;
}

// The fields take 4, 4 and 2 bytes.
std::vector<uint8_t> idSlotStatePayload(int32_t id, int32_t deathTime, int16_t killerId) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(id);
    out.i32(deathTime);
    out.i16(killerId);
    return bytes;
}

// Position and hit points are narrowed to 16 bits, so they must lie within -32768 to 32767. The
// one hit point value sets both current and maximum, so the unit arrives undamaged.
std::vector<uint8_t> unitResentPayload(int32_t id, int side, const std::string& code, int x, int y, int hitPoints,
                                       uint32_t stamp) {
    net::CreateUnitCommand unit;
    unit.id = id;
    unit.side = side;
    unit.code = rules::makeTypeCode(code.c_str());
    unit.x = static_cast<int16_t>(x);
    unit.y = static_cast<int16_t>(y);
    unit.stats.hitPoints = unit.stats.maxHitPoints = static_cast<int16_t>(hitPoints);
    const auto bytes = net::packUnitResent(unit, stamp);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> buildingResentPayload(int32_t id, int side, const std::string& code, int x, int y,
                                           int hitPoints, uint32_t stamp) {
    net::CreateBuildingCommand building;
    building.id = id;
    building.side = side;
    building.code = rules::makeTypeCode(code.c_str());
    building.x = static_cast<int16_t>(x);
    building.y = static_cast<int16_t>(y);
    building.stats.hp = building.stats.maxHp = static_cast<int16_t>(hitPoints);
    // The side is held twice, in the command and in its stats, and both get the same value.
    building.stats.player = static_cast<int16_t>(side);
    const auto bytes = net::packBuildingResent(building, stamp);
    return {bytes.begin(), bytes.end()};
}

}  // namespace datakit
