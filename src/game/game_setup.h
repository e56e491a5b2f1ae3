#pragma once
// The records that say who plays a game and under which options: the seven player headers (sides
// 0-5 are players, side 6 the neutral side), the side tables beside them and the game options of
// the game in play. They are fixed-size globals, filled by whoever starts a game (the setup room,
// the tutorial, the campaign battle start, the editor) before the world is created, stored in
// scenario files and saved games, and read by the rules, the computer players, the view and the
// triggers throughout a game. The game mode itself is front_end.h's `gameMode()`.
//
// Every value here lives in one store (`gameSetupValues()`): a test that runs several machines
// in one process keeps one per machine and swaps it in. The session-slot table
// (`playerSideTable()`) is one process-wide record beside it.
#include <array>
#include <cstdint>
#include <string>

#include "platform/byte_io.h"

namespace game {

constexpr int kSideCount = 7;         // sides 0-5 are players, 6 is the neutral side
constexpr int kPlayerSideCount = 6;
constexpr int kNeutralSide = 6;

// A side's record: who plays it and how. The seven records are stored back to back (44 bytes
// each) in a scenario's "SIDH" chunk and in saved games; `writePlayerHeader`/`readPlayerHeader`
// are their codec.
struct PlayerHeader {
    uint8_t active = 0;          // 0: the side takes part
    int16_t race = 0;            // 2: 0-19
    uint8_t raceLocked = 0;      // 4
    int16_t colour = 0;          // 6: 0-5 for players, 6 for the neutral side
    int16_t team = 0;            // 8: 0 none, 1-4
    uint8_t teamLocked = 0;      // 10
    int16_t handicap = 0;        // 12: 0-4
    uint8_t handicapLocked = 0;  // 14
    int16_t aiLevel = 0;         // 16: the computer-player level 0-8 (3: a side the computer took over)
    uint8_t aiLevelLocked = 0;   // 18
    int32_t startX = 0;          // 20: start tile
    int32_t startY = 0;          // 24
    uint8_t randomStart = 0;     // 28: the start is chosen when the game starts
    int16_t resources[4] = {};   // 32: the side's current stock of the four resources
    uint8_t editorSetting1 = 0;  // 40
    uint8_t editorSetting2 = 0;  // 41
    bool operator==(const PlayerHeader&) const = default;
};

constexpr int kPlayerHeaderBytes = 44;
constexpr int kPlayerHeaderCount = 7;
constexpr int kSideRecordBytes = kPlayerHeaderBytes * kPlayerHeaderCount;  // 308
constexpr int16_t kNeutralColour = 6;
// The computer-player level a header gets when its own is above the highest level, 7.
constexpr int16_t kDefaultAiLevel = 2;
constexpr int16_t kComputerTakeOverType = 3;
constexpr int kPlayerNameBytes = 20;

// The 44 bytes of one record; bytes not named are zero.
void writePlayerHeader(platform::ByteWriter& out, const PlayerHeader& header);
// Reads 44 bytes as they stand (false when fewer are left; nothing is taken then).
bool readPlayerHeader(platform::ByteReader& in, PlayerHeader& header);

// The sides' records of a scenario ("SIDH", 308 bytes). In play only the start position and the
// random-start byte of each side are taken; in the editor the whole record, made safe: a race
// outside 0-19 becomes 0, a team or handicap outside 0-4 becomes 0, a colour outside 0-5 becomes
// the side's number, a computer-player level outside 0-7 becomes 2. In play the levels stay as the
// game's starter set them (8 for every computer side at build level 0 or with victory condition
// 11). In both, a start tile off the width x height map becomes -1/-1 (none) and the neutral
// side's colour becomes 6. False (nothing taken) when fewer than 308 bytes are left.
bool readSideRecords(platform::ByteReader& in, bool editor, int mapWidth, int mapHeight);
// The seven records of the running game, 308 bytes.
void writeSideRecords(platform::ByteWriter& out);

// The options of the game in play (and the 44-byte copy in every scenario header). Most come with
// a lock byte: a scenario that sets it fixes the option in the setup room.
constexpr int kOptionSwitchCount = 7;
struct GameOptions {
    int16_t fogOfWar = 0;            // 0: 0 off; 1 and 2 fog of war on
    uint8_t fogOfWarLocked = 0;      // 2
    uint8_t hiddenMap = 0;           // 3: the map starts unexplored
    uint8_t hiddenMapLocked = 0;     // 4
    uint8_t handicapping = 0;        // 6: the sides' handicap levels are in use
    uint8_t handicappingLocked = 0;  // 7
    uint8_t quests = 0;              // 9
    uint8_t questsLocked = 0;        // 10
    int16_t victoryCondition = 0;    // 14: 0-12
    int16_t buildLevel = 0;          // 18: highest level built or recruited, read clamped to 0-5
    uint8_t buildLevelLocked = 0;    // 20
    int16_t reserved22 = 0;          // 22
    uint8_t reserved24 = 0;          // 24: toggled by the editor's game settings
    int16_t armyPoints = 0;          // 26: what the retinue may bring
    uint8_t armyPointsLocked = 0;    // 28
    uint8_t optionSwitch[kOptionSwitchCount] = {};        // 29 + 2i
    uint8_t optionSwitchLocked[kOptionSwitchCount] = {};  // 30 + 2i
    bool operator==(const GameOptions&) const = default;
};
constexpr int kGameOptionsBytes = 44;
// Switch 6: the sides play without heroes.
constexpr int kNoHeroesSwitch = 6;

// The 44 bytes of the record; bytes not named are zero.
void writeGameOptions(platform::ByteWriter& out, const GameOptions& options);
// Reads 44 bytes (false when fewer are left; nothing is taken then).
bool readGameOptions(platform::ByteReader& in, GameOptions& options);

// The session-slot table: the side of each network player number (-1 none), the player number
// that plays each side (-1 none) and this machine's player number.
constexpr int kMaxSessionPlayers = 8;
struct PlayerSideTable {
    std::array<int32_t, kMaxSessionPlayers> sideOfPlayer{};
    std::array<int32_t, kSideCount> playerOfSide{-1, -1, -1, -1, -1, -1, -1};
    int32_t localPlayerNumber = 0;
};
PlayerSideTable& playerSideTable();

// The score counter the view overlay shows for a side.
struct VictoryCounter {
    uint8_t shown = 0;
    int16_t count = 0;
};

// Per side during a game: eliminated (lost, resigned or left), the player's name (20 bytes,
// zero-terminated when shorter) and the victory counter.
struct SideGameState {
    uint8_t out = 0;
    char playerName[kPlayerNameBytes] = {};
    VictoryCounter victory;
    // The campaign's vision bonus for this game (the local side's owned bonuses of that kind).
    int16_t campaignBonus = 0;
};

// Every record of this file, as one store.
struct GameSetupValues {
    GameOptions options;
    PlayerHeader headers[kSideCount + 1];  // the last is a scratch entry for sides outside 0-6
    SideGameState sides[kSideCount + 1];
    uint16_t playerCount = 0;              // active player sides
    // [a][b]: side a counts side b as allied. Until a game fills it every side is allied with
    // itself only.
    uint8_t alliance[kSideCount][kSideCount] = {{1}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1},
                                                {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1}};
    int16_t aggression[kSideCount][kSideCount] = {};   // [a][b]: how much a's computer prefers b
    uint8_t gameOver = 0;
    // Set while the game in play may not be saved (or a saved game loaded) from the game menu or
    // the save key.
    uint8_t saveLock = 0;
    // What the victory set-up leaves for the game (victory_setup.h): three per-game victory
    // counters, the flag buildings of the objectives game, and per side whether its victory unit
    // was placed.
    int16_t victoryCounters[3] = {};
    int16_t flagCount = 0;
    uint8_t victoryUnitPlaced[kSideCount] = {};
};
GameSetupValues& gameSetupValues();

