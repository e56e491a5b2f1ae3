#pragma once
// Effect routines of spells 40-79 that other routines run as well: spell 84 runs the area blast
// of spell 48.
#include "world/game_object.h"
#include "world/spell_target.h"

namespace spells {

void castSpell48(world::GameObject& caster, int level, const world::SpellTarget& target = {});

}  // namespace spells
