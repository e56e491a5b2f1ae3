// The countdown on the game clock (running out, the trigger switch, the display's glyphs) and the
// clamps on the times that peers and saved games hand it.
#include "overlay_fixture.h"

#include <array>
#include <vector>

#include "view/countdown_timer.h"

namespace {

using viewtest::box;
using viewtest::glyph;
using viewtest::OverlayDraw;

class CountdownTest : public viewtest::OverlayFixture {
protected:
    view::CountdownTimer& countdown() { return overlays().countdown(); }
    // One tick at a game time.
    void tickAt(int32_t time) {
        // The clock is set first because the tick reads it and adds the time passed since the tick
        // before.
        core::setGameClock(time);
        countdown().tickCountdown();
    }
};

TEST_F(CountdownTest, RunsItsDurationOnTheGameClockThenSetsItsSwitch) {
    struct Case {
        int32_t seconds;
        // The number of the switch to set when the time runs out; -1 sets none.
        int triggerSwitch;
        int32_t durationMs;
    };
    // 6000 seconds are cut to 5940, which is 99 minutes, and a negative time becomes 0.
    const Case cases[] = {
        {6000, 3, 5940000},  // the longest countdown
        {90, -1, 90000},
        {-5, 2, 0},          // runs out at its first tick
    };
    for (const Case& c : cases) {
        // Switches stay set once they are on, so the bit of one case would otherwise be counted in
        // the next.
        campaign::triggerRuntime()->switches = 0;
        core::setGameClock(1000);
        countdown().startCountdown(c.seconds, c.triggerSwitch);
        EXPECT_TRUE(redrawCovers(countdown().rect()));
        EXPECT_EQ(countdown().countdownDuration(), c.durationMs) << c.seconds;
        if (c.durationMs > 0) {
            // Uneven steps up to a millisecond before the end.
            for (int32_t t = 1000; t < 1000 + c.durationMs - 1; t += 77777) tickAt(t);
            // One millisecond short of the end. For 90 seconds the ticks fall at 1000, 78777 and
            // 90999, which makes 89999 elapsed however uneven the steps were.
            tickAt(1000 + c.durationMs - 1);
            EXPECT_TRUE(countdown().isCountdownShown()) << c.seconds;
            EXPECT_EQ(countdown().countdownElapsed(), c.durationMs - 1) << c.seconds;
            EXPECT_EQ(campaign::triggerRuntime()->switches, 0) << c.seconds;
        }
        // With a duration of 0 this is the starting time itself: a tick without any time passed is
        // enough to run out.
        tickAt(1000 + c.durationMs);
        EXPECT_FALSE(countdown().isCountdownShown()) << c.seconds;
        // The switches are bits of one number, so switch 3 reads as 8 and switch 2 as 4.
        EXPECT_EQ(campaign::triggerRuntime()->switches, c.triggerSwitch >= 0 ? 1 << c.triggerSwitch : 0) << c.seconds;
    }
}

TEST_F(CountdownTest, GlyphsShowMinutesAndSecondsUpTo99Minutes) {
    struct Case {
        int32_t remainingMs;
        // Tens and units of the minutes, the separator (glyph 11), tens and units of the seconds;
        // -1 is a blank.
        std::array<int, 5> glyphs;
    };
    // Parts of a second are dropped: 61999 ms is 61 seconds and shows 1:01, and 999 ms already
    // shows 0:00. Only the tens of the minutes are blanked when zero.
    const Case cases[] = {
        {5940000, {9, 9, 11, 0, 0}},    {599999, {-1, 9, 11, 5, 9}},  {600000, {1, 0, 11, 0, 0}},
        {61999, {-1, 1, 11, 0, 1}},     {999, {-1, 0, 11, 0, 0}},     {0, {-1, 0, 11, 0, 0}},
        {-4000, {-1, 0, 11, 0, 0}},     {9999999, {9, 9, 11, 0, 0}},  // never past 99:00
    };
    for (const Case& c : cases) {
        std::array<int, 5> glyphs{};
        view::CountdownTimer::countdownGlyphs(c.remainingMs, glyphs.data());
        EXPECT_EQ(glyphs, c.glyphs) << c.remainingMs;
    }
}

TEST_F(CountdownTest, DrawsItsBoxAndGlyphsWhereTheScreenWidthPutsIt) {
    struct Case {
        int width, x;
    };
    // The box keeps its left edge 70 pixels from the right of the screen: 800 gives 730.
    for (const Case& c : {Case{800, 730}, Case{1024, 954}, Case{1280, 1210}, Case{1600, 1530}}) {
        build(c.width);
        // 99:00 has no blank in it, so all five glyphs have to appear.
        countdown().startCountdown(5940, -1);
        countdown().drawCountdown(whole());
        // The glyphs start 10 pixels in and 5 down from the box's corner and follow each other
        // every 8 pixels.
        const int g = c.x + 10;
        const std::vector<OverlayDraw> expected = {box(9, c.x, 60),       glyph(9, g, 65),       glyph(9, g + 8, 65),
                                                   glyph(11, g + 16, 65), glyph(0, g + 24, 65), glyph(0, g + 32, 65)};
        EXPECT_EQ(sprites, expected) << c.width;
        sprites.clear();
        // This area ends where the box begins, so nothing of it needs drawing.
        countdown().drawCountdown({0, 0, c.x, 60});  // beside it
        EXPECT_TRUE(sprites.empty()) << c.width;
    }
}

TEST_F(CountdownTest, TimesFromPeersAndSavedGamesAreKeptInRange) {
    struct Case {
        const char* what;
        int32_t duration, elapsed;
        int32_t wantDuration, wantElapsed;
    };
    const Case cases[] = {
        {"plain", 60000, 30000, 60000, 30000},
        {"duration below 0", -5, 0, 0, 0},
        {"duration past 5940 s", 6000000, 5950000, 5940000, 5940000},
        {"elapsed below 0", 60000, -1, 60000, 0},
        {"elapsed past the duration", 60000, 70000, 60000, 60000},
        {"largest numbers", 2147483647, 2147483647, 5940000, 5940000},
        {"smallest numbers", -2147483647 - 1, -2147483647 - 1, 0, 0},
    };
    for (const Case& c : cases) {
        countdown().startCountdown(10, -1);
        // The duration goes first because the elapsed time is capped by the current one: against
        // the 10 seconds just started, 30000 would be cut to 10000.
        countdown().setCountdownDuration(c.duration);
        countdown().setCountdownElapsed(c.elapsed);
        EXPECT_EQ(countdown().countdownDuration(), c.wantDuration) << c.what;
        EXPECT_EQ(countdown().countdownElapsed(), c.wantElapsed) << c.what;
        // Whatever came in, the display stays within its glyphs.
        sprites.clear();
        countdown().drawCountdown(whole());
        for (const OverlayDraw& d : sprites) {
            if (d.sprite == view::OverlaySprite::Glyphs) {
                // A blank's -1 must not reach the drawing as a frame number.
                EXPECT_TRUE(d.frame >= 0 && d.frame < view::kOverlayGlyphs) << c.what;
            }
        }
    }
    // A shorter duration brings the elapsed time down with it.
    countdown().setCountdownDuration(60000);
    countdown().setCountdownElapsed(50000);
    countdown().setCountdownDuration(20000);
    EXPECT_EQ(countdown().countdownElapsed(), 20000);
}

TEST_F(CountdownTest, AGameClockSetBackTakesNothingOffTheTimeRun) {
    core::setGameClock(100000);
    countdown().startCountdown(60, 1);
    tickAt(130000);
    // The step back of 125 seconds is not subtracted. The 30 seconds already run are kept and
    // counting goes on from 5000, so the other 30 end at 35000.
    tickAt(5000);  // a loaded game's clock
    EXPECT_EQ(countdown().countdownElapsed(), 30000);
    tickAt(34999);
    EXPECT_TRUE(countdown().isCountdownShown());
    tickAt(35000);
    EXPECT_FALSE(countdown().isCountdownShown());
    EXPECT_EQ(campaign::triggerRuntime()->switches, 1 << 1);
}

}  // namespace
