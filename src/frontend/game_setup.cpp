// Interim game setup values.
#include "frontend/game_setup.h"

#include <cstddef>
#include <cstring>

#include "net/control_authority.h"

namespace frontend {

namespace {
GameSetupValues& state() { return gameSetupValues(); }
int sideIndex(int side) { return side >= 0 && side <= 6 ? side : 7; }
}  // namespace

GameSetupValues& gameSetupValues() {
    static GameSetupValues values;
    return values;
}
GameOptions& gameOptions() { return state().options; }
GameOptions& setupRoomGameOptions() { return state().setupRoomOptions; }
SetupPlayerEntry& setupPlayerEntry(int side) { return state().entries[sideIndex(side)]; }
PlayerHeader& playerHeader(int side) { return state().headers[sideIndex(side)]; }
SideGameState& sideGameState(int side) { return state().sides[sideIndex(side)]; }
uint8_t& gameOverFlag() { return state().gameOver; }
bool isComputerSlot(int side) {
    return net::validSide(side) && net::computerSideFlags()[static_cast<std::size_t>(side)] != 0;
}
void setComputerSlot(int side, bool computer) {
    if (net::validSide(side)) net::computerSideFlags()[static_cast<std::size_t>(side)] = computer ? 1 : 0;
}
int16_t& localPlayer() { return net::controlState().localSide; }
bool heroDeleteLock() { return false; }
uint8_t& retinueEntryFlag(int entry) {
    static uint8_t scratch = 0;
    if (entry < 0 || entry >= kRetinueEntries) return scratch = 0;
    return state().localRetinue.flags[entry];
}
int32_t& retinueEntryValue(int entry) {
    static int32_t scratch = 0;
    if (entry < 0 || entry >= kRetinueEntries) return scratch = 0;
    return state().localRetinue.values[entry];
}
void storePlayerRetinueFlags(int slot, const uint8_t* flags) {
    if (slot < 0 || slot >= 8 || !flags) return;
    std::memcpy(state().retinueRows[slot].flags, flags, kRetinueEntries);
}
void storePlayerRetinueValues(int slot, const int32_t* values) {
    if (slot < 0 || slot >= 8 || !values) return;
    std::memcpy(state().retinueRows[slot].values, values, sizeof(int32_t) * kRetinueEntries);
}
const RetinueRow& playerRetinueRow(int slot) {
    static const RetinueRow none;
    return slot >= 0 && slot < 8 ? state().retinueRows[slot] : none;
}

void removePlayer(int side) {
    if (side < 0 || side > 6) return;
    playerHeader(side).active = 0;
    state().start.removed[side] = 1;
}
void finishGameStart() { ++state().start.startsFinished; }
bool isGameEnding() { return state().start.gameEnding != 0; }
bool isSetupRoomOpen() { return state().start.setupRoomOpen != 0; }
GameStartProgress& gameStartProgress() { return state().start; }

void resetGameSetup() {
    state() = GameSetupValues{};
    net::controlState().localSide = 0;
    net::computerSideFlags().fill(0);
}

}  // namespace frontend
