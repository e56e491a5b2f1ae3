#pragma once
// Interim: until the game setup room and the session state are built, these hold the values that
// set-up would fill: all zero. The computer slots and the local player are the control
// authority's (net/control_authority.h): no computer players and the local player 0 until set.
//
// The game setup values the rules read: game options, the setup room's player entries, the
// player headers of the running game.
#include <cstdint>

#include "platform/byte_io.h"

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

// A side's record: who plays it and how (sides 0-5 are players, side 6 the neutral side). The
// seven records are stored back to back (44 bytes each) in a scenario's "SIDH" chunk and in saved
// games; `writePlayerHeader`/`readPlayerHeader` are their codec.
struct PlayerHeader {
    uint8_t active = 0;          // 0: the side takes part
    int16_t race = 0;            // 2: 0-19
    uint8_t raceLocked = 0;      // 4
    int16_t colour = 0;          // 6: 0-5 for players, 6 for the neutral side
    int16_t team = 0;            // 8: 0 none, 1-4
    uint8_t teamLocked = 0;      // 10
    int16_t handicap = 0;        // 12: 0-4
    uint8_t handicapLocked = 0;  // 14
    int16_t aiLevel = 0;      // 16: the computer-player level 0-8 (3: a side the computer took over)
    uint8_t aiLevelLocked = 0;  // 18
    int32_t startX = 0;          // 20: start tile
    int32_t startY = 0;          // 24
    uint8_t randomStart = 0;     // 28: the start is chosen when the game starts
    int16_t resources[4] = {};   // 32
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

// The 44 bytes of one record; bytes not named are zero.
void writePlayerHeader(platform::ByteWriter& out, const PlayerHeader& header);
// Reads 44 bytes as they stand (false when fewer are left; nothing is taken then).
bool readPlayerHeader(platform::ByteReader& in, PlayerHeader& header);

// The sides' records of a scenario ("SIDH", 308 bytes). In play only the start position and the
// random-start byte of each side are taken; in the editor the whole record, made safe: a race
// outside 0-19 becomes 0, a team or handicap outside 0-4 becomes 0, a colour outside 0-5 becomes
// the side's number. In both, a start tile off the width x height map becomes -1/-1 (none), a
// computer-player level outside 0-7 becomes 2 and the neutral side's colour becomes 6. False
// (nothing taken) when fewer than 308 bytes are left.
bool readSideRecords(platform::ByteReader& in, bool editor, int mapWidth, int mapHeight);
// The seven records of the running game, 308 bytes.
void writeSideRecords(platform::ByteWriter& out);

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
