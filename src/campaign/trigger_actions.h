#pragma once
// The actions of a fired trigger. Each in-use action slot runs in slot order for the player the
// trigger fired for: some act on this machine at once, the others travel as game commands that
// every machine runs.
//
// One entry point: the action of one slot of a trigger, run for the player the trigger fired for.
// Each action type also has its own operation, taking the trigger index and the action slot (and
// the player for whom the trigger fired where the action acts for one player). Every operation
// checks its trigger index (below the in-use count), its slot (0-3) and that the slot holds an
// in-use action of its type; otherwise it does nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace campaign {

struct TriggerRuntime;

enum TriggerActionKind : uint16_t {
    kActionDamage = 0,
    kActionGiveResource = 1,
    kActionSetSwitch = 2,
    kActionVictory = 3,
    kActionDefeat = 4,
    kActionCreateUnits = 5,
    kActionVisualEffect = 6,
    kActionPlaySound = 7,
    kActionPlaceFeature = 12,
    kActionRemoveFeature = 13,
    kActionAddMana = 14,
    kActionRain = 15,
    kActionLightningFlash = 16,
    kActionDayNight = 17,
    kActionLeaveAsDefeat = 18,
    kActionCreateNamedUnit = 20,
    kActionMessage = 21,
    kActionMessageSetsSwitch = 22,
    kActionMoveView = 23,
    kActionRedrawNamed = 24,
    kActionReveal = 25,
    kActionConversation = 26,
    kActionCountdown = 27,
    kActionKillNamedUnit = 28,
    kActionTutorialText = 29,
    kActionSetPlayerLevel = 30,
    kActionShowScoreCounter = 31,
    kActionHideScoreCounter = 32,
    kActionSetScoreCounter = 33,
    kActionAddScoreCounter = 34,
};

// Runs the in-use action in `slot` (0-3) of trigger `triggerIndex` for `player`.
void runTriggerAction(TriggerRuntime& runtime, int triggerIndex, int slot, int player);

// The operations of the action types.
void runActionDamage(int triggerIndex, int slot);
void runActionResources(int triggerIndex, int slot);
// Also the handler of a message window's answer (command 460): the slot may hold a switch action
// (type 2) or a message that sets a switch (type 22). The third value is not used.
void runActionSwitch(int triggerIndex, int slot, int unused);
void runActionCreateUnits(int triggerIndex, int slot);
void runActionVisualEffect(int triggerIndex, int slot, int player);
// Also what command 453 runs on the player's own machine (the slot must hold a play-sound
// action; a player outside 0-5 hears nothing).
void runActionPlaySound(int triggerIndex, int slot, int player);
void runActionPlaceFeature(int triggerIndex, int slot);
void runActionRemoveFeature(int triggerIndex, int slot);
void runActionAddMana(int triggerIndex, int slot);
void runActionRain(int triggerIndex, int slot);
void runActionLightning(int triggerIndex, int slot);
void runActionDayNight(int triggerIndex, int slot);
void runActionCreateNamedUnit(int triggerIndex, int slot);
void runActionMessage(int triggerIndex, int slot, int player);
void runActionMoveView(int triggerIndex, int slot, int player);
void runActionRedrawNamed(int triggerIndex, int slot);
void runActionReveal(int triggerIndex, int slot, int player);
void runActionConversation(int triggerIndex, int slot);
void runActionCountdown(int triggerIndex, int slot);
void runActionKillNamedUnit(int triggerIndex, int slot);
void runActionTutorialText(int triggerIndex, int slot, int player);
void runActionPlayerValue(int triggerIndex, int slot);
void runActionCounterOn(int triggerIndex, int slot);
void runActionCounterOff(int triggerIndex, int slot);
void runActionCounterSet(int triggerIndex, int slot);
void runActionCounterAdd(int triggerIndex, int slot);

// Who sends a firing's commands on this machine. The runtime sets the mode around a firing.
enum class TriggerCommandMode : uint8_t {
    // The host, or a game without peers: every action sends its command.
    kSend,
    // A guest's firing: nothing is sent; only what acts on this machine alone runs (switches,
    // victory and defeat, feature removal, leaving, redraws, conversations, the countdown,
    // killing a named unit, tutorial texts, and the local part of damage and sounds).
    kFiringOnly,
    // A guest's key trigger: as kFiringOnly, and the message window, view move and reveal for
    // this machine's own side are applied here alone.
    kLocalApply,
};
void setTriggerCommandMode(TriggerCommandMode mode);
TriggerCommandMode triggerCommandMode();

// The conversation window's opener: given the conversation's name, it opens the window and
// starts the conversation. Null puts back the default, the game's conversation window.
using ConversationOpener = void (*)(const char* name);
void setConversationOpener(ConversationOpener opener);

// Whether slot `slot` of trigger `triggerIndex` holds an in-use action of `type` (the index below
// the in-use count, the slot 0-3).
bool triggerActionIs(int triggerIndex, int slot, int type);

}  // namespace campaign
