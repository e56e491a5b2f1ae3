#pragma once
// Payloads of the creation commands a peer sends: 250 (spawn a unit, 60 bytes), 270 (start a
// construction, 25 bytes) and 505 (spawn a building, 36 bytes), little-endian as they travel.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 250 with the fields most tests need; the name is written as given, cut at 24 bytes and not
// terminated when it fills them.
std::vector<uint8_t> spawnUnitPayload(int32_t id, int32_t side, const std::string& code, int x, int y,
                                      const std::string& name = "", int experience = 0);
// 270: a 16-bit id, the code, four costs, the build time, side (bits 0-2) and builder (bits 16-29),
// the low bytes of the tile and a zero.
std::vector<uint8_t> startConstructionPayload(int32_t id, const std::string& code, const int16_t costs[4],
                                              int32_t buildTime, int side, int32_t builderId, int x, int y);
// 505: id, side, code, tile, twelve zero bytes, the effect code and the lifetime.
std::vector<uint8_t> spawnBuildingPayload(int32_t id, int32_t side, const std::string& code, int x, int y,
                                          const std::string& effect = "", int32_t lifetime = 0);

}  // namespace datakit
