#pragma once
// A building: the game object of kind 1, every structure on the map (keeps, production
// buildings, towers, walls, mines, shops, quest sites, lairs and temporary structures). It holds
// its statistics block, its construction state, its production queue, its garrison, its timers
// and its per-second behaviour.
//
// Who calls what:
// - The object pool spawns buildings (`init`); the placing code then calls `initStats` with the
//   block from `initBuildingStats` (building_stats.h). The pool calls `release`.
// - The per-side tick calls `tick` once a second: construction, tower fire, production, the
//   return of a disabled building, expiry, repair, quest timers and the end of a conversion.
// - The building figure attaches itself with `attachLook` (building_look.h).
// - Game command handlers: 273 `completeConstruction`, 312 `damageBuilding`, 274 `startRepair`,
//   322/600 (destruction), 323 `changeSide`, 522/523 the garrison, 531 the resource stock, 252
//   `upgradeBuilding`.
// Everything it needs from outside the world comes through BuildingServices
// (building_services.h).
//
// The services live in their own files: building.cpp (object, construction, damage, repair,
// destruction, tick), building_production.cpp, building_garrison.cpp, building_conversion.cpp,
// building_resources.cpp.
#include <cstdint>
#include <string>

#include "platform/byte_io.h"
#include "rules/quests.h"
#include "rules/type_code.h"
#include "world/building_stats.h"
#include "world/game_object.h"
#include "world/record_list.h"

namespace rules {
struct BuildingType;
struct BuildingRecord;
struct Combatant;
struct DefenceTable;
}

namespace world {

class BuildingLook;
class Unit;
struct BuildingSaveRecord;

constexpr int kGarrisonSlots = 4;

// A repair paid for and running.
struct BuildingRepair {
    uint8_t active = 0;
    int16_t amount = 0;
    int16_t duration = 0;  // seconds
    int16_t value = 0;
    int16_t applied = 0;   // hit points already added
    int32_t start = 0;
    int32_t end = 0;
    int32_t percent = 0;
};

// One missile launch written by the attack-step handler and read by the launch (30 bytes).
struct LaunchSlot {
    int32_t values[7] = {};
    int16_t value = 0;
};

// Codes with a fixed role.
bool hasSpecialBuildingCode(rules::TypeCode code);
bool isKeepCode(rules::TypeCode code);
bool isResourceBuildingCode(rules::TypeCode code);
// Shot interval (ms) of a fire-rate value (0-16; below 0 as 0, above 16 as 16), and the hit
// chance (percent) of an armour value (0-25, clamped).
int16_t shotIntervalOfClass(int fireRate);
int hitChanceOfArmour(int armour);

class Building : public GameObject {
public:
    explicit Building(WorldState& world) : GameObject(world) {}
    ~Building() override;

    // Ids as for units (-1 next free, -2 unregistered); false when no id can be had. Clears the
    // state; the statistics follow with `initStats`.
    bool init(int16_t side, Figure* figure, int32_t id);
    // The state of a new building (the part of `init` after the id).
    void resetBuilding();
    // The statistics block copied whole, and what follows from it and the figure's code: the
    // type rows, shot interval, garrison mark, type flag, lair flag and sight.
    void initStats(const BuildingStats& stats);
    void release() override;
    void attachLook(BuildingLook* look) { look_ = look; }
    BuildingLook* look() const { return look_; }

    // Type data: the figure's code, its type record and its Building.cfg row (null when none).
    rules::TypeCode code() const;
    const rules::BuildingType* type() const;
    const rules::BuildingRecord* record() const;

    // Selection.
    bool selectAlone(bool withSound) override;
    bool deselect() override;
    bool isFirstSelected() const;

    // Per-second tick; always true.
    bool tick(int32_t now) override;

    // Footprint in the movement grid: with features covered deleted and the sectors rebuilt, or
    // quietly (neither).
    void markFootprint(int flag) override;
    void clearFootprint();
    void markFootprintQuiet();
    void clearFootprintQuiet();

