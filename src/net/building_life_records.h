#pragma once
// The payloads of the commands that change a building over its life and move units into and out
// of buildings and carriers, read and written field by field:
//   252 upgrade (12), 273 construction hit points (14), 274 start repair (20),
//   276 and 522 a unit into a building (4), 519 board (6), 520 unload request (33),
//   521 unload one unit (10), 523 eject request (13), 524 leave the garrison (6),
//   525 place outside (4), 528 unit inside (7), 529 carried-count cap (4).
// 272 (construction state) is world::ConstructionState with its packer in
// world/unit_order_helpers.h; its reader is here. Every unpack answers false for a payload of
// another length; the values are as they travelled and are checked by the handlers.
#include <array>
#include <cstdint>

#include "world/unit_order_helpers.h"

namespace net {

constexpr uint16_t kBuildingUpgradeCode = 252;
constexpr uint16_t kConstructionStateCode = 272;
constexpr uint16_t kConstructionHitPointsCode = 273;
constexpr uint16_t kStartRepairCode = 274;
constexpr uint16_t kCarrierEntersCode = 276;
constexpr uint16_t kBoardTransportCode = 519;
constexpr uint16_t kUnloadRequestCode = 520;
constexpr uint16_t kUnloadUnitCode = 521;
constexpr uint16_t kEnterGarrisonCode = 522;
constexpr uint16_t kEjectRequestCode = 523;
constexpr uint16_t kLeaveGarrisonCode = 524;
constexpr uint16_t kPlaceOutsideCode = 525;
constexpr uint16_t kUnitInsideCode = 528;
constexpr uint16_t kCarriedCapCode = 529;

constexpr int kMaxUnloaded = 8;  // units one unload request names
constexpr int kMaxEjected = 4;   // units one eject request names

struct UpgradeCommand {  // 252
    int32_t buildingId = 0;
    int32_t side = 0;
    uint32_t code = 0;
};

struct ConstructionHitPointsCommand {  // 273
    int32_t buildingId = 0;
    int32_t side = 0;
    int16_t hitPoints = 0;
    uint32_t stamp = 0;  // the sender's real time; not read
};

struct StartRepairCommand {  // 274
    int32_t buildingId = 0;
    int16_t side = 0;
    int16_t fast = 0;       // 1 a fast repair, 0 a normal one
    int16_t hitPoints = 0;  // the hit points the repair restores
    int16_t duration = 0;   // seconds
    int16_t costs[4] = {};
};

// 276 and 522: two 14-bit ids in one word (the unit's in bits 0-13, the building's in 18-31).
struct UnitIntoBuilding {
    int32_t unitId = 0;
    int32_t buildingId = 0;
};

struct BoardCommand {  // 519
    int16_t unitId = 0;
    uint8_t unitSide = 0;
    int16_t transportId = 0;
    uint8_t transportSide = 0;
};

struct UnloadRequest {  // 520
    int16_t transportId = 0;
    uint8_t transportSide = 0;
    int16_t count = 0;
    int16_t unitIds[kMaxUnloaded] = {};
    uint8_t unitSides[kMaxUnloaded] = {};
    int16_t landX = 0, landY = 0;
};

struct UnloadUnitCommand {  // 521
    int16_t transportId = 0;
    uint8_t transportSide = 0;
    int16_t unitId = 0;
    uint8_t unitSide = 0;
    int16_t x = 0, y = 0;
};

struct EjectRequest {  // 523
    int32_t buildingId = 0;  // 14 bits
    uint8_t x = 0, y = 0;    // low bytes of the tile
    bool gone = false;
    uint8_t side = 0;   // 3 bits
    uint8_t count = 0;  // 3 bits
    int16_t unitIds[kMaxEjected] = {};
};

struct LeaveGarrisonCommand {  // 524
    int32_t buildingId = 0;  // 14 bits
    uint8_t side = 0;        // 3 bits
    int32_t unitId = 0;      // 14 bits
    uint8_t x = 0, y = 0;
};

struct PlaceOutsideCommand {  // 525
    int32_t unitId = 0;  // 14 bits
    uint8_t x = 0, y = 0;
};

struct UnitInsideCommand {  // 528
    int16_t unitId = 0;
    int16_t x = 0, y = 0;
    uint8_t comeOut = 0;
};

struct CarriedCapCommand {  // 529
    int16_t transportId = 0;
    int16_t count = 0;
};

std::array<uint8_t, 12> packUpgrade(const UpgradeCommand& command);
std::array<uint8_t, 14> packConstructionHitPoints(const ConstructionHitPointsCommand& command);
std::array<uint8_t, 20> packStartRepair(const StartRepairCommand& command);
std::array<uint8_t, 6> packBoard(const BoardCommand& command);
std::array<uint8_t, 10> packUnloadUnit(const UnloadUnitCommand& command);
std::array<uint8_t, 13> packEjectRequest(const EjectRequest& command);
std::array<uint8_t, 6> packLeaveGarrison(const LeaveGarrisonCommand& command);
std::array<uint8_t, 4> packPlaceOutside(const PlaceOutsideCommand& command);
std::array<uint8_t, 7> packUnitInside(const UnitInsideCommand& command);
std::array<uint8_t, 4> packCarriedCap(const CarriedCapCommand& command);

bool unpackUpgrade(const uint8_t* payload, uint32_t length, UpgradeCommand& out);
bool unpackConstructionState(const uint8_t* payload, uint32_t length, world::ConstructionState& out);
bool unpackConstructionHitPoints(const uint8_t* payload, uint32_t length, ConstructionHitPointsCommand& out);
bool unpackStartRepair(const uint8_t* payload, uint32_t length, StartRepairCommand& out);
bool unpackUnitIntoBuilding(const uint8_t* payload, uint32_t length, UnitIntoBuilding& out);
bool unpackBoard(const uint8_t* payload, uint32_t length, BoardCommand& out);
bool unpackUnloadRequest(const uint8_t* payload, uint32_t length, UnloadRequest& out);
bool unpackUnloadUnit(const uint8_t* payload, uint32_t length, UnloadUnitCommand& out);
bool unpackEjectRequest(const uint8_t* payload, uint32_t length, EjectRequest& out);
bool unpackLeaveGarrison(const uint8_t* payload, uint32_t length, LeaveGarrisonCommand& out);
bool unpackPlaceOutside(const uint8_t* payload, uint32_t length, PlaceOutsideCommand& out);
bool unpackUnitInside(const uint8_t* payload, uint32_t length, UnitInsideCommand& out);
bool unpackCarriedCap(const uint8_t* payload, uint32_t length, CarriedCapCommand& out);

}  // namespace net
