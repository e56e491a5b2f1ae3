// The victory and defeat sequences over an injected clock and sound, and leaving the game at
// once or ten frames later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/game_outcome.h"
#include "campaign/trigger_runtime.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"

namespace {

using namespace campaign;
using Events = std::vector<std::string>;

// What the sequences ask for, written down as short lines; the clock, the preferences, the game
// view and the sound's handle are the test's.
class RecordingOutcome final : public OutcomeServices {
public:
    uint32_t realTimeMs() override { return now; }
    bool buildupOn() override { return buildup; }
    int overallVolume() override { return volume; }
    bool multiplayer() override { return multi; }
    // The returned handle is what the sequence later compares with the handle given to the end
    // handler; -1 stands for a sound that could not start.
    int32_t playSound(const char* name) override {
        note(std::string("play ") + name);
        return voice;
    }
    // Keeps the handler so that soundEnds() can call it by hand; a null handler gets its own line,
    // which makes the moment of unregistering visible in the order of events.
    void setSoundEndHandler(void (*handler)(int32_t)) override {
        endHandler = handler;
        note(handler ? "handler" : "no handler");
    }
    void cancelSelectionDrag() override { note("cancel drag"); }
    bool gameViewExists() override { return view; }
    void hidePlacementCursor() override { note("hide cursor"); }
    bool popupOpen() override { return popup; }
    void closePopup() override { note("close popup"); }
    void openGameOverWindow(const char* graphic) override { note(std::string("window ") + graphic); }
    void announce(int event) override { note("announce " + std::to_string(event)); }
    void endGame(int outcome) override { note("end " + std::to_string(outcome)); }

    void note(const std::string& line) { events.push_back(line); }

    uint32_t now = 5000;
    bool buildup = true;
    int volume = 80;
    bool multi = false;
    int32_t voice = 3;
    bool view = true;
    bool popup = false;
    void (*endHandler)(int32_t) = nullptr;
    Events events;
};

class Outcome : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        setOutcomeServices(&services);
        runtime = createTriggerRuntime();
        ASSERT_NE(runtime, nullptr);
        enableTriggers(*runtime);
        // The engine state is global and carries the game-over byte and the time of the last
        // start, so a leftover from an earlier test could block the start under test.
        triggerEngine() = TriggerEngine{};
    }
    void TearDown() override {
        // The services object is a member of the fixture, so the global pointer to it is cleared
        // before the object goes away.
        setOutcomeServices(nullptr);
        freeTriggerRuntime();
        triggerEngine() = TriggerEngine{};
        game::resetGameSetup();
    }
    // The sound of the running sequence ends with a voice's handle.
    void soundEnds(int32_t handle) {
        ASSERT_NE(services.endHandler, nullptr);
        services.endHandler(handle);
    }

    RecordingOutcome services;
    TriggerRuntime* runtime = nullptr;
};

TEST_F(Outcome, ASequencePlaysItsSoundThenOpensTheWindowOnce) {
    startDefeat();
    // The handler is registered before the sound starts, and the order of the two lines is part of
    // what is checked.
    EXPECT_EQ(services.events, (Events{"handler", "play Defeat.wav"}));
    EXPECT_EQ(runtime->enabled, 0);  // the triggers stop while the sound plays
    EXPECT_FALSE(triggerEngine().gameOver);
    services.events.clear();

    soundEnds(4);  // another voice ended
    EXPECT_TRUE(services.events.empty());
    // The clock moves from 5000 to 10000, well past the one-second limit, so that limit cannot be
    // what keeps the next two starts silent: the sequence already under way does.
    services.now += 5000;
    startDefeat();  // a second start in the same game
    startVictory();
    EXPECT_TRUE(services.events.empty());

    // With a popup open the end also closes it; the cases in the next test have none and so lack
    // that line.
    services.popup = true;
    soundEnds(3);
    EXPECT_EQ(services.events,
              (Events{"no handler", "cancel drag", "hide cursor", "close popup", "window EZDD", "announce 13"}));
    EXPECT_TRUE(triggerEngine().gameOver);
    EXPECT_EQ(game::gameOverFlag(), 1);
}

