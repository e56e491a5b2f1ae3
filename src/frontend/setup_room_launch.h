#pragma once
// The launch of a game from the setup room. The host's Start sends the dice seed and the race
// rolls (3044), then either the launch (3014) for a scenario, or the random map's seed and
// settings (3028), which every seated machine acknowledges (3027) before the host sends 3014.
// Every machine runs the launch on 3014: in a network game from the setup screen's next tick,
// never inside the session pump. The launch copies the room into the game's setup records,
// starts the scenario or random-map game, and counts the game on the player's hero.
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/setup_room.h"

namespace frontend {

// A random-map start with every random choice rolled.
struct RandomMapStart {
    int size = 0;  // in tiles
    int temples = 0;
    int terrainType = 0;
    int critterLevel = 0;
    int resourceLevel = 0;
    bool noStartingTowers = false;
};

// The game starts the launch runs and the scenario's lookup (the file name without folder and
// extension, empty when missing); unset ones are the game lifecycle's and the scenario list's.
struct RoomLaunchHooks {
    std::function<std::string(const char* scenarioName)> findScenario;
    std::function<bool(const char* scenarioName)> startScenario;
    std::function<bool(const RandomMapStart&)> startRandomMap;
};
RoomLaunchHooks& roomLaunchHooks();

// Offsets of the hero record's game counters.

// Whether the room's choice is the random map.
bool roomRandomMapChosen(const SetupRoom& room);
// The map size in tiles of a MapSize choice 0-3 (any other value: the largest size).
int randomMapTiles(int mapSize);
// The climate name of a terrain type; null when the type leaves it unchanged.
const char* climateOfTerrain(int terrainType);
// The sound environment of a random map's terrain type; -1 when the type leaves it unchanged.
int eaxEnvironmentOfTerrain(int terrainType);

// The host's Start: the dice seed and the race rolls, then the launch or the random map's seed.
void startRoomGame(SetupRoom& room);

// The flows of the launch on this machine's room: the acknowledgements (host), the random map's
// seed (every seated machine), the no-seat message and the rankings result. True when handled.
bool runLaunchFlow(SetupRoom& room, RoomFlow flow, int32_t number);

// 3014 on this machine: ignored in the tutorial and the editor; in a network game it only
// requests the launch; otherwise the launch runs at once.
void roomLaunchCommand(const uint8_t* command);
// The setup screen's tick: a requested launch runs now (the request is cleared first).
void runRequestedLaunch();

// The launch on this machine's room (`setupRoom()`).
void beginLaunch();
// Copies the room into the game's setup records, options, dice and program settings.
void applySetupToGame();
// Starts the room's game and counts it on the hero; false when the game did not start.
bool launchGame();

// Installs the executor's answer to 3014. The room's flows run through `runLaunchFlow`.
void installRoomLaunchServices();

}  // namespace frontend
