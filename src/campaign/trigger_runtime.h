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
// Switches off and frees any runtime, then makes a fresh one for a map start
// (initTriggerRuntime); null when it could not be made.
TriggerRuntime* createTriggerRuntime();
// The same for a loaded game: the fresh runtime only re-marks the areas (resetTriggerRuntime);
// the table came back as it was saved.
TriggerRuntime* createLoadedTriggerRuntime();
// Switches the runtime off and frees it.
void freeTriggerRuntime();
// The post-load set-up's last steps: the runtime switched on and its clock anchored.
void startTriggers();

// Map start: the engine's globals and the runtime reset, then the table prepared for play: the
// areas marked on the movement grid, each timed trigger's first time copied into its interval,
// and the source of every play-sound action found (an action whose sound lies nowhere is
// switched off).
void initTriggerRuntime(TriggerRuntime& runtime);
// A loaded game: the globals and the runtime reset and the areas marked again; the restored
// table keeps its intervals and sound names.
void resetTriggerRuntime(TriggerRuntime& runtime);
void clearTriggerRuntime(TriggerRuntime& runtime);
bool enableTriggers(TriggerRuntime& runtime);
bool disableTriggers(TriggerRuntime& runtime);
// Index 0-15 sets or clears that switch; -1 makes the whole word 1 (on) or 0; other indexes do
// nothing.
void setTriggerSwitch(TriggerRuntime& runtime, int index, bool on);
// Whether every switch set in `required` is on.
bool triggerSwitchesOn(const TriggerRuntime& runtime, uint16_t required);
void anchorTriggerClock(TriggerRuntime& runtime);
// Every tick of the game screen; every third evaluates.
void tickTriggers(TriggerRuntime& runtime);
void evaluateTriggersForPlayer(TriggerRuntime& runtime, int player);
// The condition test of one trigger (trigger_conditions.cpp).
void evaluateTriggerConditions(TriggerRuntime& runtime, int player, int triggerIndex, world::Figure* figure);
// Counts the firing and runs the actions; false when the trigger did not fire (runtime off,
// trigger done, or an ending action while a scene plays or the game is paused). Only the host
// sends a firing's commands (463 and the actions'); a guest, which counts the same events as the
// host, runs what acts on this machine alone, and for its key triggers also shows their message,
// view move and reveal for its own side here.
bool fireTrigger(TriggerRuntime& runtime, int player, int triggerIndex);
void fireKeyTrigger(TriggerRuntime& runtime, int key);

// The in-use count of the table as a pass may use it (0-128).
int activeTriggerCount();

// "SEVC" with its head, 16 bytes (the elapsed seconds saturated to 16 bits).
bool saveTriggerRuntime(const TriggerRuntime& runtime, platform::ByteWriter& out);
// The 8-byte payload after the head; false when it is short. A call counter outside 0-2 becomes
// 2, so the next tick evaluates.
bool loadTriggerRuntime(TriggerRuntime& runtime, platform::ByteReader& in);
// Head and payload: false unless the tag is "SEVC" and the size 16.
bool readTriggerRuntimeChunk(TriggerRuntime& runtime, platform::ByteReader& in);

}  // namespace campaign
