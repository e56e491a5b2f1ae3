// Interim game setup values.
#include "frontend/game_setup.h"

namespace frontend {

namespace {
struct SetupState {
    GameOptions options;
    GameOptions setupRoomOptions;
    SetupPlayerEntry entries[8];
    PlayerHeader headers[8];
    bool computer[8] = {};
    int16_t local = 0;
};
SetupState& state() {
    static SetupState values;
    return values;
}
int sideIndex(int side) { return side >= 0 && side <= 6 ? side : 7; }
}  // namespace

GameOptions& gameOptions() { return state().options; }
GameOptions& setupRoomGameOptions() { return state().setupRoomOptions; }
SetupPlayerEntry& setupPlayerEntry(int side) { return state().entries[sideIndex(side)]; }
PlayerHeader& playerHeader(int side) { return state().headers[sideIndex(side)]; }
bool isComputerSlot(int side) { return state().computer[sideIndex(side)]; }
void setComputerSlot(int side, bool computer) { state().computer[sideIndex(side)] = computer; }
int16_t& localPlayer() { return state().local; }
bool heroDeleteLock() { return false; }
void resetGameSetup() { state() = SetupState{}; }

}  // namespace frontend
