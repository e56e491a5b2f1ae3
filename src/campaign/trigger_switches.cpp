// Interim: the per-side victory values as plain stored values.
#include "campaign/trigger_switches.h"

namespace campaign {

TriggerVictoryValues& triggerVictoryValues() {
    static TriggerVictoryValues values;
    return values;
}

void resetTriggerVictoryValues() { triggerVictoryValues() = TriggerVictoryValues{}; }

}  // namespace campaign
