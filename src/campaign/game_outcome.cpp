// The victory and defeat sequences and leaving the game.
#include "campaign/game_outcome.h"

#include <cstdlib>

#include "audio/announcer.h"
#include "audio/sound_engine.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "ui/game_over_window.h"
#include "ui/popup_window.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/view_overlays.h"

namespace campaign {

namespace {

OutcomeServices defaultServices;
OutcomeServices* installed = nullptr;
// While this is null, setSoundEndHandler does nothing.
void (*soundEndRegistrar)(void (*)(int32_t)) = nullptr;

constexpr const char* kVictorySound = "Victory.wav";
constexpr const char* kDefeatSound = "Defeat.wav";
constexpr const char* kVictoryGraphic = "EZDV";
constexpr const char* kDefeatGraphic = "EZDD";

struct Sequence {
    const char* sound;
    void (*finish)(int32_t);
};

// Either plays the sound and leaves the rest to `finish` at its end, or calls `finish` at once
// with -1 when the buildup is off, the volume is below 1 or the sound does not start.
void startSequence(const Sequence& sequence) {
    TriggerEngine& engine = triggerEngine();
    if (engine.endSequenceStarted) return;
    engine.endSequenceStarted = true;
    OutcomeServices& services = outcomeServices();
    const uint32_t now = services.realTimeMs();
    // Zero stands for no earlier start, so the first sequence skips the distance check.
    if (engine.lastSequenceStartMs != 0) {
        // The real-time clock wraps: the distance is taken both ways round.
        const uint32_t since = now - static_cast<uint32_t>(engine.lastSequenceStartMs);
        // Unsigned subtraction handles the wrap: from 0xFFFFFFF5 to 5 is 16 ms. A stored time
        // ahead of the clock, 160 against 100, gives a huge `since` that is negated to 60.
        const uint32_t distance = since > 0x80000000u ? 0u - since : since;
        if (distance < kSequenceGuardMs) return;
    }
    engine.lastSequenceStartMs = static_cast<int32_t>(now);
    // Set before any call of finish(-1), because finishSequence accepts only a handle equal to
    // this one.
    engine.soundHandle = -1;
    if (!services.buildupOn() || services.overallVolume() < 1) {
        sequence.finish(-1);
        return;
    }
    // On a multiplayer host the runtime drives the conditions of everyone still playing, so it
    // stays on there.
    if (TriggerRuntime* runtime = triggerRuntime(); runtime && !services.multiplayer()) clearTriggerRuntime(*runtime);
    // Registered before the sound starts, so its end cannot come while no handler is set.
    services.setSoundEndHandler(sequence.finish);
    engine.soundHandle = services.playSound(sequence.sound);
    if (engine.soundHandle == -1) sequence.finish(-1);
}

void finishSequence(int32_t handle, const char* graphic, int event) {
    TriggerEngine& engine = triggerEngine();
    // The end of any other sound is ignored. The -1 of a sequence without sound survives the
    // narrowing and matches the stored -1.
    if (static_cast<int16_t>(handle) != engine.soundHandle) return;
    OutcomeServices& services = outcomeServices();
    // Unhooked first, so that later sound ends do not run the finish again.
    services.setSoundEndHandler(nullptr);
    services.cancelSelectionDrag();
    // Without a game view there is no window and no announcement, but the game is still marked as
    // over below.
    if (services.gameViewExists()) {
        services.hidePlacementCursor();
        if (services.popupOpen()) services.closePopup();
        services.openGameOverWindow(graphic);
        services.announce(event);
    }
    markGameOver();
}

}  // namespace

uint32_t OutcomeServices::realTimeMs() { return platform::timeGetTime(); }
bool OutcomeServices::buildupOn() { return core::preferences().victoryDefeatBuildup != 0; }
int OutcomeServices::overallVolume() { return core::preferences().overallVolume; }
bool OutcomeServices::multiplayer() { return game::gameMode() == game::kMultiplayer; }
int32_t OutcomeServices::playSound(const char* name) { return audio::playSoundFile(name, 0, false, 64.0f, 127, 0); }
void OutcomeServices::setSoundEndHandler(void (*handler)(int32_t)) {
    if (soundEndRegistrar) soundEndRegistrar(handler);
}
void OutcomeServices::cancelSelectionDrag() { ui::screenState().dragBox.cancelDragBox(); }
bool OutcomeServices::gameViewExists() { return view::gameView() != nullptr; }
void OutcomeServices::hidePlacementCursor() {
    if (view::GameView* view = view::gameView()) view->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
}
bool OutcomeServices::popupOpen() { return ui::openPopupKind() >= 0; }
void OutcomeServices::closePopup() { ui::closePopup(); }
void OutcomeServices::openGameOverWindow(const char* graphic) { ui::openEndPictureWindow(graphic); }
void OutcomeServices::announce(int event) { audio::announce(event); }

// Installing null brings the defaults back. Only the pointer is kept, so installed services must
// outlive their use.
OutcomeServices& outcomeServices() { return installed ? *installed : defaultServices; }
void setOutcomeServices(OutcomeServices* services) { installed = services; }
void setSoundEndRegistrar(void (*registrar)(void (*)(int32_t))) { soundEndRegistrar = registrar; }

// The game's screens read the byte the outcome report sets; the trigger conditions read the
// engine's. Both say the same.
void markGameOver() {
    triggerEngine().gameOver = true;
    game::gameOverFlag() = 1;
}
// Either flag is enough, so a game over set in only one of the two places still counts.
bool gameIsOver() { return triggerEngine().gameOver || game::gameOverFlag() != 0; }

void startVictory() { startSequence({kVictorySound, &finishVictory}); }
void startDefeat() { startSequence({kDefeatSound, &finishDefeat}); }
void finishVictory(int32_t handle) { finishSequence(handle, kVictoryGraphic, kVictoryEvent); }
void finishDefeat(int32_t handle) { finishSequence(handle, kDefeatGraphic, kDefeatEvent); }

void leaveGameAsVictory() { outcomeServices().endGame(1); }
void leaveGameAsDefeat() {
    // Only defeat clears the trigger runtime here, and it does so before the game is ended;
    // leaving as victory does not touch it.
    if (TriggerRuntime* runtime = triggerRuntime()) clearTriggerRuntime(*runtime);
    outcomeServices().endGame(0);
}

DeferredLeave& deferredLeave() { return triggerEngine().deferredLeave; }

// Only records the wish; runDeferredLeave carries it out. A second request before then restarts
// the count and replaces the outcome.
void requestLeaveGame(int outcome) {
    DeferredLeave& leave = deferredLeave();
    leave.frameCounter = 0;
    leave.requested = true;
    leave.outcome = static_cast<uint8_t>(outcome);
}

void runDeferredLeave() {
    DeferredLeave& leave = deferredLeave();
    if (!leave.requested) return;
    // The count goes up before the comparison, so the first kLeaveDelayFrames calls after a
    // request return here and the next one ends the game.
    if (++leave.frameCounter <= kLeaveDelayFrames) return;
    // The request is withdrawn and the outcome copied before endGame runs, so a nested call of
    // this function from there would not end the game a second time.
    leave.requested = false;
    const int outcome = leave.outcome;
    outcomeServices().endGame(outcome);
    leave.outcome = 0;
    leave.frameCounter = 0;
}

}  // namespace campaign
