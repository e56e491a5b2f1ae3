#pragma once
// What the trigger actions share: the action a slot holds, the sides an action aims at, and
// whether this machine sends the commands of a firing.
#include <string>

#include "campaign/trigger_table.h"

namespace campaign {

constexpr int kPlayerSideCount = 6;  // sides 0-5 are played; 6 is the neutral side

// The in-use action of `type` in the slot, or null (index at or past the in-use count, slot
// outside 0-3, slot empty or of another type).
const TriggerAction* actionOfType(int triggerIndex, int slot, int type);

// Whether a player side (0-5) belongs to the action's target set: kind 0 every player side,
// kinds 1 and 3 the action's player, kinds 2 and 4 every player side but the action's player.
// An action player outside 0-6 or a kind outside 0-4 aims at nobody.
bool inTargetSet(const TriggerAction& action, int side);
// A player side that takes part and is not eliminated.
bool sideInPlay(int side);

// The action's text up to its first zero (never past its field).
std::string actionText(const TriggerAction& action);

// Whether this machine sends the commands of the firing that runs.
bool sendsCommands();

}  // namespace campaign