    // Hit points.
    int16_t hitPoints() const override { return stats.hp; }
    void setHitPoints(int16_t hp) override;
    void setHitPoints(int16_t hp, GameObject* attacker, int flag) override { setBuildingHitPoints(hp, attacker, flag); }
    void setBuildingHitPoints(int16_t hp, GameObject* attacker, int flag);
    int16_t maxHitPoints(int mode) const override;
    void setBuildingHpStamp(int32_t stamp) { hpStamp = stamp; }
    // The host's damage step after the new hit points are stored (312).
    void damageBuilding(GameObject* attacker, int damage);
    void bloodSpray(int damage);
    void destroyBuilding(GameObject* attacker, bool quiet, int attackerSide);
    void healBuilding(int amount);
    void startRepair(int amount, int value, int seconds);
    void repairTick(int32_t now);

    // Construction.
    void startConstruction(GameObject* builder, int32_t start, int32_t end);
    // The construction section of the tick; true when the panel must be told.
    bool constructionTick(int32_t now);
    // Run on every machine by the handler of 273, after it stored the hit points.
    void completeConstruction();
    void releaseBuilder();
    // The upgrade of 252: the code becomes `newCode`; false (nothing changes) when no type row
    // holds it.
    bool upgradeBuilding(rules::TypeCode newCode);

    // Side.
    void leaveSide() override;
    bool alliedWith(int side) const override;
    // The change of side of 323, on every machine.
    void changeSide(int newSide);

    // Queries.
    int16_t sight(int extra) const override { return static_cast<int16_t>(extra + 12); }
    std::string buildingName() const;
    void exitTile(int& x, int& y) const;
    void centreTile(int& x, int& y) const;
    bool isDestructible() const;
    int16_t armySupport() const;
    bool hardenedAgainst(rules::TypeCode spriteCode) const;
    bool isSpecial() const;
    bool isDead() const { return lifeState == kLifeDead; }
    // An object leaves the world: queue targets, the builder and a garrisoned unit let go of it.
    void forgetObject(const GameObject& object);

    // Saved game: the "SDAB" record, the offer, the production queue (building_records.h); a
    // checked record copied back after loading.
    bool save(platform::ByteWriter& out) const override;
    void restoreBuilding(const BuildingSaveRecord& record);

    // Combat records (building_garrison.cpp).
    void defenceTable(rules::DefenceTable& table, int x) const override;
    void armourRecord(int16_t* out, int x) const override;
    void attackRecord(int16_t* out, int withGarrison) const override;
    void fillCombatant(rules::Combatant& out) const;

    // Production and research (building_production.cpp).
    bool startProduction(rules::TypeCode code);
    void cancelProduction();
    void cancelQueued(int index);
    bool isProducing() const { return stats.production != 0; }
    int16_t producedUnitProfile() const;
    bool takesRallyPoint() const;
    bool canRecruit() const;
    void setRallyPoint(int x, int y);
    bool getRallyPoint(int& x, int& y) const;
    // The production section of the tick; true when the panel must be told.
    bool productionTick(int32_t now);

    // Garrison and tower defence (building_garrison.cpp).
    int16_t garrisonCapacity(bool askFull) const;
    void garrisonUnit(Unit& unit);
    void sendEjectGarrison(int index, int flag);
    void ungarrisonUnit(int x, int y, Unit& unit);
    int16_t buildingArmour(int mode) const;
    int16_t fireRate(bool withGarrison) const;
    void refreshShotInterval();
    void setTowerTarget(int32_t id, int side);
    void stopTowerAttack();
    GameObject* heldTowerTarget() const;
    void pickTowerTarget();
    void fireAtTarget(int side, int32_t id);
    void launchMissile(GameObject& target);
    void setLaunchSlot(int index, const int32_t values[7], int16_t value);
    int hitChance(const GameObject& target) const;
    bool buildingCanAttack() const { return rangedStrength(stats) > 0; }
    // The tower fire of the tick.
    void towerTick(int32_t now);

