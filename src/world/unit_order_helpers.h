#pragma once
// Composite orders that the in-game screen, the computer players and the order engine give a
// unit: build here, work or act at a building, be picked up, follow, enter, embark in a carrier
// and unload it. Each helper turns the request into a move and an order record in the unit's
// queue, or into the game command that asks every machine to carry it out:
//   270 start a construction (to the host), 272 a builder goes into a construction,
//   276 a carrier enters a building to work it, 520 unload a carrier, 522 join a garrison,
//   507 remove an object and 250 create a unit (the merge of four units).
#include <array>
#include <cstdint>

#include "rules/type_code.h"
#include "world/movement_grid.h"

namespace world {

class Building;
class GameObject;
class Unit;

// The helpers' order modes: 0 replace the queue, 1 append behind it, 2 put in front.
enum HelperMode : int { kModeReplace = 0, kModeAppend = 1, kModeFront = 2 };
// The queue placement (unit.h's OrderPlacement) of a helper mode.
int placementOfMode(int mode);

// The object an order request names, and how the order joins the queue.
struct OrderRequest {
    int16_t targetSide = 0;
    int32_t targetId = -1;
    int mode = kModeReplace;
};

constexpr int kCarrierLoad = 8;        // size units a carrier holds
constexpr int kWorkerLimit = 8;        // carriers working one building
constexpr int kGarrisonLimit = 4;      // units in one garrison
constexpr int kRepairReach = 5;        // tiles from which a unit may enter a building
constexpr int kUnloadReachHuman = 6;   // tiles from the carrier to the nearest free tile
constexpr int kUnloadReachComputer = 10;
constexpr int kUnloadTooFarText = 227;

// Game command codes and payload sizes.
constexpr uint16_t kSpawnUnitCode = 250;
constexpr uint16_t kStartConstructionCode = 270;
constexpr uint16_t kConstructionStateCode = 272;
constexpr uint16_t kCarrierEntersCode = 276;
constexpr uint16_t kRemoveObjectCode = 507;
constexpr uint16_t kUnloadRequestCode = 520;
constexpr uint16_t kEnterGarrisonCode = 522;

// Building orders.
bool orderBuild(Unit& unit, rules::TypeCode code, int x, int y, int mode);
bool placeBuilding(Unit& unit, rules::TypeCode code, int x, int y);

// Orders on an object: 13 act on it, 14 carry to it (work it), 15 be picked up (at a tile),
// 16 follow and gather, 18 enter it.
bool orderActOn(Unit& unit, const OrderRequest& request);
bool orderCarrierToTarget(Unit& unit, const OrderRequest& request);
bool orderAtTile(Unit& unit, int targetSide, int32_t targetId, int mode, int x, int y);
bool orderFollowGather(Unit& unit, const OrderRequest& request);
bool orderEnter(Unit& unit, const OrderRequest& request);

// The requests the actions 13, 14 and 18 make; false when the building does not take the unit.
bool requestBuildingService(Unit& unit, int side, int32_t id);
bool requestGarrison(Unit& unit, const OrderRequest& request);
bool requestRepair(Unit& unit, const OrderRequest& request);

// Carriers. `carriedLoad` drops the ids of carried units that no longer exist.
int carriedLoad(Unit& carrier);
bool embark(Unit& carrier, Unit& unit);
// index: -1 every carried unit, else the one at that place of the load.
bool unload(Unit& carrier, int mode, int index);
bool disembark(Unit& carrier, Unit& unit, int x, int y);

// The merge of the leader's action 10: the four units leave and one "AEAX" is asked for.
bool mergeUnits(Unit& leader);

// Payloads, field by field as every machine reads them.
struct SpawnUnitRequest {
    int32_t id = -1;
    int32_t side = 0;
    rules::TypeCode code = 0;
    int16_t x = 0, y = 0;
    int16_t experience = 0;
    uint8_t effectAtTile = 0;
    char name[24] = {};
    int16_t moveX = -1, moveY = -1;
    rules::TypeCode effect = 0;
    int32_t lifetime = 0;
    uint8_t uncounted = 0;
    int8_t profile = -1;
    int16_t profileValue = 0;
    uint8_t skillRule = 0;
};
std::array<uint8_t, 60> packSpawnUnit(const SpawnUnitRequest& request);
std::array<uint8_t, 25> packStartConstruction(rules::TypeCode code, const int16_t costs[4], int32_t timeMs, int side,
                                              int32_t builderId, int x, int y);
struct ConstructionState {
    int32_t buildingId = 0;
    int16_t hitPoints = 0;
    int16_t frame = 0;
    int32_t remaining = 0;  // ms
    int32_t total = 0;      // ms
    uint8_t builderLeaves = 0;
    int32_t builderId = 0;
    uint8_t stage = 0;
};
std::array<uint8_t, 26> packConstructionState(const ConstructionState& state);
// 276 and 522: bits 0-13 the unit id, 18-31 the building id.
std::array<uint8_t, 4> packUnitIntoBuilding(int32_t unitId, int32_t buildingId);
// 507: the object id, then a byte with the side in bits 0-3 and the flags above it.
constexpr uint8_t kRemoveEverywhere = 0x10;   // the host turns the request into a removal on every machine
constexpr uint8_t kRemoveRequest = 0x20;      // for the host alone
constexpr uint8_t kRemoveRecordDeath = 0x40;  // the removal records the retinue death
std::array<uint8_t, 3> packRemoveObject(int32_t id, int side, uint8_t flags = 0);
// 260: the new side, the number of ids (at most 8), 1 when every machine acts (a side leaves) or
// 0, then eight 16-bit building ids (those past the count 0).
std::array<uint8_t, 19> packHandBuildings(int side, const int32_t* ids, int count, uint8_t everyMachine);
// 600: the object id and its killer's (-1 none), 32-bit each.
constexpr uint16_t kObjectDestroyedCode = 600;
std::array<uint8_t, 8> packObjectDestroyed(int32_t id, int32_t killerId);
std::array<uint8_t, 33> packUnloadRequest(int32_t carrierId, int carrierSide, const int32_t* ids, const int16_t* sides,
                                          int count, int landX, int landY);

}  // namespace world
