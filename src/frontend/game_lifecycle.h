#pragma once
// The road of a battle from its launch to play and from its end back to the front end: the
// per-game world records, the random-map and scenario starts, the post-load set-up, the end of
// a game and a player leaving it, with the globals that describe the game in play.
//
// World records made by `createWorld` (one each, freed by `endGame` or the next `createWorld`):
// the game view, the fog map, the world effects, the map's sprite set, the figure map, the world
// state (object registry, pool and movement grid), the path tables and the computer players.
#include <array>
#include <cstdint>
#include <string>

#include "game/game_in_play.h"

namespace world {
class PathContext;
}

namespace frontend {

constexpr int kItemSetBytes = 128;
// The map's sprite set and the object ids a new world hands out.
constexpr int kMapSpriteSlots = 1500;
constexpr int32_t kWorldObjectIds = 14000;
// A game ended before this much play time counts as short.
constexpr int32_t kShortGameMs = 300000;
// The retinue bonus of a hero below the best hero of the room, by level gap 1-30.
constexpr int kRetinueBonusEntries = 30;
constexpr std::array<int16_t, kRetinueBonusEntries> retinueBonusPoints = {
    1, 2, 3, 4, 5, 7, 9, 10, 12, 14, 15, 17, 19, 20, 22, 24, 26, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
constexpr int kRetinueBonusPerExtraLevel = 3;
// The random-map progress screen.
constexpr int kRandomMapProgressScreen = 291;
constexpr int kLoadingPicture = 486;
constexpr int kPanelStripSlot = 85;
constexpr int kPanelStripHeight = 144;
// The strip the game view draws along its bottom edge.
constexpr int kViewStripHeight = 45;
constexpr int kScreenFadeSteps = 6;

// The retinue points of a battle: the room's army points, plus with handicapping a bonus for a
// local hero below the best hero of the room (gap 1-30 from the table, above 30 its last entry
// and 3 points a level more).
int retinueBonus(bool handicapping, int bestLevel, int localLevel);
int retinuePoints(int armyPoints, bool handicapping, int bestLevel, int localLevel);
// Size class of a random map's size in tiles (64: 0, 128: 1, 192: 2, 256: 3, 320: 5, 384: 4,
// 512: 7; others -1).
int mapSizeClass(int size);
// The creature groups a critter level 0-4 asks of the generator.
int creatureGroupsOfLevel(int critterLevel);
// The view's first top-left tile for a start, clamped onto a map of mapWidth x mapHeight tiles
// for a view of viewWidth x viewHeight pixels.
void firstViewPosition(int startX, int startY, int viewWidth, int viewHeight, int mapWidth, int mapHeight, int& left,
                       int& top);

// What a start does once its world is loaded, by game mode, retinue points and the room's army
// points: open the retinue screen, start play at once, or open the start waiting dialog.
enum class StartStep : uint8_t { RetinueScreen, PlayAtOnce, WaitDialog };
StartStep startStepFor(int gameMode, int points, int armyPoints, bool randomMap);
// The active player sides of the setup records.
int setupRoomPlayerCount();

// The scenario's item-set table ("ITSH"); a new world fills it with 0xFF.
std::array<uint8_t, kItemSetBytes>& itemSetTable();

// The path tables of the world in play (null without one).
world::PathContext* worldPathContext();

// ---- the lifecycle

// Destroys the previous world records and creates new ones for a map of width x height tiles;
// playMode 1 for a game, 0 for the scenario editor; the game view for displayWidth (0: the
// display's width in use). False when a record cannot be made; what was made is freed then.
bool createWorld(int width, int height, uint8_t playMode, int displayWidth = 0);
// Frees every world record (nothing when none exists), the map's sprite set included.
void freeWorld();
// The shut-down's first half of freeWorld, with the display systems: the view, the world
// effects, the figure map, the map's sprite set and the paths over the movement grid go; the
// world state stays for the database systems' close, where freeWorld frees the rest.
void freeWorldDisplayRecords();
// Whether any world record exists.
bool worldRecordsExist();

// The two starts of a battle (size 64-512 tiles; critterLevel 0-4) and the post-load set-up.
// A start answers false when its world or its map cannot be made; the game screen and the
// loading screen are closed and the world freed then.
bool startRandomMapGame(int size, int temples, int terrainSet, int critterLevel, int resourceLevel,
                        bool noStartBuildings);
bool startScenarioGame(const char* name);
bool startPlay();
// Starts play once everybody is ready (counted in the game start's `startsFinished`).
void finishGameStart();
bool resetSideState();
// Ends the game in play; the outcome (1 victory, 0 defeat) goes to the victory or defeat screen.
void endGame(int outcome);
// Takes a side out of a game that is starting: inactive, loaded, and never waited for again.
void removePlayer(int side);
// The scenario editor's random map.
void createRandomMapWorld(int size, int temples, int terrainSet, int critterLevel, int resourceLevel);
// Holds incoming game commands while a game loads (all but 4000, 4001 and 8).
void startLoadRecording();

// Every global of this file back to its start (tests); the world records are freed.
void resetGameLifecycle();

}  // namespace frontend
