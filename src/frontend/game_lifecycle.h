#pragma once
// The road of a battle from its launch to play and from its end back to the front end: the
// per-game world records, the random-map and scenario starts, the post-load set-up, the end of
// a game and a player leaving it.
//
// Interim: only `createWorld` and the item-set table are built yet (making the world state, the
// movement grid, the figure map and the view's map size); the rest is declared for its callers.
#include <array>
#include <cstdint>

#include "frontend/scenario_header.h"

namespace frontend {

constexpr int kItemSetBytes = 128;

// The header of the game in play (the scenario's copy, or the random map's).
ScenarioHeader& gameHeader();

// The scenario's item-set table ("ITSH"); a new world fills it with 0xFF.
std::array<uint8_t, kItemSetBytes>& itemSetTable();

// Destroys the previous world records and creates new ones for a map of width x height tiles;
// playMode 1 for a game, 0 for the scenario editor. False when a record cannot be made.
bool createWorld(int width, int height, uint8_t playMode);

// The two starts of a battle (size 64-512 tiles; critterLevel 0-4) and the post-load set-up.
bool startRandomMapGame(int size, int temples, int terrainSet, int critterLevel, int resourceLevel,
                        bool noStartBuildings);
bool startScenarioGame(const char* name);
bool startPlay();
bool resetSideState();
// Ends the game in play; the outcome (1 victory, 0 defeat) goes to the victory or defeat screen.
void endGame(int outcome);
// The scenario editor's random map.
void createRandomMapWorld(int size, int temples, int terrainSet, int critterLevel, int resourceLevel);
// Holds incoming game commands while a game loads (all but 4000, 4001 and 8).
void startLoadRecording();

}  // namespace frontend
