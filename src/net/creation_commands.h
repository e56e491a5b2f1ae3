#pragma once
// The commands that bring units and buildings into the world.
//
// Only the host hands out object ids. A machine that wants an object sends its command with id
// -1 to the host; the host takes the side's next free id, checks the request and sends the same
// command with the id to every machine (itself included), and each machine creates the object
// from it. The host fills the id itself and skips the request.
//
//   253 create unit       157 bytes  queued; created at the next per-side tick
//   271 create building   156 bytes  queued; created at the next per-side tick
//   250 spawn unit         60 bytes  at once
//   270 start construction 25 bytes  at once
//   505 spawn building     36 bytes  at once
//
// The queued two serve scenario objects, retinues and placed towers and walls: what arrives while
// the world is still being built waits in the world's pending lists (world/pending_creations.h)
// until `runPendingCreations` runs at the start of the per-side tick.
#include <array>
#include <cstdint>

#include "net/creation_records.h"
#include "rules/type_code.h"
#include "world/building_stats.h"
#include "world/pending_creations.h"
#include "world/unit_order_helpers.h"
#include "world/unit_stats.h"

namespace net {

constexpr uint16_t kSpawnUnitCode = world::kSpawnUnitCode;
constexpr uint16_t kStartConstructionCode = world::kStartConstructionCode;
constexpr uint16_t kSpawnBuildingCode = 505;
constexpr uint32_t kSpawnUnitBytes = 60;
constexpr uint32_t kStartConstructionBytes = 25;
constexpr uint32_t kSpawnBuildingBytes = 36;

// Two special names of 250: an illusion of the type, and the mark of a summoned creature (the
// name itself is cleared).
inline constexpr const char* kIllusionName = "Illusion_Data_Only";
inline constexpr const char* kSummonedMark = "_L@1R8055_";

// ---- the records of 250, 270 and 505

// 250 travels as the unit order helpers pack it (world::SpawnUnitRequest, world::packSpawnUnit).
// The name is read bounded: a name without its zero is cut at its field.
bool unpackSpawnUnit(const uint8_t* payload, uint32_t length, world::SpawnUnitRequest& request);

struct StartConstructionCommand {
    int32_t id = -1;  // 16-bit on the wire; -1 asks the host
    rules::TypeCode code = 0;
    std::array<int16_t, 4> costs{};
    int32_t buildTime = 0;  // ms
    int side = 0;           // 3 bits
    int32_t builderId = 0;  // 14 bits
    uint8_t x = 0, y = 0;   // the low bytes of the tile
};
std::array<uint8_t, kStartConstructionBytes> packStartConstruction(const StartConstructionCommand& command);
bool unpackStartConstruction(const uint8_t* payload, uint32_t length, StartConstructionCommand& command);

struct SpawnBuildingCommand {
    int32_t id = -1;
    int32_t side = 0;
    rules::TypeCode code = 0;
    int16_t x = 0, y = 0;  // tile
    rules::TypeCode effect = 0;
    int32_t lifetime = 0;  // ms, 0 unlimited
};
std::array<uint8_t, kSpawnBuildingBytes> packSpawnBuilding(const SpawnBuildingCommand& command);
bool unpackSpawnBuilding(const uint8_t* payload, uint32_t length, SpawnBuildingCommand& command);

// ---- sending the queued creations

struct CreateUnitRequest {
    CreateUnitCommand command;  // side, code, position, stats and retinue; the send decides id and bonus
    bool fillStats = true;      // fill the block from the unit type unless it is marked filled
    bool skipFill = false;      // leave the block as it stands
    int16_t experienceBonus = 0;  // the bonus when the block is pre-set (stats.hero)
};
// Sends 253: to every machine from the host, to the host from a guest. Always true.
bool sendCreateUnit(CreateUnitRequest request);

struct CreateBuildingRequest {
    rules::TypeCode code = 0;
    std::array<int32_t, 3> figureValues{};
    int16_t x = 0, y = 0;  // world pixels
    world::BuildingStats stats;  // stats.customStats marks it filled
    bool noFill = false;
    int32_t side = 0;
};
// Sends 271 with the tower and wall of the side's race. Always true.
bool sendCreateBuilding(CreateBuildingRequest request);

// The tower code (0 when the code is no tower code) and the wall family member for a race;
// codes that are neither come back unchanged.
bool isTowerCode(rules::TypeCode code);
rules::TypeCode towerCodeOfRace(int race);
rules::TypeCode wallCodeForRace(rules::TypeCode code, int race);
// The highest hero level among the human sides 0-5: for each, the larger of the setup room's
// hero level for the seat and the side's hero level (the current hero's for the local side).
int highestHumanHeroLevel();
// The experience a hero of the level has reached in the editor (-1 for level 0).
int32_t levelThreshold(int level);

// ---- receiving

void onCreateUnitCommand(const uint8_t* payload, uint32_t length, int32_t sender);      // 253
void onCreateBuildingCommand(const uint8_t* payload, uint32_t length, int32_t sender);  // 271
void applySpawnUnit(const uint8_t* payload, uint32_t length, int32_t sender);           // 250
void applyStartConstruction(const uint8_t* payload, uint32_t length, int32_t sender);   // 270
void applySpawnBuilding(const uint8_t* payload, uint32_t length, int32_t sender);       // 505

// The host's half of the requests: a fresh id, the checks, the resend to all. False when the
// request is dropped.
bool allocateUnitId(CreateUnitCommand command);
bool allocateBuildingId(CreateBuildingCommand command);
bool allocateSpawnId(world::SpawnUnitRequest request);
bool allocateConstructionId(StartConstructionCommand command);
bool allocateSpawnBuildingId(SpawnBuildingCommand command);

// Creates what waits in the current world's lists: buildings first, then units, newest first;
// copies whose id has become alive meanwhile are dropped.
void runPendingCreations();
// One object from a waiting copy; false when nothing was created.
bool createUnitFromCommand(const world::PendingCreation& copy);
bool createBuildingFromCommand(const world::PendingCreation& copy);

void registerCreationCommandHandlers();

}  // namespace net
