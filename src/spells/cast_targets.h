#pragma once
// What a spell asks for before it is cast, and the level it is cast at.
//
// Target modes: 7 a map point for a building of a code (the player picks it), 8 a summon placed
// near a building of a code or near the caster (spell 47 without a place), 9 the weather, 10 a
// creature of the elements, 11 an undead creature placed near a "BMBP" building, 13 one of four
// items, 14 a siege creature. Any other spell needs nothing and is cast at once.
#include <cstdint>
#include <functional>

#include "rules/type_code.h"

namespace world {
class Unit;
}

namespace spells {

enum CastTargetMode : int16_t {
    kCastNoTarget = -1,
    kCastBuildingPoint = 7,
    kCastSummon = 8,
    kCastWeather = 9,
    kCastElements = 10,
    kCastUndead = 11,
    kCastItem = 13,
    kCastSiege = 14,
};

// The out record of `spellTargetMode`.
struct CastTargetPlan {
    int16_t mode = kCastNoTarget;
    int16_t side = 0;           // the caster's side (modes 7 and 13), else 0
    int32_t targetObject = 0;   // a reserved id (8, 10, 11, 14), the building code (7), the level (13)
    int16_t tileX = 0;
    int16_t tileY = 0;
    int32_t choice = 0;         // the reserved id of the building (7)
    int16_t levelBonus = 0;     // 1 when a summon stands by its building
};

// Whether the spell has a target mode; fills the plan: for the placed modes the start tile is a
// building of the mode's code (of any side) within the caster's sight range (at most 19), with a
// level bonus of 1, or else the caster's tile moved by 1d5 - 3 in x and in y (this machine's
// generator), and the free tile nearest it is taken. The building code of the map-point spells 66
// and 76 depends on the level.
bool spellTargetMode(int spellId, CastTargetPlan& out, int32_t casterId, int casterSide, int level);

// The unit type whose army room a summon of the spell needs; 0 for a spell that summons nothing.
rules::TypeCode castRoomCode(int spellId);

// The tries: with `count` levels and a percent, a d100 at or below the percent casts at the
// current level; a miss raises the percent by 50 and takes one level off. -1 when every try
// missed (or there was none): the cast goes ahead and fails.
int castLevel(int count, int percent, const std::function<int()>& d100);

// The level a caster casts a spell at: its side's casting chance for the spell at the caster's
// level in the spell's school (the side hero's spell bonus counted), tried with this machine's
// generator.
int rollCastLevel(const world::Unit& caster, int spellId);

}  // namespace spells
