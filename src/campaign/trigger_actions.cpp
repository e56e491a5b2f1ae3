// Interim: the trigger action dispatcher runs the switch action and records the rest.
#include "campaign/trigger_actions.h"

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"

namespace campaign {

std::vector<RecordedTriggerAction>& recordedTriggerActions() {
    static std::vector<RecordedTriggerAction> actions;
    return actions;
}

void runTriggerAction(TriggerRuntime& runtime, int triggerIndex, int slot, int player) {
    if (triggerIndex < 0 || triggerIndex >= kTriggerCount || slot < 0 || slot >= kTriggerActionSlots) return;
    const TriggerAction& action = triggerTable().triggers[triggerIndex].actions[slot];
    if (!action.inUse) return;
    if (action.type == kActionSetSwitch) {
        // Parameter 1 clears the switch numbered by the amount; any other sets it.
        setTriggerSwitch(runtime, action.amount, action.parameter != 1);
        return;
    }
    recordedTriggerActions().push_back({triggerIndex, slot, player, action.type});
}

namespace {
TriggerCommandMode gCommandMode = TriggerCommandMode::kSend;
ConversationOpener gConversationOpener = nullptr;
}  // namespace

void setTriggerCommandMode(TriggerCommandMode mode) { gCommandMode = mode; }
TriggerCommandMode triggerCommandMode() { return gCommandMode; }
void setConversationOpener(ConversationOpener opener) { gConversationOpener = opener; }

bool readTutorialText(const char*, std::string& out) {
    out.clear();
    return false;
}

void runActionSwitch(int triggerIndex, int slot, int) {
    TriggerRuntime* runtime = triggerRuntime();
    if (!runtime || triggerIndex < 0 || triggerIndex >= kTriggerCount || slot < 0 || slot >= kTriggerActionSlots) return;
    const TriggerAction& action = triggerTable().triggers[triggerIndex].actions[slot];
    setTriggerSwitch(*runtime, action.amount, action.parameter != 1);
}

void runActionPlaySound(int triggerIndex, int slot, int player) {
    recordedTriggerActions().push_back({triggerIndex, slot, player, kActionPlaySound});
}

}  // namespace campaign
