#pragma once
// Interim: until the game setup room and the session state are built, these hold the values that
// set-up would fill: all zero. The computer slots and the local player are the control
// authority's (net/control_authority.h): no computer players and the local player 0 until set.
//
// The game setup values the rules read: game options, the setup room's player entries, the
// player headers of the running game.
#include <cstdint>

namespace frontend {

struct GameOptions {
    int16_t gameType = 0;       // 3: no pack treasure for computer heroes; 10 (setup room copy): level 100
    uint8_t itemPowersOff = 0;  // worn items add nothing
    int16_t fogOfWar = 0;       // 0 off, 1 fog of war, 2 fog of war with line of sight
    uint8_t hiddenMap = 0;      // non-zero: the hidden map is on
};

struct SetupPlayerEntry {
    int16_t race = -1;       // -1 none
    int16_t heroLevel = 0;   // 0 or less: automatic
    int16_t heroClass = -1;  // -1 none
};

struct PlayerHeader {
    uint8_t active = 0;
    int16_t race = 0;
    int16_t difficulty = 0;
    int16_t colour = 0;
    int16_t playerType = 0;  // 3: a side the computer took over
};

constexpr int16_t kComputerTakeOverType = 3;
constexpr int kPlayerNameBytes = 20;

// The score counter the view overlay shows for a side.
struct VictoryCounter {
    uint8_t shown = 0;
    int16_t count = 0;
};

// Per side during a game: out of the game (lost, resigned or left), the player's name (20
// bytes, zero-terminated when shorter) and the victory counter.
struct SideGameState {
    uint8_t out = 0;
    char playerName[kPlayerNameBytes] = {};
    VictoryCounter victory;
};

// A player's retinue choice: eight entry bytes and eight entry values.
constexpr int kRetinueEntries = 8;
struct RetinueRow {
    uint8_t flags[kRetinueEntries] = {};
    int32_t values[kRetinueEntries] = {};
};

// What the game start has done so far (the set-up's answers until the setup room is built).
struct GameStartProgress {
    uint8_t setupRoomOpen = 0;      // the setup room is the open screen
    uint8_t gameEnding = 0;         // the game is being ended
    int32_t startsFinished = 0;     // finishGameStart calls
    uint8_t removed[8] = {};        // sides taken out of the game by removePlayer
};

// Every value of this file, as one store: a test that runs several machines in one process keeps
// one per machine and swaps it in.
struct GameSetupValues {
    GameOptions options;
    GameOptions setupRoomOptions;
    SetupPlayerEntry entries[8];
    PlayerHeader headers[8];
    SideGameState sides[8];
    uint8_t gameOver = 0;
    RetinueRow retinueRows[8];  // per player slot, as the start handshake delivered them
    RetinueRow localRetinue;    // this machine's choice
    GameStartProgress start;
};
GameSetupValues& gameSetupValues();

GameOptions& gameOptions();
// The game setup room's copy of the game options.
GameOptions& setupRoomGameOptions();
// Per side 0-6; a side outside gives a scratch entry.
SetupPlayerEntry& setupPlayerEntry(int side);
PlayerHeader& playerHeader(int side);
SideGameState& sideGameState(int side);
// Set once the game is decided for this machine's player (won or lost).
uint8_t& gameOverFlag();
// The active game's computer-side flags and local side (one store with the control authority);
// sides outside 0-6 are never computer slots.
bool isComputerSlot(int side);
void setComputerSlot(int side, bool computer);
int16_t& localPlayer();
// While both front-end flags are set, deleting the current hero does nothing.
bool heroDeleteLock();
// This machine's retinue entries (0-7; others give a scratch entry), and every player's row.
uint8_t& retinueEntryFlag(int entry);
int32_t& retinueEntryValue(int entry);
void storePlayerRetinueFlags(int slot, const uint8_t* flags);
void storePlayerRetinueValues(int slot, const int32_t* values);
const RetinueRow& playerRetinueRow(int slot);

// The game start's steps that belong to the setup: take a side out of the game before play
// (marks it inactive), start play once everybody is ready, and the two state questions.
void removePlayer(int side);
void finishGameStart();
bool isGameEnding();
bool isSetupRoomOpen();
GameStartProgress& gameStartProgress();

// Restores every value above to its start.
void resetGameSetup();

}  // namespace frontend
