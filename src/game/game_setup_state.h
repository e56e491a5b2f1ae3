#pragma once
// The game start's values that the setup room and the retinue share with the game: the setup
// room's per-seat hero entries and its copy of the game options (the room's launch fills them),
// the progress of the game start and the launch flag (3014 sets it; the setup screen's tick
// clears it and launches).
//
// Interim: the game start's progress is plain values that the game start (or a test) fills.
#include <cstdint>

#include "game/game_setup.h"

namespace game {

struct SetupPlayerEntry {
    int16_t race = -1;       // -1 none
    int16_t heroLevel = 0;   // 0 or less: automatic
    int16_t heroClass = -1;  // -1 none
};

// What the game start has done so far.
struct GameStartProgress {
    uint8_t setupRoomOpen = 0;      // the setup room is the open screen
    uint8_t gameEnding = 0;         // the game is being ended
    int32_t startsFinished = 0;     // finishGameStart calls
};

// Every value of this file, as one store (swapped per machine like gameSetupValues()).
struct GameStartValues {
    GameOptions setupRoomOptions;
    SetupPlayerEntry entries[8];
    GameStartProgress start;
    // The setup room set the sound environment of a random map itself (with EAX on); the start
    // of play then leaves it.
    uint8_t eaxRandomMap = 0;
};
GameStartValues& gameStartValues();

// The game setup room's copy of the game options.
GameOptions& setupRoomGameOptions();
// Per side 0-6; a side outside gives a scratch entry.
SetupPlayerEntry& setupPlayerEntry(int side);
// While both front-end flags are set, deleting the current hero does nothing.
bool heroDeleteLock();

// The game start's progress (the front end's `finishGameStart` counts in `startsFinished`) and
// the two state questions.
bool isGameEnding();
bool isSetupRoomOpen();
GameStartProgress& gameStartProgress();

// Whether the setup room already chose the game's sound environment.
uint8_t& eaxRandomMapFlag();

// The setup room's launch-requested flag, set by a launch command in a network game.
uint8_t& launchRequested();

// Every value of this file back to its start.
void resetGameStartValues();

}  // namespace game
