// The effect routines of spells 0-39.
#include "spells/spell_effects.h"

namespace spells {

const SpellEffectRange& spellEffects000() {
    static const SpellEffectRange routines{};
    return routines;
}

}  // namespace spells
