#pragma once
// The saved records of a building and its figure:
// - "SDAB" (256 bytes with its head): the building's own state; when an offer is active, the
//   2054-byte quest offer follows inside the chunk, whose size word then counts it too (2310); then
//   the production queue ("SDOQ").
// - "SDSB" (232 bytes with its head): the building figure with the 128-byte statistics block.
// - "SBFR" (20 bytes with its head): one of the figure's three flames.
// - "BLDH" (160 bytes with its head): the building of a scenario, its figure values and statistics.
//
// Each payload is decoded into a record, checked as a whole, and only then used, so a refused
// record leaves the building untouched. Bytes not listed are written as zero and ignored.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/building_stats.h"
#include "world/save_chunk.h"

namespace world {

class Building;

constexpr uint32_t kBuildingRecordTag = chunkTag("SDAB");
constexpr uint32_t kBuildingRecordSize = 256;
constexpr size_t kBuildingRecordPayloadSize = 248;
// The size word of a record followed by its building's quest offer.
constexpr uint32_t kBuildingOfferRecordSize = kBuildingRecordSize + 2054;
constexpr uint32_t kBuildingFigureTag = chunkTag("SDSB");
constexpr uint32_t kBuildingFigureSize = 232;
constexpr uint32_t kFlameRecordTag = chunkTag("SBFR");
constexpr uint32_t kFlameRecordSize = 20;
constexpr uint32_t kScenarioBuildingTag = chunkTag("BLDH");
constexpr uint32_t kScenarioBuildingSize = 160;

struct BuildingSaveRecord {
    int32_t id = -1;
    int16_t side = 0;
    int16_t ownerSide = 0;
    int16_t lifeState = 3;
    int16_t waitCount = 0;
    uint8_t waiting = 0;
    uint8_t inside = 0;
    uint8_t finishSoundPlayed = 0;
    // The repair: active, amount, duration, value, applied, start, end, percent.
    uint8_t repairActive = 0;
    int16_t repairAmount = 0;
    int16_t repairDuration = 0;
    int16_t repairValue = 0;
    int16_t repairApplied = 0;
    int32_t repairStart = 0;
    int32_t repairEnd = 0;
    int32_t repairPercent = 0;
    int32_t decayAt = 0;
    uint8_t disabled = 0;
    int32_t disabledUntil = 0;
    uint8_t exhausted = 0;
    int32_t expiresAt = 0;
    uint8_t questSite = 0;
    uint8_t offerActive = 0;
    uint8_t questResting = 0;
    int32_t questTimer = 0;
    uint8_t hasTarget = 0;
    uint8_t targetSide = 255;
    int32_t targetId = -1;
    uint8_t targetOrdered = 0;
    int32_t nextShot = 0;
    int32_t targetScan = 0;
    uint8_t conversionMark = 0;
    // The two launch slots: seven 32-bit values and a 16-bit value each.
    int32_t launchValues[2][7] = {};
    int16_t launchValue[2] = {};
    int32_t hpStamp = 0;
    int32_t furtherStamp = 0;
    uint8_t converting = 0;
    int16_t conversionRadius = 0;
    int32_t conversionEnd = 0;
    int32_t conversionStart = 0;
    int16_t garrisonCount = 0;
    uint8_t underConstruction = 0;
    int16_t constructionValue = 0;
    int16_t constructionPercent = 0;
    int32_t constructionStart = 0;
    int32_t constructionEnd = 0;
    int16_t clearedValues[4] = {};
    int16_t garrison[4] = {};
    int32_t builderId = -1;
    uint8_t typeFlag = 0;
    int32_t rallyX = -1;
    int32_t rallyY = -1;
    uint8_t repeatProduction = 0;
    uint8_t unitProfileSet = 0;
    int16_t unitProfile = -1;
    int16_t unitProfileValue = -1;
};

// The 248 payload bytes.
void writeBuildingRecordPayload(platform::ByteWriter& out, const BuildingSaveRecord& record);
// Reads the 248 payload bytes; false when they are not all there. Nothing is checked here.
bool readBuildingRecordPayload(platform::ByteReader& in, BuildingSaveRecord& record);
// What a loaded record must hold: an id -1..13999; sides 0-6; life state 3, 5, 6 or 8; a garrison
// count -1..4 with an id 0..13999 in each used slot (a resource building's count is its worker
// count, up to 8); a tower side 0-6 or 255; a construction percent 0-100; a builder id -1..13999.
bool checkBuildingRecord(const BuildingSaveRecord& record, bool resourceBuilding = false);

BuildingSaveRecord captureBuildingRecord(const Building& building);

// The size word of a record: 256, or 2310 with the offer inside.
inline uint32_t buildingRecordSize(bool offerActive) { return offerActive ? kBuildingOfferRecordSize : kBuildingRecordSize; }

// Reads a building's chunks as `Building::save` wrote them: "SDAB" (a size word other than the
// one its offer flag asks for, a short or a refused record leaves the building unchanged), the
// offer when its flag is set, then the production queue.
bool readBuildingChunks(Building& building, platform::ByteReader& in);

// The building figure's saved record.
struct BuildingFigureRecord {
    rules::TypeCode code = 0;
    int32_t ownerSide = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    int32_t frame = 0;
    int32_t direction = 0;
    int32_t state = 0;
    int16_t sightRadius = 10;
    uint8_t sightByte = 0;
    int16_t sightValues[2] = {};
    int16_t sightShape = 4;
    BuildingStats stats;
    uint8_t animated = 0;
    int16_t frameCount = 1;
    int32_t nextFrame = 0;
    uint8_t collapsing = 0;
    int16_t centreTileX = 0;
    int16_t centreTileY = 0;
    int16_t collapseLevel = 0;
    uint8_t collapseRunning = 0;
    int16_t collapseStep = 0;
    int32_t overlayFrame = 0;
    int32_t buildingFrame = 0;
    int32_t overlayAnimation = -1;
    int32_t buildingAction = 0;
    uint8_t collapseByte = 0;
    int32_t serial = 0;
    uint8_t hiddenWithParent = 0;
    uint8_t everSeen = 0;
    int16_t flashPalette = 0;
    int32_t flashEnd = 0;
    int16_t counter = 0;
};
// The whole "SDSB" chunk, head included.
void writeBuildingFigureRecord(platform::ByteWriter& out, const BuildingFigureRecord& record);
// Reads a whole chunk; false (nothing taken) on a wrong head, a short chunk, or statistics that
// `checkBuildingStats` refuses, an owner side outside 0-6 or a direction outside 0-7.
bool readBuildingFigureRecord(platform::ByteReader& in, BuildingFigureRecord& record);

// One flame of a building figure: its slot 0-2, its effect code and serial.
struct FlameRecord {
    int32_t index = 0;
    rules::TypeCode code = 0;
    int32_t serial = 0;
};
void writeFlameRecord(platform::ByteWriter& out, const FlameRecord& record);
// False on a wrong head, a short chunk or an index outside 0-2.
bool readFlameRecord(platform::ByteReader& in, FlameRecord& record);

// A building of a scenario.
struct ScenarioBuildingRecord {
    rules::TypeCode code = 0;
    int32_t state = 0;
    int32_t direction = 0;
    int32_t frame = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    BuildingStats stats;
};
void writeScenarioBuildingRecord(platform::ByteWriter& out, const ScenarioBuildingRecord& record);
// False on a wrong head, a short record, refused statistics or a direction outside 0-7.
bool readScenarioBuildingRecord(platform::ByteReader& in, ScenarioBuildingRecord& record);

}  // namespace world
