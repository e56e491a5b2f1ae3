/*
 * Accumulates game time from differences between readings of the platform's millisecond timer,
 * scaled in integer quarters so that no rounding error builds up.
 */
#include "core/game_clock.h"

#include "platform/clock.h"

namespace core {

GameClock& gameClock() {
    static GameClock clock;
    return clock;
}

void updateGameClock() {
    GameClock& clock = gameClock();
    const uint32_t now = platform::timeGetTime();
    // Unsigned subtraction stays correct when the timer wraps past 32 bits.
    const int32_t elapsed = static_cast<int32_t>(now - clock.lastRealTime);
    clock.lastRealTime = now;
    // The speeds' factors in quarters: x1/2, x3/4, x1, x3/2, x2.
    static constexpr int64_t kQuarters[5] = {2, 3, 4, 6, 8};
    // lastRealTime has already moved on, which is what discards paused time.
    if (clock.speed < 1 || clock.speed > 5) return;
    const int64_t quarters = static_cast<int64_t>(elapsed) * kQuarters[clock.speed - 1] + clock.quarters;
    // At speed 1, 3 ms give 6 quarters: advance 1, carry 2.
    const int64_t advance = quarters >> 2;  // rounds down, also for a clock that went back
    clock.quarters = static_cast<int32_t>(quarters - (advance << 2));
    clock.gameTime = static_cast<int32_t>(static_cast<uint32_t>(clock.gameTime) + static_cast<uint32_t>(advance));
}

void setGameClock(int32_t ms) {
    gameClock().gameTime = ms;
    gameClock().quarters = 0;
    gameClock().lastRealTime = platform::timeGetTime();
}

void resetGameClock() { setGameClock(1); }

void setGameSpeed(int16_t speed) { gameClock().speed = speed; }

}  // namespace core
