#pragma once
// The parts of the game setup records that the game database reads, as it reads them: the game
// option bytes at their offsets in the 44-byte record, each side's race, in-play flag and
// resource stocks, the local side, and each side's 'L' bar flag.
#include <cstdint>

namespace game {

// The byte at `offset` (0-43) of the game options as stored; 0 outside. Setting one changes the
// field that holds it.
uint8_t gameOptionByte(int offset);
void setGameOptionByte(int offset, uint8_t value);
// The build level option (offset 18).
int16_t buildLevelCapOption();
void setBuildLevelCapOption(int16_t cap);

// The race (0-19) and in-play flag of a side 0-6, and the local side (the player headers and the
// local side of game_setup.h).
int16_t& playerRace(int player);
uint8_t& playerActive(int player);
int16_t& rulesLocalPlayer();

// The four resource stocks of a side 0-6 (its player header's; a scratch record outside).
int16_t* playerResources(int player);
uint8_t& playerBarFlagL(int player);

// Every value of this file not held by the player headers, as one store: a test that runs
// several machines in one process keeps one per machine and swaps it in.
struct GameRulesValues {
    uint8_t barFlags[8] = {};
};
GameRulesValues& gameRulesValues();

// Resets this store and the game setup records.
void resetGameRulesState();

}  // namespace game
