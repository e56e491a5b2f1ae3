/*
 * Drives the program's main loop and window procedure one step at a time, without a real screen,
 * sound device or running clock. Queued messages travel from the message queue through a recording
 * window procedure into the program's own one, while some tests call that procedure, the frame
 * function or the timer callback directly. The fixture publishes its display, interface, session
 * and sound engine through the shared application globals, where the code under test can reach
 * them. Time moves only when a test advances the manual clock or the loop waits on it, so waits
 * can be checked to the millisecond.
 */
#include "app/main_loop.h"
#include "app/startup.h"
#include "audio/music.h"
#include "audio/sound_engine.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "core/log_file.h"
#include "frontend/front_end.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/shell_folders.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

std::vector<uint32_t> dispatched;
// Records only what reaches the window through the display; tests that call app::mainWindowProc
// themselves leave no entry in dispatched.
intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    dispatched.push_back(message);
    return app::mainWindowProc(window, message, wParam, lParam);
}

// A headless display, interface and session as start-up leaves them, on a manual clock.
class LoopFixture : public ::testing::Test {
protected:
    // The order matters: the manual clock is in place before anything is timed, the archives are
    // ready before the display gets a pointer to them, and the sound library is set before the
    // engine opens its driver. The interface timer is set at clock value 10000, so with its 50 ms
    // period it first falls due at 10050.
    void SetUp() override {
        setClock(&manual);
        app::resetMainLoopState();
        core::resetCommandLineState();
        core::appGlobals() = core::AppGlobals{};
        core::appGlobals().startingUp = false;
        game::gameMode() = game::kSinglePlayer;
        ui::resetGameScreen();
        dispatched.clear();
        // The display's start-up log lines and instance lock stay in the test's own folders;
        // its present thread is stopped so that only the test moves the manual clock.
        platform::setDocumentsFolderOverride(folders.path());
        platform::setInstanceLockFolderOverride(folders.path());
        core::restartStartupLog();
        ASSERT_TRUE(archives.initArchiveManager());
        gfx::DisplayOpenParams params;
        params.windowProc = recordingProc;
        params.archives = &archives;
        ASSERT_TRUE(display.openDisplay(params));
        display.stopPresentThread();
        core::appGlobals().display = &display;
        core::appGlobals().interface = &interface;
        core::appGlobals().session = &session;
        platform::setSoundLibrary(&soundLibrary);
        engine = std::make_unique<audio::SoundEngine>(16, true);
        ASSERT_EQ(engine->openSoundDriver(true, -1, nullptr), 0);
        core::appGlobals().sound = engine.get();
        clickFile = folders.write("Click.wav", "RIFF");
        interface.setInterfaceTimerCallback(app::onInterfaceTimer);
        messageQueue().setTimer(display.mainWindowHandle(), ui::kInterfaceTimerId, ui::kInterfaceTimerPeriodMs);
        window = display.mainWindowHandle();
        core::setGameSpeed(3);
        core::resetGameClock();
        // Messages left over from opening the display are thrown away undispatched, so a test
        // starts with an empty queue and can compare the dispatched list exactly.
        drainQueue();
    }
    // The view pointer goes first because it may still point at a GameView local to the finished
    // test body. The globals are cleared before the engine they point to is destroyed, and the
    // engine goes while its sound library is still set. The manual clock is detached late, so the
    // earlier steps still run on it.
    void TearDown() override {
        view::gameView() = nullptr;
        display.closeDisplay();
        messageQueue().killTimer(window, ui::kInterfaceTimerId);
        drainQueue();
        core::appGlobals() = core::AppGlobals{};
        engine.reset();
        platform::setSoundLibrary(nullptr);
        setClock(nullptr);
        platform::setInstanceLockFolderOverride("");
        platform::setDocumentsFolderOverride("");
    }
    // Removes messages without dispatching them, so recordingProc does not see them.
    static void drainQueue() {
        Message m;
        while (messageQueue().peek(m, true)) {
        }
    }
    // Runs one step of the loop and drops the exit code; the result is false once the loop has
    // taken a quit message.
    bool pass() {
        int exitCode = 0;
        return app::runMainLoopOnce(exitCode);
    }

