// The effect routines of spells 0-39.
#include "spells/spell_effects_000.h"

#include "spells/spell_effects.h"

namespace spells {

void castSpell18(world::GameObject&, int, const world::SpellTarget&) {}

const SpellEffectRange& spellEffects000() {
    static const SpellEffectRange routines{};
    return routines;
}

}  // namespace spells
