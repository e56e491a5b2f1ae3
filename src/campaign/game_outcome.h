#pragma once
// The end of a game for the local player: the victory or defeat sequence (a short sound, then the
// game-over window whose closing leaves the game), and leaving the game at once or a few frames
// later. The outcome reports of other machines (command 450) start the same sequences.
//
// The sequences share the trigger engine's globals (campaign/trigger_runtime.h): the started
// byte, the time of the last start, the sound's handle, the game-over byte and the deferred leave.
#include <cstdint>

#include "campaign/trigger_runtime.h"

namespace campaign {

constexpr int kLeaveDelayFrames = 10;
constexpr uint32_t kSequenceGuardMs = 1000;  // a second start within this time does nothing more

// What the sequences ask of the rest of the program. Tests install their own. The default end of
// the game is the front end's (frontend/campaign_outcome_service_answers.cpp).
class OutcomeServices {
public:
    virtual ~OutcomeServices() = default;
    virtual uint32_t realTimeMs();
    // The "VictoryDefeatBuildup" and "OverallVolume" preferences.
    virtual bool buildupOn();
    virtual int overallVolume();
    virtual bool multiplayer();
    // Plays a sound of the effects archive once, centred at full volume; the voice's handle or -1.
    virtual int32_t playSound(const char* name);
    // The sound end handler of the main loop (null: none).
    virtual void setSoundEndHandler(void (*handler)(int32_t handle));
    virtual void cancelSelectionDrag();
    virtual bool gameViewExists();
    virtual void hidePlacementCursor();
    virtual bool popupOpen();
    virtual void closePopup();
    // The game-over window (popup kind 12) with its graphic, which the player may close; it is
    // made the open popup.
    virtual void openGameOverWindow(const char* graphic);
    virtual void announce(int event);
    virtual void endGame(int outcome);
};
OutcomeServices& outcomeServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setOutcomeServices(OutcomeServices* services);
// The main loop's registration of the sound end handler, given by the application at start-up.
void setSoundEndRegistrar(void (*registrar)(void (*handler)(int32_t handle)));

// Announcer events of the end of a game.
constexpr int kVictoryEvent = 12;
constexpr int kDefeatEvent = 13;

// Marks the local player's outcome decided (the game-over byte).
void markGameOver();
bool gameIsOver();

void startVictory();
void startDefeat();
// The end-of-sound steps, called with the handle of the voice that finished.
void finishVictory(int32_t handle);
void finishDefeat(int32_t handle);
void leaveGameAsVictory();
void leaveGameAsDefeat();
void requestLeaveGame(int outcome);
DeferredLeave& deferredLeave();
// Once per frame, after the music step.
void runDeferredLeave();

}  // namespace campaign
