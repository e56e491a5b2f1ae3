// The trigger runtime: the engine's globals, the table's preparation for play, the once-a-second
// pass, firing, key triggers, switches and the save chunk.
#include "campaign/trigger_runtime.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "campaign/trigger_actions.h"
#include "campaign/trigger_conditions.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/trigger_action_commands.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/game_screen_services.h"
#include "world/movement_grid.h"
#include "world/world_state.h"

namespace campaign {

namespace {

std::unique_ptr<TriggerRuntime>& runtimeSlot() {
    static std::unique_ptr<TriggerRuntime> runtime;
    return runtime;
}

constexpr int kSwitchCount = 16;
constexpr int16_t kMostFirings = INT16_MAX;
constexpr const char* kLooseSoundFolder = "Data\\";
constexpr size_t kLooseSoundFolderLength = 5;

void resetEngine() {
    TriggerEngine& engine = triggerEngine();
    engine.endSequenceStarted = false;
    engine.soundHandle = -1;
    engine.localWon = false;
    engine.localLost = false;
    engine.secondBase = 0;
    engine.gameOver = false;
    // The game set-up's byte too: a new game after a won or lost one is not over.
    game::gameOverFlag() = 0;
}

void resetRuntimeBytes(TriggerRuntime& runtime) {
    runtime.callCounter = 2;  // the first tick evaluates
    runtime.enabled = 0;
    runtime.elapsed = 0;
    runtime.switches = 0;
}

// One axis of an area: the square's first and last tile, shifted back onto the map by its
// overshoot at either edge and then held inside it.
void areaSpan(int centre, int half, int size, int& first, int& last) {
    first = centre - half;
    last = centre + half;
    if (first < 0) {
        last -= first;
        first = 0;
    }
    if (last > size - 1) {
        first -= last - (size - 1);
        last = size - 1;
    }
    first = std::max(first, 0);
}

void markArea(world::MovementGrid& grid, const Trigger& trigger, int index) {
    const int x = trigger.areaX, y = trigger.areaY;
    if (!grid.inside(x, y)) return;  // a centre off the map marks nothing
    int x0 = x, x1 = x, y0 = y, y1 = y;
    if (trigger.areaSize >= 2) {
        const int half = trigger.areaSize / 2;
        areaSpan(x, half, grid.width, x0, x1);
        areaSpan(y, half, grid.height, y0, y1);
    }
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) grid.setTriggerZone(tx, ty, static_cast<int16_t>(index));
}

void markAreas() {
    world::MovementGrid* grid = world::movementGrid();
    if (!grid) return;
    TriggerTable& table = triggerTable();
    const int count = activeTriggerCount();
    for (int i = 0; i < count; ++i) {
        const Trigger& trigger = table.triggers[i];
        if (trigger.conditional && isAreaCondition(trigger.condition)) markArea(*grid, trigger, i);
    }
}

bool archiveHolds(const std::string& archive, const std::string& entry) {
    core::ArchiveManager* archives = core::appGlobals().archives;
    return archives && archives->archiveContains(archive.c_str(), entry.c_str());
}

bool startsWithLooseFolder(const char* text) {
    return std::strlen(text) >= kLooseSoundFolderLength &&
           platform::equalsNoCase(std::string_view(text, kLooseSoundFolderLength), kLooseSoundFolder);
}

// Where a play-sound action's sound lies: 0 the effects archive, 2 the campaign speech, 1 the
// game speech, 3 a loose file in the data folder; -1 nowhere. A loose sound's text names the
// data folder ("Data\" is put in front unless it is there already, in any case) and then a bare
// file name; a name that is not bare, or that would not fit the field with the folder, is missing.
int findSoundSource(TriggerAction& action) {
    const std::string entry = std::string(action.text) + ".wav";
    const std::string language = core::languageSelection().folder;
    if (archiveHolds("Assets\\SoundFX.xcr", entry)) return 0;
    if (archiveHolds(language + "CampaignSpeech.xcr", entry)) return 2;
    if (archiveHolds(language + "GameSpeech.xcr", entry)) return 1;
    const bool inFolder = startsWithLooseFolder(action.text);
    const std::string name(inFolder ? action.text + kLooseSoundFolderLength : action.text);
    if (!platform::isSafeFileName(name) || kLooseSoundFolderLength + name.size() >= sizeof action.text) return -1;
    if (!inFolder) {
        const std::string text = kLooseSoundFolder + name;
        std::memcpy(action.text, text.c_str(), text.size() + 1);
    }
    return platform::fileExists(std::string(action.text) + ".wav") ? 3 : -1;
}

void prepareTableForPlay() {
    TriggerTable& table = triggerTable();
    const int count = activeTriggerCount();
    for (int i = 0; i < count; ++i) {
        Trigger& trigger = table.triggers[i];
        if (trigger.condition == 0)
            trigger.value = static_cast<int16_t>(std::clamp<int32_t>(trigger.time, INT16_MIN, INT16_MAX));
        for (TriggerAction& action : trigger.actions) {
            if (!action.inUse || action.type != kActionPlaySound) continue;
            const int source = findSoundSource(action);
            if (source < 0)
                action.inUse = 0;
            else
                action.value2 = static_cast<int16_t>(source);
        }
    }
    markAreas();
}

bool sideInPlay(int side) {
    return game::playerHeader(side).active == 1 && !game::sideGameState(side).out;
}

bool randomMapGame() { return game::randomMapFlag() != 0; }

bool isPolledCondition(int condition) {
    switch (condition) {
        case 23: case 24: case 25: case 26: case 28: case 29: case 33: case 34: case 35: return true;
        default: return false;
    }
}

// An action that ends the game or opens a window over it waits while a scene plays or the game
// stands still.
bool holdsEndingAction(const Trigger& trigger) {
    for (const TriggerAction& action : trigger.actions) {
        if (!action.inUse) continue;
        switch (action.type) {
            case kActionVictory: case kActionDefeat: case kActionLeaveAsDefeat: case kActionConversation: return true;
            default: break;
        }
    }
    return false;
}

// Who sends a firing's commands. The host (and a game without peers) sends them. A guest counts
// the same events as the host, whose firing of the same trigger sends the commands for every
// machine, so a guest's firing runs only what acts on this machine alone (and leaves out its
// sounds, which the host's 453 brings). A key trigger fires on the guest alone: its message
// window, view move and reveal for the guest's own side are applied here.
TriggerCommandMode firingMode(bool keyTrigger) {
    if (net::isHost()) return TriggerCommandMode::kSend;
    return keyTrigger ? TriggerCommandMode::kLocalApply : TriggerCommandMode::kFiringOnly;
}

// The command mode of one firing, the one before restored afterwards.
class FiringModeScope {
public:
    explicit FiringModeScope(TriggerCommandMode mode) : before_(triggerCommandMode()) { setTriggerCommandMode(mode); }
    ~FiringModeScope() { setTriggerCommandMode(before_); }
    FiringModeScope(const FiringModeScope&) = delete;
    FiringModeScope& operator=(const FiringModeScope&) = delete;

private:
    TriggerCommandMode before_;
};

bool fire(TriggerRuntime& runtime, int player, int triggerIndex, bool keyTrigger) {
    if (!runtime.enabled || triggerIndex < 0 || triggerIndex >= activeTriggerCount()) return false;
    Trigger& trigger = triggerTable().triggers[triggerIndex];
    if (trigger.done) return false;
    if ((ui::gameScreenServices().sceneRunning() || core::gameClock().speed == 0) && holdsEndingAction(trigger))
        return false;
    if (trigger.firedCount < kMostFirings) ++trigger.firedCount;
    trigger.done = trigger.firedCount == trigger.maximum ? 1 : 0;
    const TriggerCommandMode mode = firingMode(keyTrigger);
    if (mode == TriggerCommandMode::kSend) net::sendTriggerFired(triggerIndex, trigger.done, trigger.firedCount);
    const FiringModeScope scope(mode);
    for (int slot = 0; slot < kTriggerActionSlots; ++slot) {
        const TriggerAction& action = trigger.actions[slot];
        if (!action.inUse) continue;
        if (mode == TriggerCommandMode::kFiringOnly && action.type == kActionPlaySound) continue;
        runTriggerAction(runtime, triggerIndex, slot, player);
    }
    return true;
}

}  // namespace

