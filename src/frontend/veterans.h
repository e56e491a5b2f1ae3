#pragma once
// The veterans of a battle: the pass over the local side's units when a game ends (before the
// world is freed) that keeps the surviving members' new levels in the hero, offers the best
// surviving ordinary units as candidates, may add a fresh unit of the hero's race, names the
// candidates and moves the members that fell into the hero's hall of the fallen.
//
// `collectVeterans` (retinue.h) runs the whole pass; the steps are here for the screens and the
// tests.
#include <cstdint>

#include "frontend/retinue.h"
#include "rules/type_code.h"
#include "world/unit_stats.h"

namespace rules {
struct HeroRecord;
}
namespace world {
class Unit;
}

namespace frontend {

constexpr int32_t kBonusRecruitPlayMs = 300000;  // a game at least this long earns a fresh unit
constexpr int kBonusRecruitVictory = 11;         // ...or one under this victory condition
constexpr int kBonusRecruitRaces = 20;
constexpr int kBonusRecruitCodes = 10;
constexpr int kVeteranValueCap = 1000;  // a candidate worth this much or more is never replaced

// A candidate's worth: level x 5 + its combat value. A newcomer is weighed at level x 3.
int veteranValue(const world::UnitStats& stats);
int newcomerValue(const world::UnitStats& stats);

// Statistics rebuilt from the unit type (the type's values, then one level-up per level);
// name, experience and the rest of the block stay. Unchanged without a known type.
void rebuildAtLevel(rules::TypeCode code, int level, world::UnitStats& stats);

// Offers a qualifying unit: appended while fewer than eight are listed, else it may replace one
// (the weaker of a repeated type, or the weakest when it is worth more).
void offerVeteran(RetinueState& state, rules::TypeCode code, const world::UnitStats& stats);

// Whether the battle earns a fresh recruit: long enough (or the victory condition) and no
// special unit seen among the qualifying ones.
bool bonusRecruitDue(int32_t playMs, int victoryCondition, bool specialSeen);
// The code of a roll 0-9 for a race 0-19; 0 for any other race or roll.
rules::TypeCode bonusRecruitCode(int race, int roll);
// Adds the fresh recruit for the hero's race (this machine's own dice); nothing for an unknown
// race or a drawn code that names no unit type.
void addBonusRecruit(RetinueState& state, int side, int race);

// The naming set of a unit code with its army flags; -1: the type's display name is the name.
int namingSetOf(rules::TypeCode code, uint32_t armyFlags);
// Every listed candidate without a name gets one (cut to a member's 19 characters).
void nameVeterans(RetinueState& state);

// Where the battle's fallen fell: the campaign location, else the map's title.
const char* fallenPlace();
// The fallen members into the hall (the best always first), the others one battle older; the
// whole hall one battle older.
void buryFallen(rules::HeroRecord& hero, const char* place);

}  // namespace frontend
