#pragma once
// The globals that describe the game in play: play or editor mode, a random map, whether the
// per-game work runs, the game's header, its scenario's name and file, and its play time.
#include <cstdint>
#include <string>

#include "game/scenario_header.h"

namespace game {

// 1 while a game runs, 0 in the scenario editor (a game until a world says otherwise).
uint8_t isPlayMode();
void setPlayMode(uint8_t playMode);
// The map in play was generated; the battle is a random-map battle.
uint8_t& randomMapFlag();
uint8_t& randomGameFlag();
// "Random" for a generated map, else the title of the map's header.
const char* currentMapTitle();
// 0 from the beginning of a start until its last step; the per-game work runs only while it is 1.
uint8_t& worldRunning();
// The header of the game in play (the scenario's copy, or the random map's).
ScenarioHeader& gameHeader();
// "Random" or the scenario's base name, and the full path of the loaded file.
std::string& currentScenarioName();
std::string& currentScenarioFile();
// Play time in ms, the game clock at which play started, and whether the last game was short.
int32_t& elapsedPlayTime();
int32_t& playStartClock();
uint8_t wasShortGame();
void setShortGame(bool shortGame);

// Every value of this file back to its start.
void resetGameInPlay();

}  // namespace game