    ManualClock manual{10000};
    testsupport::TempFolder folders;
    core::ArchiveManager archives;
    gfx::Display display;
    ui::InterfaceManager interface;
    net::NetSession session;
    testsupport::RecordingSoundLibrary soundLibrary;
    std::unique_ptr<audio::SoundEngine> engine;
    std::string clickFile;

    // A one-shot sound from a loose file; its voice.
    int playClick() { return engine->playSoundFile(clickFile.c_str(), 0, false, 64.0f, 127, audio::kSourceLooseFile); }
    // Kept as a copy because TearDown still needs the handle to stop the timer after the display
    // has closed.
    WindowHandle window = nullptr;
};

}  // namespace

TEST_F(LoopFixture, MessagesGoBeforeFramesAndOneFrameRunsPerTick) {
    view::GameView gameView;
    view::gameView() = &gameView;
    // A frame that ran has consumed the redraw request made before it.
    int renders = 0;
    // Counts at most one frame per call, then asks for a new redraw so that the next frame can be
    // noticed. Two frames between calls would count as one, so calls must be close together where
    // the exact number matters.
    auto rendered = [&] {
        if (!gameView.redrawList().fullRedraw) {
            ++renders;
            gameView.requestRedraw();
        }
        return renders;
    };
    gameView.requestRedraw();
    app::setWorldViewActive(1);
    messageQueue().post(window, WM_PAINT);
    messageQueue().post(window, WM_MOVE);
    app::onFrameTimer(1, nullptr);
    app::onFrameTimer(1, nullptr);  // a second tick while the flag is set is not queued
    // Each pass does a single thing: the first two dispatch WM_PAINT and WM_MOVE, and only the
    // third runs the frame, although its tick was already waiting.
    ASSERT_TRUE(pass());
    ASSERT_TRUE(pass());
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{WM_PAINT, WM_MOVE}));
    EXPECT_EQ(rendered(), 0);
    ASSERT_TRUE(pass());
    EXPECT_EQ(rendered(), 1);
    // Nothing waits: an idle step, then the loop waits for the interface timer, due 50 ms after
    // it was set, but never longer than one 25 ms frame period; a frame tick ends the wait.
    const uint32_t before = timeGetTime();
    ASSERT_TRUE(pass());
    EXPECT_EQ(timeGetTime(), before) << "the second tick's wake-up is still pending";
    ASSERT_TRUE(pass());
    EXPECT_EQ(rendered(), 1);
    EXPECT_EQ(timeGetTime() - before, 25u);
    // The wait before this moved the clock from 10000 to 10025, and this step takes it to 10045.
    // The timer is due at 10050, so the next wait lasts 5 ms instead of a full 25 ms period.
    manual.advance(20);
    const uint32_t nearTimer = timeGetTime();
    ASSERT_TRUE(pass());
    EXPECT_EQ(timeGetTime() - nearTimer, 5u) << "the wait ends when the window timer falls due";
    ASSERT_TRUE(pass());
    EXPECT_EQ(dispatched.back(), WM_TIMER);
    app::onFrameTimer(1, nullptr);
    const uint32_t ticked = timeGetTime();
    // Other messages may come before the frame, so up to five passes are allowed; the bound keeps
    // a missing frame from looping forever.
    for (int passes = 0; rendered() < 2 && passes < 5; ++passes) ASSERT_TRUE(pass());  // messages first
    EXPECT_EQ(rendered(), 2);
    EXPECT_EQ(timeGetTime(), ticked) << "a frame tick does not wait";

    app::setWorldViewActive(0);
    app::onFrameTimer(1, nullptr);
    ASSERT_TRUE(pass());
    EXPECT_EQ(rendered(), 2) << "no world drawing while the world view is off";

    // A quit message ends the loop and hands its code back through the argument, so this calls
    // runMainLoopOnce directly instead of pass().
    messageQueue().postQuit(7);
    int exitCode = 0;
    EXPECT_FALSE(app::runMainLoopOnce(exitCode));
    EXPECT_EQ(exitCode, 7);
}

