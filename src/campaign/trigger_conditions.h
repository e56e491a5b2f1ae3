#pragma once
// The conditions of the scenario triggers: `evaluateTriggerConditions` (declared with the
// runtime) tests one trigger's condition for one player and fires it, or reports a side's
// victory or defeat. The helpers here say which path tests a condition.
#include <cstdint>

namespace campaign {

// Conditions tested when a unit steps into the trigger's area: 1, 2, 31 and 36-41.
bool isAreaCondition(int condition);
// The status bits a hero's status word must have clear for conditions 36-41 (0 for others).
uint32_t heroStateMask(int condition);

}  // namespace campaign
