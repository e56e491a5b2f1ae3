// Interim game start values.
#include "game/game_setup_state.h"

#include <cstring>


namespace game {

namespace {
GameStartValues& state() { return gameStartValues(); }
// A side outside 0-6 maps to 7, the last of the eight entries, so -1 and 9 share one scratch entry
// and a stray write cannot reach a real side.
int sideIndex(int side) { return side >= 0 && side <= 6 ? side : 7; }
}  // namespace

GameStartValues& gameStartValues() {
    static GameStartValues values;
    return values;
}
GameOptions& setupRoomGameOptions() { return state().setupRoomOptions; }
SetupPlayerEntry& setupPlayerEntry(int side) { return state().entries[sideIndex(side)]; }
bool heroDeleteLock() { return false; }
bool isGameEnding() { return state().start.gameEnding != 0; }
bool isSetupRoomOpen() { return state().start.setupRoomOpen != 0; }
GameStartProgress& gameStartProgress() { return state().start; }

uint8_t& eaxRandomMapFlag() { return state().eaxRandomMap; }

uint8_t& launchRequested() {
    static uint8_t requested = 0;
    return requested;
}

// Assigns over the store in place, so references handed out earlier stay valid and read the
// defaults again.
void resetGameStartValues() { state() = GameStartValues{}; }

}  // namespace game
