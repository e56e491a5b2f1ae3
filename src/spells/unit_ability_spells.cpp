// Interim: the unit abilities 210 and 211 as spells; nothing happens.
#include "spells/unit_ability_spells.h"

namespace spells {

void castSpell210(world::GameObject&, int) {}
void castSpell211(world::GameObject&, int) {}

}  // namespace spells
