#pragma once
// Small unit queries and orders that the map actions of the game screen give: whether a unit
// carries resources or may board, and the escort of a picked object (behaviour profile 7).
#include <cstdint>

namespace world {

class Unit;
class WorldState;

constexpr int kGuardProfile = 7;

// The strength of the unit type's innate effect of kind 50 (its work value): non-zero for the
// units that build and carry resources. 0 without a type.
int unitKind50EntryValue(const Unit& unit);

// Whether the unit may be carried or garrisoned: one tile wide and of selection size 1, not
// flying, carrying no units of its own unless a hero, and none of "AAEY", "ACSH", "ACCO".
bool canBoard(const Unit& unit);

// The unit escorts the object of `targetId` (profile 7 aimed at it); nothing for the unit's own
// id or an id outside 0-13999. True when the unit took it.
bool setGuardTarget(Unit& unit, int32_t targetId);
// The object the unit escorts, -1 when none. A guard set before the unit's id was registered
// again (a new unit under an old id) is not answered.
int32_t guardTarget(const Unit& unit);
// Every guard of a world is forgotten (a game ends).
void clearGuardTargets(const WorldState& world);

}  // namespace world
