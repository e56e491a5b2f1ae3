#pragma once
// The parts of the game setup that the game database reads: the game option bytes, each
// player's race, in-play flag, resource stocks and 'L' bar flag, the local player, and the
// loading screen's percentage.
//
// Interim: until the game setup room and the loading screen are built these are plain values
// that set-up (or a test) fills; the loading screen only remembers the percentages shown.
#include <cstdint>
#include <vector>

namespace frontend {

// Game option bytes read: 18 (16-bit build level cap), 29, 31, 33, 35, 37, 39.
uint8_t gameOptionByte(int offset);
void setGameOptionByte(int offset, uint8_t value);
int16_t buildLevelCapOption();
void setBuildLevelCapOption(int16_t cap);

// The race (0-19) and in-play flag of a player 0-6, and the local player's index (the same
// values as the game setup's player headers and local player).
int16_t& playerRace(int player);
uint8_t& playerActive(int player);
int16_t& rulesLocalPlayer();

// The four resource stocks of a player 0-6 (a scratch record outside).
int16_t* playerResources(int player);
uint8_t& playerBarFlagL(int player);

void setLoadingProgress(int percent);
std::vector<int>& loadingProgressShown();

// Every value of this file (the loading screen's list aside), as one store: a test that runs
// several machines in one process keeps one per machine and swaps it in.
struct GameRulesValues {
    uint8_t options[64] = {};
    int16_t resources[8][4] = {};
    uint8_t barFlags[8] = {};
};
GameRulesValues& gameRulesValues();

void resetGameRulesState();

}  // namespace frontend
