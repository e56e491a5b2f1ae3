#pragma once
// Interim: the actions of a fired trigger. Until they are built the dispatcher runs `SetSwitch`
// (type 2) and records every other action it is given, so that the runtime's firings can be
// followed.
//
// One entry point: the action of one slot of a trigger, run for the player the trigger fired for.
#include <cstdint>
#include <vector>

namespace campaign {

struct TriggerRuntime;

constexpr int kActionSetSwitch = 2;
constexpr int kActionVictory = 3;
constexpr int kActionDefeat = 4;
constexpr int kActionPlaySound = 7;
constexpr int kActionLeaveAsDefeat = 18;
constexpr int kActionConversation = 26;

// Runs the in-use action in `slot` (0-3) of trigger `triggerIndex` for `player`.
void runTriggerAction(TriggerRuntime& runtime, int triggerIndex, int slot, int player);

// What the dispatcher was given and did not run yet.
struct RecordedTriggerAction {
    int triggerIndex = 0;
    int slot = 0;
    int player = 0;
    int type = 0;
};
std::vector<RecordedTriggerAction>& recordedTriggerActions();

}  // namespace campaign
