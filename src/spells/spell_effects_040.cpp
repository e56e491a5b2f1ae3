// The effect routines of spells 40-79.
#include "spells/spell_effects.h"

namespace spells {

const SpellEffectRange& spellEffects040() {
    static const SpellEffectRange routines{};
    return routines;
}

}  // namespace spells