GameOptions& gameOptions();
// Per side 0-6; a side outside gives a scratch entry.
PlayerHeader& playerHeader(int side);
SideGameState& sideGameState(int side);
uint16_t& playerCount();
// The alliance table and the side aggression table, [a][b] for sides 0-6 (outside: false, 0).
bool sidesAllied(int a, int b);
void setSidesAllied(int a, int b, bool allied);
int16_t sideAggression(int a, int b);
void setSideAggression(int a, int b, int16_t value);
// Set once the game is decided for this machine's player (won or lost).
uint8_t& gameOverFlag();
// The save lock of the game in play (see GameSetupValues::saveLock).
uint8_t& saveLock();
// The active game's computer-side flags and local side (one store with the control authority);
// sides outside 0-6 are never computer slots.
bool isComputerSlot(int side);
void setComputerSlot(int side, bool computer);
int16_t& localPlayer();

// Restores every record above to its start (the game start's values too: game_setup_state.h).
void resetGameSetup();

// ---- filling the records for a battle

// The race value of a seat that asks for a random race; the starter rolls one for it.
constexpr int16_t kRandomRace = 20;
// The highest computer-player level a seat may hand over; a level outside 0 to this becomes the
// default level.
constexpr int16_t kHighestSeatLevel = 7;

// One of the six seats as the starter hands it over.
struct SeatSetup {
    bool occupied = false;
    bool computer = false;     // a computer player takes the seat
    int16_t race = 0;          // 0-19, or kRandomRace: `rolledRace` is taken
    int16_t rolledRace = 0;    // the race rolled for a random seat
    int16_t colour = 0;
    int16_t team = 0;          // 0 no team, 1-4
    int16_t handicap = 0;
    int16_t computerLevel = kDefaultAiLevel;
    int32_t playerNumber = -1;  // the network player number of the seat's player (-1 none)
    std::string name;           // the player's name (cut to the 20-byte field)
};

// Everything a starter (the setup room, the tutorial, the campaign battle start) decides before
// the world is created.
struct BattleSetup {
    SeatSetup seats[kPlayerSideCount];
    GameOptions options;        // the room's copy, taken whole
    bool iAmTheGreatest = false;
    int16_t localSide = 0;
    int32_t localPlayerNumber = 0;
};

// Writes the headers, the side tables, the alliance table and the game options of a battle: all
// seven sides reset (level 2), the occupied seats made active with their race, colour, team,
// handicap, player and name; the options copied (the IAmTheGreatest preset over them); the local
// side and player; sides allied when they share a team other than 0 (every side with itself, the
// neutral side with nobody else); then each player side's computer level from its seat. A seat
// level outside 0-7 counts as 2; with victory condition 11 a side plays at the top level when its
// seat's level is not 0 and at 0 otherwise, and with build level 0 every level but 0 becomes the
// top level (8; 7 in the earlier revision).
void fillBattleRecords(const BattleSetup& setup);
// The top computer-player level the two rules above give.
int16_t topComputerLevel();
// The preset that IAmTheGreatest lays over a copy of the room's options.
void applyGreatestPreset(GameOptions& options);

// Fills the side aggression table from the shared game dice: every entry one die of 100 sides (40
// in a campaign). Outside multiplayer and campaign games one computer side, picked with one more
// die, is set on the local side: its two entries with the local side become 200 and its entries
// with every other side are divided by 4.
void rollSideAggression();

}  // namespace game
