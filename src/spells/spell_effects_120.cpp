// The effect routines of spells 120-159.
#include "spells/spell_effects.h"

namespace spells {

const SpellEffectRange& spellEffects120() {
    static const SpellEffectRange routines{};
    return routines;
}

}  // namespace spells
