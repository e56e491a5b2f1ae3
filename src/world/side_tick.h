#pragma once
// The per-side pass over the world's objects: each side's objects tick once a second, the sides
// staggered across the second; the same pass keeps each side's army size and army limit. Also
// the slower behaviour passes of the game tick, a side's income period and the removal of a side
// that leaves the game.
//
// Who calls what: the in-game screen calls `tickSides` on every screen tick with the game clock,
// and `runSideBehaviours` (local and neutral side) and `wanderCreatures` (host) on every game
// tick; the resources' income period calls `sideIncome`; building production asks
// `hasArmyRoom` and `reserveArmy` during its side's tick; the command layer calls
// `abandonSide` when a player leaves or is defeated.
//
// What this needs from outside the world goes through SideServices; the defaults answer from the
// running program where that part exists, and otherwise plainly say "none" (marked below).
#include <cstdint>
#include <vector>

#include "core/revision.h"
#include "rules/type_code.h"

namespace world {

class Building;
class GameObject;
class ObjectRegistry;
class Unit;

constexpr int32_t kSideTickPeriod = 1000;  // ms of game time between a side's ticks
constexpr uint16_t kRemoveObjectCommand = 507;
constexpr uint16_t kHandBuildingsCommand = 260;
constexpr uint32_t kRemoveObjectLength = 3;
constexpr uint32_t kHandBuildingsLength = 19;

// What differs between the revisions in the army limit.
struct ArmyLimitRevision {
    int cap;           // the limit never passes it
    bool heroTerms;    // the hero skill term and the alignment-building terms count
};
inline constexpr ArmyLimitRevision kCurrentArmyLimit{400, true};
inline constexpr ArmyLimitRevision kEarlierArmyLimit{250, false};
inline const ArmyLimitRevision& armyLimitRevision() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierArmyLimit : kCurrentArmyLimit;
}

class SideServices {
public:
    virtual ~SideServices() = default;

    // The creations that wait in the world's pending lists run first, once the world runs.
    virtual void runPendingCreations();
    virtual int localSide();
    virtual bool isComputerSide(int side);
    // The side takes part (active and not left the game).
    virtual bool sideInGame(int side);
    // The local side's marker groups tick: groups whose owner stopped converting are released.
    virtual void tickMarkerGroups(int32_t now);
    // The building activity list (host, play mode) and the merchant stock list tick.
    virtual void tickBuildingActivity(int32_t now);
    virtual void tickMerchantStocks(int32_t now);
    // The local side's army counters are redrawn. Default: the game view's unit count box.
    virtual void redrawArmyCounters();

    // Behaviour profiles: whether a profile set exists, and a unit applying its profile.
    virtual bool hasProfileSet();
    virtual void applyUnitProfile(int32_t unitId);
    // A building picks a target: a building that can shoot picks its tower target.
    virtual void pickBuildingTarget(Building& building);
    // The army places a building gives its side: its army support (none while it is built).
    virtual int buildingArmyPlaces(const GameObject& building);
    // The player record's per-player value added twice to a computer side's limit. Default: 0.
    virtual int computerArmyValue(int /*side*/) { return 0; }
    // The race of the current hero record.
    virtual int currentHeroRace();
    virtual int upgradeLevel(int side, rules::TypeCode code);
    // The hero's skill total (slot level plus items) and a skill's scaled value (0 without a
    // living hero).
    virtual int heroSkillTotal(int side, int code);
    virtual int heroSkillValue(int side, int code);
    // Whether the side's stock of a resource (0-3) has reached its limit.
    virtual bool resourceFull(int side, int resource);
    virtual bool isHost();
    virtual int gameMode();
    // This machine's own dice, for the host's rolls.
    virtual int localRoll(int count, int sides);

    // A game command, guaranteed: to all players (executed here too), or to the host alone.
    virtual void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool toHost);
    // The side is marked out of the game and its flag of the setup record cleared. Default:
    // the game setup keeps no such flags yet, so nothing is marked.
    virtual void markSideLeft(int /*side*/) {}
    // A unit production queued at a building. Default: the current world's building starts it,
    // or queues it behind the one running.
    virtual void queueUnitProduction(int side, int32_t buildingId, rules::TypeCode code);
};

SideServices& sideServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setSideServices(SideServices* services);

// The army places a unit takes: its type's size value (ArmyType::size); 0 for heroes, for units
// without hit points and for units without a type row.
int unitArmyCost(const Unit& unit);

// Every side due at time + (s + 1) * 1000 / 7; all at 0 when time is 0.
void startSideTicks(ObjectRegistry& registry, int32_t time);
void tickSides(ObjectRegistry& registry, int32_t now);
void runSideBehaviours(ObjectRegistry& registry, int side);
void wanderCreatures(ObjectRegistry& registry);

struct ArmyCount {
    int32_t size = 0;
    int32_t limit = 0;
};
ArmyCount computeArmyLimit(const ObjectRegistry& registry, int side);
// Recomputes and stores; true when size or limit changed.
bool refreshArmyLimit(ObjectRegistry& registry, int side);
bool hasArmyRoom(const ObjectRegistry& registry, int side, int extra);
void reserveArmy(ObjectRegistry& registry, int n);
// The largest keep level of the side's buildings (0-5).
int highestKeepLevel(const ObjectRegistry& registry, int side);

// One income period: four totals and four storage limits.
void sideIncome(const ObjectRegistry& registry, int side, int32_t totals[4], int32_t limits[4], bool apply,
                int multiplier);

void abandonSide(ObjectRegistry& registry, int side);

struct ProductionRequest {
    int kind = 0;  // 3: a unit at a building
    int side = 0;
    int32_t buildingId = -1;
    rules::TypeCode code = 0;
};
void queueProduction(const ProductionRequest& request);

struct LocalHeroEntry {
    uint8_t side = 0;
    int32_t id = -1;
    uint8_t flag = 0;
};
int listLocalHeroes(const ObjectRegistry& registry, std::vector<LocalHeroEntry>& out);

// After loading: order targets bound by id and queued orders stepped.
void stepAllAfterLoad(ObjectRegistry& registry);
// When the host changes: the network stamps of every unit of the sides in the game start over.
void clearNetStamps(ObjectRegistry& registry);

}  // namespace world
