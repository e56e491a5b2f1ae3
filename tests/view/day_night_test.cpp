// Day and night: the clock's answers, the fades frame by frame with the palette they set, and
// the running clock starting them.
#include "world_effects_fixture.h"

#include <algorithm>
#include <vector>

#include "audio/world_sounds.h"
#include "core/game_clock.h"
#include "gfx/sprite_set.h"
#include "view/day_night.h"

namespace {

class DayNightTest : public viewtest::WorldEffectsFixture {
protected:
    view::DayNight& dayNight() { return effects->dayNight(); }
    static int palette() { return gfx::mainSpriteSet().defaultPalette; }
    void setClock(int hour, int dusk, int dawn) {
        view::DayNightState state = dayNight().state();
        state.hour = static_cast<uint8_t>(hour);
        state.duskHour = static_cast<uint8_t>(dusk);
        state.dawnHour = static_cast<uint8_t>(dawn);
        dayNight().restoreState(state);
    }
    size_t ambienceRestarts() const {
        const std::vector<bool>& updates = audio::ambienceUpdates();
        return static_cast<size_t>(std::count(updates.begin(), updates.end(), true));
    }

    // What a fade did, frame by frame: the frames at which the palette changed (with the new
    // palette), and the frame at which the fade ended.
    struct FadeTrace {
        std::vector<std::pair<int, int>> changes;
        int endFrame = -1;
    };
    FadeTrace runFade(int maxFrames) {
        FadeTrace trace;
        int last = palette();
        for (int frame = 1; frame <= maxFrames && trace.endFrame < 0; ++frame) {
            view_->redrawList().fullRedraw = 0;
            dayNight().tickClock();
            if (palette() != last) {
                last = palette();
                trace.changes.emplace_back(frame, last);
                EXPECT_EQ(dayNight().savedPalette(), last) << "frame " << frame;
                EXPECT_TRUE(view_->redrawList().fullRedraw) << "frame " << frame;
            }
            if (dayNight().state().fadeDirection == view::DayNight::kFadeNone) trace.endFrame = frame;
        }
        return trace;
    }
};

TEST_P(DayNightTest, ANewGameIsDayWithTheNormalPalette) {
    gfx::mainSpriteSet().defaultPalette = 3;  // the last game ended at night
    dayNight().beginNightfall(0);
    effects->constructWorldEffects();
    EXPECT_TRUE(dayNight().isDay());
    EXPECT_FALSE(dayNight().isNight());
    EXPECT_EQ(palette(), 0);
    EXPECT_EQ(dayNight().state().fadeDirection, view::DayNight::kFadeNone);
}

TEST_P(DayNightTest, FadesStepThroughTheFourPalettesAndEndInDayOrNight) {
    struct Case {
        bool nightfall;
        int len;
        int firstPalette;
        std::vector<std::pair<int, int>> changes;
        int endFrame;
    };
    const Case cases[] = {
        // The weather command's fade: 3 x 18 / 4 = 13 frames a step.
        {true, 3, 0, {{13, 4}, {26, 5}, {39, 3}}, 52},
        {false, 3, 3, {{13, 5}, {26, 4}, {39, 0}}, 52},
        // After a saved game is read: 9 frames a step.
        {false, 2, 3, {{9, 5}, {18, 4}, {27, 0}}, 36},
        // A step of 0 frames counts as 1, and so does a negative one (a command's signed length).
        {false, 0, 3, {{1, 5}, {2, 4}, {3, 0}}, 4},
        {true, -5, 0, {{1, 4}, {2, 5}, {3, 3}}, 4},
        {true, -32768, 0, {{1, 4}, {2, 5}, {3, 3}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.nightfall ? "nightfall " : "daybreak ") << c.len);
        setClock(1, c.nightfall ? 2 : 0, c.nightfall ? 0 : 2);
        audio::recordAmbienceUpdates(true);
        view_->redrawList().fullRedraw = 0;
        core::gameClock().gameTime = 4321 + c.len;
        if (c.nightfall) dayNight().beginNightfall(c.len);
        else dayNight().beginDaybreak(c.len);
        EXPECT_EQ(palette(), c.firstPalette);
        EXPECT_EQ(dayNight().savedPalette(), c.firstPalette);
        EXPECT_TRUE(view_->redrawList().fullRedraw);
        // The random weather waits its full time again from the start of the fade.
        EXPECT_EQ(effects->weather().lastChangeTime(), 4321 + c.len);

        const FadeTrace trace = runFade(200);
        EXPECT_EQ(trace.changes, c.changes);
        EXPECT_EQ(trace.endFrame, c.endFrame);
        EXPECT_EQ(dayNight().isNight(), c.nightfall);
        EXPECT_EQ(dayNight().isDay(), !c.nightfall);
        const view::DayNightState& s = dayNight().state();
        EXPECT_EQ(s.hour, 1);
        EXPECT_EQ(s.duskHour, c.nightfall ? 0 : 2);
        EXPECT_EQ(s.dawnHour, c.nightfall ? 2 : 0);
        EXPECT_EQ(s.fadeFrameCounter, 0);
        EXPECT_EQ(ambienceRestarts(), 1u);
    }
}

TEST_P(DayNightTest, NightfallIsNotNightUntilItsLastFrame) {
    dayNight().beginNightfall(3);
    for (int frame = 1; frame < 52; ++frame) {
        dayNight().tickClock();
        ASSERT_TRUE(dayNight().isDay()) << "frame " << frame;
    }
    dayNight().tickClock();
    EXPECT_TRUE(dayNight().isNight());
    EXPECT_FALSE(dayNight().isDay());
}

TEST_P(DayNightTest, AFadeStartedDuringAnotherStartsAfreshInTheNewDirection) {
    dayNight().beginNightfall(3);
    for (int frame = 0; frame < 30; ++frame) dayNight().tickClock();
    ASSERT_EQ(palette(), 5);
    dayNight().beginDaybreak(3);
    EXPECT_EQ(palette(), 3);
    const FadeTrace trace = runFade(100);
    EXPECT_EQ(trace.changes, (std::vector<std::pair<int, int>>{{13, 5}, {26, 4}, {39, 0}}));
    EXPECT_EQ(trace.endFrame, 52);
}

TEST_P(DayNightTest, TheClockAnswersDayOrNightByWhichHourTheWalkMeetsFirst) {
    struct Case {
        int hour, dusk, dawn;
        bool day, night;
    };
    const Case cases[] = {
        {1, 2, 0, true, false},     // after daybreak
        {1, 0, 2, false, true},     // after nightfall
        {5, 20, 6, false, true},    // the walk from 5 meets the dawn at 6 first
        {20, 20, 6, true, false},   // the dusk hour itself is day
        {6, 20, 6, false, true},    // the dawn hour is night
        {23, 1, 12, true, false},   // the walk wraps past midnight to the dusk at 1
        {3, 3, 3, false, false},    // dawn and dusk at one hour: neither
        {30, 2, 0, false, true},    // an hour past the day walks on from 7 and meets the dawn first
        {1, 40, 50, true, false},   // neither ever met: the walk stops and it stays day
    };
    for (const Case& c : cases) {
        setClock(c.hour, c.dusk, c.dawn);
        EXPECT_EQ(dayNight().isDay(), c.day) << c.hour << ", " << c.dusk << ", " << c.dawn;
        EXPECT_EQ(dayNight().isNight(), c.night) << c.hour << ", " << c.dusk << ", " << c.dawn;
    }
}

TEST_P(DayNightTest, ARunningClockFallsIntoNightAtTheDuskHourAndStops) {
    // Hours of one unit (18 frames); dusk two hours on.
    view::DayNightState state;
    state.clockRunning = 1;
    state.hour = 22;
    state.duskHour = 23;
    state.dawnHour = 5;
    state.hourLength = 1;
    dayNight().restoreState(state);
    for (int frame = 0; frame < 18; ++frame) dayNight().tickClock();
    EXPECT_EQ(dayNight().state().hour, 23);
    EXPECT_EQ(dayNight().state().fadeDirection, view::DayNight::kFadeNone);
    // Each frame of the dusk hour starts the fade (2 units: 9 frames a step) afresh.
    for (int frame = 0; frame < 18; ++frame) dayNight().tickClock();
    EXPECT_EQ(dayNight().state().hour, 0);
    EXPECT_EQ(dayNight().state().fadeDirection, view::DayNight::kFadeNightfall);
    EXPECT_EQ(palette(), 0);
    for (int frame = 0; frame < 36; ++frame) dayNight().tickClock();
    EXPECT_TRUE(dayNight().isNight());
    EXPECT_EQ(palette(), 3);
    EXPECT_FALSE(dayNight().state().clockRunning);
}

INSTANTIATE_TEST_SUITE_P(Formats, DayNightTest, ::testing::Values(gfxtest::kDeviceCases[0]), gfxtest::deviceCaseName);

}  // namespace
