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
};

GameOptions& gameOptions();
// The game setup room's copy of the game options.
GameOptions& setupRoomGameOptions();
// Per side 0-6; a side outside gives a scratch entry.
SetupPlayerEntry& setupPlayerEntry(int side);
PlayerHeader& playerHeader(int side);
// The active game's computer-side flags and local side (one store with the control authority);
// sides outside 0-6 are never computer slots.
bool isComputerSlot(int side);
void setComputerSlot(int side, bool computer);
int16_t& localPlayer();
// While both front-end flags are set, deleting the current hero does nothing.
bool heroDeleteLock();
// Restores every value above to its start.
void resetGameSetup();

}  // namespace frontend
