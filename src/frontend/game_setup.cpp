// Interim game setup values.
#include "frontend/game_setup.h"

#include <cstddef>

#include "net/control_authority.h"

namespace frontend {

namespace {
struct SetupState {
    GameOptions options;
    GameOptions setupRoomOptions;
    SetupPlayerEntry entries[8];
    PlayerHeader headers[8];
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
bool isComputerSlot(int side) {
    return net::validSide(side) && net::computerSideFlags()[static_cast<std::size_t>(side)] != 0;
}
void setComputerSlot(int side, bool computer) {
    if (net::validSide(side)) net::computerSideFlags()[static_cast<std::size_t>(side)] = computer ? 1 : 0;
}
int16_t& localPlayer() { return net::controlState().localSide; }
bool heroDeleteLock() { return false; }
void resetGameSetup() {
    state() = SetupState{};
    net::controlState().localSide = 0;
    net::computerSideFlags().fill(0);
}

}  // namespace frontend
