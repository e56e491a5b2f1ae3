/*
 * Holds the description of the game in play in one static struct behind small accessors. Several
 * return references into it, so a caller's write takes effect at once; play mode and the
 * short-game flag go through setters.
 */
#include "game/game_in_play.h"

namespace game {
namespace {

constexpr const char* kRandomName = "Random";

struct InPlayState {
    uint8_t playMode = 1;
    uint8_t randomMap = 0;
    uint8_t randomGame = 0;
    uint8_t running = 0;
    uint8_t shortGame = 0;
    ScenarioHeader header;
    std::string name;
    std::string file;
    int32_t elapsed = 0;
    int32_t startClock = 0;
};

InPlayState& state() {
    static InPlayState values;
    return values;
}

}  // namespace

uint8_t isPlayMode() { return state().playMode; }
void setPlayMode(uint8_t playMode) { state().playMode = playMode; }
uint8_t& randomMapFlag() { return state().randomMap; }
uint8_t& randomGameFlag() { return state().randomGame; }
// The title comes from the current scenario's header, not from the copy that gameHeader() returns.
const char* currentMapTitle() { return state().randomMap ? kRandomName : currentScenarioHeader().title; }
uint8_t& worldRunning() { return state().running; }
ScenarioHeader& gameHeader() { return state().header; }
std::string& currentScenarioName() { return state().name; }
std::string& currentScenarioFile() { return state().file; }
int32_t& elapsedPlayTime() { return state().elapsed; }
int32_t& playStartClock() { return state().startClock; }
uint8_t wasShortGame() { return state().shortGame; }
void setShortGame(bool shortGame) { state().shortGame = shortGame ? 1 : 0; }
// Assigns over the struct in place, so references handed out earlier stay valid; play mode returns
// to 1 and the strings become empty.
void resetGameInPlay() { state() = InPlayState{}; }

}  // namespace game
