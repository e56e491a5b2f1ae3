// The effect routines of spells 80-119.
#include "spells/spell_effects.h"

namespace spells {

const SpellEffectRange& spellEffects080() {
    static const SpellEffectRange routines{};
    return routines;
}

}  // namespace spells
