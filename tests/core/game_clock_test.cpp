/*
 * Checks how real milliseconds become game time at each speed. The fixture installs a clock that
 * moves only when a test advances it, and updateGameClock() then turns the time since the last
 * update into game time.
 */
#include "core/game_clock.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {
struct ClockFixture : ::testing::Test {
    void SetUp() override { platform::setClock(&manual); }
    // The platform holds a pointer to the member clock, so it is detached before the fixture is
    // destroyed.
    void TearDown() override { platform::setClock(nullptr); }
    platform::ManualClock manual{1000};
};
}  // namespace

TEST_F(ClockFixture, EachSpeedScalesTheElapsedTime) {
    struct Case { int16_t speed; uint32_t elapsed; int32_t advance; };
    // Speeds 1 to 5 run at 1/2, 3/4, 1, 3/2 and 2 times real time, and others stand still. Results
    // round down: 7 ms at speed 4 is 10.5, so 10.
    const Case cases[] = {
        {1, 6, 3}, {1, 3, 1}, {2, 8, 6}, {2, 3, 2}, {3, 7, 7}, {4, 7, 10}, {5, 7, 14}, {0, 50, 0}, {6, 50, 0}, {-1, 50, 0},
    };
    for (const Case& c : cases) {
        core::setGameSpeed(c.speed);
        core::setGameClock(100);
        manual.advance(c.elapsed);
        core::updateGameClock();
        EXPECT_EQ(core::gameTime(), 100 + c.advance) << "speed " << c.speed << " after " << c.elapsed << " ms";
    }
}

TEST_F(ClockFixture, FractionsAreCarriedAndPausesAreNotMadeUp) {
    // The main loop's idle passes update the clock a millisecond apart: a slow game must still
    // move at its speed, not stand still because each update alone rounds down to nothing.
    for (const int16_t speed : {int16_t{1}, int16_t{2}, int16_t{4}}) {
        core::setGameSpeed(speed);
        core::setGameClock(0);
        for (int i = 0; i < 1000; ++i) {
            manual.advance(1);
            core::updateGameClock();
        }
        const int32_t expected[] = {0, 500, 750, 1000, 1500};
        EXPECT_EQ(core::gameTime(), expected[speed]) << "speed " << speed << " in 1 ms updates";
    }

    core::setGameSpeed(1);
    core::resetGameClock();
    EXPECT_EQ(core::gameTime(), 1);
    manual.advance(3);
    core::updateGameClock();
    manual.advance(3);
    core::updateGameClock();
    // Rounding each 1.5 down by itself would give 1 + 1 + 1 = 3.
    EXPECT_EQ(core::gameTime(), 4) << "two updates 3 ms apart at half speed advance by 3 together";

    core::setGameSpeed(0);
    manual.advance(5000);
    core::updateGameClock();
    EXPECT_EQ(core::gameTime(), 4);
    core::setGameSpeed(3);
    manual.advance(10);
    core::updateGameClock();
    EXPECT_EQ(core::gameTime(), 14) << "no jump by the paused interval";

    // Together the two steps are 0x100000010, which is 0x10 in 32 bits, so 16 ms pass.
    manual.advance(0xFFFFFFF0u);  // the real clock wraps around
    manual.advance(0x20);
    core::updateGameClock();
    EXPECT_EQ(core::gameTime(), 14 + 0x10);
}
