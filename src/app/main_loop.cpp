/*
 * Runs the main thread of the game. Each pass of the loop takes one window message, or else runs a
 * frame if the frame timer has raised frameFlag, or else does an idle step and waits. The timer
 * routine does no frame work itself: it raises the flag and wakes the message queue, so drawing
 * and scene steps stay on the thread that runs the loop. The window procedure pauses and resumes
 * the game as the program is switched away and back, then passes what it has not consumed to the
 * interface manager. The routines share loopState.
 */
#include "app/main_loop.h"

#include "app/startup.h"
#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "audio/video_player.h"
#include "campaign/game_outcome.h"
#include "campaign/scene_player.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "editor/editor_state.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"

namespace app {
namespace {

// Only frameFlag is atomic, because the timer thread writes it. The other fields have no
// protection against a second thread.
MainLoopState loopState;
constexpr uint32_t kIdleWaitMs = 25;  // one frame period: the longest an idle pass waits

// Having no display counts as not minimised, so frames and idle steps still run without one.
bool displayMinimised() {
    const gfx::Display* display = core::appGlobals().display;
    return display && display->minimised;
}

}  // namespace

MainLoopState& mainLoopState() { return loopState; }

// Besides the loop's own fields this clears the closing flag, which is kept in core. The world
// view ends up off, so frames draw no world until setWorldViewActive(1).
void resetMainLoopState() {
    loopState.frameFlag = 0;
    loopState.worldView = 0;
    loopState.interfaceTicks = 0;
    loopState.hoverCursor = 1;
    loopState.pressedControl = 0;
    loopState.leftButtonHeld = 0;
    loopState.rightButtonHeld = 0;
    loopState.reactivated = 0;
    loopState.reactivatedCountdown = 0;
    loopState.redrawPending = 0;
    loopState.redrawCountdown = 0;
    loopState.autoPaused = 0;
    core::closingFlag() = 0;
    loopState.soundEndHandler = nullptr;
}

// The flag is stored before the wake, so a loop woken by it finds the frame due. It is a flag and
// not a count: several ticks during one long pass give a single frame.
void onFrameTimer(uint32_t, void*) {
    if (displayMinimised()) return;
    loopState.frameFlag.store(1, std::memory_order_release);
    platform::messageQueue().wake();
}

void runSceneStep() {
    campaign::Scene* scene = campaign::currentScene();
    if (!scene || campaign::isSceneStopped()) return;
    audio::SoundEngine* sound = core::appGlobals().sound;
    if (sound) sound->reapFinishedSounds();
    // The flag is up only around the tick, and the early return above leaves it untouched.
    campaign::setSceneStepFlag(true);
    campaign::tickScene(*scene);
    campaign::setSceneStepFlag(false);
    if (sound) sound->reapFinishedSounds();
}

// The argument is unused; time comes from the game clock, which is updated before the other steps.
// Scene, music and videos go on even when no world is drawn.
void runFrame(uint32_t /*now*/) {
    if (displayMinimised()) return;
    core::updateGameClock();
    // What the game screen's events could not do inside them (loading, leaving, quitting).
    ui::runDeferredScreenActions();
    // Fetched after the deferred actions, since those can leave the game and take the view with
    // them.
    view::GameView* gameView = view::gameView();
    if (loopState.worldView == 1 && gameView) {
        ui::edgeScroll();
        ui::GameScreenServices& panel = ui::gameScreenServices();
        if (panel.controlPanelExists()) panel.refreshControlPanel();
        gameView->updateView();
        gameView->renderFrame(-1, -1, -1, -1);
    }
    runSceneStep();
    audio::musicTick();
    campaign::runDeferredLeave();
    audio::tickVideos();
}

void runIdle() {
    if (displayMinimised()) return;
    core::updateGameClock();
    audio::tickVideos();
    if (net::getPingService()) net::collectPingResults(platform::timeGetTime());
}

// Network commands are executed from here, so they keep being handled between frames and while no
// frame is due.
void onInterfaceTimer() {
    if (displayMinimised()) return;
    core::updateGameClock();
    audio::tickVideos();
    if (net::NetSession* session = core::appGlobals().session) session->pumpSession(net::executeCommand, 0);
    if (core::switches().soundOn) {
        if (audio::SoundEngine* sound = core::appGlobals().sound) sound->reapFinishedSounds();
        // The counter is raised before the test, so it rests at 0 to 17 and every 18th counted
        // call ages the voice bank. Calls with sound switched off or the display minimised are not
        // counted.
        if (++loopState.interfaceTicks >= 18) {
            loopState.interfaceTicks = 0;
            audio::ageVoiceBank();
        }
    }
}

namespace {

// The minimised state tells which way the program last switched: activation is ignored unless
// minimised, deactivation when already minimised, so a repeated message does not pause or resume
// twice.
void onActivateApp(bool active) {
    gfx::Display* display = core::appGlobals().display;
    const bool minimised = displayMinimised();
    const bool multiplayer = game::gameMode() == game::kMultiplayer;
    if (active) {
        if (!minimised) return;
        if (display) display->changeDisplayMode(0, -1, -1, -1, -1);
        loopState.reactivated = 1;
        loopState.reactivatedCountdown = 9;
        if (!editor::editorMusicStopped()) audio::resumeMusic();
        if (audio::SoundEngine* sound = core::appGlobals().sound) sound->pauseAllVoices(false);
        // Only a pause begun by this routine is ended here. If the player had already paused,
        // speed was 0 on leaving, autoPaused stayed 0 and the game remains paused.
        if (!multiplayer && loopState.autoPaused && ui::gameScreenOpen()) {
            core::updateGameClock();
            loopState.autoPaused = 0;
            ui::togglePause(false);
            core::updateGameClock();
        }
        return;
    }
    if (minimised || core::closingFlag() || core::appGlobals().startingUp) return;
    if (!multiplayer && core::gameClock().speed != 0 && ui::gameScreenOpen()) {
        core::updateGameClock();
        loopState.autoPaused = 1;
        ui::togglePause(false);
        core::updateGameClock();
    }
    if (display) display->changeDisplayMode(1, -1, -1, -1, -1);
    // Drops a redraw countdown still running from an earlier return.
    loopState.reactivated = 0;
    loopState.redrawPending = 0;
    audio::pauseMusic();
    if (audio::SoundEngine* sound = core::appGlobals().sound) sound->pauseAllVoices(true);
}

// Works off the two countdowns after a return to the program. With 9 and 8 as set, messages 1 to 9
// only count, the 10th invalidates the screen, 11 to 18 count again, and the 19th redraws the view
// and the control panel.
void onTimerMessage() {
    if (loopState.reactivated) {
        if (loopState.reactivatedCountdown > 0) {
            --loopState.reactivatedCountdown;
            return;
        }
        loopState.reactivated = 0;
        if (gfx::Display* display = core::appGlobals().display) display->invalidateScreen();
        loopState.redrawPending = 1;
        loopState.redrawCountdown = 8;
    } else if (loopState.redrawPending) {
        if (loopState.redrawCountdown > 0) {
            --loopState.redrawCountdown;
            return;
        }
        loopState.redrawPending = 0;
        if (view::GameView* gameView = view::gameView()) gameView->requestRedraw();
        if (ui::gameScreenServices().controlPanelExists()) ui::gameScreenServices().markPanelAllDirty();
    }
}

}  // namespace

// A case that returns consumes the message; one that breaks still lets the interface manager see
// it. The video filter comes before both.
intptr_t mainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    if (audio::videoMessageFilter(message, wParam, lParam)) return 1;
    switch (message) {
        case WM_DESTROY:
            if (net::NetSession* session = core::appGlobals().session; session && session->sessionStarted()) {
                session->stopHostEnumeration();
            }
            messageQueue().postQuit(0);
            return 0;
        case WM_MOVE:
            if (gfx::Display* display = core::appGlobals().display) {
                // The position is packed as two signed 16-bit halves, x low and y high. The casts
                // keep the sign: 0xFFF6 becomes -10 for a window left of the screen's edge.
                display->onWindowMoved(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
            }
            break;
        case WM_ACTIVATE:
            break;
        case WM_PAINT:
            if (gfx::Display* display = core::appGlobals().display) display->invalidateScreen();
            if (view::GameView* gameView = view::gameView()) gameView->requestRedraw();
            if (ui::gameScreenServices().controlPanelExists()) ui::gameScreenServices().markPanelAllDirty();
            return 0;
        case WM_ACTIVATEAPP:
            onActivateApp(wParam != 0);
            break;
        case WM_SETCURSOR:
            // Nonzero stops the default handling from replacing the cursor that updateHoverCursor
            // chose.
            return 1;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command internally, so they are masked off
            // before comparing.
            switch (wParam & 0xFFF0u) {
                case SC_CLOSE:
                    core::closingFlag() = 1;
                    sleepMs(50);
                    break;
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW: {
                    net::NetSession* session = core::appGlobals().session;
                    if (game::isPlayMode() && session && session->gameLaunched() && game::gameMode() == game::kMultiplayer) {
                        return 0;
                    }
                    break;
                }
                case SC_SCREENSAVE:
                case SC_MONITORPOWER:
                case SC_TASKLIST:
                    return 0;
                default:
                    break;
            }
            break;
        case WM_TIMER:
            onTimerMessage();
            break;
        default:
            break;
    }
    // The window exists before the interface manager does; until then messages take the default
    // route.
    if (ui::InterfaceManager* interface = core::appGlobals().interface) {
        return interface->translateWindowMessage(window, message, wParam, lParam);
    }
    return messageQueue().defaultWindowProc(window, message, wParam, lParam);
}

// Chooses shape 3 while a control is pressed, 2 over an enabled control of kind 0 to 3, and 4
// elsewhere. A press lasts until a button is released, even if the pointer leaves the control. The
// release itself gives 4; the next tick or move restores 2 if the pointer is still over such a
// control.
bool updateHoverCursor(const ui::InterfaceEvent& event) {
    const ui::ControlInstance* control = nullptr;
    if (ui::InterfaceManager* interface = core::appGlobals().interface) control = interface->controlAtPoint(event.x, event.y, nullptr);
    const bool active = control && control->def && control->def->kind >= 0 && control->def->kind <= 3 && control->enabled;
    int shape = 4;
    switch (event.kind) {
        case ui::kEventTick:
        case ui::kEventMove:
            shape = loopState.pressedControl ? 3 : active ? 2 : 4;
            break;
        case ui::kEventLeftDown:
        case ui::kEventRightDown:
            if (active) {
                shape = 3;
                loopState.pressedControl = 1;
            }
            break;
        case ui::kEventLeftUp:
        case ui::kEventRightUp:
            loopState.pressedControl = 0;
            break;
        default:
            return true;
    }
    // The pressed state above is tracked even while the hover cursor is off, so it is right when
    // switched on again.
    if (loopState.hoverCursor) {
        if (gfx::Display* display = core::appGlobals().display) display->setCursorShape(shape);
    }
    return true;
}

int onFrontEndBackdropEvent(ui::InterfaceEvent& event) {
    switch (event.kind) {
        case ui::kEventTick:
        case ui::kEventMove: updateHoverCursor(event); break;
        case ui::kEventLeftDown: updateHoverCursor(event); loopState.leftButtonHeld = 1; break;
        case ui::kEventLeftUp: updateHoverCursor(event); loopState.leftButtonHeld = 0; break;
        case ui::kEventRightDown: updateHoverCursor(event); loopState.rightButtonHeld = 1; break;
        case ui::kEventRightUp: updateHoverCursor(event); loopState.rightButtonHeld = 0; break;
        default: break;
    }
    return 0;
}

void setHoverCursorEnabled(bool on) { loopState.hoverCursor = on ? 1 : 0; }
void setWorldViewActive(uint8_t on) { loopState.worldView = on; }
void setSoundEndHandler(void (*routine)(int)) { loopState.soundEndHandler = routine; }

void onSoundEnd(int sampleId) {
    campaign::sceneSpeechEnded(sampleId);
    if (loopState.soundEndHandler) loopState.soundEndHandler(sampleId);
}

bool runMainLoopOnce(int& exitCode) {
    platform::MessageQueue& queue = platform::messageQueue();
    platform::Message message;
    if (queue.peek(message, false)) {
        // The peek left the message queued; get removes it. Any result but 1 ends the loop.
        if (queue.get(message) != 1) {
            exitCode = static_cast<int>(message.wParam);
            return false;
        }
        queue.dispatch(message);
    } else if (loopState.frameFlag.exchange(0, std::memory_order_acq_rel)) {
        // The flag was cleared before the frame starts, so a tick arriving during it makes another
        // frame due.
        runFrame(platform::timeGetTime());
    } else {
        runIdle();
        // Nothing to do: wait for the next message, frame tick or window timer instead of polling.
        queue.waitForWork(kIdleWaitMs);
    }
    return true;
}

int runMainLoop() {
    int exitCode = 0;
    while (runMainLoopOnce(exitCode)) {
    }
    return exitCode;
}

// The message is only posted, so this returns before the window closes. Without a display just the
// flag is set.
void requestClose() {
    core::closingFlag() = 1;
    platform::sleepMs(50);
    if (gfx::Display* display = core::appGlobals().display) {
        platform::messageQueue().post(display->mainWindowHandle(), platform::WM_CLOSE);
    }
}

}  // namespace app
