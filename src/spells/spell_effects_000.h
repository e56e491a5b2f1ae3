#pragma once
// The routine of spell 18, which spell 114 shares.
#include "world/game_object.h"
#include "world/spell_target.h"

namespace spells {

void castSpell18(world::GameObject& caster, int level, const world::SpellTarget& target);

}  // namespace spells
