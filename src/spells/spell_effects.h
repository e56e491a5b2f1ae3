#pragma once
// The effect routines of spells 0-159, forty to a file: each range answers its routines indexed
// by id less the range's first id (null where a spell has none). Ids 18 and 114 share one
// routine, and spell 95 runs the unit ability 210.
#include <array>

#include "spells/spell_dispatch.h"

namespace spells {

constexpr int kSpellEffectIds = 160;
using SpellEffectRange = std::array<SpellRoutine, 40>;

const SpellEffectRange& spellEffects000();  // ids 0-39
const SpellEffectRange& spellEffects040();  // ids 40-79
const SpellEffectRange& spellEffects080();  // ids 80-119
const SpellEffectRange& spellEffects120();  // ids 120-159

// The routine of an id 0-159; null outside them or for a spell without one.
SpellRoutine spellEffect(int spellId);

}  // namespace spells
