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
    const int32_t elapsed = static_cast<int32_t>(now - clock.lastRealTime);
    int32_t advance = 0;
    switch (clock.speed) {
        case 1: advance = elapsed >> 1; break;
        case 2: advance = static_cast<int32_t>(static_cast<uint32_t>(elapsed) * 3u) >> 2; break;
        case 3: advance = elapsed; break;
        case 4: advance = static_cast<int32_t>(static_cast<uint32_t>(elapsed) + static_cast<uint32_t>(elapsed >> 1)); break;
        case 5: advance = static_cast<int32_t>(static_cast<uint32_t>(elapsed) * 2u); break;
        default: break;
    }
    clock.gameTime = static_cast<int32_t>(static_cast<uint32_t>(clock.gameTime) + static_cast<uint32_t>(advance));
    clock.lastRealTime = now;
}

void setGameClock(int32_t ms) {
    gameClock().gameTime = ms;
    gameClock().lastRealTime = platform::timeGetTime();
}

void resetGameClock() { setGameClock(1); }

void setGameSpeed(int16_t speed) { gameClock().speed = speed; }

}  // namespace core
