// Interim game start values.
#include "game/game_setup_state.h"

#include <cstring>


namespace game {

namespace {
GameStartValues& state() { return gameStartValues(); }
int sideIndex(int side) { return side >= 0 && side <= 6 ? side : 7; }
}  // namespace

GameStartValues& gameStartValues() {
    static GameStartValues values;
    return values;
}
GameOptions& setupRoomGameOptions() { return state().setupRoomOptions; }
SetupPlayerEntry& setupPlayerEntry(int side) { return state().entries[sideIndex(side)]; }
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

bool isGameEnding() { return state().start.gameEnding != 0; }
bool isSetupRoomOpen() { return state().start.setupRoomOpen != 0; }
GameStartProgress& gameStartProgress() { return state().start; }

uint8_t& eaxRandomMapFlag() { return state().eaxRandomMap; }

uint8_t& launchRequested() {
    static uint8_t requested = 0;
    return requested;
}

void resetGameStartValues() { state() = GameStartValues{}; }

}  // namespace game
