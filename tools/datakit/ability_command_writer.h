#pragma once
// Payloads of the unit ability and effect commands, little-endian as they travel: 500 morph and
// 501 transform (19 bytes), 502 morph group (109), 504 clear effects (3), 517 unit mana (8), 527
// assassination (14), 546 unit shout (4).
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 500: unit, new id (-1 asks the host), side in bits 0-3 with the sound in bit 4, the new code,
// the low bytes of the tile and four costs.
std::vector<uint8_t> morphUnitPayload(int32_t unitId, int32_t newId, int side, bool sound, const std::string& code,
                                      int x, int y, const int16_t costs[4]);
// 501: unit, side byte, new id, the new code, tile bytes and four costs.
std::vector<uint8_t> transformUnitPayload(int32_t unitId, int side, int32_t newId, const std::string& code, int x, int y,
                                          const int16_t costs[4]);
// 502: the first `count` units with their new ids and tiles (zeros after them), side in bits 0-2
// and the count in bits 3-7, the new code and the costs of the group.
std::vector<uint8_t> morphGroupPayload(const std::vector<int16_t>& unitIds, const std::vector<int16_t>& newIds, int side,
                                       int count, const std::string& code, const std::vector<uint8_t>& xs,
                                       const std::vector<uint8_t>& ys, const int16_t costs[4]);
std::vector<uint8_t> clearEffectsPayload(int32_t unitId, int side);
std::vector<uint8_t> unitManaPayload(int32_t unitId, int32_t side, int mana);
std::vector<uint8_t> assassinationPayload(int x, int y, int offsetX, int offsetY, int killerId, int killerSide,
                                          int reward);
std::vector<uint8_t> unitShoutPayload(int32_t unitId);

}  // namespace datakit