// What the game screen queued during an event (leaving the game frees the view) runs at the start
// of the next frame, before the frame reads the view.
TEST_F(LoopFixture, QueuedScreenActionsRunBeforeTheFrameReadsTheView) {
    // Static, so the lambda below can use it without a capture. It is set to null again before use
    // because a static keeps its value if the test is run repeatedly in one process.
    static view::GameView* freed = nullptr;
    view::GameView gameView;
    view::gameView() = &gameView;
    app::setWorldViewActive(1);
    gameView.requestRedraw();
    freed = nullptr;
    ui::deferScreenAction([] {
        freed = view::gameView();
        view::gameView() = nullptr;
    });
    // The queued action clears the view pointer before the frame looks at it, so the redraw
    // request on gameView stays at 1.
    app::runFrame(0);
    EXPECT_EQ(freed, &gameView);
    EXPECT_EQ(gameView.redrawList().fullRedraw, 1) << "the view the action let go is not drawn";
    // With the view put back, a second run of the action would clear the pointer again and leave
    // the request at 1. The 0 expected here shows that the queue was emptied.
    view::gameView() = &gameView;
    app::runFrame(0);
    EXPECT_EQ(gameView.redrawList().fullRedraw, 0) << "the action ran once";
}

TEST_F(LoopFixture, InterfaceTimerPumpsTheSessionAndAgesVoicesEvery18Ticks) {
    // A one-shot that has ended is reaped by the tick: its voice and bank entry are free again.
    const int voice = playClick();
    ASSERT_GE(voice, 0);
    // The recording library plays nothing, so the test itself marks the sample as finished for the
    // next tick to notice.
    soundLibrary.setSampleStatus(engine->voice(voice).sample, platform::kSoundDone);
    manual.advance(50);
    ASSERT_TRUE(pass());  // the coalesced 50 ms timer message
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{WM_TIMER}));
    EXPECT_EQ(session.pumps(), 1);
    EXPECT_FALSE(engine->voice(voice).inUse);
    EXPECT_EQ(engine->bankEntriesInUse(), 0);
    // One tick came through the queue and 17 more are called here. That makes 18, at which the
    // counter is back at 0.
    for (int i = 1; i < 18; ++i) app::onInterfaceTimer();
    EXPECT_EQ(app::mainLoopState().interfaceTicks, 0) << "voice ages ran on the 18th tick";
    // With the sound switch off the tick reaps nothing.
    const int later = playClick();
    ASSERT_GE(later, 0);
    soundLibrary.setSampleStatus(engine->voice(later).sample, platform::kSoundDone);
    // The session is still pumped with sound off: 1 + 17 + 1 calls make the 19 pumps expected
    // below.
    core::switches().soundOn = false;
    app::onInterfaceTimer();
    EXPECT_TRUE(engine->voice(later).inUse);
    EXPECT_EQ(session.pumps(), 19);
}

TEST_F(LoopFixture, MinimisedDisplayRunsNoFrameNoTickAndStopsTheClock) {
    // Sets the flag directly, without a focus message, so the test covers what the timers, the
    // idle step and the frame do by themselves while minimised.
    display.minimised = 1;
    app::onFrameTimer(1, nullptr);
    EXPECT_EQ(app::mainLoopState().frameFlag.load(), 0);
    const int32_t before = core::gameTime();
    manual.advance(100);
    app::runIdle();
    app::runFrame(0);
    app::onInterfaceTimer();
    EXPECT_EQ(core::gameTime(), before);
    EXPECT_EQ(session.pumps(), 0);
}