    // Conversion (building_conversion.cpp).
    bool startConversion();
    void cancelConversion();
    int16_t conversionProgress() const;
    void setConversionMark(uint8_t flag);
    bool canBeConverted() const;
    // The end of a conversion in the tick; true when the panel must be told.
    bool conversionTick(int32_t now);

    // Resource buildings and keeps (building_resources.cpp).
    void income(int32_t* yield, int32_t* limits, bool apply, int multiplier, const uint8_t* held) override;
    bool producesResources() const;
    bool isQuestSite() const { return questSite != 0; }
    bool isResourceBuilding() const;
    bool isKeep() const;
    int16_t remainingResource() const;
    void setRemainingResource(int value);
    int16_t resourceKindProduced() const;

    // The building's statistics.
    BuildingStats stats;
    RecordList productionQueue;
    int16_t typeIndex = 0;  // row of the building type table of the figure's code; 0 when none
    // Units inside; -1 for a building that takes a rally point but has no garrison capacity.
    int16_t garrisonCount = 0;
    uint8_t underConstruction = 0;
    int16_t constructionValue = 0;
    int16_t constructionPercent = 0;
    // The construction stage the figure shows (0-2).
    uint8_t constructionStage = 0;
    GameObject* builder = nullptr;  // the unit raising it; not owned
    int32_t constructionStart = 0;
    int32_t constructionEnd = 0;
    int16_t clearedValues[4] = {};
    int32_t decayAt = 0;
    int16_t garrison[kGarrisonSlots] = {};
    int32_t builderIdAfterLoad = -1;
    uint8_t finishSoundPlayed = 0;
    BuildingRepair repair;
    uint8_t disabled = 0;
    int32_t disabledUntil = 0;
    uint8_t exhausted = 0;
    int32_t expiresAt = 0;
    // Quest site: the row's flag, and the site's offer, rest and timer.
    uint8_t questSite = 0;
    rules::QuestSite quest;
    // Tower target.
    uint8_t hasTarget = 0;
    uint8_t targetSide = 255;
    int32_t targetId = -1;
    uint8_t targetOrdered = 0;
    int32_t nextShot = 0;
    int32_t targetScan = 0;
    int16_t shotInterval = 0;
    uint8_t conversionMark = 0;
    uint8_t typeRegistered = 0;
    LaunchSlot launchSlots[2];
    int32_t hpStamp = 0;
    int32_t furtherStamp = 0;
    uint8_t repeatProduction = 0;
    uint8_t converting = 0;
    int16_t conversionRadius = 0;
    int32_t conversionEnd = 0;
    int32_t conversionStart = 0;
    uint8_t unitProfileSet = 0;
    int16_t unitProfile = -1;
    int16_t unitProfileValue = -1;
    uint8_t lair = 0;
    // Damage stages (flames) shown, bit i for stage i.
    uint8_t damageStages = 0;
    // The side the minimap shows: the owner's from the last time the local player saw it.
    int16_t shownSide = kNeutralSide;

private:
    // `typeIndex` from the figure's code.
    void findTypeIndex();
    // The stamp of a hit-point value this machine sends, kept as the building's last stamp.
    uint32_t nextHitPointStamp(uint32_t clock);
    void showDamageStage(int stage);
    void removeDamageStagesBelow(int hp);
    void destroyGarrisonAndRubble(GameObject* attacker, bool quiet);
    void turnNeutral(GameObject* attacker, int oldSide);
    void payPlunder(GameObject* attacker, int attackerSide);
    void disabledTick(int32_t now);
    bool expiryTick(int32_t now);

    BuildingLook* look_ = nullptr;
};

// A recruit request from the building window: starts at once when nothing runs, else queues.
bool queueBuildingProduction(WorldState& world, int side, int32_t buildingId, rules::TypeCode code);

}  // namespace world
