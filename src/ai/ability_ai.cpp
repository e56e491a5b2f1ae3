// Interim: no ability is ever used.
#include "ai/ability_ai.h"

namespace ai {

bool decideUnitAbility(world::GameObject& /*object*/) { return false; }

}  // namespace ai
