#pragma once
// Trigger records for tests and fuzz targets: one action slot put in use with its type, amount,
// parameter and text (cut to its field); the other fields as they were.
#include <cstdint>
#include <cstring>

#include "campaign/trigger_table.h"

namespace testsupport {

inline campaign::TriggerAction& setTriggerAction(campaign::Trigger& trigger, int slot, uint16_t type, int16_t amount,
                                                 int32_t parameter, const char* text) {
    campaign::TriggerAction& action = trigger.actions[slot];
    action.inUse = 1;
    action.type = type;
    action.amount = amount;
    action.parameter = parameter;
    std::strncpy(action.text, text, sizeof action.text - 1);
    return action;
}

}  // namespace testsupport