TriggerEngine& triggerEngine() {
    static TriggerEngine engine;
    return engine;
}

TriggerRuntime* triggerRuntime() { return runtimeSlot().get(); }

int activeTriggerCount() { return std::clamp<int>(triggerTable().count, 0, kTriggerCount); }

namespace {
TriggerRuntime* makeRuntime(void (*prepare)(TriggerRuntime&)) {
    freeTriggerRuntime();
    std::unique_ptr<TriggerRuntime>& slot = runtimeSlot();
    slot.reset(new (std::nothrow) TriggerRuntime);
    if (slot) prepare(*slot);
    return slot.get();
}
}  // namespace

TriggerRuntime* createTriggerRuntime() { return makeRuntime(&initTriggerRuntime); }
TriggerRuntime* createLoadedTriggerRuntime() { return makeRuntime(&resetTriggerRuntime); }

void freeTriggerRuntime() {
    std::unique_ptr<TriggerRuntime>& slot = runtimeSlot();
    if (slot) clearTriggerRuntime(*slot);
    slot.reset();
}

void startTriggers() {
    if (TriggerRuntime* runtime = triggerRuntime()) {
        enableTriggers(*runtime);
        anchorTriggerClock(*runtime);
    }
}

void initTriggerRuntime(TriggerRuntime& runtime) {
    resetEngine();
    resetRuntimeBytes(runtime);
    prepareTableForPlay();
}

