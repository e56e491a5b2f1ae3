#pragma once
// The ability AI: whether a unit or building uses its special ability or one of the spells its
// type knows, and if so triggers it. The behaviour pass asks it for each unit whose profile allows
// abilities; the computer players for every object of their side once a turn.
//
// Interim: no ability is ever used.
#include "world/game_object.h"

namespace ai {

// True when the object used an ability or spell (or switched on its timed state).
bool decideUnitAbility(world::GameObject& object);

}  // namespace ai