// The ways a sequence opens its window at once (handle -1), or sets only the game-over byte.
TEST_F(Outcome, WithoutItsSoundTheWindowOpensAtOnce) {
    // The last column tells whether the triggers still run. They stop only when a single-player
    // sequence goes for its sound, and this happens before the result of playing is known: the
    // handle -1 case ends with 0 although its window opens at once.
    const struct {
        const char* what;
        bool buildup;
        int volume;
        int32_t voice;
        bool view;
        bool multi;
        Events seen;
        uint8_t runtimeOn;
    } cases[] = {
        {"build-up off", false, 80, 3, true, false, {"no handler", "cancel drag", "hide cursor", "window EZDV", "announce 12"}, 1},
        {"no volume", true, 0, 3, true, false, {"no handler", "cancel drag", "hide cursor", "window EZDV", "announce 12"}, 1},
        {"the sound cannot play", true, 80, -1, true, false,
         {"handler", "play Victory.wav", "no handler", "cancel drag", "hide cursor", "window EZDV", "announce 12"}, 0},
        {"no game view", false, 80, 3, false, false, {"no handler", "cancel drag"}, 1},
        {"a multiplayer game keeps its triggers", true, 80, 3, true, true, {"handler", "play Victory.wav"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock stays at 5000 for all cases, so without a fresh engine the start of one case
        // would make the next fall within a second of it.
        triggerEngine() = TriggerEngine{};
        enableTriggers(*runtime);
        game::gameOverFlag() = 0;
        services.events.clear();
        services.buildup = c.buildup;
        services.volume = c.volume;
        services.voice = c.voice;
        services.view = c.view;
        services.multi = c.multi;
        startVictory();
        EXPECT_EQ(services.events, c.seen);
        EXPECT_EQ(runtime->enabled, c.runtimeOn);
        // When the last line is the sound, the sequence is still waiting and the game is not over
        // yet; in the other cases it has already finished.
        EXPECT_EQ(triggerEngine().gameOver, c.seen.back() != "play Victory.wav");
    }
}

// A start within a second of the last one (a new map started right after) does nothing more; the
// real-time clock may wrap in between.
TEST_F(Outcome, ASecondStartWithinASecondDoesNothing) {
    // 5999 - 5000 = 999 is too soon and 1000 is enough. 5001 after 6000 is -999, so the distance
    // counts in both directions. Across the wrap, 0x100 lies 512 ms after 0xFFFFFF00 and is
    // refused, while 0x300 lies 1024 ms after it and plays. A last start of 0 means there was
    // none, so 10 plays.
    const struct {
        uint32_t last, now;
        bool plays;
    } cases[] = {{5000, 5999, false}, {5000, 6000, true}, {6000, 5001, false}, {0xFFFFFF00u, 0x100u, false},
                 {0xFFFFFF00u, 0x300u, true}, {0, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        triggerEngine() = TriggerEngine{};
        // The field is signed and the cast keeps the bits: 0xFFFFFF00 is stored as -256.
        triggerEngine().lastSequenceStartMs = static_cast<int32_t>(c.last);
        services.events.clear();
        services.now = c.now;
        startDefeat();
        EXPECT_EQ(!services.events.empty(), c.plays);
        // A refused start leaves the stored time alone, so repeated attempts do not prolong the
        // wait.
        EXPECT_EQ(static_cast<uint32_t>(triggerEngine().lastSequenceStartMs), c.plays ? c.now : c.last);
    }
}

TEST_F(Outcome, LeavingEndsTheGameAtOnceOrOnTheEleventhFrame) {
    leaveGameAsVictory();
    EXPECT_EQ(services.events, Events{"end 1"});
    // Leaving as victory keeps the triggers running; leaving as defeat, just below, stops them.
    EXPECT_EQ(runtime->enabled, 1);
    leaveGameAsDefeat();
    EXPECT_EQ(services.events, (Events{"end 1", "end 0"}));
    EXPECT_EQ(runtime->enabled, 0);
    services.events.clear();

    // A call without a request must not count as a frame, or the game would end one call early
    // below.
    runDeferredLeave();  // nothing asked
    requestLeaveGame(1);
    // Ten calls only count; the eleventh ends the game with the requested outcome.
    for (int frame = 1; frame <= 10; ++frame) runDeferredLeave();
    EXPECT_TRUE(services.events.empty());
    runDeferredLeave();
    EXPECT_EQ(services.events, Events{"end 1"});
    EXPECT_FALSE(deferredLeave().requested);
    EXPECT_EQ(deferredLeave().frameCounter, 0);
    EXPECT_EQ(deferredLeave().outcome, 0);
    // Twenty frames are more than a whole delay of eleven, so a request that was not cleared would
    // end the game a second time here.
    for (int frame = 0; frame < 20; ++frame) runDeferredLeave();
    EXPECT_EQ(services.events.size(), 1u);
}

}  // namespace
