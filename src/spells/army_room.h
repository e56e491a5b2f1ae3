#pragma once
// Whether a side has army room for one more unit of a type: the casting front end's summons and
// the summoning spells and abilities ask it, and so do the ability keys of the game screen.
#include "rules/type_code.h"

namespace spells {

// The size is 1 for type code 0, else the unit type's army size (false for a code without a unit
// type). When the side's army size in use plus the size exceeds its army limit the answer is
// false, and for the local player's side announcement 2 is played with its rate limit reset.
bool canAffordUnit(int side, rules::TypeCode type);

}  // namespace spells
