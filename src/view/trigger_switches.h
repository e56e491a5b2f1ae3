#pragma once
// Interim: until the score counters' trigger actions are built, the per-side victory values are
// plain stored values: what set-up (or a test) puts in.
//
// Per side 0-5 the victory value with the statistics flag that tells the victory counters to
// show it. The sixteen trigger switches are the trigger runtime's (campaign/trigger_runtime.h).
#include <cstdint>

namespace view {

constexpr int kVictorySides = 6;

struct TriggerVictoryValues {
    uint8_t statisticsFlag[kVictorySides] = {};
    int16_t value[kVictorySides] = {};
};
TriggerVictoryValues& triggerVictoryValues();

// Every victory value 0 without its flag.
void resetTriggerVictoryValues();

}  // namespace view