TEST_F(LoopFixture, LosingTheFocusPausesASinglePlayerGameAndRegainingItResumes) {
    ui::gameScreen().screenOpen = 1;
    const int voice = playClick();
    ASSERT_GE(voice, 0);
    // The sample handle is noted before the focus is lost, to prove that the sample stopped is the
    // same one resumed later.
    const platform::SampleHandle sample = engine->voice(voice).sample;
    app::mainWindowProc(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(display.minimised.load(), 1);
    EXPECT_EQ(core::gameClock().speed, 0);
    EXPECT_TRUE(audio::musicPaused());
    ASSERT_EQ(soundLibrary.callsNamed("stopSample").size(), 1u);
    EXPECT_EQ(soundLibrary.callsNamed("stopSample")[0].args[0], sample);
    const int32_t paused = core::gameTime();
    // Five seconds pass while minimised, yet the game time after reactivation must equal the value
    // read when the pause began.
    manual.advance(5000);
    app::mainWindowProc(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(display.minimised.load(), 0);
    EXPECT_EQ(core::gameClock().speed, 3);
    EXPECT_EQ(core::gameTime(), paused) << "the time spent minimised is not made up";
    EXPECT_FALSE(audio::musicPaused());
    ASSERT_EQ(soundLibrary.callsNamed("resumeSample").size(), 1u);
    EXPECT_EQ(soundLibrary.callsNamed("resumeSample")[0].args[0], sample);

    // The whole screen is repainted on the 10th timer message after reactivation and the view 9 later.
    view::GameView gameView;
    view::gameView() = &gameView;
    // Only the change in this counter is compared, since earlier steps may already have
    // invalidated the display.
    const int invalidated = display.invalidations();
    // Timer messages are passed straight to the window procedure, so their number is exact and the
    // clock stands still. Messages 1 to 9 change nothing, the 10th invalidates the display, 11 to
    // 18 leave the view alone and the 19th requests its redraw.
    for (int i = 0; i < 9; ++i) app::mainWindowProc(window, WM_TIMER, ui::kInterfaceTimerId, 0);
    EXPECT_EQ(display.invalidations(), invalidated);
    app::mainWindowProc(window, WM_TIMER, ui::kInterfaceTimerId, 0);
    EXPECT_EQ(display.invalidations(), invalidated + 1);
    for (int i = 0; i < 8; ++i) app::mainWindowProc(window, WM_TIMER, ui::kInterfaceTimerId, 0);
    EXPECT_EQ(gameView.redrawList().fullRedraw, 0);
    app::mainWindowProc(window, WM_TIMER, ui::kInterfaceTimerId, 0);
    EXPECT_EQ(gameView.redrawList().fullRedraw, 1);
}

TEST_F(LoopFixture, FocusRulesInMultiplayerAndWhileStartingUp) {
    ui::gameScreen().screenOpen = 1;
    game::gameMode() = game::kMultiplayer;
    app::mainWindowProc(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(display.minimised.load(), 1);
    EXPECT_EQ(core::gameClock().speed, 3) << "a multiplayer game is not paused";
    const int32_t before = core::gameTime();
    manual.advance(400);
    app::mainWindowProc(window, WM_ACTIVATEAPP, 1, 0);
    // The clock is updated explicitly before it is read. At speed 3 the 400 ms away become 400
    // units of game time, where a single-player game would have gained nothing.
    core::updateGameClock();
    EXPECT_EQ(core::gameTime(), before + 400) << "the clock jumps by the time spent minimised";

    core::appGlobals().startingUp = true;
    app::mainWindowProc(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(display.minimised.load(), 0) << "losing the focus before the first screen does not minimise";
}

TEST_F(LoopFixture, SystemCommandsAndTheCloseRequest) {
    // Windows uses the low four bits of a WM_SYSCOMMAND parameter internally, so the procedure
    // must ignore them when it compares commands. Adding 2 checks this; an exact comparison would
    // miss all three commands.
    for (uintptr_t command : {SC_SCREENSAVE, SC_MONITORPOWER, SC_TASKLIST}) {
        EXPECT_EQ(app::mainWindowProc(window, WM_SYSCOMMAND, command | 2u, 0), 0);
    }
    EXPECT_EQ(messageQueue().pending(), 0u);
    // In the Windows API a non-zero result for WM_SETCURSOR means the cursor has been dealt with
    // and default handling stops.
    EXPECT_EQ(app::mainWindowProc(window, WM_SETCURSOR, 0, 0), 1);

    // Posted instead of called, so that the whole chain from the system command through WM_CLOSE
    // to WM_DESTROY passes through the queue and is recorded.
    messageQueue().post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    int exitCode = -1;
    int passes = 0;
    // A pass is counted only if the loop wants to continue, so a count below 20 means it ended by
    // itself. The exit code starts at -1, so the 0 expected afterwards must have been written by
    // the loop.
    while (app::runMainLoopOnce(exitCode) && ++passes < 20) {
    }
    EXPECT_LT(passes, 20);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(core::closingFlag().load(), 1);
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(LoopFixture, CustomDrawDispatchesOnlyKnownIdentifiersUnderTheirConditions) {
    // Static so that the recorder needs no capture, and cleared because it keeps its contents
    // between repeated runs.
    static std::vector<int32_t> drawn;
    drawn.clear();
    auto record = [](const ui::CustomDrawRequest& request) { drawn.push_back(request.control); };
    ASSERT_TRUE(ui::registerCustomDrawRoutine(21530, record));
    ASSERT_TRUE(ui::registerCustomDrawRoutine(21087, record));
    EXPECT_FALSE(ui::registerCustomDrawRoutine(12345, record));
    // Covers four outcomes: 21530 is drawn, 21087 is registered but its condition is not met,
    // 12345 was refused at registration, and 21014 got no routine here. The call returns 0 for
    // each.
    for (int32_t id : {21530, 21087, 12345, 21014}) {
        ui::CustomDrawRequest request;
        request.control = id;
        EXPECT_EQ(ui::onCustomDraw(request), 0);
    }
    EXPECT_EQ(drawn, (std::vector<int32_t>{21530})) << "21087 needs the control panel";
    // Even 21530, drawn a moment ago, is skipped while the display is minimised, so the list keeps
    // its single entry.
    display.minimised = 1;
    ui::CustomDrawRequest request;
    request.control = 21530;
    ui::onCustomDraw(request);
    EXPECT_EQ(drawn.size(), 1u);
    // Null replaces both recorders, so later tests do not draw into this test's list.
    ui::registerCustomDrawRoutine(21530, nullptr);
    ui::registerCustomDrawRoutine(21087, nullptr);
}

TEST_F(LoopFixture, BackdropEventsSetTheButtonFlagsAndTheCursor) {
    ui::InterfaceEvent event;
    event.kind = ui::kEventLeftDown;
    app::onFrontEndBackdropEvent(event);
    EXPECT_EQ(app::mainLoopState().leftButtonHeld, 1);
    EXPECT_EQ(display.cursorShape(), 4) << "no control under the pointer";
    event.kind = ui::kEventLeftUp;
    app::onFrontEndBackdropEvent(event);
    EXPECT_EQ(app::mainLoopState().leftButtonHeld, 0);
    event.kind = ui::kEventRightDown;
    app::onFrontEndBackdropEvent(event);
    EXPECT_EQ(app::mainLoopState().rightButtonHeld, 1);
    app::setHoverCursorEnabled(false);
    // Shape 7 differs from the 4 set earlier, so a move event that still chose a cursor would be
    // noticed.
    display.setCursorShape(7);
    event.kind = ui::kEventMove;
    app::onFrontEndBackdropEvent(event);
    EXPECT_EQ(display.cursorShape(), 7) << "the shape is only set while the hover cursor is on";

    // Starts at -1, so 42 can only arrive if onSoundEnd passes its argument on to the handler.
    static int ended = -1;
    app::setSoundEndHandler([](int sample) { ended = sample; });
    app::onSoundEnd(42);
    EXPECT_EQ(ended, 42);
}
