#pragma once
// The payloads of the bulk creation commands and of their resends: 253 (create unit, 157 bytes)
// and 271 (create building, 156 bytes); 254 and 275 are the same records followed by a zero
// byte and the sender's real-time stamp. Read and written field by field.
#include <array>
#include <cstdint>

#include "world/building_stats.h"
#include "world/pending_creations.h"
#include "world/unit_stats.h"

namespace net {

constexpr uint16_t kCreateUnitCode = 253;
constexpr uint16_t kCreateBuildingCode = 271;
constexpr uint32_t kCreateUnitBytes = world::kCreateUnitBytes;
constexpr uint32_t kCreateBuildingBytes = world::kCreateBuildingBytes;
constexpr uint32_t kUnitResentBytes = 162;
constexpr uint32_t kBuildingResentBytes = 161;

struct CreateUnitCommand {
    int32_t id = -1;  // -1 asks the host for one
    int32_t side = 0;
    uint32_t code = 0;
    int16_t x = 0, y = 0;  // world pixels, the centre of the wanted tile
    int16_t experienceBonus = 0;
    world::UnitStats stats;
    uint8_t retinue = 0;
    int16_t retinueSlot = -1;
};

struct CreateBuildingCommand {
    int32_t id = -1;
    int32_t side = 0;
    uint32_t code = 0;
    int16_t x = 0, y = 0;  // world pixels
    world::BuildingStats stats;
    std::array<int32_t, 3> figureValues{};  // the building figure's three start values
};

std::array<uint8_t, kCreateUnitBytes> packCreateUnit(const CreateUnitCommand& command);
std::array<uint8_t, kCreateBuildingBytes> packCreateBuilding(const CreateBuildingCommand& command);
// False for a payload shorter than the record.
bool unpackCreateUnit(const uint8_t* payload, uint32_t length, CreateUnitCommand& command);
bool unpackCreateBuilding(const uint8_t* payload, uint32_t length, CreateBuildingCommand& command);

// The resends: the record with its experience bonus 0 (units), a zero byte and the stamp.
std::array<uint8_t, kUnitResentBytes> packUnitResent(CreateUnitCommand command, uint32_t stamp);
std::array<uint8_t, kBuildingResentBytes> packBuildingResent(const CreateBuildingCommand& command, uint32_t stamp);
// The stamp of a resend; 0 for a short payload.
uint32_t unitResentStamp(const uint8_t* payload, uint32_t length);
uint32_t buildingResentStamp(const uint8_t* payload, uint32_t length);

}  // namespace net
