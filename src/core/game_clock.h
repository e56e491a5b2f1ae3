#pragma once
// The game clock: game time in milliseconds, advanced from real time by the game speed.
#include <cstdint>

namespace core {

struct GameClock {
    int32_t gameTime = 0;      // read by every timed rule
    uint32_t lastRealTime = 0;
    int16_t speed = 3;         // 0 paused, 1-5 the five speeds, anything else also stands still
    int32_t quarters = 0;      // the quarter milliseconds that a scaling left over, 0-3
};

GameClock& gameClock();
inline int32_t gameTime() { return gameClock().gameTime; }

// Advances the game time by the real time since the last update, scaled by the speed. The
// fraction of a millisecond that a scaling leaves is carried to the next update, so that updates
// a millisecond apart (the main loop's idle passes) advance a slow game as much as one long
// update would; time that passes while paused is never made up.
void updateGameClock();
void setGameClock(int32_t ms);
void resetGameClock();
void setGameSpeed(int16_t speed);

}  // namespace core
