// Interim: the scenario triggers' switches and victory values as plain stored values.
#include "campaign/trigger_switches.h"

namespace campaign {

uint16_t& triggerSwitchWord() {
    static uint16_t word = 0;
    return word;
}

void setTriggerSwitch(int index, bool on) {
    uint16_t& word = triggerSwitchWord();
    if (index == -1) {
        word = on ? 0xFFFF : 0;
        return;
    }
    if (index < 0 || index >= kTriggerSwitchCount) return;
    const uint16_t bit = static_cast<uint16_t>(1u << index);
    word = static_cast<uint16_t>(on ? word | bit : word & ~bit);
}

bool triggerSwitch(int index) {
    return index >= 0 && index < kTriggerSwitchCount && (triggerSwitchWord() >> index & 1) != 0;
}

TriggerVictoryValues& triggerVictoryValues() {
    static TriggerVictoryValues values;
    return values;
}

void resetTriggerSwitches() {
    triggerSwitchWord() = 0;
    triggerVictoryValues() = TriggerVictoryValues{};
}

}  // namespace campaign
