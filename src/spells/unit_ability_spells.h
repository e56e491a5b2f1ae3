#pragma once
// Interim: the two unit abilities that are also spells (ids 210 and 211 of the dispatch table)
// do nothing until the unit abilities are built.
//
// `castSpell210` drains mana from the hostile living units around the object; `castSpell211`
// shoots a missile at each hostile living target around it. Both take the acting object and
// the ability level.
#include "world/game_object.h"

namespace spells {

void castSpell210(world::GameObject& object, int level);
void castSpell211(world::GameObject& object, int level);

}  // namespace spells
