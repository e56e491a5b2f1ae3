#pragma once
// Payloads of the commands of a building's life, of transports and of garrisons, little-endian
// as they travel; the values are written as given (no checks), so tests and fuzz seeds can carry
// values out of range. Each id in a packed word keeps its low 14 bits, each tile byte its low 8.
#include <cstdint>
#include <vector>

namespace datakit {

// 252, 12 bytes: building id, side (32-bit each), the new four-letter code.
std::vector<uint8_t> upgradePayload(int32_t id, int32_t side, uint32_t code);
// 272, 26 bytes: building id, hit points, figure frame, remaining and total build time (ms),
// whether the builder comes out, 4 unused bytes, the builder's id, the construction stage.
std::vector<uint8_t> constructionStatePayload(int32_t id, int hitPoints, int frame, int32_t remaining, int32_t total,
                                              bool builderLeaves, int32_t builderId, int stage);
// 274, 20 bytes: building id (32-bit), side, the fast flag, the hit points restored, the seconds and
// the four costs (16-bit each).
std::vector<uint8_t> startRepairPayload(int32_t id, int side, int fast, int hitPoints, int seconds,
                                        const std::vector<int>& costs);
// 276 and 522, 4 bytes: the unit's id in bits 0-13, the building's in 18-31.
std::vector<uint8_t> unitIntoBuildingPayload(int32_t unitId, int32_t buildingId);
// 519, 6 bytes: unit id (16-bit) and side (byte), transport id and side.
std::vector<uint8_t> boardPayload(int32_t unitId, int unitSide, int32_t transportId, int transportSide);
// 520, 33 bytes: transport id and side, the count (the number of ids unless given), eight unit ids,
// eight unit sides, the landing tile (16-bit each).
std::vector<uint8_t> unloadRequestPayload(int32_t transportId, int transportSide, const std::vector<int32_t>& ids,
                                          const std::vector<int>& sides, int x, int y, int count = -1);
// 521, 10 bytes: transport id and side, unit id and side, tile (16-bit each).
std::vector<uint8_t> unloadUnitPayload(int32_t transportId, int transportSide, int32_t unitId, int unitSide, int x,
                                       int y);
// 523, 13 bytes: a word of the building id (0-13), tile x (14-21), y (22-29) and the gone bit
// (30); a byte of the side (0-2) and count (3-5); four unit ids, -1 past the given ones.
std::vector<uint8_t> ejectRequestPayload(int32_t buildingId, int x, int y, bool gone, int side, int count,
                                         const std::vector<int32_t>& ids);
// 524, 6 bytes: a word of the building id (0-13), side (14-16) and unit id (17-30); tile bytes.
std::vector<uint8_t> leaveGarrisonPayload(int32_t buildingId, int side, int32_t unitId, int x, int y);
// 525, 4 bytes: a word of the unit id (0-13), tile x (14-21) and y (22-29).
std::vector<uint8_t> placeOutsidePayload(int32_t unitId, int x, int y);
// 528, 7 bytes: unit id, tile (16-bit each), the come-out byte.
std::vector<uint8_t> unitInsidePayload(int32_t unitId, int x, int y, int comeOut);
// 529, 4 bytes: transport id, count (16-bit each).
std::vector<uint8_t> carriedCapPayload(int32_t transportId, int count);

}  // namespace datakit