void resetTriggerRuntime(TriggerRuntime& runtime) {
    resetEngine();
    resetRuntimeBytes(runtime);
    markAreas();
}

void clearTriggerRuntime(TriggerRuntime& runtime) {
    if (runtime.enabled) runtime.enabled = 0;
}

bool enableTriggers(TriggerRuntime& runtime) {
    runtime.enabled = 1;
    return true;
}

bool disableTriggers(TriggerRuntime& runtime) {
    runtime.enabled = 0;
    return true;
}

void setTriggerSwitch(TriggerRuntime& runtime, int index, bool on) {
    if (index == -1) {
        runtime.switches = on ? 1 : 0;
        return;
    }
    if (index < 0 || index >= kSwitchCount) return;
    const uint16_t bit = static_cast<uint16_t>(1u << index);
    runtime.switches = static_cast<uint16_t>(on ? runtime.switches | bit : runtime.switches & ~bit);
}

bool triggerSwitchesOn(const TriggerRuntime& runtime, uint16_t required) {
    return (runtime.switches & required) == required;
}

void anchorTriggerClock(TriggerRuntime& runtime) {
    if (runtime.enabled) triggerEngine().secondBase = runtime.elapsed;
}

void tickTriggers(TriggerRuntime& runtime) {
    if (!runtime.enabled) return;
    if (++runtime.callCounter < 3) return;
    runtime.callCounter = 0;
    runtime.elapsed = core::gameTime() / 1000 - triggerEngine().secondBase;
    if (!net::isHost()) return;
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (sideInPlay(side)) evaluateTriggersForPlayer(runtime, side);
}

