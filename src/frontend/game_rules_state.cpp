// Interim game option bytes, resource stocks and loading screen.
#include "frontend/game_rules_state.h"

#include "frontend/game_setup.h"

#include <cstring>

namespace frontend {

namespace {
// Holds option bytes, stocks and bar flags in one static store, and passes race, in-play flag and
// local player through to the game setup's records. Bad indices are absorbed: option offsets
// outside 0-63 read as 0 and ignore writes, while odd player numbers land in a spare row.
GameRulesValues& state() { return gameRulesValues(); }
std::vector<int>& progressShown() {
    static std::vector<int> shown;
    return shown;
}
// Players 0-6 have their own row; -1, 7 and 42 all share row 7.
int playerIndex(int player) { return player >= 0 && player <= 6 ? player : 7; }
}  // namespace

GameRulesValues& gameRulesValues() {
    static GameRulesValues values;
    return values;
}

uint8_t gameOptionByte(int offset) { return offset >= 0 && offset < 64 ? state().options[offset] : 0; }
void setGameOptionByte(int offset, uint8_t value) {
    if (offset >= 0 && offset < 64) state().options[offset] = value;
}
// Low byte first: bytes 5 and 1 give 5 + 256 = 261, and two 0xFF bytes give -1.
int16_t buildLevelCapOption() { return static_cast<int16_t>(state().options[18] | state().options[19] << 8); }
void setBuildLevelCapOption(int16_t cap) {
    state().options[18] = static_cast<uint8_t>(cap);
    state().options[19] = static_cast<uint8_t>(static_cast<uint16_t>(cap) >> 8);
}

int16_t* playerResources(int player) {
    int16_t* stocks = state().resources[playerIndex(player)];
    // The spare row is zeroed on every request, so values written through an earlier bad index are
    // not read back.
    if (playerIndex(player) == 7) std::memset(stocks, 0, sizeof state().resources[7]);
    return stocks;
}
// Race, in-play flag and the local player live in the player headers of the game setup.
int16_t& playerRace(int player) { return playerHeader(player).race; }
uint8_t& playerActive(int player) { return playerHeader(player).active; }
int16_t& rulesLocalPlayer() { return localPlayer(); }

uint8_t& playerBarFlagL(int player) { return state().barFlags[playerIndex(player)]; }

void setLoadingProgress(int percent) { progressShown().push_back(percent); }
std::vector<int>& loadingProgressShown() { return progressShown(); }

void resetGameRulesState() {
    state() = GameRulesValues{};
    progressShown().clear();
    resetGameSetup();
}

}  // namespace frontend
