// Interim: the per-side victory values as plain stored values.
#include "view/trigger_switches.h"

namespace view {

TriggerVictoryValues& triggerVictoryValues() {
    static TriggerVictoryValues values;
    return values;
}

void resetTriggerVictoryValues() { triggerVictoryValues() = TriggerVictoryValues{}; }

}  // namespace view
