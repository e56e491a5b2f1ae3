#pragma once
// The scenario triggers at play: the runtime that drives them during a game (the once-a-second
// pass, timed triggers, firing, key triggers, the sixteen switches), the engine's globals that
// the victory and defeat sequences share, and the runtime's save chunk "SEVC".
//
// One runtime exists per game, made by the post-load set-up and freed at the game's end; every
// user tests `triggerRuntime()` and does nothing without one. The table it drives is
// `triggerTable()` (campaign/trigger_table.h).
#include <cstdint>

#include "platform/byte_io.h"

namespace world {
class Figure;
}

namespace campaign {

// The runtime's 8 bytes, also the payload of "SEVC". The elapsed seconds are held in 32 bits
// (the chunk keeps 16, saturated) so that timed triggers keep running past nine hours.
struct TriggerRuntime {
    uint8_t enabled = 0;
    int32_t elapsed = 0;      // game seconds since the clock's base
    int16_t callCounter = 0;  // 0-2: every third tick evaluates
    uint16_t switches = 0;    // switch n = bit n
};
constexpr int kTriggerRuntimeBytes = 8;
constexpr uint32_t kTriggerRuntimeChunk = 0x43564553;  // "SEVC"
constexpr int kTriggerRuntimeChunkSize = 16;           // head (tag, size) and payload

// The request to leave the game a few frames from now (`requestLeaveGame`).
struct DeferredLeave {
    bool requested = false;
    int32_t frameCounter = 0;
    uint8_t outcome = 0;  // 1 victory, 0 defeat
};

// The trigger engine's globals (one each).
struct TriggerEngine {
    int32_t secondBase = 0;            // the trigger clock's base, in game seconds
    bool endSequenceStarted = false;   // a victory or defeat sequence has begun
    int32_t lastSequenceStartMs = 0;   // real time of the last sequence's start (0 before any)
    bool localWon = false;             // set by conditions that decide the local player's outcome
    bool localLost = false;
    bool gameOver = false;             // the local player's outcome is decided
    int32_t soundHandle = -1;          // the victory or defeat sound (-1 none)
    DeferredLeave deferredLeave;
};
TriggerEngine& triggerEngine();

// The game's runtime, or null.
TriggerRuntime* triggerRuntime();
// Switches off and frees any runtime, then makes a fresh one (initTriggerRuntime); null when it
// could not be made.
TriggerRuntime* createTriggerRuntime();
void freeTriggerRuntime();

void initTriggerRuntime(TriggerRuntime& runtime);
void clearTriggerRuntime(TriggerRuntime& runtime);
bool enableTriggers(TriggerRuntime& runtime);
bool disableTriggers(TriggerRuntime& runtime);
void setTriggerSwitch(TriggerRuntime& runtime, int index, bool on);
void anchorTriggerClock(TriggerRuntime& runtime);
void tickTriggers(TriggerRuntime& runtime);
void evaluateTriggersForPlayer(TriggerRuntime& runtime, int player);
void evaluateTriggerConditions(TriggerRuntime& runtime, int player, int triggerIndex, world::Figure* figure);
void fireTrigger(TriggerRuntime& runtime, int player, int triggerIndex);
void fireKeyTrigger(TriggerRuntime& runtime, int key);

bool saveTriggerRuntime(const TriggerRuntime& runtime, platform::ByteWriter& out);
bool loadTriggerRuntime(TriggerRuntime& runtime, platform::ByteReader& in);

}  // namespace campaign
