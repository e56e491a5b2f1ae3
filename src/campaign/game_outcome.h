#pragma once
// The end of a game for the local player: the victory or defeat sequence (a short sound, then the
// game-over window whose closing leaves the game), the outcome reports every machine acts on, and
// leaving the game at once or a few frames later.
#include <cstdint>

namespace campaign {

constexpr int kLeaveDelayFrames = 10;

void startVictory();
void startDefeat();
// The end-of-sound steps, called with the handle of the voice that finished.
void finishVictory(int32_t handle);
void finishDefeat(int32_t handle);
void leaveGameAsVictory();
void leaveGameAsDefeat();
void requestLeaveGame(int outcome);
// Once per frame, after the music step.
void runDeferredLeave();

}  // namespace campaign
