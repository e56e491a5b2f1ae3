#pragma once
// The saved-game chunks of the world's three lists, written field by field from plain values so
// that tests and seeds can build any record, sound or not: the lairs' activity list ("SLRM"),
// the shops' stock list ("SSHM") and the conversion marker groups ("SGCL").
#include <cstdint>
#include <optional>
#include <vector>

namespace datakit {

struct ActivityNodeSpec {
    uint8_t active = 1;
    int32_t buildingId = 0;
    int32_t activityIndex = 0;
    int32_t lastSpawn = 0, defenceReadyAt = 0, nextSpawn = 0;
    int32_t tileX = 0, tileY = 0;
};
// `count` overrides the stored node count (the size word always follows the nodes written).
std::vector<uint8_t> activityChunkBytes(uint8_t built, int32_t nextRun, const std::vector<ActivityNodeSpec>& nodes,
                                        std::optional<uint16_t> count = std::nullopt);

struct StockNodeSpec {
    uint8_t active = 1;
    int32_t buildingId = 0;
    int16_t items[2] = {};
    int16_t priceFactor[7] = {100, 100, 100, 100, 100, 100, 100};
    int32_t tileX = 0, tileY = 0;
};
std::vector<uint8_t> stockChunkBytes(uint8_t built, int32_t nextRun, const std::vector<StockNodeSpec>& nodes,
                                     std::optional<uint16_t> count = std::nullopt);

struct MarkerGroupSpec {
    uint8_t used = 1;
    int16_t count = 1;
    int32_t targetIds[8] = {};
    int16_t targetSides[8] = {};
    int32_t ownerId = 0;
    int16_t ownerSide = 0;
    int16_t x = 0, y = 0, radius = 0;
};
// Ten groups (missing ones unused) in the 132-byte layout; `sizeWord` overrides the head's size.
std::vector<uint8_t> markerChunkBytes(const std::vector<MarkerGroupSpec>& groups,
                                      std::optional<uint32_t> sizeWord = std::nullopt);

}  // namespace datakit
