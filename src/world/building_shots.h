#pragma once
// What the building services need beside the Building class: the lengths of the commands they
// send, the tower's shot received on every machine (311, in the attack-step layout of a unit's),
// the missile a tower launches, and the nine production options of a building's production row.
//
// Who calls what: `Building::fireAtTarget` sends a shot; the handler of 311 hands a building's
// shot to `applyTowerShot` on every machine; the launch asks `towerMissileCode`; `startProduction`
// makes its options with `makeProductionOptions`.
#include <array>
#include <cstdint>

#include "rules/type_code.h"

namespace world {

class Building;
class GameObject;
class WorldState;
struct AttackStep;

constexpr uint32_t kEjectGarrisonLength = 13;
constexpr uint32_t kResearchDoneLength = 16;
constexpr uint32_t kUpgradeBuildingLength = 12;

// The 311 of a building, already unpacked, on every machine: the launch values go into the first
// launch slot and the missile is launched at the target (when it is found).
void applyTowerShot(WorldState& world, Building& building, const AttackStep& step);

// The missile code of the tower's next launch: from the first launch slot's attack kind, the
// building's code and side; with archers garrisoned, the missile of the archer of the highest base
// armour ("EMF1" shot from a building becomes "EMF0").
rules::TypeCode towerMissileCode(const Building& building);

// The garrison and leave sounds play at most once a second of real time, for all buildings
// together; tests start from no sound played.
void resetGarrisonSoundsForTest();

// One of the nine slots of a building's production row for a side: whether it is offered now,
// the code, its four costs after discounts and its time in seconds.
constexpr int kProductionSlots = 9;
struct ProductionOption {
    uint8_t enabled = 0;
    rules::TypeCode code = 0;
    int16_t cost[4] = {};
    int32_t seconds = 0;
};
// Fills all nine (slots without a code stay empty and disabled); the number with a code.
int makeProductionOptions(const Building& building, int side, ProductionOption* options);

}  // namespace world
