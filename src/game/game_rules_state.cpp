// The game option bytes, races and stocks as the game database reads them.
#include "game/game_rules_state.h"

#include <vector>

#include "game/game_setup.h"

namespace game {

namespace {
// Sides 0-6 have their own slot and everything else shares slot 7: 3 gives 3, while -1 and 12 both
// give 7.
int playerIndex(int player) { return player >= 0 && player <= 6 ? player : 7; }

// Going through the codec makes offsets mean positions in the stored record, whatever the struct's
// layout in memory.
std::vector<uint8_t> optionBytes() {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeGameOptions(out, gameOptions());
    return bytes;
}
}  // namespace

GameRulesValues& gameRulesValues() {
    static GameRulesValues values;
    return values;
}

uint8_t gameOptionByte(int offset) {
    if (offset < 0 || offset >= kGameOptionsBytes) return 0;
    return optionBytes()[static_cast<size_t>(offset)];
}
// Writes the record out, patches one byte and reads it all back. Offset 9 changes `quests`; offset
// 5 is padding that the reader skips, so a value set there is lost.
void setGameOptionByte(int offset, uint8_t value) {
    if (offset < 0 || offset >= kGameOptionsBytes) return;
    std::vector<uint8_t> bytes = optionBytes();
    bytes[static_cast<size_t>(offset)] = value;
    platform::ByteReader in(bytes.data(), bytes.size());
    readGameOptions(in, gameOptions());
}
int16_t buildLevelCapOption() { return gameOptions().buildLevel; }
void setBuildLevelCapOption(int16_t cap) { gameOptions().buildLevel = cap; }

int16_t* playerResources(int player) { return playerHeader(player).resources; }
int16_t& playerRace(int player) { return playerHeader(player).race; }
uint8_t& playerActive(int player) { return playerHeader(player).active; }
int16_t& rulesLocalPlayer() { return localPlayer(); }

uint8_t& playerBarFlagL(int player) { return gameRulesValues().barFlags[playerIndex(player)]; }

// Two stores are involved: the bar flags here, and the setup records that the race, stock and
// option accessors reach.
void resetGameRulesState() {
    gameRulesValues() = GameRulesValues{};
    resetGameSetup();
}

}  // namespace game
