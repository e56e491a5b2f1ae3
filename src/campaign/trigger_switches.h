#pragma once
// Interim: until the scenario triggers are built their switches and per-side victory values are
// plain stored values: setting a switch only remembers it, and the victory values are what set-up
// (or a test) puts in.
//
// The scenario triggers' 16 switches, and per side 0-5 the victory value with the statistics flag
// that tells the victory counters to show it.
#include <cstdint>

namespace campaign {

constexpr int kTriggerSwitchCount = 16;
constexpr int kVictorySides = 6;

// Sets (or clears) switch 0-15; index -1 sets or clears all of them. Other indexes do nothing.
void setTriggerSwitch(int index, bool on = true);
// Whether switch 0-15 is set (false for any other index).
bool triggerSwitch(int index);
// All 16 switches as one word, switch k in bit k.
uint16_t& triggerSwitchWord();

struct TriggerVictoryValues {
    uint8_t statisticsFlag[kVictorySides] = {};
    int16_t value[kVictorySides] = {};
};
TriggerVictoryValues& triggerVictoryValues();

// Every switch off, every victory value 0 without its flag.
void resetTriggerSwitches();

}  // namespace campaign