void evaluateTriggersForPlayer(TriggerRuntime& runtime, int player) {
    if (!runtime.enabled || ui::gameScreenServices().sceneRunning()) return;
    TriggerEngine& engine = triggerEngine();
    TriggerTable& table = triggerTable();
    const int count = activeTriggerCount();
    const int local = net::localSide();
    const bool randomMap = randomMapGame();
    if (randomMap && count > 0) {
        engine.localWon = false;
        engine.localLost = false;
        evaluateTriggerConditions(runtime, player, 0, nullptr);
        if (engine.localWon) {
            net::sendSideOutcome(local, true);
            return;
        }
        if (engine.localLost) {
            net::sendSideOutcome(local, false);
            return;
        }
    }
    for (int i = 1; i < count; ++i) {
        Trigger& trigger = table.triggers[i];
        if (randomMap && trigger.code == kVictoryTriggerCode) {
            evaluateTriggerConditions(runtime, player, i, nullptr);
            if (engine.localWon)
                net::sendSideOutcome(local, true);
            else if (engine.localLost)
                net::sendSideOutcome(local, false);
        } else if (isPolledCondition(trigger.condition)) {
            // The lost byte speaks of this test alone: a defeat reported earlier must not stop
            // every later pass here.
            if (trigger.condition == 23) engine.localLost = false;
            evaluateTriggerConditions(runtime, player, i, nullptr);
            if (trigger.condition == 23 && engine.localLost) {
                net::sendSideOutcome(local, false);
                return;
            }
        } else if (!trigger.done && !trigger.conditional && trigger.time <= runtime.elapsed &&
                   triggerSwitchesOn(runtime, trigger.requiredSwitches)) {
            if (!fireTrigger(runtime, player, i)) continue;
            if (trigger.maximum > trigger.firedCount || trigger.maximum == 0) {
                trigger.time = trigger.value + runtime.elapsed + 1;
                trigger.done = 0;
            } else {
                trigger.done = 1;
            }
        }
    }
}

bool fireTrigger(TriggerRuntime& runtime, int player, int triggerIndex) {
    return fire(runtime, player, triggerIndex, false);
}

void fireKeyTrigger(TriggerRuntime& runtime, int key) {
    TriggerTable& table = triggerTable();
    const int count = activeTriggerCount();
    for (int i = 1; i < count; ++i) {
        const Trigger& trigger = table.triggers[i];
        if (trigger.condition != 32 || trigger.done || !triggerSwitchesOn(runtime, trigger.requiredSwitches)) continue;
        if (trigger.parameter == key) fire(runtime, net::localSide(), i, true);
        return;
    }
}

bool saveTriggerRuntime(const TriggerRuntime& runtime, platform::ByteWriter& out) {
    out.u32(kTriggerRuntimeChunk);
    out.u32(kTriggerRuntimeChunkSize);
    out.u8(runtime.enabled);
    out.u8(0);
    out.i16(static_cast<int16_t>(std::clamp<int32_t>(runtime.elapsed, INT16_MIN, INT16_MAX)));
    out.i16(runtime.callCounter);
    out.u16(runtime.switches);
    return true;
}

bool loadTriggerRuntime(TriggerRuntime& runtime, platform::ByteReader& in) {
    if (in.remaining() < static_cast<size_t>(kTriggerRuntimeBytes)) return false;
    TriggerRuntime read;
    read.enabled = in.u8();
    in.skip(1);
    read.elapsed = in.i16();
    read.callCounter = in.i16();
    read.switches = in.u16();
    if (!in.ok()) return false;
    if (read.callCounter < 0 || read.callCounter > 2) read.callCounter = 2;
    runtime = read;
    return true;
}

bool readTriggerRuntimeChunk(TriggerRuntime& runtime, platform::ByteReader& in) {
    if (in.remaining() < static_cast<size_t>(kTriggerRuntimeChunkSize)) return false;
    const uint32_t tag = in.u32();
    const uint32_t size = in.u32();
    if (tag != kTriggerRuntimeChunk || size != static_cast<uint32_t>(kTriggerRuntimeChunkSize)) return false;
    return loadTriggerRuntime(runtime, in);
}

}  // namespace campaign
